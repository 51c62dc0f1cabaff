// Construction, opening and closing of the editor window, its class registration, the copy of
// the drawing surface to the screen and image loading. Window thread only.
#include "IGraphicsWin.h"

#include "IControl.h"
#include "IEffectBase.h"
#include "ImageNames.h"
#include "WindowLogic.h"
#include "kit/KitResources.h"
#include "kit/KitSysBitmap.h"

int32_t windowClassUsers = 0;
double timerFrameRate = 25.0;

namespace
{
void RegisterEditorClass(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = IGraphicsWin::EditorWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = nullptr; // everything is painted from the surface: no erasing
    windowClass.lpszClassName = kEditorWindowClass;
    // A failure leaves an earlier registration in place (one that could not be removed while a
    // window of it was still being destroyed); windows are then created from that one.
    RegisterClassA(&windowClass);
}

// The screen rectangle of the parent's client area: child windows are placed relative to it,
// not to the parent's outer frame (a host window with a caption and borders would otherwise
// push a reopened editor down and right by the frame's size each time).
ControlRect ClientScreenRect(HWND hwnd)
{
    RECT r = {};
    if (!hwnd || !GetClientRect(hwnd, &r))
        return {};
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
            static_cast<int32_t>(r.bottom)};
}

ControlRect ScreenRect(HWND hwnd)
{
    RECT r = {};
    if (!hwnd || !GetWindowRect(hwnd, &r))
        return {};
    return {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
            static_cast<int32_t>(r.bottom)};
}
} // namespace

IGraphicsWin::IGraphicsWin(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate)
    : IGraphics(plugin, width, height, frameRate), shell(&DefaultShellLayer())
{
}

IGraphicsWin::~IGraphicsWin()
{
    CloseWindow();
}

void* IGraphicsWin::OpenWindow(void* parent)
{
    WindowPlacement placement;
    placement.width = width;
    placement.height = height;
    if (window)
    {
        // Reopening: the new window takes the old one's place and size within the parent.
        const ControlRect parentRect = ClientScreenRect(static_cast<HWND>(parent));
        const ControlRect windowRect = ScreenRect(window);
        CloseWindow();
        placement = ReopenPlacement(parentRect, windowRect);
    }
    // The window opens at the scale of the monitor the host's window is on.
    const bool resized = ApplyScreenScaleBeforeOpen(parent);
    if (resized)
        placement = {placement.x, placement.y, width, height};

    if (windowClassUsers++ == 0)
        RegisterEditorClass(moduleInstance);
    timerFrameRate = frameRate;

    HWND created = CreateWindowExA(0, kEditorWindowClass, "IEffect", WS_CHILD | WS_VISIBLE, placement.x,
                                   placement.y, placement.width, placement.height, static_cast<HWND>(parent),
                                   nullptr, moduleInstance, this);
    if (!created)
    {
        ReleaseWindowClass();
        return nullptr;
    }
    window = created;

    // The first tick repaints the whole editor.
    for (int32_t i = 0; i < controls.Count(); ++i)
        controls.Get(i)->MarkDirty(false);
    if (resized && plugin)
        plugin->RequestEditorWindowSize(width, height);
    return window;
}

void IGraphicsWin::CloseWindow()
{
    if (!window)
        return;
    // The box would die with its parent anyway; closing it here first puts its own procedure
    // back and leaves no entry fields pointing at a destroyed box, so a later window can open
    // a new one.
    if (entryBox)
        CloseEntryBox();
    HWND old = window;
    destroyingWindow = true;
    DestroyWindow(old);
    destroyingWindow = false;
    window = nullptr;
    ReleaseWindowClass();
}

void IGraphicsWin::ReleaseWindowClass()
{
    if (windowClassUsers > 0 && --windowClassUsers == 0)
        UnregisterClassA(kEditorWindowClass, moduleInstance);
}

bool IGraphicsWin::UpdateScreen(const ControlRect& rect)
{
    if (!window)
        return true;
    PAINTSTRUCT paint = {};
    HDC dc = BeginPaint(window, &paint);
    if (dc)
        CopySurfaceTo(dc, rect.left, rect.top, rect.right, rect.bottom);
    EndPaint(window, &paint);
    return true;
}

void IGraphicsWin::CopySurfaceTo(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    HDC surfaceDc = drawSurface ? static_cast<HDC>(drawSurface->DeviceContext()) : nullptr;
    if (!surfaceDc || right <= left || bottom <= top)
        return;
    BitBlt(dc, left, top, right - left, bottom - top, surfaceDc, left, top, SRCCOPY);
}

KitBitmap* IGraphicsWin::LoadResourceBitmap(int32_t resourceId, const char* name)
{
    if (!HasPngExtension(name))
        return nullptr;
    return KitLoadPngResource(moduleInstance, resourceId);
}

bool IGraphicsWin::ReadResourceBitmapSize(int32_t resourceId, const char* name, int32_t& width,
                                          int32_t& height)
{
    return HasPngExtension(name) && KitReadPngResourceSize(moduleInstance, resourceId, &width, &height);
}
