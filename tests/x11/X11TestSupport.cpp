#include "X11TestSupport.h"

#include "PngArtifact.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

// ---- PrivateXServer ----------------------------------------------------------------------------------

PrivateXServer::PrivateXServer(int depth, bool setDisplay)
{
    // Tall enough for the editor at twice its size (1036 rows) with a host frame around it.
    const std::string screen = "1600x1200x" + std::to_string(depth);
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // The server writes its display number to the pipe once it accepts connections.
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          screen.c_str(), "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int rc = posix_spawnp(&child, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0)
    {
        close(fds[0]);
        return;
    }
    pid = child;
    std::string number;
    pollfd readable = {fds[0], POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until && poll(&readable, 1, 200) >= 0)
    {
        char c = 0;
        if (!(readable.revents & (POLLIN | POLLHUP)))
            continue;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty())
        return;
    display = ":" + number;
    if (setDisplay)
        setenv("DISPLAY", display.c_str(), 1);
}

PrivateXServer::~PrivateXServer()
{
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        // Reaps the child, which would otherwise stay a zombie, and returns only once the server
        // is gone.
        waitpid(pid, nullptr, 0);
    }
}

void PrivateXServer::Kill()
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

namespace
{
class ServerEnvironment : public ::testing::Environment
{
public:
    // The server starts here and not in a constructor, because the environment object is already
    // created during static initialisation.
    void SetUp() override { server = std::make_unique<PrivateXServer>(); }
    void TearDown() override { server.reset(); }
    std::unique_ptr<PrivateXServer> server;
};
// GoogleTest owns and deletes the registered environment; this pointer is only for looking at it.
ServerEnvironment* const serverEnvironment =
    static_cast<ServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ServerEnvironment));
} // namespace

bool TestXServerRunning()
{
    return serverEnvironment->server && serverEnvironment->server->Running();
}

// ---- LoadedModule ------------------------------------------------------------------------------------

std::vector<HostCall> LoadedModule::calls;
std::mutex LoadedModule::callsMutex;

namespace
{
intptr_t RecordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    {
        std::lock_guard<std::mutex> hold(LoadedModule::callsMutex);
        LoadedModule::calls.push_back({opcode, index, opt, value});
    }
    return opcode == audioMasterVersion ? kVstVersion : 0;
}
} // namespace

LoadedModule::LoadedModule()
{
    // RTLD_NOW makes an unresolved symbol fail here, not at some later call in the middle of a
    // test.
    handle = dlopen(GRAVLEN_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle)
        entry = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
}

LoadedModule::~LoadedModule()
{
    // The code of every instance lives in this module, so instances must be closed before it is
    // unloaded.
    if (handle)
        dlclose(handle);
}

AEffect* LoadedModule::NewInstance()
{
    AEffect* effect = entry ? entry(RecordingHost) : nullptr;
    if (!effect || effect->magic != kEffectMagic)
        return nullptr;
    // The order follows VST 2: open first, set rate and block size while suspended, then switch
    // the mains on.
    Dispatch(effect, effOpen);
    Dispatch(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    Dispatch(effect, effSetBlockSize, 0, 512);
    Dispatch(effect, effMainsChanged, 0, 1);
    return effect;
}

void LoadedModule::CloseInstance(AEffect* effect)
{
    if (!effect)
        return;
    // Undoes NewInstance in reverse, with the editor going first. The effect must not be used
    // after effClose.
    Dispatch(effect, effEditClose);
    Dispatch(effect, effMainsChanged, 0, 0);
    Dispatch(effect, effClose);
}

std::vector<int32_t> LoadedModule::EditOpcodes(int32_t index)
{
    std::lock_guard<std::mutex> hold(callsMutex);
    std::vector<int32_t> opcodes;
    for (const HostCall& call : calls)
    {
        if (call.index != index || (call.opcode != audioMasterBeginEdit &&
                                    call.opcode != audioMasterAutomate && call.opcode != audioMasterEndEdit))
            continue;
        if (opcodes.empty() || opcodes.back() != call.opcode || call.opcode != audioMasterAutomate)
            opcodes.push_back(call.opcode);
    }
    return opcodes;
}

int32_t LoadedModule::AutomateCount(int32_t index)
{
    std::lock_guard<std::mutex> hold(callsMutex);
    int32_t count = 0;
    for (const HostCall& call : calls)
        count += call.opcode == audioMasterAutomate && call.index == index;
    return count;
}

void LoadedModule::ClearCalls()
{
    std::lock_guard<std::mutex> hold(callsMutex);
    calls.clear();
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

// ---- TestHost ----------------------------------------------------------------------------------------

TestHost::TestHost(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // A server that is busy (starting, or with many clients connecting at once on a loaded
    // machine) can refuse a connection for a moment: try again for a few seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    display = XOpenDisplay(nullptr);
    while (!display && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        display = XOpenDisplay(nullptr);
    }
    if (!display)
        return;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = 0x303030;
    attributes.event_mask = KeyPressMask | StructureNotifyMask;
    window = XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(w),
                           static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "Gravlen test host");
    XMapWindow(display, window);
    Sync();
}

TestHost::~TestHost()
{
    if (display)
    {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
}

void TestHost::Sync()
{
    // False keeps queued events, which PumpUntil still has to read.
    XSync(display, False);
}

std::vector<unsigned long> TestHost::Children() const
{
    std::vector<unsigned long> result;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    if (XQueryTree(display, window, &root, &parent, &children, &count))
    {
        for (unsigned i = 0; i < count; ++i)
            result.push_back(children[i]);
        // Xlib allocates the child list, and leaves it null for a window without children.
        if (children)
            XFree(children);
    }
    return result;
}

bool TestHost::Geometry(unsigned long w, int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(display, w, &attributes))
        return false;
    x = attributes.x;
    y = attributes.y;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void TestHost::Pump(int32_t ms)
{
    // A condition that is never true makes the loop run to its deadline.
    PumpUntil([] { return false; }, ms);
}

bool TestHost::PumpUntil(const std::function<bool()>& done, int32_t timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        while (display && XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress && event.xkey.window == window)
                keysReceived.push_back(static_cast<uint32_t>(XLookupKeysym(&event.xkey, 0)));
        }
        for (AEffect* effect : idleEffects)
            Dispatch(effect, effEditIdle);
        for (const std::function<void()>& idle : idleCalls)
            idle();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TestHost::MoveTo(unsigned long target, int32_t x, int32_t y)
{
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    // XTest moves the pointer in root coordinates. For a child at the origin of a borderless host
    // at (120, 380), the point (10, 20) becomes (130, 400).
    XTranslateCoordinates(display, target, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    Sync();
}

void TestHost::Press(uint32_t button)
{
    // The press lands wherever the pointer is, so MoveTo has to come first.
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    Sync();
}

void TestHost::Release(uint32_t button)
{
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    Sync();
}

void TestHost::Click(unsigned long target, int32_t x, int32_t y, uint32_t button)
{
    MoveTo(target, x, y);
    Press(button);
    Release(button);
}

void TestHost::Modifier(uint32_t keysym, bool down)
{
    // XTest takes key codes, not symbols. The key stays down for later clicks and keys until a
    // matching call with down false.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down ? True : False, CurrentTime);
    Sync();
}

void TestHost::Key(uint32_t keysym)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    Sync();
}

void TestHost::Type(const char* text)
{
    for (const char* c = text; *c; ++c)
    {
        if (*c == '.')
            Key(XK_period);
        else
            Key(static_cast<uint32_t>(static_cast<unsigned char>(*c))); // Latin-1 keysyms are the characters
    }
}

std::unique_ptr<KitMemBitmap> TestHost::Screenshot(unsigned long target) const
{
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(display, target, &attributes))
        return nullptr;
    // The server rejects this request unless the window is viewable and lies fully on the screen.
    XImage* image = XGetImage(display, target, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return nullptr;
    auto shot = std::make_unique<KitMemBitmap>(attributes.width, attributes.height);
    // Keeps the low 24 bits and sets alpha to opaque, as X leaves the top byte without meaning:
    // 0x303030 becomes 0xFF303030.
    for (int32_t y = 0; y < attributes.height; ++y)
        for (int32_t x = 0; x < attributes.width; ++x)
            shot->Row(y)[x] = static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF) | 0xFF000000u;
    XDestroyImage(image);
    return shot;
}

std::string ArtifactPath(const char* name)
{
    return std::string(X11_ARTIFACT_DIR) + "/" + name;
}

double ProcessCpuSeconds()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double OtherCpuSeconds(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    std::vector<std::string> fields;
    while (stat >> field)
        fields.push_back(field);
    if (fields.size() < 15)
        return 0.0;
    return (std::atof(fields[13].c_str()) + std::atof(fields[14].c_str())) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}
