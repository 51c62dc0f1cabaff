// gravlen-host info for a CLAP module: every plug-in it describes, with its extensions, ports,
// parameters with their texts, and presets; what the strict host saw broken fails it.
#include "ClapHost.h"
#include "ClapPresetIndex.h"
#include "CommandLine.h"
#include "FormatInfo.h"

#include <algorithm>
#include <cstdio>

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

} // namespace

int PrintClapInfo(const std::string& path, const std::shared_ptr<ClapModule>& module)
{
    std::string error;
    const clap_version_t v = module->Entry().clap_version;
    std::printf("module:      %s (CLAP %u.%u.%u)\n", path.c_str(), v.major, v.minor, v.revision);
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
        if (ReportClapViolations(*instance) != kExitOk)
            status = kExitFailure;
    }
    return status;
}

} // namespace host
