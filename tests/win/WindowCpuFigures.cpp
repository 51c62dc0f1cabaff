// Prints how much processor time an open editor window costs under the current system (Wine
// in CI): a bare host window, an idle editor, an editor whose values change on every tick, and,
// when built with the real module, the plug-in's own editor idle and with audio moving its
// meters. Figures only; nothing is asserted.
//
//     scripts/wine-session wine build/<dir>/tests/win/window_cpu_figures.exe [seconds]
#include "WinTestSupport.h"

#ifdef GRAVLEN_MODULE_PATH
#include "VstInterface.h"
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
double ProcessCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& t)
    {
        const uint64_t ticks = (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
        return static_cast<double>(ticks) * 1e-7; // 100 ns units
    };
    return seconds(kernel) + seconds(user);
}

double WallSeconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Pumps messages for the given time, calling everyTick every 40 ms when given; prints the
// share of one processor used meanwhile.
void Measure(const char* name, double seconds, void (*everyTick)(void*), void* context)
{
    const double cpu0 = ProcessCpuSeconds();
    const double wall0 = WallSeconds();
    double nextTick = wall0;
    while (WallSeconds() - wall0 < seconds)
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (everyTick && WallSeconds() >= nextTick)
        {
            everyTick(context);
            nextTick += 0.040;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double wall = WallSeconds() - wall0;
    std::printf("%-44s cpu %.3f s over %.2f s = %5.2f %% of one core\n", name, cpu, wall, 100.0 * cpu / wall);
    std::fflush(stdout);
}

void MoveTestValues(void* context)
{
    auto* editor = static_cast<TestEditor*>(context);
    static double phase = 0.0;
    phase += 0.1;
    // Like meters fed from audio: the knob, both captions and the switch change every tick.
    editor->graphics->SetParameterFromPlugin(0, 0.5 + 0.5 * std::sin(phase), true);
    editor->graphics->SetParameterFromPlugin(1, std::sin(phase * 3.0) > 0 ? 1.0 : 0.0, true);
}

#ifdef GRAVLEN_MODULE_PATH
intptr_t SilentHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == 1 ? kVstVersion : 0; // audioMasterVersion
}

struct AudioFeed
{
    AEffect* effect = nullptr;
    std::vector<float> left, right, outLeft, outRight;
    double phase = 0.0;
    int32_t block = 0;
};

// One 40 ms block of a loud 440 Hz tone whose level swings, so both meters move.
void FeedAudio(void* context)
{
    auto* feed = static_cast<AudioFeed*>(context);
    const int32_t frames = 1920;
    feed->left.resize(frames);
    feed->right.resize(frames);
    feed->outLeft.resize(frames);
    feed->outRight.resize(frames);
    const double level = 0.5 + 0.45 * std::sin(0.2 * feed->block++);
    for (int32_t i = 0; i < frames; ++i)
    {
        feed->phase += 2.0 * 3.14159265358979 * 440.0 / 48000.0;
        feed->left[i] = feed->right[i] = static_cast<float>(level * std::sin(feed->phase));
    }
    float* inputs[4] = {feed->left.data(), feed->right.data(), nullptr, nullptr};
    float* outputs[] = {feed->outLeft.data(), feed->outRight.data()};
    feed->effect->processReplacing(feed->effect, inputs, outputs, frames);
}

void MeasureModule(double seconds)
{
    HMODULE module = LoadLibraryA(GRAVLEN_MODULE_PATH);
    auto entry = module ? reinterpret_cast<VstPluginMainProc>(
                              reinterpret_cast<void*>(GetProcAddress(module, "VSTPluginMain")))
                        : nullptr;
    AEffect* effect = entry ? entry(SilentHost) : nullptr;
    if (!effect)
    {
        std::printf("Gravlen module not loadable: %s\n", GRAVLEN_MODULE_PATH);
        return;
    }
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 1920, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    AudioFeed feed;
    feed.effect = effect;
    {
        HostWindow host;
        Measure("Gravlen: audio only, no editor window", seconds, FeedAudio, &feed);
        effect->dispatcher(effect, effEditOpen, 0, 0, host.Handle(), 0.0f);
        PumpFor(300);
        Measure("Gravlen: editor open, idle (no audio)", seconds, nullptr, nullptr);
        Measure("Gravlen: editor open, audio moving meters", seconds, FeedAudio, &feed);
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    }
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    FreeLibrary(module);
}
#endif
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    HostWindow host;
    PumpFor(200);
    Measure("host window alone", seconds, nullptr, nullptr);
    {
        TestEditor editor;
        editor.graphics->OpenWindow(host.Handle());
        PumpFor(300);
        Measure("test editor open, idle", seconds, nullptr, nullptr);
        Measure("test editor open, values change every tick", seconds, MoveTestValues, &editor);
        editor.graphics->CloseWindow();
    }
#ifdef GRAVLEN_MODULE_PATH
    MeasureModule(seconds);
#endif
    return 0;
}
