#pragma once
// What the X11 window tests share: a private X server for the test process, a small host that
// owns a real top-level window and loads the real Gravlen.so through its entry point, input
// through XTest (real X events, routed by the server), and screenshots of what the server shows.
#include "VstInterface.h"
#include "kit/KitBitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct _XDisplay;

// Starts Xvfb on a free display for this process and points DISPLAY at it; stops it when
// destroyed. Each test process gets its own server, so tests never share a pointer or a focus.
class PrivateXServer
{
public:
    // depth: bits per pixel of the screen (24 as on every desktop; 16 for a screen whose pixels
    // the editor must convert).
    // setDisplay: point DISPLAY at it (the test process's own server does).
    explicit PrivateXServer(int depth = 24, bool setDisplay = true);
    ~PrivateXServer();
    bool Running() const { return pid > 0 && !display.empty(); }
    const std::string& Display() const { return display; }
    int Pid() const { return pid; }
    // Ends the server at once (SIGKILL, as a crash would) and waits for it.
    void Kill();

private:
    int pid = -1;
    std::string display;
};

// Whether the private server of this test process runs. A global test environment starts it
// before the first test and stops it after the last.
bool TestXServerRunning();

// One host callback the plug-in made.
struct HostCall
{
    int32_t opcode;
    int32_t index;
    float opt;
    intptr_t value = 0;
};

// The plug-in module, loaded with dlopen and instantiated through VSTPluginMain, with every
// host callback of its instances recorded.
class LoadedModule
{
public:
    LoadedModule();
    ~LoadedModule();
    bool Loaded() const { return entry != nullptr; }
    // A new instance, opened, at 44.1 kHz with blocks of 512, resumed; null on failure.
    AEffect* NewInstance();
    void CloseInstance(AEffect* effect);

    // The host may be called on any thread that drives the plug-in (an editor idled from a second
    // thread among them): the list is kept under callsMutex, which the helpers below take.
    static std::vector<HostCall> calls;
    static std::mutex callsMutex;
    static void ClearCalls();
    // Edit gestures and automation of one parameter, with runs of automation folded into one.
    static std::vector<int32_t> EditOpcodes(int32_t index);
    static int32_t AutomateCount(int32_t index);

private:
    void* handle = nullptr;
    VstPluginMainProc entry = nullptr;
};

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                  float opt = 0.0f);

// The host's side of the display: its own connection, a top-level window at (x, y) that records
// the keys it receives, the editor children it holds, XTest input and screenshots.
class TestHost
{
public:
    TestHost(int32_t x = 120, int32_t y = 380, int32_t w = 400, int32_t h = 560);
    ~TestHost();
    _XDisplay* Connection() const { return display; }
    unsigned long Window() const { return window; }
    void* ParentPointer() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window)); }

    // The children of the host window, in stacking order.
    std::vector<unsigned long> Children() const;
    // Geometry of a window relative to its parent: x, y, width, height; false when it is gone.
    bool Geometry(unsigned long w, int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

    // Runs the host's loop for about ms milliseconds: its own events, and effEditIdle every
    // 10 ms to each effect in idleEffects.
    void Pump(int32_t ms);
    // Pumps until done() or timeoutMs passed; done()'s last answer.
    bool PumpUntil(const std::function<bool()>& done, int32_t timeoutMs);
    std::vector<AEffect*> idleEffects;
    // Called on every round of the loop too (a host's idle call into a plug-in UI of another format).
    std::vector<std::function<void()>> idleCalls;

    // XTest input at a point of window target (editor coordinates).
    void MoveTo(unsigned long target, int32_t x, int32_t y);
    void Press(uint32_t button);
    void Release(uint32_t button);
    void Click(unsigned long target, int32_t x, int32_t y, uint32_t button = 1);
    // Holds or lets go of a modifier key (XK_Shift_L, XK_Control_L...).
    void Modifier(uint32_t keysym, bool down);
    // Presses and releases the key of keysym.
    void Key(uint32_t keysym);
    // Types each character of text with its key (digits, letters, '.').
    void Type(const char* text);

    // What the server shows of window target.
    std::unique_ptr<KitMemBitmap> Screenshot(unsigned long target) const;

    // Key presses the host window received (their key symbols), forwarded or direct.
    std::vector<uint32_t> keysReceived;

private:
    void Sync();
    _XDisplay* display = nullptr;
    unsigned long window = 0;
};

// Artifacts (screenshots) land here.
std::string ArtifactPath(const char* name);

// Processor time, user and system, in seconds: this process's, and another's (the X server's)
// read from /proc (0 when it cannot be read). The figures programs take their shares from these.
double ProcessCpuSeconds();
double OtherCpuSeconds(int pid);
