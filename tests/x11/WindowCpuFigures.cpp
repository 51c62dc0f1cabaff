// Prints what the X11 editor window costs: the time effEditOpen takes (the first open of the
// process, which connects, loads fonts and paints, and later ones), and the share of one
// processor used by the host process and by the X server with no editor, with an idle editor and
// with one whose meters move. The host loop works like the Windows figures' loop: its events and
// effEditIdle every 5 ms, audio every 40 ms. Figures only; nothing is asserted.
//
//     build/<dir>/tests/x11/x11_window_figures [seconds]
#include "X11TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

namespace
{
using Clock = std::chrono::steady_clock;

struct AudioFeed
{
    AEffect* effect = nullptr;
    std::vector<float> left = std::vector<float>(1920), right = std::vector<float>(1920);
    std::vector<float> outLeft = std::vector<float>(1920), outRight = std::vector<float>(1920);
    double phase = 0.0;
    int32_t block = 0;

    // One 40 ms block of a loud 440 Hz tone whose level swings, so both meters move.
    void Feed()
    {
        const double level = 0.5 + 0.45 * std::sin(0.2 * block++);
        for (size_t i = 0; i < left.size(); ++i)
        {
            phase += 2.0 * 3.14159265358979 * 440.0 / 48000.0;
            left[i] = right[i] = static_cast<float>(level * std::sin(phase));
        }
        float* inputs[4] = {left.data(), right.data(), nullptr, nullptr};
        float* outputs[] = {outLeft.data(), outRight.data()};
        effect->processReplacing(effect, inputs, outputs, static_cast<int32_t>(left.size()));
    }
};

void Measure(const char* name, double seconds, TestHost& host, AudioFeed* feed, int serverPid)
{
    const double cpu0 = ProcessCpuSeconds();
    const double server0 = OtherCpuSeconds(serverPid);
    const auto start = Clock::now();
    auto nextAudio = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds))
    {
        host.Pump(0); // the host's events and one effEditIdle
        if (feed && Clock::now() >= nextAudio)
        {
            feed->Feed();
            nextAudio += std::chrono::milliseconds(40);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double server = OtherCpuSeconds(serverPid) - server0;
    std::printf("%-40s host %5.2f %%, X server %5.2f %% of one core over %.1f s\n", name, 100.0 * cpu / wall,
                100.0 * server / wall, wall);
    std::fflush(stdout);
}

double OpenMs(AEffect* effect, TestHost& host)
{
    const auto t0 = Clock::now();
    Dispatch(effect, effEditOpen, 0, 0, host.ParentPointer());
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The time from effEditOpen to the first idle call that has painted the whole editor.
double OpenAndPaintMs(AEffect* effect, TestHost& host)
{
    const auto t0 = Clock::now();
    Dispatch(effect, effEditOpen, 0, 0, host.ParentPointer());
    Dispatch(effect, effEditIdle);
    XSync(host.Connection(), 0);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    PrivateXServer server;
    if (!server.Running())
    {
        std::printf("Xvfb did not start\n");
        return 1;
    }
    LoadedModule module;
    AEffect* effect = module.NewInstance();
    if (!effect)
    {
        std::printf("Gravlen module not loadable: %s\n", GRAVLEN_MODULE_PATH);
        return 1;
    }
    Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    Dispatch(effect, effSetBlockSize, 0, 1920);
    TestHost host;
    host.idleEffects.push_back(effect);
    host.Pump(100);

    std::printf("effEditOpen, first in the process:        %7.2f ms\n", OpenAndPaintMs(effect, host));
    Dispatch(effect, effEditClose);
    std::vector<double> later;
    for (int i = 0; i < 20; ++i)
    {
        later.push_back(OpenMs(effect, host));
        host.Pump(20);
        Dispatch(effect, effEditClose);
    }
    std::sort(later.begin(), later.end());
    std::printf("effEditOpen, later (median of 20):         %7.2f ms (fastest %.2f, slowest %.2f)\n",
                later[later.size() / 2], later.front(), later.back());
    std::vector<double> painted;
    for (int i = 0; i < 20; ++i)
    {
        painted.push_back(OpenAndPaintMs(effect, host));
        host.Pump(20);
        Dispatch(effect, effEditClose);
    }
    std::sort(painted.begin(), painted.end());
    std::printf("effEditOpen + first full paint (median):   %7.2f ms\n", painted[painted.size() / 2]);

    AudioFeed feed;
    feed.effect = effect;
    Measure("no editor window, audio", seconds, host, &feed, server.Pid());
    Dispatch(effect, effEditOpen, 0, 0, host.ParentPointer());
    host.Pump(300);
    Measure("editor open, idle (no audio)", seconds, host, nullptr, server.Pid());
    Measure("editor open, audio moving the meters", seconds, host, &feed, server.Pid());
    module.CloseInstance(effect);
    return 0;
}
