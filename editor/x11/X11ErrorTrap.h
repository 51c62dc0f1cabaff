#pragma once
// Xlib's default error handler ends the process, and a host's window may vanish under the editor
// at any time (the host destroys its frame first, or passes a stale window id). While an editor
// window is open a handler of ours is installed for the whole process: errors on the editor's own
// display connections are recorded and swallowed, errors on any other connection (the host's)
// go to the handler that was there before.
//
// Any thread that uses one of the editor's connections (only the thread that opened it).
struct _XDisplay;

// Starts trapping errors of this connection; the process-wide handler is installed with the
// first one.
void X11TrapErrors(_XDisplay* display);
// Stops trapping this connection; the previous handler is put back after the last one, unless
// someone replaced ours meanwhile.
void X11UntrapErrors(_XDisplay* display);
// Whether an error arrived on this connection since the last call (after an XSync, every error
// of the requests before it has arrived).
bool X11TakeError(_XDisplay* display);
