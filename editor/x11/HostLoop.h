#pragma once
// The layer's own redraw timer for hosts that call effEditIdle too rarely or not at all. X11 has
// no timers, so the timer runs in a host's event loop: when the host is a GLib program (GTK and
// most Qt builds on Linux) and the opening thread runs GLib's default main context, a timeout and
// a watch on the connection's socket are added there (a loop that thread runs calls back on that
// thread, which the window's lock then serialises with any other thread's idle calls). Other
// hosts have only effEditIdle.
//
// GLib is not linked: its functions are looked up in the host process, so a host without GLib
// loads the plug-in as before. Started and stopped under the window's lock.
#include <cstdint>
#include <memory>

class IGraphicsX11;

class HostLoopTimer
{
public:
    // The running timer, or null when the host has no GLib loop on this thread.
    static std::unique_ptr<HostLoopTimer> Start(IGraphicsX11& editor, uint32_t periodMs);
    // Removes the timeout and the watch from the loop.
    ~HostLoopTimer();
    HostLoopTimer(const HostLoopTimer&) = delete;
    HostLoopTimer& operator=(const HostLoopTimer&) = delete;

private:
    explicit HostLoopTimer(IGraphicsX11& editor) : editor(editor) {}
    static int OnTimeout(void* data);
    static int OnSocket(int fd, unsigned condition, void* data);

    IGraphicsX11& editor;
    unsigned timeoutSource = 0;
    unsigned socketSource = 0;
};
