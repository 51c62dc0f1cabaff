#pragma once
// The Windows editor window: a child window inside the host's window whose procedure turns
// system messages into the graphics core's events, a window timer that polls the core for dirty
// controls and repaints them, the text entry box and popup menu of value entry, the copy of the
// drawing surface to the screen, image loading from the plug-in's resources and opening a web
// address.
//
// Threads: everything here runs on the thread on which the host opens the editor (its
// user-interface thread); the system delivers the window's and the timer's messages there too.
// The process-wide values below are only touched on that thread.
#include "EntryLogic.h"
#include "IGraphics.h"
#include "IShellLayer.h"
#include "WinApi.h"
#include "WindowLogic.h"

#include <cstdint>

// The plug-in library's module handle, stored by the library's entry point for every reason it
// is called with. A test executable sets it to its own module (GetModuleHandle(nullptr)).
extern HINSTANCE libraryInstance;
// Number of open editor windows in the process; "IEffectWndClass" is registered while it is
// above zero.
extern int32_t windowClassUsers;
// Frame rate of the editor opened last; the window's creation message sets its redraw timer
// from it.
extern double timerFrameRate;

// Name of the editor's window class and identifiers used with its children and timer.
constexpr const char* kEditorWindowClass = "IEffectWndClass";
constexpr UINT_PTR kRedrawTimerId = 2;
constexpr int kEntryBoxId = 99;
// WM_DPICHANGED_AFTERPARENT, which older system headers lack.
constexpr UINT kWmDpiChangedAfterParent = 0x02E3;

class IGraphicsWin : public IGraphics
{
public:
    IGraphicsWin(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate);
    // Closes the window first.
    ~IGraphicsWin() override;

    // ---- Platform operations of the core ----------------------------------------------------
    // Inside WM_PAINT: BeginPaint, copy rect of the drawing surface to the same place in the
    // window, EndPaint. True.
    bool UpdateScreen(const ControlRect& rect) override;
    // A modal popup menu below rect; the menu with chosenIndex set when an item was chosen,
    // null when it was dismissed or could not be made. The editor is repainted afterwards.
    PopupMenu* ShowPopupMenu(PopupMenu* menu, const ControlRect& rect) override;
    // Opens an "EDIT" box over rect with initialText selected. The typed value reaches the
    // control through SetValueFromUser at a timer tick after the entry is committed.
    void ShowTextEntry(IControl* control, const TextStyle& style, const ControlRect& rect,
                       const char* initialText, IEffectParam* param) override;
    // Asks confirmText first when given; opens url when the system reports a connection and the
    // shell accepts it; otherwise shows errorText when given. True when the browser was asked.
    bool OpenUrl(const char* url, const char* windowTitle, const char* confirmText,
                 const char* errorText) override;
    // Creates the child window in parent (an HWND). An open window is closed first and the new
    // one takes its place and size relative to the parent. The window, or null.
    void* OpenWindow(void* parent) override;
    void CloseWindow() override;
    void* WindowHandle() override { return window; }
    // The PNG resource resourceId of moduleInstance when name ends in ".png" (any case), else null.
    KitBitmap* LoadResourceBitmap(int32_t resourceId, const char* name) override;
    bool ReadResourceBitmapSize(int32_t resourceId, const char* name, int32_t& width,
                                int32_t& height) override;
    // The DPI of the monitor nearWindow is on over 96 (GetDpiForWindow where the system has
    // it), else the system DPI over 96.
    double ReadScreenScale(void* nearWindow) override;

    // ---- Window procedures --------------------------------------------------------------------
    static LRESULT CALLBACK EditorWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EntryWindowProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);

    // ---- Access -------------------------------------------------------------------------------
    HINSTANCE ModuleInstance() const { return moduleInstance; }
    void SetModuleInstance(HINSTANCE instance) { moduleInstance = instance; }
    HWND EntryBox() const { return entryBox; }
    IControl* EntryControl() const { return entryControl; }
    IEffectParam* EntryParam() const { return entryParam; }
    EntryState CurrentEntryState() const { return entryState; }
    // Replaces the system shell used by OpenUrl (tests); null puts the system's back.
    void SetShellLayer(IShellLayer* layer) { shell = layer ? layer : &DefaultShellLayer(); }

protected:
    // Resizes an open window to the new size and repaints it.
    void WindowScaleChanged() override;

private:
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleEntryMessage(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleButtonDown(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleWheel(WPARAM wParam, LPARAM lParam);
    LRESULT HandleKey(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleColorEdit(HDC dc);
    // The popup menu's items are drawn by the editor, at its scale (PopupMenuWin.cpp).
    bool MeasureMenuItem(MEASUREITEMSTRUCT& item);
    bool DrawMenuItem(const DRAWITEMSTRUCT& item);
    void TimerTick();
    void RepaintDirtyControls();
    void ApplyEntryText();
    void CloseEntryBox();
    // Clears the entry fields without touching the box (it is gone or about to be destroyed).
    void ForgetEntry();
    void ReleaseEntryFont();
    void ApplyEntryEvent(EntryEvent event);
    void CopySurfaceTo(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ReleaseWindowClass();

    HINSTANCE moduleInstance = nullptr;
    HWND window = nullptr;
    HWND entryBox = nullptr;
    IControl* entryControl = nullptr;
    IEffectParam* entryParam = nullptr;
    WNDPROC entryBoxProc = nullptr;
    EntryState entryState = EntryIdle;

    HFONT entryFont = nullptr; // the box's font, released with the box
    HFONT menuFont = nullptr;  // the open popup menu's font at the editor's scale
    PopupMenuGeometry menuGeometry;
    bool destroyingWindow = false; // inside CloseWindow's DestroyWindow
    IShellLayer* shell;
};
