// Prints what an open editor costs a host that idles it in silence, through VST 3 (the frame's
// run loop firing the view's timer) and CLAP (timer and fd support): the share of one processor
// used by the host process and by the X server with the editor closed and open, and the process
// time per tick. The host's loop runs at about 30 Hz: its X events, what is due, and the turn's
// audio (silence, three blocks of 512 frames at 48 kHz). Figures only; nothing is asserted.
//
//     build/<dir>/tests/x11/x11_editor_idle_figures [seconds [VST3-BUNDLE CLAP-FILE]]
#include "ClapHost.h"
#include "Vst3HostObjects.h"
#include "Vst3Module.h"
#include "X11TestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto kHostPeriod = std::chrono::microseconds(33333); // about 30 Hz

struct Share
{
    double host = 0.0;   // % of one core
    double server = 0.0; // % of one core
    double perTickMs = 0.0;
};

// The host's loop for `seconds`: one turn every 33 ms, each running tick().
Share Measure(double seconds, int serverPid, const std::function<void()>& tick)
{
    const double cpu0 = ProcessCpuSeconds();
    const double server0 = OtherCpuSeconds(serverPid);
    const auto start = Clock::now();
    auto next = start;
    int64_t ticks = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds))
    {
        tick();
        ++ticks;
        next += kHostPeriod;
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpu0;
    return {100.0 * cpu / wall, 100.0 * (OtherCpuSeconds(serverPid) - server0) / wall,
            1000.0 * cpu / static_cast<double>(ticks)};
}

void Print(const char* format, const Share& closed, const Share& open)
{
    std::printf("%-6s closed: host %5.2f %%, X %5.2f %%   open: host %5.2f %%, X %5.2f %%   "
                "open - closed: %+5.2f %% of a core, %6.3f ms per tick\n",
                format, closed.host, closed.server, open.host, open.server, open.host - closed.host,
                open.perTickMs - closed.perTickMs);
    std::fflush(stdout);
}

void RunVst3(const char* bundle, double seconds, TestHost& host, int serverPid)
{
    std::string error;
    auto module = host::Vst3Module::Load(bundle, error);
    auto instance = module ? host::Vst3Instance::Create(module, *module->FirstAudioEffect(), error) : nullptr;
    if (!instance)
    {
        std::printf("VST 3: %s\n", error.c_str());
        return;
    }
    host::vst3host::PlugFrame frame;
    if (instance->Setup(48000.0, 512, vst3::kSample32) != vst3::kResultOk || instance->Activate() != vst3::kResultOk)
    {
        std::printf("VST 3: the plug-in did not start\n");
        return;
    }
    std::vector<float> silence(1024, 0.0f), out(1024);
    void* inputs[2] = {silence.data(), silence.data() + 512};
    void* outputs[2] = {out.data(), out.data() + 512};
    auto turn = [&]
    {
        host.Pump(0);
        frame.runLoop.RunOnce(0);
        for (int b = 0; b < 3; ++b)
            instance->Process(inputs, outputs, 512);
    };
    const Share closed = Measure(seconds, serverPid, turn);
    vst3::IPlugView* view = instance->Controller()->createView(vst3::kEditorViewName);
    if (!view || view->setFrame(&frame) != vst3::kResultOk ||
        view->attached(host.ParentPointer(), vst3::kPlatformTypeX11EmbedWindowID) != vst3::kResultOk)
    {
        std::printf("VST 3: the view did not open\n");
        return;
    }
    Measure(0.3, serverPid, turn); // the first paints
    const Share open = Measure(seconds, serverPid, turn);
    Print("VST 3", closed, open);
    view->removed();
    view->release();
}

void RunClap(const char* path, double seconds, TestHost& host, int serverPid)
{
    std::string error;
    auto instance = host::ClapInstance::Load(path, error);
    if (!instance || !instance->Gui())
    {
        std::printf("CLAP: %s\n", error.c_str());
        return;
    }
    host::ClapPortBuffers buffers;
    if (!instance->Activate(48000.0, 1, 512) || !buffers.Prepare(*instance, 512, false, error))
    {
        std::printf("CLAP: the plug-in did not start: %s\n", error.c_str());
        return;
    }
    instance->RunAudio([&] { instance->StartProcessing(); });
    auto turn = [&]
    {
        host.Pump(0);
        instance->FireTimersAndFds();
        instance->Idle();
        instance->RunAudio(
            [&]
            {
                for (int b = 0; b < 3; ++b)
                    buffers.Process(*instance, 512, nullptr, 0);
            });
    };
    const Share closed = Measure(seconds, serverPid, turn);
    const clap_plugin_gui_t* gui = instance->Gui();
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = host.Window();
    if (!gui->create(instance->Plugin(), CLAP_WINDOW_API_X11, false) ||
        !gui->set_parent(instance->Plugin(), &window) || !gui->show(instance->Plugin()))
    {
        std::printf("CLAP: the editor did not open\n");
        return;
    }
    Measure(0.3, serverPid, turn);
    const Share open = Measure(seconds, serverPid, turn);
    Print("CLAP", closed, open);
    gui->destroy(instance->Plugin());
    instance->RunAudio([&] { instance->StopProcessing(); });
    instance->Deactivate();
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
    TestHost host;
    host.Pump(100);
    RunVst3(argc > 3 ? argv[2] : GRAVLEN_VST3_BUNDLE, seconds, host, server.Pid());
    RunClap(argc > 3 ? argv[3] : GRAVLEN_CLAP_PATH, seconds, host, server.Pid());
    return 0;
}
