// A host process that holds no X connection of its own while the editor is open: it makes its
// frame window on the display named by DISPLAY, leaves it to the server (close-down mode
// RetainPermanent) and lets go of its connection, then loads the module, opens the editor in that
// window and idles it. Driven by ServerLossTest through its standard input and output:
//
//   prints "open"   once the editor is open and painted;
//   waits for a line on its input (the test has killed the X server meanwhile);
//   idles on, closes the editor (twice), processes audio, closes the instance;
//   prints "close N", "second close N", "audio ok" and "done", and exits 0.
//
// Any other ending (Xlib ending the process, a crash) is the fault the test looks for.
// Usage: x11_server_loss_host MODULE
#include "VstInterface.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace
{
intptr_t SilentHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

void IdleFor(AEffect* effect, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
    {
        Dispatch(effect, effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A frame window that outlives the connection that made it.
unsigned long LeaveFrameWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    XSetCloseDownMode(display, RetainPermanent);
    const Window frame =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 100, 400, 560, 0, 0, 0x303030);
    XMapWindow(display, frame);
    XSync(display, False);
    XCloseDisplay(display);
    return frame;
}

bool WaitForLine(int timeoutMs)
{
    pollfd input = {0, POLLIN, 0};
    if (poll(&input, 1, timeoutMs) <= 0)
        return false;
    char c = 0;
    while (read(0, &c, 1) == 1 && c != '\n')
    {
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const unsigned long frame = LeaveFrameWindow();
    if (!frame)
    {
        std::printf("no display\n");
        return 3;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    auto entry = module ? reinterpret_cast<VstPluginMainProc>(dlsym(module, "VSTPluginMain")) : nullptr;
    AEffect* effect = entry ? entry(SilentHost) : nullptr;
    if (!effect)
    {
        std::printf("no plug-in: %s\n", dlerror());
        return 3;
    }
    Dispatch(effect, effOpen);
    Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(effect, effSetBlockSize, 0, 512);
    Dispatch(effect, effMainsChanged, 0, 1);
    if (Dispatch(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(frame))) != 1)
    {
        std::printf("no editor\n");
        return 3;
    }
    IdleFor(effect, 300);
    std::printf("open\n");
    std::fflush(stdout);

    if (!WaitForLine(20000))
    {
        std::printf("no word from the test\n");
        return 3;
    }
    IdleFor(effect, 500); // the first of these finds the connection gone
    std::printf("close %ld\n", static_cast<long>(Dispatch(effect, effEditClose)));
    IdleFor(effect, 50);
    // No reopening here: another server may take the display's number at once (other tests
    // start theirs), and the editor would open in one of its windows.
    std::printf("second close %ld\n", static_cast<long>(Dispatch(effect, effEditClose)));

    std::vector<float> left(512, 0.25f), right(512, -0.25f);
    float* channels[4] = {left.data(), right.data(), nullptr, nullptr};
    effect->processReplacing(effect, channels, channels, 512);
    std::printf("audio %s\n", left[0] == left[0] ? "ok" : "not finite");
    Dispatch(effect, effMainsChanged, 0, 0);
    Dispatch(effect, effClose);
    // The module stays loaded, as in most hosts: a leak checker can then still name the libraries
    // it brought in (fontconfig's one-off blocks among them).
    std::printf("done\n");
    return 0;
}
