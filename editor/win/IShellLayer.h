#pragma once
// What opening a web address needs of the system shell, behind an interface so that tests can
// replace it and never start a browser or show a message box.
//
// Window thread (the host's user-interface thread) only.
#include <cstdint>

class IShellLayer
{
public:
    virtual ~IShellLayer() = default;

    // Whether the system reports an Internet connection. Under Wine and on many machines this
    // only tells that a network interface exists, not that the address can be reached.
    virtual bool ConnectedToInternet() = 0;
    // Asks the shell to open url in the system's browser, owned by ownerWindow (a window handle,
    // may be null). The shell's result code: above 32 means the request was accepted.
    virtual int32_t OpenInBrowser(void* ownerWindow, const char* url) = 0;
    // A modal message box; returns the identifier of the button pressed (IDYES, IDOK...), 0 when
    // none could be shown. flags are the message box's style flags.
    virtual int32_t ShowMessage(void* ownerWindow, const char* text, const char* title, uint32_t flags) = 0;
};

// The system's shell: InternetGetConnectedState, ShellExecuteA and MessageBoxA. Lives for the
// whole process.
IShellLayer& DefaultShellLayer();
