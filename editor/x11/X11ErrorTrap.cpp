// The process-wide error handlers of the X11 layer and the connections they answer for.
#include "X11ErrorTrap.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "X11Api.h"

namespace
{
struct TrappedDisplay
{
    Display* display;
    bool errorSeen;
    bool lost;
};

// Editors may be opened and idled on different host threads; a handler runs on whichever thread
// made the failing call. One small lock covers the list and the handlers put aside.
std::mutex trapMutex;
std::vector<TrappedDisplay> trapped;
XErrorHandler previousHandler = nullptr;
XIOErrorHandler previousIOHandler = nullptr;
bool installed = false;

TrappedDisplay* Find(Display* display)
{
    for (TrappedDisplay& t : trapped)
        if (t.display == display)
            return &t;
    return nullptr;
}

// For a connection of ours, sets its flag and answers true; for any other, hands out the handler
// the process had before us (Xlib's default prints and exits, as it would have without us).
template <class Handler>
bool MarkIfOurs(Display* display, bool TrappedDisplay::*flag, const Handler& previous, Handler& chained)
{
    std::lock_guard<std::mutex> lock(trapMutex);
    if (TrappedDisplay* t = Find(display))
    {
        t->*flag = true;
        return true;
    }
    chained = previous; // read under the lock: the last editor to close puts it back
    return false;
}

int TrapHandler(Display* display, XErrorEvent* error)
{
    XErrorHandler chained = nullptr;
    if (MarkIfOurs(display, &TrappedDisplay::errorSeen, previousHandler, chained))
        return 0;
    return chained ? chained(display, error) : 0;
}

void MarkLost(Display* display)
{
    XIOErrorHandler unused = nullptr;
    MarkIfOurs(display, &TrappedDisplay::lost, previousIOHandler, unused);
}

int TrapIOHandler(Display* display)
{
    // Returning for ours lets Xlib go on to the connection's exit handler, which is ours too.
    XIOErrorHandler chained = nullptr;
    if (MarkIfOurs(display, &TrappedDisplay::lost, previousIOHandler, chained))
        return 0;
    return chained ? chained(display) : 0;
}

// Called by Xlib after the I/O error handler returns; its default ends the process.
void LostConnectionExit(Display* display, void*)
{
    MarkLost(display);
}

// XSetIOErrorExitHandler came with libX11 1.8; it is looked up, so that the layer still loads
// with an older library. There the process-wide handler above still keeps the host's own handler
// away from our connections, but Xlib ends the process once it returns.
using SetExitHandlerProc = void (*)(Display*, void (*)(Display*, void*), void*);
SetExitHandlerProc SetExitHandler()
{
    static const auto function =
        reinterpret_cast<SetExitHandlerProc>(dlsym(RTLD_DEFAULT, "XSetIOErrorExitHandler"));
    return function;
}
} // namespace

void X11TrapErrors(_XDisplay* display)
{
    if (SetExitHandlerProc setExitHandler = SetExitHandler())
        setExitHandler(display, LostConnectionExit, nullptr);
    std::lock_guard<std::mutex> lock(trapMutex);
    trapped.push_back({display, false, false});
    if (!installed)
    {
        previousHandler = XSetErrorHandler(TrapHandler);
        previousIOHandler = XSetIOErrorHandler(TrapIOHandler);
        installed = true;
    }
}

void X11UntrapErrors(_XDisplay* display)
{
    std::lock_guard<std::mutex> lock(trapMutex);
    for (auto it = trapped.begin(); it != trapped.end(); ++it)
    {
        if (it->display == display)
        {
            trapped.erase(it);
            break;
        }
    }
    if (installed && trapped.empty())
    {
        // Only take ours out when they are still the current ones; a host that installed its own
        // handlers after us keeps them.
        XErrorHandler current = XSetErrorHandler(previousHandler);
        if (current != TrapHandler)
            XSetErrorHandler(current);
        XIOErrorHandler currentIO = XSetIOErrorHandler(previousIOHandler);
        if (currentIO != TrapIOHandler)
            XSetIOErrorHandler(currentIO);
        previousHandler = nullptr;
        previousIOHandler = nullptr;
        installed = false;
    }
}

bool X11TakeError(_XDisplay* display)
{
    std::lock_guard<std::mutex> lock(trapMutex);
    if (TrappedDisplay* t = Find(display))
    {
        const bool seen = t->errorSeen;
        t->errorSeen = false;
        return seen;
    }
    return false;
}

bool X11ConnectionLost(_XDisplay* display)
{
    std::lock_guard<std::mutex> lock(trapMutex);
    const TrappedDisplay* t = Find(display);
    return t && t->lost;
}
