// The extension tables the plug-in hands out: C functions that find the adapter through the
// record and forward to it. Nothing may unwind into the host, so the calls that can allocate end
// exceptions here.
#include "ClapPlugin.h"

#include <cstring>

namespace
{
ClapPlugin& P(const clap_plugin_t* plugin)
{
    return *ClapPlugin::From(plugin);
}

template <class F> auto Guarded(F&& call, decltype(call()) failed) -> decltype(call())
{
    try
    {
        return call();
    }
    catch (...)
    {
        return failed;
    }
}

const clap_plugin_audio_ports_t kAudioPorts = {
    [](const clap_plugin_t* p, bool isInput) { return P(p).AudioPortCount(isInput); },
    [](const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    { return P(p).AudioPortInfo(index, isInput, info); },
};

const clap_plugin_params_t kParams = {
    [](const clap_plugin_t* p) { return P(p).ParamCount(); },
    [](const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    { return P(p).ParamInfo(index, info); },
    [](const clap_plugin_t* p, clap_id id, double* value) { return P(p).ParamValue(id, value); },
    [](const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t capacity)
    { return P(p).ValueToText(id, value, text, capacity); },
    [](const clap_plugin_t* p, clap_id id, const char* text, double* value)
    { return P(p).TextToValue(id, text, value); },
    [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    { P(p).Flush(in, out); },
};

const clap_plugin_state_t kState = {
    [](const clap_plugin_t* p, const clap_ostream_t* stream)
    { return Guarded([&] { return P(p).SaveState(stream); }, false); },
    [](const clap_plugin_t* p, const clap_istream_t* stream)
    { return Guarded([&] { return P(p).LoadState(stream); }, false); },
};

const clap_plugin_latency_t kLatency = {
    [](const clap_plugin_t* p) { return P(p).LatencySamples(); },
};

const clap_plugin_render_t kRender = {
    [](const clap_plugin_t*) { return false; },
    [](const clap_plugin_t* p, clap_plugin_render_mode mode) { return P(p).SetRenderMode(mode); },
};

const clap_plugin_preset_load_t kPresetLoad = {
    [](const clap_plugin_t* p, uint32_t kind, const char* location, const char* key)
    { return Guarded([&] { return P(p).LoadPresetFromLocation(kind, location, key); }, false); },
};

struct Extension
{
    const char* id;
    const void* table;
};
const Extension kExtensions[] = {
    {CLAP_EXT_AUDIO_PORTS, &kAudioPorts}, {CLAP_EXT_PARAMS, &kParams}, {CLAP_EXT_STATE, &kState},
    {CLAP_EXT_LATENCY, &kLatency},        {CLAP_EXT_RENDER, &kRender}, {CLAP_EXT_PRESET_LOAD, &kPresetLoad},
};
} // namespace

const void* ClapPlugin::Extension(const char* id) const
{
    if (!id)
        return nullptr;
    for (const auto& extension : kExtensions)
        if (std::strcmp(extension.id, id) == 0)
            return extension.table;
    return nullptr;
}
