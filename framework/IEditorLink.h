#pragma once
// What the plug-in base needs of its editor. The editor's graphics core implements it, so the
// framework stays free of the editor's pixels and of any window system.
#include <cstdint>

class IEditorLink
{
public:
    virtual ~IEditorLink() = default;

    virtual int32_t EditorWidth() const = 0;
    virtual int32_t EditorHeight() const = 0;
    // Pushes a parameter's value into every control bound to it (they only become dirty).
    // Under the plug-in lock, on any thread but the audio thread (which only leaves its sets for
    // the lock's next holder): never draws, allocates or waits.
    virtual void SetParameterFromPlugin(int32_t paramIndex, double value, bool isNormalized) = 0;
    // Creates the off-screen surface the controls draw into.
    virtual void CreateDrawSurface() = 0;
    // The host's user-interface thread. Returns the new window, or null. Called without the
    // plug-in lock: a window layer may hold a lock of its own while its event handling takes the
    // plug-in lock.
    virtual void* OpenWindow(void* parent) = 0;
    virtual void CloseWindow() = 0;
    // The host's user-interface thread, often and at no fixed rate while a window is open; also
    // without the plug-in lock. A window layer whose system delivers no events and timers by
    // itself handles them here; the others need nothing.
    virtual void IdleWindow() {}
    // A file descriptor that becomes readable when the open window has events waiting (its
    // display connection), for hosts that watch descriptors and then call IdleWindow; -1 for none.
    virtual int EventSource() const { return -1; }
    // The host's user-interface thread, with no window open, before it is told the editor's
    // size: the editor reads the scale of the screen it is going to open on (the system's main
    // screen, as no window says otherwise yet), so the size the host is told is the one the
    // window opens with.
    virtual void UpdateScreenScale() {}
    // The host's user-interface thread, without the plug-in lock: the scale the host asks the
    // editor to be shown at (a VST 3 content scale factor, CLAP's gui scale); 0 gives the choice
    // back to the screen. The size follows (EditorWidth, EditorHeight) and an open window asks
    // the host for the room. False when the editor cannot take the factor.
    virtual bool SetContentScale(double factor)
    {
        (void)factor;
        return false;
    }
};
