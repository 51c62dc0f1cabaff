// gravlen-host info for a VST 3 module: the factory, its classes, and the first audio effect's
// buses, parameters (with their texts and flags) and programs.
#include "CommandLine.h"
#include "FormatInfo.h"
#include "Vst3Module.h"
#include "Vst3Text.h"

#include <cstdio>

namespace host
{
using namespace vst3;

namespace
{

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

int Fail(const std::string& message)
{
    std::fprintf(stderr, "gravlen-host info: %s\n", message.c_str());
    return kExitFailure;
}

} // namespace

int PrintVst3Info(const std::string& path, const std::shared_ptr<Vst3Module>& module)
{
    std::string error;
    const PFactoryInfo& factory = module->FactoryInfo();
    std::printf("module:       %s (VST 3)\n", Vst3Module::BinaryPath(path).c_str());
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
        return Fail("no audio effect class in the factory");
    std::unique_ptr<Vst3Instance> instance = Vst3Instance::Create(module, *effect, error);
    if (!instance)
        return Fail(error);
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
    // Each bus by name and kind: a side chain's key comes as an aux input bus, off by default.
    for (int32_t direction : {kInput, kOutput})
        for (int32_t i = 0; i < static_cast<int32_t>(instance->BusChannels(direction).size()); ++i)
        {
            BusInfo bus{};
            if (instance->Component()->getBusInfo(kAudio, direction, i, bus) != kResultOk)
                continue;
            char busName[128];
            CopyToString8(busName, sizeof busName, bus.name);
            std::printf("  %s bus %d:  \"%s\", %d channel(s), %s, %s\n", direction == kInput ? "in " : "out",
                        i, busName, bus.channelCount, bus.busType == kMain ? "main" : "aux",
                        (bus.flags & kDefaultActive) != 0 ? "active by default" : "inactive by default");
        }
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

} // namespace host
