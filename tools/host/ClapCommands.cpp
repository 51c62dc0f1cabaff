// gravlen-host info / process / bench for CLAP modules.
#include "ClapCommands.h"

#include "AudioFile.h"
#include "BenchTiming.h"
#include "BlockProcessor.h"
#include "ClapHost.h"
#include "ClapPresetIndex.h"
#include "CommandLine.h"
#include "HostCallback.h"
#include "PendingOutput.h"
#include "PluginSetup.h"
#include "TestSignal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace host
{
namespace
{

std::string Features(const clap_plugin_descriptor_t& d)
{
    std::string text;
    for (const char* const* f = d.features; f && *f; ++f)
        text += std::string(text.empty() ? "" : " ") + *f;
    return text.empty() ? "none" : text;
}

const char* Text(const char* text)
{
    return text && *text ? text : "-";
}

// Parameter settings NAME=VALUE: VALUE is the plug-in's own text, or n:X normalized.
bool ApplySettings(ClapInstance& instance, const std::vector<std::string>& settings, std::string& error)
{
    std::vector<clap_event_param_value_t> events;
    for (const std::string& setting : settings)
    {
        const size_t equals = setting.find('=');
        if (equals == std::string::npos)
        {
            error = "--set " + setting + ": expected NAME=VALUE";
            return false;
        }
        const std::string name = setting.substr(0, equals);
        const std::string value = setting.substr(equals + 1);
        const uint32_t count = instance.Params() ? instance.Params()->count(instance.Plugin()) : 0;
        clap_param_info_t info{};
        bool found = false;
        for (uint32_t i = 0; i < count && !found; ++i)
            found = instance.ParamInfo(i, info) &&
                    (name == info.name ||
                     (name.size() > 1 && name[0] == '#' && name.substr(1) == std::to_string(i)));
        if (!found)
        {
            error = "--set " + setting + ": the plug-in has no parameter \"" + name + "\"";
            return false;
        }
        double v = 0.0;
        if (value.rfind("n:", 0) == 0)
        {
            char* end = nullptr;
            const double x = std::strtod(value.c_str() + 2, &end);
            if (*end != '\0' || !(x >= 0.0 && x <= 1.0))
            {
                error = "--set " + setting + ": n: takes a number from 0 to 1";
                return false;
            }
            v = info.min_value + x * (info.max_value - info.min_value);
        }
        else if (!instance.Params()->text_to_value(instance.Plugin(), info.id, value.c_str(), &v))
        {
            error = "--set " + setting + ": the plug-in does not read \"" + value + "\"";
            return false;
        }
        events.push_back(ParamValueEvent(0, info.id, v, info.cookie));
    }
    if (!events.empty())
        instance.Flush(events);
    return true;
}

bool LoadPresetByName(ClapInstance& instance, const std::string& name, std::string& error)
{
    if (!instance.PresetLoad())
    {
        error = "the plug-in has no preset-load extension";
        return false;
    }
    for (const ClapPreset& preset : DiscoverPresets(instance.Module()).presets)
        if (preset.name == name)
        {
            if (instance.PresetLoad()->from_location(instance.Plugin(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                                     nullptr, preset.key.c_str()))
                return true;
            error = "the plug-in did not load its preset \"" + name + "\"";
            return false;
        }
    error = "the plug-in offers no preset \"" + name + "\"";
    return false;
}

int ReportViolations(const ClapInstance& instance)
{
    for (const std::string& violation : instance.Violations())
        std::fprintf(stderr, "gravlen-host: CLAP rule broken: %s\n", violation.c_str());
    return instance.Violations().empty() ? kExitOk : kExitFailure;
}

} // namespace

bool NamesClapModule(const std::vector<std::string>& args, bool anyPositional)
{
    for (const std::string& arg : args)
    {
        if (arg.rfind("--", 0) == 0)
            continue;
        if (IsClapPath(arg))
            return true;
        if (!anyPositional)
            return false;
    }
    return false;
}

int RunClapInfo(const std::vector<std::string>& args)
{
    if (args.size() != 1)
    {
        std::fprintf(stderr, "usage: gravlen-host info PLUGIN\n");
        return kExitUsage;
    }
    std::string error;
    std::shared_ptr<ClapModule> module = ClapModule::Load(args[0], error);
    if (!module)
    {
        std::fprintf(stderr, "gravlen-host info: %s\n", error.c_str());
        return kExitFailure;
    }
    const clap_version_t v = module->Entry().clap_version;
    std::printf("module:      %s (CLAP %u.%u.%u)\n", args[0].c_str(), v.major, v.minor, v.revision);
    int status = kExitOk;
    for (uint32_t p = 0; p < std::min<uint32_t>(module->PluginCount(), 64); ++p)
    {
        const clap_plugin_descriptor_t* d = module->Descriptor(p);
        if (!d || !d->id)
            continue;
        std::printf("\nplug-in:     %s\nid:          %s\nvendor:      %s\nversion:     %s\nurl:         %s\n"
                    "description: %s\nfeatures:    %s\n",
                    Text(d->name), d->id, Text(d->vendor), Text(d->version), Text(d->url),
                    Text(d->description), Features(*d).c_str());
        std::unique_ptr<ClapInstance> instance = ClapInstance::Create(module, d->id, error);
        if (!instance)
        {
            std::fprintf(stderr, "gravlen-host info: %s\n", error.c_str());
            status = kExitFailure;
            continue;
        }
        std::string extensions;
        for (const std::string& name : instance->ExtensionNames())
            extensions += (extensions.empty() ? "" : " ") + name;
        std::printf("extensions:  %s\n", extensions.empty() ? "none" : extensions.c_str());
        if (instance->Latency())
            std::printf("latency:     %u samples\n", instance->Latency()->get(instance->Plugin()));
        if (const clap_plugin_audio_ports_t* ports = instance->AudioPorts())
            for (bool isInput : {true, false})
                for (uint32_t i = 0; i < std::min<uint32_t>(ports->count(instance->Plugin(), isInput), 64);
                     ++i)
                {
                    clap_audio_port_info_t info{};
                    if (!ports->get(instance->Plugin(), i, isInput, &info))
                        continue;
                    info.name[sizeof info.name - 1] = 0;
                    std::printf("%s %u:   \"%s\", %u channel(s)%s%s%s\n", isInput ? "input " : "output", i,
                                info.name, info.channel_count,
                                (info.flags & CLAP_AUDIO_PORT_IS_MAIN) ? ", main" : "",
                                (info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS) ? ", 64-bit" : "",
                                info.port_type ? (std::string(", ") + info.port_type).c_str() : "");
                }
        const uint32_t count = instance->Params() ? instance->Params()->count(instance->Plugin()) : 0;
        std::printf("parameters:  %u\n", count);
        for (uint32_t i = 0; i < std::min<uint32_t>(count, 4096); ++i)
        {
            clap_param_info_t info{};
            if (!instance->ParamInfo(i, info))
                continue;
            info.name[sizeof info.name - 1] = 0;
            double value = info.default_value;
            instance->ParamValue(info.id, value);
            std::printf("  %3u  id %-6u %-20s %-14s [%s .. %s]%s%s%s\n", i, info.id, info.name,
                        instance->ParamText(info.id, value).c_str(),
                        instance->ParamText(info.id, info.min_value).c_str(),
                        instance->ParamText(info.id, info.max_value).c_str(),
                        (info.flags & CLAP_PARAM_IS_STEPPED) ? " stepped" : "",
                        (info.flags & CLAP_PARAM_IS_BYPASS) ? " bypass" : "",
                        (info.flags & CLAP_PARAM_IS_READONLY) ? " read-only" : "");
        }
        const std::vector<ClapPreset> presets = DiscoverPresets(*module).presets;
        std::printf("presets:     %zu\n", presets.size());
        for (size_t i = 0; i < presets.size(); ++i)
            std::printf("  %3zu  %s\n", i, presets[i].name.c_str());
        if (ReportViolations(*instance) != kExitOk)
            status = kExitFailure;
    }
    return status;
}

int RunClapProcess(const std::vector<std::string>& args)
{
    const char* const usage =
        "usage: gravlen-host process PLUGIN.clap IN OUT [--preset NAME] [--set NAME=VALUE]...\n"
        "                            [--block N] [--precision 32|64] [--quiet]\n";
    ParsedArgs parsed;
    std::string error;
    long long block = 512;
    if (!parsed.Parse(
            args, {{"preset", true}, {"set", true}, {"block", true}, {"precision", true}, {"quiet", false}},
            error) ||
        parsed.Positional().size() != 3 || !parsed.Integer("block", 1, 1 << 20, 512, block, error))
    {
        std::fprintf(stderr, "gravlen-host process: %s\n%s",
                     error.empty() ? "expected PLUGIN IN OUT" : error.c_str(), usage);
        return kExitUsage;
    }
    const std::string precision = parsed.Value("precision", "32");
    if (precision != "32" && precision != "64")
    {
        std::fprintf(stderr, "gravlen-host process: --precision must be 32 or 64\n%s", usage);
        return kExitUsage;
    }
    auto fail = [](const std::string& message)
    {
        std::fprintf(stderr, "gravlen-host process: %s\n", message.c_str());
        return kExitFailure;
    };
    const std::string& inPath = parsed.Positional()[1];
    const std::string& outPath = parsed.Positional()[2];
    FileIdentity outIdentity, other;
    if (IdentifyFile(outPath, outIdentity) && IdentifyFile(inPath, other) && other == outIdentity)
        return fail("the output " + outPath + " is the input file " + inPath + "; choose another output");
    std::unique_ptr<AudioFileReader> reader = OpenAudioFileReader(inPath, error);
    if (!reader)
        return fail(error);
    const AudioFileInfo in = reader->Info();
    if (in.sampleRate < kMinSampleRate || in.sampleRate > kMaxSampleRate)
        return fail(inPath + ": the sample rate is out of range");
    std::unique_ptr<ClapInstance> instance = ClapInstance::Load(parsed.Positional()[0], error);
    if (!instance)
        return fail(error);
    if (instance->Render())
        instance->Render()->set(instance->Plugin(), CLAP_RENDER_OFFLINE);
    if (parsed.Has("preset") && !LoadPresetByName(*instance, parsed.Value("preset"), error))
        return fail(error);
    if (!ApplySettings(*instance, parsed.Values("set"), error))
        return fail(error);
    if (!instance->Activate(in.sampleRate, 1, static_cast<uint32_t>(block)))
        return fail("the plug-in refused to activate");
    ClapPortBuffers buffers;
    if (!buffers.Prepare(*instance, static_cast<uint32_t>(block), precision == "64", error))
        return fail(error);
    const uint32_t inChannels = buffers.MainInputChannels();
    const uint32_t outChannels = buffers.MainOutputChannels();
    OutputChoice choice;
    if (!ChooseOutputFormat(outPath, static_cast<int32_t>(outChannels), in.sampleRate, in.format, false,
                            choice, error))
        return fail(error);
    PendingOutput pending;
    if (!pending.Begin(outPath, error))
        return fail("cannot write " + outPath + ": " + error);
    std::unique_ptr<AudioFileWriter> writer = OpenAudioFileWriter(pending.TemporaryPath(), choice, error);
    if (!writer)
        return fail(error);
    std::vector<double> inBlock(static_cast<size_t>(block) * in.channels);
    std::vector<double> outBlock(static_cast<size_t>(block) * outChannels);
    bool readFailed = false, writeFailed = false;
    int64_t done = 0;
    instance->RunAudio(
        [&]
        {
            if (!instance->StartProcessing())
            {
                writeFailed = true;
                return;
            }
            for (;;)
            {
                const int64_t got = reader->Read(inBlock.data(), block);
                if (got < 0)
                    readFailed = true;
                if (got <= 0)
                    break;
                const uint32_t frames = static_cast<uint32_t>(got);
                // File channel c feeds plug-in input c; a mono file feeds every input.
                for (uint32_t c = 0; c < inChannels; ++c)
                    for (uint32_t j = 0; j < frames; ++j)
                        buffers.SetInput(
                            c, j,
                            in.channels > 0
                                ? inBlock[j * in.channels + std::min<uint32_t>(c, in.channels - 1)]
                                : 0.0);
                buffers.Process(*instance, frames, nullptr, 0);
                for (uint32_t j = 0; j < frames; ++j)
                    for (uint32_t c = 0; c < outChannels; ++c)
                        outBlock[j * outChannels + c] = buffers.Output(c, j);
                if (!writer->Write(outBlock.data(), frames))
                {
                    writeFailed = true;
                    break;
                }
                done += frames;
            }
            instance->StopProcessing();
        });
    instance->Deactivate();
    std::string closeError;
    const bool closed = writer->Close(closeError);
    writer.reset();
    if (readFailed)
        return fail("cannot read " + inPath + "; " + outPath + " was left as it was");
    if (writeFailed || !closed)
        return fail("cannot write " + outPath + (closeError.empty() ? "" : ": " + closeError));
    if (ReportViolations(*instance) != kExitOk)
        return kExitFailure;
    if (!pending.Commit(error))
        return fail(error);
    if (!parsed.Has("quiet"))
        std::fprintf(stderr, "%s: processed %lld frames -> %s\n", instance->Descriptor().name,
                     static_cast<long long>(done), outPath.c_str());
    return kExitOk;
}

namespace
{

constexpr double kBenchRate = 48000.0;

struct BenchContender
{
    std::string name;
    std::unique_ptr<ClapInstance> clap;
    ClapPortBuffers clapBuffers;
    std::unique_ptr<PluginInstance> vst;
    BlockProcessor vstProcessor;
    std::vector<clap_event_param_value_t> events; // per block, times inside it
    std::vector<double> nsPerFrame;
};

// Events spread over a block on the automatable parameters: each sets its parameter's default
// (what the events themselves cost), or with swing moves it between 40 % and 60 % of its range
// (what moving parameters cost on top: the effect's smoothers never settle).
std::vector<clap_event_param_value_t> BenchEvents(ClapInstance& instance, int32_t count, int32_t block,
                                                  bool swing)
{
    std::vector<clap_param_info_t> writable;
    const uint32_t params = instance.Params() ? instance.Params()->count(instance.Plugin()) : 0;
    for (uint32_t i = 0; i < params; ++i)
    {
        clap_param_info_t info{};
        if (instance.ParamInfo(i, info) && (info.flags & CLAP_PARAM_IS_AUTOMATABLE) &&
            !(info.flags & (CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_BYPASS)))
            writable.push_back(info);
    }
    std::vector<clap_event_param_value_t> events;
    for (int32_t e = 0; e < count && !writable.empty(); ++e)
    {
        const clap_param_info_t& info = writable[e % writable.size()];
        const double x = (e / writable.size()) % 2 == 0 ? 0.4 : 0.6;
        events.push_back(ParamValueEvent(
            static_cast<uint32_t>(static_cast<int64_t>(e) * block / count), info.id,
            swing ? info.min_value + x * (info.max_value - info.min_value) : info.default_value,
            info.cookie));
    }
    return events;
}

double TimeClapPass(BenchContender& c, const StereoSignal& signal, int32_t block)
{
    std::chrono::steady_clock::duration busy{};
    const int64_t frames = signal.Frames();
    c.clap->RunAudio(
        [&]
        {
            for (int64_t offset = 0; offset < frames; offset += block)
            {
                const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(block, frames - offset));
                for (uint32_t j = 0; j < n; ++j)
                {
                    c.clapBuffers.SetInput(0, j, signal.left[offset + j]);
                    c.clapBuffers.SetInput(1, j, signal.right[offset + j]);
                }
                uint32_t count = 0;
                while (count < c.events.size() && c.events[count].header.time < n)
                    ++count;
                const auto start = std::chrono::steady_clock::now();
                c.clapBuffers.Process(*c.clap, n, c.events.data(), count);
                busy += std::chrono::steady_clock::now() - start;
            }
        });
    return std::chrono::duration<double, std::nano>(busy).count() / static_cast<double>(frames);
}

} // namespace

int RunClapBench(const std::vector<std::string>& args)
{
    const char* const usage =
        "usage: gravlen-host bench PLUGIN [PLUGIN...] [--block N] [--seconds S] [--rounds R]\n"
        "                          [--precision 32|64] [--events N]\n"
        "(--events: N parameter events per block for the CLAP plug-ins)\n";
    ParsedArgs parsed;
    std::string error;
    long long block = 512, rounds = 7, events = 0;
    double seconds = 5.0;
    if (!parsed.Parse(args,
                      {{"block", true},
                       {"seconds", true},
                       {"rounds", true},
                       {"precision", true},
                       {"events", true},
                       {"swing", false}},
                      error) ||
        parsed.Positional().empty() || !parsed.Integer("block", 1, 65536, 512, block, error) ||
        !parsed.Integer("rounds", 1, 1000, 7, rounds, error) ||
        !parsed.Integer("events", 0, 4096, 0, events, error) ||
        !parsed.Number("seconds", 0.01, 3600.0, 5.0, seconds, error))
    {
        std::fprintf(stderr, "gravlen-host bench: %s\n%s",
                     error.empty() ? "expected a plug-in" : error.c_str(), usage);
        return kExitUsage;
    }
    const bool use64 = parsed.Value("precision", "32") == "64";
    const StereoSignal signal =
        GenerateDrumAndBass(static_cast<int32_t>(kBenchRate), static_cast<int64_t>(seconds * kBenchRate));
    std::vector<BenchContender> contenders(parsed.Positional().size());
    for (size_t i = 0; i < contenders.size(); ++i)
    {
        BenchContender& c = contenders[i];
        const std::string& path = parsed.Positional()[i];
        if (IsClapPath(path))
        {
            c.clap = ClapInstance::Load(path, error);
            if (!c.clap || !c.clap->Activate(kBenchRate, 1, static_cast<uint32_t>(block)) ||
                !c.clapBuffers.Prepare(*c.clap, static_cast<uint32_t>(block), use64, error))
            {
                std::fprintf(stderr, "gravlen-host bench: %s: %s\n", path.c_str(),
                             error.empty() ? "the plug-in refused to activate" : error.c_str());
                return kExitFailure;
            }
            c.events = BenchEvents(*c.clap, static_cast<int32_t>(events), static_cast<int32_t>(block),
                                   parsed.Has("swing"));
            c.name = std::string(c.clap->Descriptor().name) + " (CLAP)";
            bool started = false;
            c.clap->RunAudio([&] { started = c.clap->StartProcessing(); });
            if (!started)
                return kExitFailure;
        }
        else
        {
            c.vst = PluginInstance::Load(path, error);
            SetupOptions setup;
            setup.sampleRate = kBenchRate;
            setup.blockFrames = static_cast<int32_t>(block);
            if (!c.vst || !SetUpInstance(*c.vst, setup, error) ||
                !c.vstProcessor.Prepare(*c.vst, 2, static_cast<int32_t>(block),
                                        use64 ? Precision::Double : Precision::Single, error))
            {
                std::fprintf(stderr, "gravlen-host bench: %s: %s\n", path.c_str(), error.c_str());
                return kExitFailure;
            }
            c.name = DisplayName(*c.vst) + " (VST 2)";
            c.vst->Resume();
        }
    }
    std::fprintf(stderr,
                 "%zu plug-in(s), %.2f s of stereo signal at 48000 Hz, blocks of %lld, %s-bit, %lld rounds, "
                 "%lld CLAP parameter events per block%s\n",
                 contenders.size(), seconds, block, use64 ? "64" : "32", rounds, events,
                 parsed.Has("swing") ? " (moving)" : "");
    {
        ProcessLevelScope level(kVstProcessLevelRealtime);
        for (int round = -1; round < rounds; ++round) // round -1 warms up, untimed
            for (BenchContender& c : contenders)
            {
                const double ns = c.clap ? TimeClapPass(c, signal, static_cast<int32_t>(block))
                                         : TimeVst2Pass(c.vstProcessor, signal, static_cast<int32_t>(block));
                if (round >= 0)
                    c.nsPerFrame.push_back(ns);
            }
    }
    const double reference = Median(contenders[0].nsPerFrame);
    std::printf("%-28s %12s %12s %10s\n", "plug-in", "ns/frame", "min ns/frame", "ratio");
    int status = kExitOk;
    for (BenchContender& c : contenders)
    {
        const double median = Median(c.nsPerFrame);
        std::printf("%-28s %12.2f %12.2f %10.3f\n", c.name.c_str(), median,
                    *std::min_element(c.nsPerFrame.begin(), c.nsPerFrame.end()),
                    reference > 0.0 ? median / reference : 0.0);
        if (c.clap)
        {
            c.clap->RunAudio([&] { c.clap->StopProcessing(); });
            c.clap->Deactivate();
            if (ReportViolations(*c.clap) != kExitOk)
                status = kExitFailure;
        }
        else
        {
            c.vst->Suspend();
            c.vst->Close();
        }
    }
    return status;
}

} // namespace host
