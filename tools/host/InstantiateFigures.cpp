// gravlen-instantiate: what a host pays to scan and start a plug-in, one instance per process, for
// the benchmark script. The script measures the whole process from outside (wall time, peak
// memory); this prints the in-process part.
//
//     gravlen-instantiate PLUGIN          a plug-in of any format gravlen-host loads: loads the
//                                         module, creates and sets up one instance (48 kHz,
//                                         blocks of 512), processes one block of silence, stops
//                                         and destroys it: instantiate_ms <t>
//     gravlen-instantiate MODULE --open   a VST 2 module: loads it, calls its entry point, opens
//                                         the effect, asks for every parameter's name, label and
//                                         display text and every program's name, and (Windows)
//                                         opens its editor in a real window, from effEditOpen
//                                         until its first paint is done: instantiate_ms,
//                                         first_open_ms, later_open_ms
//     gravlen-instantiate --none          loads nothing: the program's own floor
//
// Separate from gravlen-host so that its figures carry none of the host's start-up.
#include "HostedPlugin.h"
#include "VstInterface.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace
{
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Answers what scanners answer: the interface version, a sample rate and a block size.
intptr_t ScanHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetSampleRate:
        return 44100;
    case audioMasterGetBlockSize:
        return 512;
    default:
        return 0;
    }
}

// Generous buffers: plug-ins are known to write past the documented lengths.
void Describe(AEffect* effect)
{
    char text[512];
    for (int32_t opcode : {effGetEffectName, effGetVendorString, effGetProductString})
    {
        text[0] = '\0';
        effect->dispatcher(effect, opcode, 0, 0, text, 0.0f);
    }
    for (int32_t i = 0; i < effect->numParams; ++i)
    {
        for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay})
        {
            text[0] = '\0';
            effect->dispatcher(effect, opcode, i, 0, text, 0.0f);
        }
        volatile float value = effect->getParameter(effect, i);
        (void)value;
    }
    for (int32_t i = 0; i < effect->numPrograms; ++i)
    {
        text[0] = '\0';
        effect->dispatcher(effect, effGetProgramNameIndexed, i, 0, text, 0.0f);
    }
}

#ifdef _WIN32
using Module = HMODULE;
Module LoadModule(const char* path)
{
    return LoadLibraryA(path);
}
VstPluginMainProc EntryPoint(Module module)
{
    return reinterpret_cast<VstPluginMainProc>(
        reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")));
}
void UnloadModule(Module module)
{
    FreeLibrary(module);
}

// Opens the editor in parent and lets the window paint at once, as a host's message loop would
// soon after; the milliseconds from the open call until that paint is done, or -1.
double OpenAndPaint(AEffect* effect, HWND parent)
{
    const Clock::time_point start = Clock::now();
    if (!effect->dispatcher(effect, effEditOpen, 0, 0, parent, 0.0f))
        return -1.0;
    HWND editor = GetWindow(parent, GW_CHILD);
    if (!editor)
        return -1.0;
    UpdateWindow(editor); // sends the pending WM_PAINT now
    return MsSince(start);
}

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void MeasureOpens(AEffect* effect)
{
    if (!(effect->flags & effFlagsHasEditor))
        return;
    ERect* rect = nullptr;
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    const int width = rect ? rect->right - rect->left : 400;
    const int height = rect ? rect->bottom - rect->top : 400;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "InstantiateFiguresHost";
    RegisterClassA(&windowClass);
    HWND host = CreateWindowExA(0, windowClass.lpszClassName, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                width + 40, height + 60, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!host)
        return;
    PumpMessages();
    const double first = OpenAndPaint(effect, host);
    PumpMessages();
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    PumpMessages();
    const double later = OpenAndPaint(effect, host);
    PumpMessages();
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    DestroyWindow(host);
    std::printf("first_open_ms %.3f\nlater_open_ms %.3f\n", first, later);
}
#else
using Module = void*;
Module LoadModule(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}
VstPluginMainProc EntryPoint(Module module)
{
    void* entry = dlsym(module, "VSTPluginMain");
    if (!entry)
        entry = dlsym(module, "main"); // older modules export only this name
    return reinterpret_cast<VstPluginMainProc>(entry);
}
void UnloadModule(Module module)
{
    dlclose(module);
}
// Editors on this platform are measured by the layout benchmark, window-less.
void MeasureOpens(AEffect*) {}
#endif

// Load, instantiate, first block, destroy, through the host's interface for every format.
int MeasureHosted(const std::string& path)
{
    const Clock::time_point start = Clock::now();
    std::string error;
    {
        std::unique_ptr<host::HostedPlugin> plugin = host::HostedPlugin::Load(path, error);
        host::HostedSetup setup;
        setup.sampleRate = 48000.0;
        setup.maxFrames = 512;
        setup.precisionFallback = true;
        if (!plugin || !plugin->Configure(setup, error) || !plugin->PrepareBuffers(2, error) ||
            !plugin->Start(error))
        {
            std::fprintf(stderr, "gravlen-instantiate: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        plugin->RunAudio([&] { plugin->Process(512); });
        plugin->Stop();
        if (plugin->Finish() != 0)
            return 1;
    }
    std::printf("instantiate_ms %.3f\n", MsSince(start));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--none") == 0)
        return 0;
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--open") != 0) || argc > 3)
    {
        std::fprintf(stderr, "usage: gravlen-instantiate PLUGIN | MODULE --open | --none\n");
        return 2;
    }
    if (argc == 2)
        return MeasureHosted(argv[1]);
    const bool open = true;

    const Clock::time_point start = Clock::now();
    Module module = LoadModule(argv[1]);
    if (!module)
    {
        std::fprintf(stderr, "gravlen-instantiate: cannot load %s\n", argv[1]);
        return 1;
    }
    VstPluginMainProc entry = EntryPoint(module);
    AEffect* effect = entry ? entry(ScanHost) : nullptr;
    if (!effect || effect->magic != kEffectMagic)
    {
        std::fprintf(stderr, "gravlen-instantiate: %s gives no effect\n", argv[1]);
        UnloadModule(module);
        return 1;
    }
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    Describe(effect);
    // The opens are reported on their own; the instantiation figure leaves them out.
    const double describedMs = MsSince(start);
    if (open)
        MeasureOpens(effect);
    const Clock::time_point closing = Clock::now();
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    UnloadModule(module);
    std::printf("instantiate_ms %.3f\n", describedMs + MsSince(closing));
    return 0;
}
