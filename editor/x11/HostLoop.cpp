// The GLib timer of the X11 layer, with GLib's functions found in the host process at run time.
#include "HostLoop.h"

#include "IGraphicsX11.h"

#include <dlfcn.h>

#include "X11Api.h"

namespace
{
// The few GLib entry points used, by their documented C signatures (gboolean is an int, guint
// an unsigned int, gpointer a void*, GMainContext an opaque pointer).
using SourceFunc = int (*)(void* data);
using UnixFdSourceFunc = int (*)(int fd, unsigned condition, void* data);
using GDestroyFunc = void (*)(void* data);

struct GLibFunctions
{
    void* (*mainContextDefault)() = nullptr;
    int (*mainContextIsOwner)(void* context) = nullptr;
    unsigned (*timeoutAddFull)(int priority, unsigned intervalMs, SourceFunc function, void* data,
                               GDestroyFunc notify) = nullptr;
    unsigned (*unixFdAddFull)(int priority, int fd, unsigned condition, UnixFdSourceFunc function, void* data,
                              GDestroyFunc notify) = nullptr;
    int (*sourceRemove)(unsigned id) = nullptr;

    bool Complete() const
    {
        return mainContextDefault && mainContextIsOwner && timeoutAddFull && sourceRemove;
    }
};

template <class F> void Find(F& function, const char* name)
{
    function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

const GLibFunctions& GLib()
{
    static const GLibFunctions functions = []
    {
        GLibFunctions f;
        Find(f.mainContextDefault, "g_main_context_default");
        Find(f.mainContextIsOwner, "g_main_context_is_owner");
        Find(f.timeoutAddFull, "g_timeout_add_full");
        Find(f.unixFdAddFull, "g_unix_fd_add_full"); // GLib 2.36 and later
        Find(f.sourceRemove, "g_source_remove");
        return f;
    }();
    return functions;
}

constexpr int kPriorityDefault = 0;  // G_PRIORITY_DEFAULT
constexpr unsigned kConditionIn = 1; // G_IO_IN
constexpr int kSourceContinue = 1;   // G_SOURCE_CONTINUE
} // namespace

std::unique_ptr<HostLoopTimer> HostLoopTimer::Start(IGraphicsX11& editor, uint32_t periodMs)
{
    const GLibFunctions& glib = GLib();
    if (!glib.Complete())
        return nullptr;
    // Only a loop that this very thread is running calls us back on this thread.
    if (!glib.mainContextIsOwner(glib.mainContextDefault()))
        return nullptr;
    std::unique_ptr<HostLoopTimer> timer(new HostLoopTimer(editor));
    // The callbacks get the editor, not the timer: a window closed from another thread removes
    // the timer while the loop may be about to call it, and the editor outlives its timers.
    timer->timeoutSource = glib.timeoutAddFull(kPriorityDefault, periodMs, OnTimeout, &editor, nullptr);
    if (glib.unixFdAddFull && editor.display)
        timer->socketSource = glib.unixFdAddFull(kPriorityDefault, ConnectionNumber(editor.display),
                                                 kConditionIn, OnSocket, &editor, nullptr);
    if (!timer->timeoutSource)
        return nullptr;
    return timer;
}

HostLoopTimer::~HostLoopTimer()
{
    const GLibFunctions& glib = GLib();
    if (timeoutSource)
        glib.sourceRemove(timeoutSource);
    if (socketSource)
        glib.sourceRemove(socketSource);
}

int HostLoopTimer::OnTimeout(void* data)
{
    // Nothing may unwind into the host's loop.
    try
    {
        static_cast<IGraphicsX11*>(data)->IdleWindow();
    }
    catch (...)
    {
    }
    return kSourceContinue;
}

int HostLoopTimer::OnSocket(int, unsigned, void* data)
{
    return OnTimeout(data);
}
