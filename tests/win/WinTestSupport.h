#pragma once
// Shared pieces of the editor window tests under Wine: a small plug-in whose host-facing calls
// are recorded, an editor with standard controls on synthetic bitmap strips, a real top-level
// host window, message pumping with timeouts, a watchdog for modal menus, and screenshots.
#include "IBitmapControl.h"
#include "IEffectBase.h"
#include "IGraphicsWin.h"
#include "IKnobControl.h"
#include "ITextControl.h"
#include "kit/KitBitmap.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Parameters: 0 "Gain", continuous -24..24 dB in steps of 0.1; 1 "Bypass", two states with the
// texts "off" and "on"; 2 "Mode", a two-state parameter with a third text "auto" standing in for
// an enumerated one (the framework offers no enumerated initialiser), so its menu has 3 items.
class WinTestPlugin : public IEffectBase
{
public:
    WinTestPlugin();

    void BeginParameterEdit(int32_t index) override { calls.push_back("begin " + std::to_string(index)); }
    void ReportParameterChange(int32_t index, double normalized) override
    {
        calls.push_back("change " + std::to_string(index));
        lastReported = normalized;
    }
    void EndParameterEdit(int32_t index) override { calls.push_back("end " + std::to_string(index)); }

    // The calls with consecutive duplicates folded ("change 0" once per run of changes).
    std::vector<std::string> FoldedCalls() const;

    std::vector<std::string> calls;
    double lastReported = -1.0;
};

// A caption that opens value entry on double click, as the effect's numeric readouts do.
class PromptingCaption : public ICaptionControl
{
public:
    using ICaptionControl::ICaptionControl;
    void MouseDoubleClick(int32_t x, int32_t y, const MouseModifiers& mods) override;
};

// Synthetic images: frame i of a strip is filled with StripColor(i); the background is a
// gradient.
uint32_t StripColor(int32_t frame);
uint32_t BackgroundColor(int32_t x, int32_t y);

constexpr int32_t kEditorWidth = 326;
constexpr int32_t kEditorHeight = 518;

// Controls of TestEditor, by index.
enum TestControl : int32_t
{
    kBackground = 0,
    kKnob = 1,     // IKnobMultiControl (40, 40, 100, 100), parameter 0, vertical, gearing 4
    kSwitch = 2,   // ISwitchControl (150, 40, 190, 80), parameter 1
    kGainText = 3, // PromptingCaption (40, 120, 120, 140), parameter 0: text entry
    kModeText = 4, // PromptingCaption (150, 120, 230, 140), parameter 2: popup menu
};

// A plug-in with its attached window editor.
struct TestEditor
{
    TestEditor();
    ~TestEditor();

    IControl* Control(int32_t index) const { return graphics->ControlAt(index); }

    std::unique_ptr<WinTestPlugin> plugin;
    IGraphicsWin* graphics = nullptr; // owned by the plug-in
    std::unique_ptr<KitMemBitmap> background;
    std::unique_ptr<KitMemBitmap> knobStrip;
    std::unique_ptr<KitMemBitmap> switchStrip;
};

// A shown top-level window (WS_OVERLAPPEDWINDOW) standing in for the host's editor frame. Its
// procedure records the keys it receives.
class HostWindow
{
public:
    explicit HostWindow(int32_t x = 80, int32_t y = 60, int32_t clientWidth = 500,
                        int32_t clientHeight = 600);
    ~HostWindow();
    HWND Handle() const { return hwnd; }
    void Destroy();

    std::vector<UINT> keyMessages; // WM_KEYDOWN / WM_KEYUP, in order
    std::vector<WPARAM> keyCodes;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd = nullptr;
};

// Dispatches the thread's messages for about ms milliseconds.
void PumpFor(int32_t ms);
// Dispatches messages until done() or timeoutMs passed; done()'s final answer.
bool PumpUntil(const std::function<bool()>& done, int32_t timeoutMs);

// Posts WM_CANCELMODE to a window from another thread after a delay, so a modal menu that the
// test fails to close cannot hang the run. Stops when destroyed.
class MenuWatchdog
{
public:
    MenuWatchdog(HWND owner, int32_t delayMs);
    ~MenuWatchdog();
    bool Fired() const { return fired.load(); }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::atomic<bool> fired{false};
    std::thread thread;
};

// What the screen shows of a window: BitBlt from its DC (or PrintWindow), 0x00RRGGBB per pixel.
struct Screenshot
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};
Screenshot CaptureWindow(HWND hwnd, bool throughPrintWindow);
// Writes an RGB PNG; the path used, or "" on failure.
std::string WriteScreenshotPng(const Screenshot& shot, const char* fileName);

// Real key events through SendInput, as a keyboard gives them: they reach the focus window, and
// the message loop's TranslateMessage (PumpFor) turns them into characters. TypeKeys presses the
// keys of the current layout that give each character (with Shift where needed) and pumps
// between them; false when a character has no key.
void PressKey(WORD virtualKey);
bool TypeKeys(const char* text);

// Screen point of a client point of hwnd.
POINT ScreenPoint(HWND hwnd, int32_t x, int32_t y);
LPARAM PointParam(int32_t x, int32_t y);
