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

const clap_plugin_gui_t kGui = {
    [](const clap_plugin_t* p, const char* api, bool floating)
    { return P(p).GuiApiSupported(api, floating); },
    [](const clap_plugin_t* p, const char** api, bool* floating)
    { return P(p).GuiPreferredApi(api, floating); },
    [](const clap_plugin_t* p, const char* api, bool floating) { return P(p).GuiCreate(api, floating); },
    [](const clap_plugin_t* p) { P(p).GuiDestroy(); },
    [](const clap_plugin_t* p, double scale) { return P(p).GuiSetScale(scale); },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height) { return P(p).GuiSize(width, height); },
    [](const clap_plugin_t*) { return false; }, // can_resize: a fixed size
    [](const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height) { return P(p).GuiSize(width, height); },
    [](const clap_plugin_t* p, uint32_t width, uint32_t height) { return P(p).GuiSetSize(width, height); },
    [](const clap_plugin_t* p, const clap_window_t* window)
    { return Guarded([&] { return P(p).GuiSetParent(window); }, false); },
    [](const clap_plugin_t*, const clap_window_t*) { return false; }, // set_transient: never floating
    [](const clap_plugin_t*, const char*) {},
    [](const clap_plugin_t*) { return true; }, // show: the child window is shown when it is made
    [](const clap_plugin_t*) { return true; }, // hide: the host hides its own window around it
};

const clap_plugin_timer_support_t kTimerSupport = {
    [](const clap_plugin_t* p, clap_id timer) { P(p).OnTimer(timer); },
};

const clap_plugin_posix_fd_support_t kFdSupport = {
    [](const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags) { P(p).OnFd(fd, flags); },
};

struct Extension
{
    const char* id;
    const void* table;
};
const Extension kExtensions[] = {
    {CLAP_EXT_AUDIO_PORTS, &kAudioPorts},
    {CLAP_EXT_PARAMS, &kParams},
    {CLAP_EXT_STATE, &kState},
    {CLAP_EXT_LATENCY, &kLatency},
    {CLAP_EXT_RENDER, &kRender},
    {CLAP_EXT_PRESET_LOAD, &kPresetLoad},
    {CLAP_EXT_PRESET_LOAD_COMPAT, &kPresetLoad},
    {CLAP_EXT_GUI, &kGui},
#if !defined(_WIN32)
    // An X11 window needs the host's loop: its timer and the display connection's descriptor.
    {CLAP_EXT_TIMER_SUPPORT, &kTimerSupport},
    {CLAP_EXT_POSIX_FD_SUPPORT, &kFdSupport},
#endif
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
