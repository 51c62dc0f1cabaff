// The scale of the screen an editor window is on, and the window following a new scale.
// Window thread only.
#include "IGraphicsWin.h"

#include "ScreenScale.h"

namespace
{
// GetDpiForWindow exists from Windows 10 (1607); looked up so the module loads on older systems.
using GetDpiForWindowProc = UINT(WINAPI*)(HWND);

GetDpiForWindowProc DpiForWindowProc()
{
    static const GetDpiForWindowProc proc = []
    {
        HMODULE user32 = GetModuleHandleA("user32.dll");
        return user32 ? reinterpret_cast<GetDpiForWindowProc>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                      : nullptr;
    }();
    return proc;
}

// What the system says of the main screen: the DPI of its device context.
double SystemDpi()
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0.0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}
} // namespace

double IGraphicsWin::ReadScreenScale(void* nearWindow)
{
    // A host that is not DPI aware is told 96 by both (the system then enlarges its windows
    // itself), so the editor stays at 1x there and is not enlarged twice.
    auto hwnd = static_cast<HWND>(nearWindow);
    if (hwnd)
        if (GetDpiForWindowProc dpiForWindow = DpiForWindowProc())
            if (const UINT dpi = dpiForWindow(hwnd))
                return ScaleForDpi(dpi);
    return ScaleForDpi(SystemDpi());
}

void IGraphicsWin::WindowScaleChanged()
{
    if (!window)
        return;
    // The entry box sits at the old scale's place: it is closed, as a click elsewhere would.
    if (entryBox)
        CloseEntryBox();
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, FALSE);
}
