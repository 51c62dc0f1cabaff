// The scale the X11 desktop asks of its programs, and the window following a new scale.
// Any host thread, one at a time (windowMutex).
#include "IGraphicsX11.h"

#include "ScreenScale.h"
#include "X11Api.h"

#include <cstdlib>

namespace
{
double ScaleOfDisplay(Display* display)
{
    return ScaleFromX11Settings(display ? XResourceManagerString(display) : nullptr, std::getenv("GDK_SCALE"));
}
} // namespace

double IGraphicsX11::ReadScreenScale(void*)
{
    std::lock_guard<std::recursive_mutex> hold(windowMutex);
    // The resources are the server's, the same for every screen of the display; with no window
    // open there is no connection, so one is made for the question alone.
    if (display && !ConnectionLost())
        return ScaleOfDisplay(display);
    Display* asked = XOpenDisplay(nullptr);
    if (!asked)
        return ScaleOfDisplay(nullptr);
    const double scale = ScaleOfDisplay(asked);
    XCloseDisplay(asked);
    return scale;
}

void IGraphicsX11::WindowScaleChanged()
{
    std::lock_guard<std::recursive_mutex> hold(windowMutex);
    if (!display || !window || ConnectionLost())
        return;
    // The entry box sits at the old scale's place: it is closed, as a click elsewhere would.
    if (entryControl)
        CloseEntryBox();
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    pendingExposure = {0, 0, width, height};
    hasPendingExposure = true;
    XFlush(display);
}
