#include "Vst3Commands.h"

#include "AudioFile.h"
#include "BlockProcessor.h"
#include "CommandLine.h"
#include "HostCallback.h"
#include "PendingOutput.h"
#include "PluginSetup.h"
#include "TestSignal.h"
#include "Vst3Module.h"
#include "Vst3Text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace host
{
using namespace vst3;

namespace
{

constexpr double kBenchRate = 48000.0;

std::unique_ptr<Vst3Instance> LoadVst3(const std::string& path, std::string& error)
{
    std::shared_ptr<Vst3Module> module = Vst3Module::Load(path, error);
    if (!module)
        return nullptr;
    const Vst3ClassInfo* effect = module->FirstAudioEffect();
    if (!effect)
    {
        error = path + ": no audio effect class in the factory";
        return nullptr;
    }
    return Vst3Instance::Create(module, *effect, error);
}

std::string FlagsText(int32_t flags)
{
    std::string text;
    auto add = [&text](const char* word) { text += text.empty() ? word : std::string(",") + word; };
    if (flags & ParameterInfo::kCanAutomate)
        add("automatable");
    if (flags & ParameterInfo::kIsList)
        add("list");
    if (flags & ParameterInfo::kIsBypass)
        add("bypass");
    if (flags & ParameterInfo::kIsProgramChange)
        add("program-change");
    if (flags & ParameterInfo::kIsReadOnly)
        add("read-only");
    if (flags & ParameterInfo::kIsHidden)
        add("hidden");
    return text;
}

// --program, --preset and every --set, as for VST 2 plug-ins: programs through the
// program-change parameter, values by their display text or n:X.
bool Configure(Vst3Instance& instance, long long program, const std::string& presetName,
               const std::vector<std::string>& settings, bool skipMissing, std::string& error)
{
    const std::vector<Vst3Parameter> parameters = instance.Parameters();
    const Vst3Parameter* programParameter = nullptr;
    for (const Vst3Parameter& p : parameters)
        if (p.flags & ParameterInfo::kIsProgramChange)
            programParameter = &p;
    if (program >= 0 || !presetName.empty())
    {
        if (!programParameter)
        {
            error = "the plug-in has no programs";
            return false;
        }
        const int32_t count = programParameter->stepCount + 1;
        if (!presetName.empty())
        {
            program = -1;
            for (int32_t i = 0; i < count && program < 0; ++i)
                if (instance.ValueText(programParameter->id, count > 1 ? i / double(count - 1) : 0.0) ==
                    presetName)
                    program = i;
            if (program < 0)
            {
                error = "no preset named \"" + presetName + "\"";
                return false;
            }
        }
        if (program >= count)
        {
            error =
                "no program " + std::to_string(program) + " (the plug-in has " + std::to_string(count) + ")";
            return false;
        }
        instance.QueueChange(programParameter->id, count > 1 ? program / double(count - 1) : 0.0);
    }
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
        const Vst3Parameter* parameter = nullptr;
        if (!name.empty() && name[0] == '#')
        {
            const size_t index = std::strtoul(name.c_str() + 1, nullptr, 10);
            parameter = index < parameters.size() ? &parameters[index] : nullptr;
        }
        else
        {
            parameter = instance.FindParameter(name);
        }
        if (!parameter)
        {
            if (skipMissing)
                continue;
            error = "no parameter \"" + name + "\"";
            return false;
        }
        double normalized = 0.0;
        if (value.rfind("n:", 0) == 0)
        {
            char* end = nullptr;
            normalized = std::strtod(value.c_str() + 2, &end);
            if (end == value.c_str() + 2 || *end != '\0' || !(normalized >= 0.0 && normalized <= 1.0))
            {
                error = "--set " + setting + ": n: takes a normalized value from 0 to 1";
                return false;
            }
        }
        else
        {
            TChar text[128] = {};
            CopyToString16(text, 128, value.c_str());
            if (instance.Controller()->getParamValueByString(parameter->id, text, normalized) != kResultOk)
            {
                error = "--set " + setting + ": the plug-in does not read \"" + value + "\"";
                return false;
            }
        }
        instance.QueueChange(parameter->id, normalized);
    }
    return true;
}

int Fail(const char* command, const std::string& message)
{
    std::fprintf(stderr, "gravlen-host %s: %s\n", command, message.c_str());
    return kExitFailure;
}

} // namespace

bool NamesVst3Plugin(const std::string& command, const std::vector<std::string>& args)
{
    if (command == "info" || command == "process")
        return !args.empty() && IsVst3Path(args[0]);
    if (command == "bench")
        return std::any_of(args.begin(), args.end(), [](const std::string& a) { return IsVst3Path(a); });
    return false;
}

int RunVst3Info(const std::vector<std::string>& args)
{
    if (args.size() != 1)
    {
        std::fprintf(stderr, "usage: gravlen-host info PLUGIN\n");
        return kExitUsage;
    }
    std::string error;
    std::shared_ptr<Vst3Module> module = Vst3Module::Load(args[0], error);
    if (!module)
        return Fail("info", error);
    const PFactoryInfo& factory = module->FactoryInfo();
    std::printf("module:       %s (VST 3)\n", Vst3Module::BinaryPath(args[0]).c_str());
    std::printf("vendor:       %s\nurl:          %s\ne-mail:       %s\n", factory.vendor, factory.url,
                factory.email);
    for (const Vst3ClassInfo& cls : module->Classes())
    {
        char cid[33] = {};
        PrintUid(cls.cid.bytes, cid);
        std::printf("class:        %s [%s] %s, %s, version %s, %s\n", cls.name.c_str(), cid,
                    cls.category.c_str(), cls.subCategories.c_str(), cls.version.c_str(),
                    cls.sdkVersion.c_str());
    }
    const Vst3ClassInfo* effect = module->FirstAudioEffect();
    if (!effect)
        return Fail("info", "no audio effect class in the factory");
    std::unique_ptr<Vst3Instance> instance = Vst3Instance::Create(module, *effect, error);
    if (!instance)
        return Fail("info", error);
    auto buses = [](const std::vector<int32_t>& channels)
    {
        std::string text;
        for (int32_t c : channels)
            text += (text.empty() ? "" : " + ") + std::to_string(c);
        return text.empty() ? std::string("none") : text;
    };
    std::printf("component:    %s\n", instance->IsSingleComponent()
                                          ? "single (processor and controller in one)"
                                          : "processor with a separate controller");
    std::printf("audio in:     %s channels\naudio out:    %s channels\n",
                buses(instance->BusChannels(kInput)).c_str(), buses(instance->BusChannels(kOutput)).c_str());
    std::printf("latency:      %u samples\ntail:         %u samples\n",
                instance->Processor()->getLatencySamples(), instance->Processor()->getTailSamples());
    std::printf("64-bit:       %s\n",
                instance->Processor()->canProcessSampleSize(kSample64) == kResultOk ? "yes" : "no");
    const std::vector<Vst3Parameter> parameters = instance->Parameters();
    std::printf("parameters:   %zu\n", parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const Vst3Parameter& p = parameters[i];
        const double value = instance->Controller()->getParamNormalized(p.id);
        std::printf("  %3zu  id %-10u %-16s %-14s %-4s steps %-3d %s\n", i, p.id, p.title.c_str(),
                    instance->ValueText(p.id, value).c_str(), p.units.c_str(), p.stepCount,
                    FlagsText(p.flags).c_str());
    }
    for (const Vst3Parameter& p : parameters)
        if (p.flags & ParameterInfo::kIsProgramChange)
        {
            std::printf("programs:     %d\n", p.stepCount + 1);
            for (int32_t i = 0; i <= p.stepCount; ++i)
                std::printf(
                    "  %3d  %s\n", i,
                    instance->ValueText(p.id, p.stepCount > 0 ? i / double(p.stepCount) : 0.0).c_str());
        }
    return kExitOk;
}

int RunVst3Process(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    long long block = 512;
    long long program = -1;
    if (!ParseProcessOptions(args, parsed, block, program, error))
    {
        std::fprintf(stderr, "gravlen-host process: %s\n",
                     error.empty() ? "expected PLUGIN IN OUT" : error.c_str());
        return kExitUsage;
    }
    const std::string precisionText = parsed.Value("precision", "32");
    if (precisionText != "32" && precisionText != "64")
    {
        std::fprintf(stderr, "gravlen-host process: --precision must be 32 or 64\n");
        return kExitUsage;
    }
    const bool quiet = parsed.Has("quiet");
    const std::string& inPath = parsed.Positional()[1];
    const std::string& outPath = parsed.Positional()[2];
    std::unique_ptr<AudioFileReader> reader = OpenAudioFileReader(inPath, error);
    if (!reader)
        return Fail("process", error);
    const AudioFileInfo inInfo = reader->Info();
    FileIdentity outIdentity, inIdentity;
    if (IdentifyFile(outPath, outIdentity) && IdentifyFile(inPath, inIdentity) && outIdentity == inIdentity)
        return Fail("process",
                    "the output " + outPath + " is the input file " + inPath + "; choose another output");

    std::unique_ptr<Vst3Instance> instance = LoadVst3(parsed.Positional()[0], error);
    if (!instance)
        return Fail("process", error);
    const std::vector<int32_t> ins = instance->BusChannels(kInput);
    const std::vector<int32_t> outs = instance->BusChannels(kOutput);
    if (outs.empty() || outs[0] <= 0 || outs[0] > 64 || (!ins.empty() && (ins[0] < 0 || ins[0] > 64)))
        return Fail("process", "the plug-in has no usable main audio buses");
    instance->SetStereo();
    const int32_t inChannels = ins.empty() ? 0 : instance->BusChannels(kInput)[0];
    const int32_t outChannels = instance->BusChannels(kOutput)[0];
    const bool wide =
        precisionText == "64" && instance->Processor()->canProcessSampleSize(kSample64) == kResultOk;
    if (instance->Setup(inInfo.sampleRate, static_cast<int32_t>(block), wide ? kSample64 : kSample32,
                        kOffline) != kResultOk)
        return Fail("process", "the plug-in refused " + std::to_string(inInfo.sampleRate) + " Hz");
    if (!Configure(*instance, program, parsed.Value("preset"), parsed.Values("set"), false, error))
        return Fail("process", error);
    if (instance->Activate() != kResultOk)
        return Fail("process", "the plug-in refused to start processing");

    SampleFormat outFormat = inInfo.format;
    const std::string formatText = parsed.Value("format", "same");
    if (formatText == "16")
        outFormat = SampleFormat::Pcm16;
    else if (formatText == "24")
        outFormat = SampleFormat::Pcm24;
    else if (formatText == "32")
        outFormat = SampleFormat::Pcm32;
    else if (formatText == "float")
        outFormat = SampleFormat::Float32;
    OutputChoice choice;
    if (!ChooseOutputFormat(outPath, outChannels, inInfo.sampleRate, outFormat, formatText != "same", choice,
                            error))
        return Fail("process", error);
    PendingOutput pending;
    if (!pending.Begin(outPath, error))
        return Fail("process", "cannot write " + outPath + ": " + error);
    std::unique_ptr<AudioFileWriter> writer = OpenAudioFileWriter(pending.TemporaryPath(), choice, error);
    if (!writer)
        return Fail("process", error);

    // Planar buffers for the main buses; file channels beyond the plug-in's are dropped, a mono
    // file feeds every input.
    const size_t frames = static_cast<size_t>(block);
    std::vector<float> in32(frames * std::max(inChannels, 1)), out32(frames * outChannels);
    std::vector<double> in64(frames * std::max(inChannels, 1)), out64(frames * outChannels);
    std::vector<void*> inPtr, outPtr;
    for (int32_t c = 0; c < inChannels; ++c)
        inPtr.push_back(wide ? static_cast<void*>(in64.data() + c * frames) : in32.data() + c * frames);
    for (int32_t c = 0; c < outChannels; ++c)
        outPtr.push_back(wide ? static_cast<void*>(out64.data() + c * frames) : out32.data() + c * frames);
    std::vector<double> fileIn(frames * inInfo.channels), fileOut(frames * outChannels);
    int64_t done = 0, nonFinite = 0;
    for (;;)
    {
        const int64_t got = reader->Read(fileIn.data(), block);
        if (got < 0)
            return Fail("process", "cannot read " + inPath + ": " + reader->ErrorText());
        if (got == 0)
            break;
        for (int64_t i = 0; i < got; ++i)
            for (int32_t c = 0; c < inChannels; ++c)
            {
                const double v = inInfo.channels > 0
                                     ? fileIn[i * inInfo.channels + std::min(c, inInfo.channels - 1)]
                                     : 0.0;
                if (wide)
                    in64[c * frames + i] = v;
                else
                    in32[c * frames + i] = static_cast<float>(v);
            }
        instance->Process(inPtr.data(), outPtr.data(), static_cast<int32_t>(got));
        for (int64_t i = 0; i < got; ++i)
            for (int32_t c = 0; c < outChannels; ++c)
            {
                double v = wide ? out64[c * frames + i] : out32[c * frames + i];
                if (!std::isfinite(v))
                {
                    ++nonFinite;
                    v = 0.0;
                }
                fileOut[i * outChannels + c] = v;
            }
        if (!writer->Write(fileOut.data(), got))
            return Fail("process", "cannot write " + outPath);
        done += got;
    }
    instance->Stop();
    if (!writer->Close(error))
        return Fail("process", error);
    if (nonFinite > 0 && !parsed.Has("allow-nonfinite"))
        return Fail("process",
                    std::to_string(nonFinite) + " non-finite output samples; the output was not written");
    if (!pending.Commit(error))
        return Fail("process", error);
    if (!quiet)
        std::fprintf(stderr, "processed %lld frames through a VST 3 plug-in, %s-bit\n",
                     static_cast<long long>(done), wide ? "64" : "32");
    return kExitOk;
}

namespace
{

// One plug-in in the bench, VST 2 or VST 3.
struct BenchContender
{
    std::string name;
    std::unique_ptr<PluginInstance> vst2;
    BlockProcessor vst2Processor;
    std::unique_ptr<Vst3Instance> vst3;
    std::vector<ParamID> changeIds;  // VST 3: the parameters the changes go to
    std::vector<double> changeStill; // their values as set up, sent when nothing is to move
    std::vector<float> in32, out32;
    std::vector<double> in64, out64;
    std::vector<void*> inPtr, outPtr;
    std::vector<double> nsPerFrame;
};

double TimeBenchPass(BenchContender& c, const StereoSignal& signal, int32_t block, bool wide, int32_t changes,
                     bool swing)
{
    const double* channels[2] = {signal.left.data(), signal.right.data()};
    const int64_t frames = signal.Frames();
    std::chrono::steady_clock::duration busy{};
    int64_t blockNumber = 0;
    for (int64_t offset = 0; offset < frames; offset += block, ++blockNumber)
    {
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(block, frames - offset));
        if (c.vst2)
        {
            c.vst2Processor.LoadPlanar(channels, offset, count);
            const auto start = std::chrono::steady_clock::now();
            c.vst2Processor.Run(count);
            busy += std::chrono::steady_clock::now() - start;
            continue;
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < count; ++i)
            {
                if (wide)
                    c.in64[ch * block + i] = channels[ch][offset + i];
                else
                    c.in32[ch * block + i] = static_cast<float>(channels[ch][offset + i]);
            }
        // Changes spread over the block on the chosen parameters: each repeats the value its
        // parameter has (what the changes themselves cost), or with swing alternates between two
        // values (what moving parameters cost on top).
        for (int32_t k = 0; k < changes && !c.changeIds.empty(); ++k)
        {
            const size_t p = static_cast<size_t>(k) % c.changeIds.size();
            const double moving = ((k + blockNumber) % 2) ? 0.35 : 0.45;
            c.vst3->QueueChange(c.changeIds[p], swing ? moving : c.changeStill[p], k * count / changes);
        }
        const auto start = std::chrono::steady_clock::now();
        c.vst3->Process(c.inPtr.data(), c.outPtr.data(), count);
        busy += std::chrono::steady_clock::now() - start;
    }
    return std::chrono::duration<double, std::nano>(busy).count() / static_cast<double>(frames);
}

} // namespace

int RunVst3Bench(const std::vector<std::string>& args)
{
    ParsedArgs parsed;
    std::string error;
    const std::vector<OptionRule> rules = {{"block", true},     {"seconds", true}, {"rounds", true},
                                           {"precision", true}, {"set", true},     {"events", true},
                                           {"realtime", false}, {"swing", false}};
    long long block = 512, rounds = 7, changes = 0;
    double seconds = 5.0;
    if (!parsed.Parse(args, rules, error) || parsed.Positional().empty() ||
        !parsed.Integer("block", 1, 65536, 512, block, error) ||
        !parsed.Integer("rounds", 1, 1000, 7, rounds, error) ||
        !parsed.Integer("events", 0, 4096, 0, changes, error) ||
        !parsed.Number("seconds", 0.01, 3600.0, 5.0, seconds, error))
    {
        std::fprintf(stderr, "gravlen-host bench: %s\n",
                     error.empty() ? "expected a plug-in" : error.c_str());
        return kExitUsage;
    }
    if (parsed.Has("realtime"))
        return Fail("bench", "--realtime measures VST 2 plug-ins only");
    for (const std::string& path : parsed.Positional())
        if (LowerExtension(path) == "clap")
            return Fail("bench", path + ": CLAP plug-ins are measured in a run without VST 3 ones");
    const bool wide = parsed.Value("precision", "32") == "64";
    const bool swing = parsed.Has("swing");
    const StereoSignal signal =
        GenerateDrumAndBass(static_cast<int32_t>(kBenchRate), static_cast<int64_t>(seconds * kBenchRate));
    std::vector<BenchContender> contenders(parsed.Positional().size());
    for (size_t i = 0; i < contenders.size(); ++i)
    {
        BenchContender& c = contenders[i];
        const std::string& path = parsed.Positional()[i];
        c.name = path.substr(path.find_last_of("/\\") + 1);
        if (!IsVst3Path(path))
        {
            c.vst2 = PluginInstance::Load(path, error);
            SetupOptions setup;
            setup.sampleRate = kBenchRate;
            setup.blockFrames = static_cast<int32_t>(block);
            setup.settings = parsed.Values("set");
            setup.skipMissingParameters = true;
            setup.verbose = false;
            if (!c.vst2 || !SetUpInstance(*c.vst2, setup, error) ||
                !c.vst2Processor.Prepare(*c.vst2, 2, static_cast<int32_t>(block),
                                         wide ? Precision::Double : Precision::Single, error))
                return Fail("bench", path + ": " + error);
            c.vst2->Resume();
            continue;
        }
        c.vst3 = LoadVst3(path, error);
        if (!c.vst3)
            return Fail("bench", error);
        c.vst3->SetStereo();
        if (c.vst3->BusChannels(kInput).empty() || c.vst3->BusChannels(kInput)[0] != 2 ||
            c.vst3->BusChannels(kOutput).empty() || c.vst3->BusChannels(kOutput)[0] != 2)
            return Fail("bench", path + ": the bench measures stereo plug-ins");
        if (c.vst3->Setup(kBenchRate, static_cast<int32_t>(block), wide ? kSample64 : kSample32) !=
                kResultOk ||
            !Configure(*c.vst3, -1, "", parsed.Values("set"), true, error) || c.vst3->Activate() != kResultOk)
            return Fail("bench", path + ": " + error);
        for (const Vst3Parameter& p : c.vst3->Parameters())
            if ((p.flags & ParameterInfo::kCanAutomate) && p.stepCount == 0)
            {
                c.changeIds.push_back(p.id);
                c.changeStill.push_back(c.vst3->Controller()->getParamNormalized(p.id));
            }
        const size_t samples = static_cast<size_t>(block) * 2;
        c.in32.assign(samples, 0.0f);
        c.out32.assign(samples, 0.0f);
        c.in64.assign(samples, 0.0);
        c.out64.assign(samples, 0.0);
        for (int ch = 0; ch < 2; ++ch)
        {
            c.inPtr.push_back(wide ? static_cast<void*>(c.in64.data() + ch * block)
                                   : c.in32.data() + ch * block);
            c.outPtr.push_back(wide ? static_cast<void*>(c.out64.data() + ch * block)
                                    : c.out32.data() + ch * block);
        }
    }
    std::fprintf(stderr,
                 "%zu plug-in(s), %.2f s of stereo signal at 48000 Hz, blocks of %lld, %s-bit, %lld rounds, "
                 "%lld parameter changes per VST 3 block%s\n",
                 contenders.size(), seconds, block, wide ? "64" : "32", rounds, changes,
                 swing ? " (moving)" : "");
    {
        ProcessLevelScope level(kVstProcessLevelRealtime);
        for (BenchContender& c : contenders)
            TimeBenchPass(c, signal, static_cast<int32_t>(block), wide, static_cast<int32_t>(changes), swing);
        for (long long round = 0; round < rounds; ++round)
            for (BenchContender& c : contenders)
                c.nsPerFrame.push_back(TimeBenchPass(c, signal, static_cast<int32_t>(block), wide,
                                                     static_cast<int32_t>(changes), swing));
    }
    auto median = [](std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    };
    const double reference = median(contenders[0].nsPerFrame);
    std::printf("%-28s %6s %12s %12s %12s %10s\n", "plug-in", "format", "ns/frame", "min ns/frame",
                "CPU @48kHz", "ratio");
    for (BenchContender& c : contenders)
    {
        const double m = median(c.nsPerFrame);
        const double fastest = *std::min_element(c.nsPerFrame.begin(), c.nsPerFrame.end());
        std::printf("%-28s %6s %12.2f %12.2f %11.3f%% %10.3f\n", c.name.c_str(), c.vst2 ? "VST 2" : "VST 3",
                    m, fastest, m * kBenchRate / 1e9 * 100.0, reference > 0.0 ? m / reference : 0.0);
        if (c.vst3)
            c.vst3->Stop();
        else
            c.vst2->Close();
    }
    return kExitOk;
}

} // namespace host
