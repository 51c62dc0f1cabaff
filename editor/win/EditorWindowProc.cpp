// The editor window's procedure and its redraw timer. The system calls both on the thread that
// created the window (the host's user-interface thread).
#include "IGraphicsWin.h"

#include "IControl.h"
#include "WindowLogic.h"

namespace
{
IGraphicsWin* EditorOf(HWND hwnd)
{
    return reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

bool AltDown()
{
    return (GetKeyState(VK_MENU) & 0x8000) != 0;
}

MouseModifiers MouseMods(WPARAM wParam)
{
    return ModifiersFromMouseWord(static_cast<uint32_t>(wParam & 0xFFFF), AltDown());
}

COLORREF ColorOf(const RgbaColor& color)
{
    return RGB(color.red & 0xFF, color.green & 0xFF, color.blue & 0xFF);
}
} // namespace

LRESULT CALLBACK IGraphicsWin::EditorWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        SetTimer(hwnd, kRedrawTimerId, TimerIntervalMs(timerFrameRate), nullptr);
        SetFocus(hwnd);
        return 0;
    }
    IGraphicsWin* editor = EditorOf(hwnd);
    // Messages sent while CreateWindowExA has not yet returned (the object does not know its
    // window yet), and messages for a window that is not the object's, get the default.
    if (!editor || editor->window != hwnd)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    // The system calls this procedure from the host's message loop: an exception thrown by a
    // control (or by running out of memory) must end here, not unwind through the system's and
    // the host's frames. The message then gets the default treatment (a paint is validated).
    try
    {
        return editor->HandleMessage(hwnd, message, wParam, lParam);
    }
    catch (...)
    {
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT IGraphicsWin::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY)
    {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (!destroyingWindow)
        {
            // Destroyed from outside (a host that destroys its own window without closing the
            // editor first): forget the window, so that closing or reopening later neither
            // destroys a handle the system may have reused nor keeps the class counted.
            ForgetEntry(); // the box, a child, was destroyed before its parent
            ReleaseEntryFont();
            window = nullptr;
            ReleaseWindowClass();
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    // The box keeps its own colours whatever state the entry is in.
    if (message == WM_CTLCOLOREDIT)
        return HandleColorEdit(reinterpret_cast<HDC>(wParam));

    // Once the box has been seen taking the focus, the editor stands still: a left or right
    // press cancels the entry, everything else (timer ticks included) gets the default.
    if (entryBox && entryState == EntryFocused && message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN)
        return DefWindowProcA(hwnd, message, wParam, lParam);

    switch (message)
    {
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_PAINT:
    {
        RECT update = {};
        if (GetUpdateRect(hwnd, &update, FALSE))
            Paint({static_cast<int32_t>(update.left), static_cast<int32_t>(update.top),
                   static_cast<int32_t>(update.right), static_cast<int32_t>(update.bottom)});
        else
            ValidateRect(hwnd, nullptr); // nothing to draw; do not let the system ask again
        return 0;
    }
    case WM_PRINTCLIENT:
        // PrintWindow and other screenshots: the whole surface as it was last drawn.
        CopySurfaceTo(reinterpret_cast<HDC>(wParam), 0, 0, width, height);
        return 0;
    case WM_CLOSE:
        CloseWindow();
        return 0;
    case kWmDpiChangedAfterParent:
        // The host's window moved to a monitor of another DPI (a DPI-aware host is told so
        // first and resizes itself; its children are told after it).
        if (const double screen = ReadScreenScale(hwnd); screen > 0.0)
            SetSystemScale(screen);
        return 0;
    case WM_MEASUREITEM:
        if (MeasureMenuItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)))
            return TRUE;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_DRAWITEM:
        if (DrawMenuItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)))
            return TRUE;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
        return HandleKey(message, wParam, lParam);
    case WM_TIMER:
        if (wParam == kRedrawTimerId)
            TimerTick();
        return 0;
    case WM_MOUSEMOVE:
    {
        const MousePoint p = MousePointFromLParam(lParam);
        const MouseModifiers mods = MouseMods(wParam);
        if (wParam & (MK_LBUTTON | MK_RBUTTON))
        {
            if (GetCapture() == hwnd && !entryBox)
                HandleMouseDrag(p.x, p.y, mods);
        }
        else
        {
            HandleMouseHover(p.x, p.y, mods); // hover tracking is off: nothing follows from it
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return HandleButtonDown(message, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    {
        ::ReleaseCapture();
        const MousePoint p = MousePointFromLParam(lParam);
        HandleMouseUp(p.x, p.y, MouseMods(wParam));
        return 0;
    }
    case WM_LBUTTONDBLCLK:
    {
        const MousePoint p = MousePointFromLParam(lParam);
        if (HandleMouseDoubleClick(p.x, p.y, MouseMods(wParam)))
            SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEWHEEL:
        return HandleWheel(wParam, lParam);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

LRESULT IGraphicsWin::HandleButtonDown(UINT message, WPARAM wParam, LPARAM lParam)
{
    const EntryEvent event =
        message == WM_MBUTTONDOWN ? EntryEvent::EditorMiddlePress : EntryEvent::EditorPress;
    const EntryStep step = NextEntryStep(entryBox != nullptr, entryState, event);
    entryState = step.state;
    if (step.action == EntryAction::Ignore)
        return DefWindowProcA(window, message, wParam, lParam);
    if (step.action != EntryAction::Handle)
        return 0; // the press only decided the open entry's fate
    SetFocus(window);
    SetCapture(window);
    const MousePoint p = MousePointFromLParam(lParam);
    HandleMouseDown(p.x, p.y, MouseMods(wParam));
    return 0;
}

LRESULT IGraphicsWin::HandleWheel(WPARAM wParam, LPARAM lParam)
{
    const EntryStep step = NextEntryStep(entryBox != nullptr, entryState, EntryEvent::EditorWheel);
    entryState = step.state;
    if (step.action == EntryAction::Ignore)
        return DefWindowProcA(window, WM_MOUSEWHEEL, wParam, lParam);
    if (step.action != EntryAction::Handle)
        return 0;
    // The wheel message carries screen coordinates.
    RECT screen = {};
    GetWindowRect(window, &screen);
    const MousePoint p = MousePointFromLParam(lParam);
    HandleMouseWheel(p.x - static_cast<int32_t>(screen.left), p.y - static_cast<int32_t>(screen.top),
                     MouseMods(wParam), WheelNotchesFromWParam(wParam));
    return 0;
}

LRESULT IGraphicsWin::HandleKey(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
    {
        const int32_t key = KeyCodeForVirtualKey(static_cast<uint32_t>(wParam));
        if (key != kNoKeyCode)
        {
            POINT cursor = {};
            GetCursorPos(&cursor);
            ScreenToClient(window, &cursor);
            if (HandleKeyDown(static_cast<int32_t>(cursor.x), static_cast<int32_t>(cursor.y), key))
                return 0;
        }
    }
    // Keys the editor does not use belong to the host (its shortcuts, its transport keys).
    HWND root = GetAncestor(window, GA_ROOT);
    if (root && root != window)
        SendMessageA(root, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT IGraphicsWin::HandleColorEdit(HDC dc)
{
    if (!entryControl)
        return 0;
    const TextStyle& style = entryControl->Style();
    SetBkColor(dc, ColorOf(style.entryBackground));
    SetTextColor(dc, ColorOf(style.entryForeground));
    SetBkMode(dc, OPAQUE);
    // The box fills its background with the DC brush, which takes the same colour.
    SetDCBrushColor(dc, ColorOf(style.entryBackground));
    return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
}

void IGraphicsWin::TimerTick()
{
    RunEntryTick(
        entryBox != nullptr, entryState, [this] { ApplyEntryText(); }, [this] { CloseEntryBox(); },
        [this] { RepaintDirtyControls(); });
}

void IGraphicsWin::RepaintDirtyControls()
{
    ControlRect dirty;
    if (!CollectDirtyRect(dirty))
        return;
    RECT region = {dirty.left, dirty.top, dirty.right, dirty.bottom};
    InvalidateRect(window, &region, FALSE);
    if (entryBox)
    {
        // The box is a child the editor would paint over; leave its place out of this paint.
        const ControlRect& boxRect = entryControl ? entryControl->Rect() : ControlRect{};
        RECT keep = {boxRect.left, boxRect.top, boxRect.right, boxRect.bottom};
        ValidateRect(window, &keep);
        UpdateWindow(window);
        entryState = NextEntryStep(true, entryState, EntryEvent::RepaintedAroundBox).state;
    }
    else
    {
        UpdateWindow(window); // the WM_PAINT runs now, not when the queue is next empty
    }
}
