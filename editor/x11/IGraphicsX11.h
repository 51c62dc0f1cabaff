#pragma once
// The editor window on Linux: a child window of the host's X11 window showing the graphics
// core's drawing surface, its events turned into the core's event operations, a redraw timer
// that polls the core for dirty controls, an entry box and a popup menu drawn with the kit, and
// opening a web address through the desktop.
//
// Threads: a host may open the window on one thread and idle it from another, and an Xlib
// connection belongs to no thread. Each open window has a display connection of its own, and
// every entry point below holds the window's own lock (re-entrant: event handling opens the entry
// box and the menu) for its whole call, so only one thread at a time uses the connection and
// nothing depends on the host having made Xlib thread-safe (XInitThreads). The lock is taken
// before the plug-in lock (event handling changes parameters), never after: call these without
// holding the plug-in lock. X11 delivers no events or timers by itself: they are handled in
// IdleWindow, which the host calls through effEditIdle, and from a timer of the layer's own on the
// host's event loop where there is one (HostLoop.h).
//
// A server that goes away (an X server or XWayland restart) ends only the window: its connection
// is marked lost (X11ErrorTrap.h), let go at the next call, and every call after that is a quiet
// no-op until the next OpenWindow connects again.
//
// The interface knows nothing of a plug-in format: a parent window id in, a window id out, an
// idle call.
#include "EntryLogic.h"
#include "EntryText.h"
#include "IGraphicsOffscreen.h"
#include "IUrlOpener.h"
#include "X11Logic.h"
#include "kit/KitBitmap.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct _XDisplay;
struct _XImage;
struct _XGC;
class HostLoopTimer;

class IGraphicsX11 : public IGraphicsOffscreen
{
public:
    IGraphicsX11(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate);
    // Closes the window first.
    ~IGraphicsX11() override;

    // ---- Platform operations of the core ------------------------------------------------------
    // Copies rect of the drawing surface to the window (and the entry box over it, when open).
    bool UpdateScreen(const ControlRect& rect) override;
    // A modal menu below rect in a window of its own; the menu with chosenIndex set when an item
    // was chosen, null when it was dismissed. The editor is repainted afterwards.
    PopupMenu* ShowPopupMenu(PopupMenu* menu, const ControlRect& rect) override;
    // Opens the entry box over rect (one pixel wider and taller, as on Windows) with initialText
    // selected. The value reaches the control through SetValueFromUser at the tick after Enter,
    // a click elsewhere or the loss of the focus; Escape and the wheel cancel.
    void ShowTextEntry(IControl* control, const TextStyle& style, const ControlRect& rect,
                       const char* initialText, IEffectParam* param) override;
    // Asks confirmText first when given (there is no message box here, so that answers no);
    // otherwise hands url to the opener. True when the opener took it.
    bool OpenUrl(const char* url, const char* windowTitle, const char* confirmText,
                 const char* errorText) override;
    // parent: the host's X11 window id. Connects to the display, creates and maps the child
    // window. An open window is closed first and the new one takes its place and size. The
    // window id, or null when there is no display or the parent is not a window.
    void* OpenWindow(void* parent) override;
    void CloseWindow() override;
    // The window id, or null. Takes no lock: any thread, also while another is inside a call.
    void* WindowHandle() override;
    // Handles every pending event and, when a frame period has passed, runs the redraw tick.
    void IdleWindow() override;
    // The open window's display connection, or -1. The thread that opened the window.
    int EventSource() const override;
    // The desktop's scale: Xft.dpi over 96, else GDK_SCALE; 0 when neither says.
    double ReadScreenScale(void* nearWindow) override;

    // ---- Access (tests) -------------------------------------------------------------------------
    // Replaces the desktop's opener; null puts it back.
    void SetUrlOpener(IUrlOpener* opener) { urlOpener = opener ? opener : &DefaultUrlOpener(); }
    bool EntryOpen() const { return entryControl != nullptr; }
    const EntryText& Entry() const { return entryText; }
    EntryState CurrentEntryState() const { return entryState; }
    // Whether the layer's own timer on the host's event loop is running.
    bool HasHostLoopTimer() const { return hostTimer != nullptr; }

protected:
    // Resizes an open window to the new size and repaints it.
    void WindowScaleChanged() override;

private:
    friend class HostLoopTimer;

    // When the connection's server went away: lets go of the connection without a request to
    // the server and answers true.
    bool ConnectionLost();
    void HandlePendingEvents();
    void HandleEvent(void* event);
    void HandleButtonPress(void* event);
    void HandleButtonRelease(void* event);
    void HandleMotion(void* event);
    void HandleKeyPress(void* event);
    bool HandleEntryKey(uint32_t keysym, const char* chars, int32_t charCount);
    void ForwardKeyToHost(void* event);
    void TimerTick();
    void RepaintDirtyControls();
    void PaintPendingExposure();
    void ApplyEntryEvent(EntryEvent event);
    void ApplyEntryText();
    void CloseEntryBox();
    void DrawEntryBox();
    bool PutPixels(const KitBitmap& bitmap, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY, int32_t w,
                   int32_t h, unsigned long target);
    void ReleaseConnection();
    void ReapOpeners();

    _XDisplay* display = nullptr;
    unsigned long window = 0;
    std::atomic<uintptr_t> windowHandle{0}; // window, for WindowHandle
    unsigned long parentWindow = 0;
    int32_t depth = 0;
    void* visual = nullptr; // Visual*
    _XGC* gc = nullptr;
    std::recursive_mutex windowMutex; // held by every entry point (see the top of this file)
    uint64_t lastTickMs = 0;
    ControlRect pendingExposure; // union of the exposed areas not yet painted
    bool hasPendingExposure = false;
    DoubleClickTracker clicks;
    bool inEvents = false; // inside HandlePendingEvents (a modal menu must not recurse into it)

    // The entry box.
    IControl* entryControl = nullptr;
    IEffectParam* entryParam = nullptr;
    EntryState entryState = EntryIdle;
    EntryText entryText;
    TextStyle entryStyle;
    ControlRect entryBoxRect;
    KitMemBitmap entryPixels;
    unsigned long focusBefore = 0; // who had the keyboard before the box took it
    int32_t focusRevertBefore = 0;

    IUrlOpener* urlOpener;
    std::unique_ptr<HostLoopTimer> hostTimer;
};
