#pragma once
// Xlib's default error handlers end the process: a protocol error (a host's window vanishes under
// the editor, or the host passes a stale window id) and an I/O error (the X server or XWayland
// goes away while an editor is open) alike. While an editor connection is open, handlers of ours
// are installed for the whole process: errors on the editor's own display connections are
// recorded and swallowed, errors on any other connection (the host's) go to the handler that was
// there before, so the host's connections behave as they did without us. A connection whose
// server went away is marked lost and gets a per-connection exit handler that returns, so Xlib
// does not end the process either; every later call on it returns at once.
//
// Any thread that uses one of the editor's connections (one thread at a time per connection).
struct _XDisplay;

// Starts trapping errors of this connection; the process-wide handlers are installed with the
// first one.
void X11TrapErrors(_XDisplay* display);
// Stops trapping this connection; the previous handlers are put back after the last one, unless
// someone replaced ours meanwhile.
void X11UntrapErrors(_XDisplay* display);
// Whether an error arrived on this connection since the last call (after an XSync, every error
// of the requests before it has arrived).
bool X11TakeError(_XDisplay* display);
// Whether this connection's server went away (an I/O error): nothing on it works any more, and it
// should only be closed.
bool X11ConnectionLost(_XDisplay* display);
