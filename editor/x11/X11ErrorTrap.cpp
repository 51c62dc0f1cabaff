// The process-wide error handler of the X11 layer and the connections it answers for.
#include "X11ErrorTrap.h"

#include <mutex>
#include <vector>

#include "X11Api.h"

namespace
{
struct TrappedDisplay
{
    Display* display;
    bool errorSeen;
};

// Editors may be opened on different host threads; the handler runs on whichever thread made
// the failing request. One small lock covers the list.
std::mutex trapMutex;
std::vector<TrappedDisplay> trapped;
XErrorHandler previousHandler = nullptr;
bool installed = false;

int TrapHandler(Display* display, XErrorEvent* error)
{
    XErrorHandler chained = nullptr;
    {
        std::lock_guard<std::mutex> lock(trapMutex);
        for (TrappedDisplay& t : trapped)
        {
            if (t.display == display)
            {
                t.errorSeen = true;
                return 0;
            }
        }
        chained = previousHandler;
    }
    // Not ours: what the process had before us (Xlib's default prints and exits, as it would
    // have without us).
    if (chained)
        return chained(display, error);
    return 0;
}
} // namespace

void X11TrapErrors(_XDisplay* display)
{
    std::lock_guard<std::mutex> lock(trapMutex);
    trapped.push_back({display, false});
    if (!installed)
    {
        previousHandler = XSetErrorHandler(TrapHandler);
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
        // Only take ours out when it is still the current one; a host that installed its own
        // handler after us keeps it.
        XErrorHandler current = XSetErrorHandler(previousHandler);
        if (current != TrapHandler)
            XSetErrorHandler(current);
        previousHandler = nullptr;
        installed = false;
    }
}

bool X11TakeError(_XDisplay* display)
{
    std::lock_guard<std::mutex> lock(trapMutex);
    for (TrappedDisplay& t : trapped)
    {
        if (t.display == display)
        {
            const bool seen = t.errorSeen;
            t.errorSeen = false;
            return seen;
        }
    }
    return false;
}
