// gravlen-host process PLUGIN IN OUT: renders an audio file through a plug-in of any format the
// host loads, block by block, as a host's offline render does.
#include "AudioFile.h"
#include "CommandLine.h"
#include "Commands.h"
#include "HostCallback.h"
#include "HostedPlugin.h"
#include "PendingOutput.h"
#include "Platform.h"
#include "Progress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace host
{
namespace
{

const char* const kUsage =
    "usage: gravlen-host process PLUGIN IN OUT [--program N | --preset NAME] [--set NAME=VALUE]...\n"
    "                            [--block N] [--precision 32|64] [--format same|16|24|32|float]\n"
    "                            [--key KEY] [--allow-nonfinite] [--quiet]\n";
// The largest buffer a render allocates, in samples (block frames times channels, 128 MiB of
// doubles): enough for any sane block, and a bound on what absurd options can ask for.
constexpr int64_t kMaxBufferSamples = int64_t{1} << 24;

// Returns false for unknown text and leaves format as it was. An absent --format arrives as empty
// text and means the same as "same": keep the input's sample format.
bool ParseFormat(const std::string& text, SampleFormat input, SampleFormat& format)
{
    if (text.empty() || text == "same")
        format = input;
    else if (text == "16")
        format = SampleFormat::Pcm16;
    else if (text == "24")
        format = SampleFormat::Pcm24;
    else if (text == "32")
        format = SampleFormat::Pcm32;
    else if (text == "float")
        format = SampleFormat::Float32;
    else
        return false;
    return true;
}

// Prints the message and returns the failure status, so that a caller can leave with "return
// Fail(...)". Wrong usage does not go through here, because it has its own exit status and prints
// the usage text.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "gravlen-host process: %s\n", message.c_str());
    return kExitFailure;
}

} // namespace

int RunProcess(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    long long block = 512;
    long long program = -1;
    if (!ParseProcessOptions(args, parsed, block, program, error))
    {
        std::fprintf(stderr, "gravlen-host process: %s\n%s",
                     error.empty() ? "expected PLUGIN IN OUT" : error.c_str(), kUsage);
        return kExitUsage;
    }
    if (parsed.Has("program") && parsed.Has("preset"))
    {
        std::fprintf(stderr, "gravlen-host process: give --program or --preset, not both\n%s", kUsage);
        return kExitUsage;
    }
    const std::string precisionText = parsed.Value("precision", "32");
    if (precisionText != "32" && precisionText != "64")
    {
        std::fprintf(stderr, "gravlen-host process: --precision must be 32 or 64\n%s", kUsage);
        return kExitUsage;
    }
    const Precision precision = precisionText == "64" ? Precision::Double : Precision::Single;
    const std::string& pluginPath = parsed.Positional()[0];
    const std::string& inPath = parsed.Positional()[1];
    const std::string& outPath = parsed.Positional()[2];
    const bool quiet = parsed.Has("quiet");

    std::unique_ptr<AudioFileReader> reader = OpenAudioFileReader(inPath, error);
    if (!reader)
        return Fail(error);
    const AudioFileInfo inInfo = reader->Info();
    if (const uint64_t extra = WavBytesAfterItsData(inPath))
        std::fprintf(stderr,
                     "gravlen-host process: warning: %s holds %llu more bytes than its header says; only the "
                     "%lld frames the header gives are rendered\n",
                     inPath.c_str(), static_cast<unsigned long long>(extra),
                     static_cast<long long>(inInfo.frames));
    if (inInfo.sampleRate < kMinSampleRate || inInfo.sampleRate > kMaxSampleRate)
        return Fail(inPath + ": the sample rate " + std::to_string(static_cast<uint32_t>(inInfo.sampleRate)) +
                    " Hz is out of range (" + std::to_string(kMinSampleRate) + " to " +
                    std::to_string(kMaxSampleRate) + " Hz)");
    SampleFormat outFormat = SampleFormat::Float32;
    if (!ParseFormat(parsed.Value("format"), inInfo.format, outFormat))
    {
        std::fprintf(stderr, "gravlen-host process: --format must be same, 16, 24, 32 or float\n%s", kUsage);
        return kExitUsage;
    }
    const bool exactFormat = parsed.Has("format") && parsed.Value("format") != "same";

    // The output must never be the input or the plug-in: the render would read what it has
    // just overwritten, or run code it has just cut short.
    FileIdentity outIdentity;
    if (IdentifyFile(outPath, outIdentity))
    {
        FileIdentity other;
        if (IdentifyFile(inPath, other) && other == outIdentity)
            return Fail("the output " + outPath + " is the input file " + inPath + "; choose another output");
        if (IdentifyFile(pluginPath, other) && other == outIdentity)
            return Fail("the output " + outPath + " is the plug-in " + pluginPath +
                        "; choose another output");
    }

    // A folder, a device or a file with other names is refused before any work, and "left as it
    // was" is said only of a file that was there.
    PendingOutput pending;
    if (!pending.Check(outPath, error))
        return Fail("cannot write " + outPath + ": " + error);
    const std::string untouched = pending.FinalExists() ? "; " + outPath + " was left as it was" : "";
    // A plug-in that ends the process (exit) before the render is done must not leave it looking
    // like a success.
    const struct ExitGuard
    {
        explicit ExitGuard(const std::string& note) { EndNonZeroIfExited("process", note); }
        ~ExitGuard() { AllowExit(); }
    } exitGuard(untouched);

    std::unique_ptr<HostedPlugin> plugin = HostedPlugin::Load(pluginPath, error);
    if (!plugin)
        return Fail(error);
    HostedSetup setup;
    setup.sampleRate = inInfo.sampleRate;
    setup.maxFrames = static_cast<int32_t>(block);
    setup.offline = true;
    setup.precision = precision;
    setup.program = program;
    setup.presetName = parsed.Value("preset");
    setup.settings = parsed.Values("set");
    setup.verbose = !quiet;
    if (!plugin->Configure(setup, error))
        return Fail(error);
    const std::string pluginName = plugin->Name();

    const int64_t widest = std::max<int64_t>({inInfo.channels, plugin->Inputs(), plugin->Outputs(), 2});
    if (block * widest > kMaxBufferSamples)
        return Fail("blocks of " + std::to_string(block) + " frames with " + std::to_string(widest) +
                    " channels need more than the " + std::to_string(kMaxBufferSamples) +
                    " samples a buffer may hold (block x channels); use --block " +
                    std::to_string(kMaxBufferSamples / widest) + " or less");
    if (!plugin->PrepareBuffers(inInfo.channels, error))
        return Fail(error);
    // The key of the plug-in's side chain, read beside the input at its rate; silence after its
    // end (a mono key feeds both sides of a stereo one).
    std::unique_ptr<AudioFileReader> keyReader;
    AudioFileInfo keyInfo{};
    if (parsed.Has("key"))
    {
        const std::string keyPath = parsed.Value("key");
        keyReader = OpenAudioFileReader(keyPath, error);
        if (!keyReader)
            return Fail(error);
        keyInfo = keyReader->Info();
        if (keyInfo.sampleRate != inInfo.sampleRate)
            return Fail(keyPath + ": the key's sample rate " + std::to_string(keyInfo.sampleRate) +
                        " Hz is not the input's " + std::to_string(inInfo.sampleRate) + " Hz");
        if (!plugin->UseKey(error))
            return Fail(pluginPath + ": " + error);
    }
    const int32_t outChannels = plugin->OutputFileChannels();
    OutputChoice choice;
    if (!ChooseOutputFormat(outPath, outChannels, inInfo.sampleRate, outFormat, exactFormat, choice, error))
        return Fail(error);
    const bool integerOutput = choice.format == SampleFormat::Pcm16 || choice.format == SampleFormat::Pcm24 ||
                               choice.format == SampleFormat::Pcm32;
    if (!pending.Start(untouched, error))
        return Fail("cannot write " + outPath + ": " + error);
    std::unique_ptr<AudioFileWriter> writer = OpenAudioFileWriter(pending.TemporaryPath(), choice, error);
    if (!writer)
        return Fail(error);
    if (!quiet)
        std::fprintf(stderr, "%s (%s): %d in / %d out; %s: %d ch, %d Hz, %lld frames -> %s: %d ch, %s\n",
                     pluginName.c_str(), plugin->Format(), plugin->Inputs(), plugin->Outputs(),
                     inPath.c_str(), inInfo.channels, inInfo.sampleRate,
                     static_cast<long long>(inInfo.frames), outPath.c_str(), outChannels,
                     choice.description.c_str());

    std::vector<double> inBlock(static_cast<size_t>(block) * inInfo.channels);
    std::vector<double> keyBlock(keyReader ? static_cast<size_t>(block) * keyInfo.channels : 0);
    std::vector<double> outBlock(static_cast<size_t>(block) * outChannels);
    ProgressBar progress(inInfo.frames, !quiet && IsTerminal(stderr));
    const auto started = std::chrono::steady_clock::now();
    int64_t done = 0;
    int64_t nonFinite = 0;
    bool readFailed = false;
    bool writeFailed = false;
    if (!plugin->Start(error))
        return Fail(error + untouched);
    {
        ProcessLevelScope level(kVstProcessLevelOffline);
        plugin->RunAudio(
            [&]
            {
                for (;;)
                {
                    const int64_t got = reader->Read(inBlock.data(), block);
                    if (got < 0)
                        readFailed = true;
                    if (got <= 0)
                        break;
                    const int32_t frames = static_cast<int32_t>(got);
                    plugin->LoadInterleaved(inBlock.data(), frames);
                    if (keyReader)
                    {
                        const int64_t keyed = std::max<int64_t>(keyReader->Read(keyBlock.data(), frames), 0);
                        std::fill(keyBlock.begin() + keyed * keyInfo.channels, keyBlock.end(), 0.0);
                        plugin->LoadKeyInterleaved(keyBlock.data(), keyInfo.channels, frames);
                    }
                    plugin->Process(frames);
                    plugin->StoreInterleaved(outBlock.data(), frames);
                    for (size_t i = 0; i < static_cast<size_t>(frames) * outChannels; ++i)
                        if (!std::isfinite(outBlock[i]))
                        {
                            ++nonFinite;
                            if (integerOutput)
                                outBlock[i] = 0.0;
                        }
                    if (!writer->Write(outBlock.data(), frames))
                    {
                        writeFailed = true;
                        break;
                    }
                    done += frames;
                    progress.Update(done);
                }
            });
    }
    plugin->Stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    progress.Finish();
    const int rulesStatus = plugin->Finish();
    std::string closeError;
    const bool closed = writer->Close(closeError);
    writer.reset();
    // A reader that stops short of the length its header gave met a damaged or cut file.
    if (!readFailed && !writeFailed && inInfo.frames > 0 && done < inInfo.frames)
    {
        readFailed = true;
        error = "the input ended after " + std::to_string(done) + " of its " + std::to_string(inInfo.frames) +
                " frames";
    }
    if (readFailed)
    {
        const std::string why = error.empty() ? reader->ErrorText() : error;
        return Fail("cannot read " + inPath + (why.empty() ? "" : ": " + why) + untouched);
    }
    if (writeFailed || !closed)
    {
        // The writer names the file it wrote, the temporary one; the user knows the output.
        std::string message = closeError.empty() ? "cannot write " + outPath : closeError;
        const size_t at = message.find(pending.TemporaryPath());
        if (at != std::string::npos)
            message.replace(at, pending.TemporaryPath().size(), outPath);
        return Fail(message + untouched);
    }
    if (rulesStatus != kExitOk)
        return Fail(pluginName + " broke its format's rules (above); the output was not written" + untouched);
    if (nonFinite > 0 && !parsed.Has("allow-nonfinite"))
        return Fail(
            pluginName + " gave " + std::to_string(nonFinite) +
            " non-finite output samples (NaN or infinity); the output was not written (--allow-nonfinite "
            "writes it anyway" +
            (integerOutput ? ", with 0 in their place)" : ")") + untouched);
    if (!pending.Commit(error))
        return Fail(error + untouched);
    if (nonFinite > 0)
        std::fprintf(stderr, "%lld non-finite output samples (NaN or infinity)%s\n",
                     static_cast<long long>(nonFinite), integerOutput ? " written as 0" : "");
    if (!quiet)
    {
        const double audioSeconds = static_cast<double>(done) / inInfo.sampleRate;
        std::fprintf(stderr, "processed %lld frames (%.2f s of audio) in %.3f s (%.0fx real time)\n",
                     static_cast<long long>(done), audioSeconds, seconds,
                     seconds > 0.0 ? audioSeconds / seconds : 0.0);
    }
    return kExitOk;
}

} // namespace host
