// The editor window's events: exposure, pointer, wheel and keys, turned into the graphics core's
// operations by the same rules as the Windows window procedure. Window thread only.
#include "IGraphicsX11.h"

#include "IControl.h"
#include "WindowLogic.h"

#include "X11Api.h"

namespace
{
ControlRect Unite(const ControlRect& a, const ControlRect& b)
{
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

bool Inside(const ControlRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

uint32_t ButtonMask(uint32_t button)
{
    switch (button)
    {
    case kX11ButtonLeft:
        return kX11Button1Mask;
    case kX11ButtonMiddle:
        return kX11Button2Mask;
    case kX11ButtonRight:
        return kX11Button3Mask;
    default:
        return 0;
    }
}
} // namespace

void IGraphicsX11::HandlePendingEvents()
{
    inEvents = true;
    while (display && XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        // Called from the host's idle call or event loop: an exception thrown by a control (or
        // by running out of memory) ends with the event, not in the host's frames.
        try
        {
            HandleEvent(&event);
        }
        catch (...)
        {
        }
    }
    inEvents = false;
    if (display)
        PaintPendingExposure();
}

void IGraphicsX11::HandleEvent(void* rawEvent)
{
    XEvent& event = *static_cast<XEvent*>(rawEvent);
    if (event.xany.window != window)
        return;
    switch (event.type)
    {
    case Expose:
    {
        const ControlRect area = {event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                  event.xexpose.y + event.xexpose.height};
        pendingExposure = hasPendingExposure ? Unite(pendingExposure, area) : area;
        hasPendingExposure = true;
        break;
    }
    case ButtonPress:
        HandleButtonPress(rawEvent);
        break;
    case ButtonRelease:
        HandleButtonRelease(rawEvent);
        break;
    case MotionNotify:
        // Only the latest of the motions waiting in a row matters; a slow host would otherwise
        // replay a drag late. Never past another event: a motion after a press is a drag only
        // once the press has been handled.
        while (XPending(display) > 0)
        {
            XEvent next;
            XPeekEvent(display, &next);
            if (next.type != MotionNotify || next.xany.window != window)
                break;
            XNextEvent(display, &event);
        }
        HandleMotion(&event);
        break;
    case KeyPress:
        HandleKeyPress(rawEvent);
        break;
    case KeyRelease:
        if (!EntryOpen())
            ForwardKeyToHost(rawEvent);
        break;
    case FocusOut:
        // The keyboard went elsewhere (not to a window inside ours, and not the pointer's
        // temporary focus): the box commits, as the Windows box does when it loses the focus.
        if (EntryOpen() && event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyInferior &&
            event.xfocus.detail != NotifyPointer)
            ApplyEntryEvent(EntryEvent::BoxKillFocus);
        break;
    default:
        break;
    }
}

void IGraphicsX11::HandleButtonPress(void* rawEvent)
{
    const XButtonEvent& press = static_cast<XEvent*>(rawEvent)->xbutton;
    const int32_t x = press.x;
    const int32_t y = press.y;

    if (const int32_t notches = WheelNotchesForButton(press.button))
    {
        const EntryStep step = NextEntryStep(EntryOpen(), entryState, EntryEvent::EditorWheel);
        entryState = step.state;
        if (step.action == EntryAction::Handle)
            HandleMouseWheel(x, y, ModifiersFromX11State(press.state, 0), notches);
        return;
    }
    if (press.button > kX11ButtonRight)
        return; // horizontal wheel and extra buttons: nothing in this editor uses them

    if (EntryOpen() && press.button == kX11ButtonLeft && Inside(entryBoxRect, x, y))
    {
        // A click into the box itself belongs to the box, as a press on the Windows box goes
        // to that child window.
        entryText.End();
        DrawEntryBox();
        return;
    }
    const EntryEvent event =
        press.button == kX11ButtonMiddle ? EntryEvent::EditorMiddlePress : EntryEvent::EditorPress;
    const EntryStep step = NextEntryStep(EntryOpen(), entryState, event);
    entryState = step.state;
    if (step.action != EntryAction::Handle)
        return; // the press only decided the open entry's fate

    // The server grabs the pointer for this window until the last button is released, so a
    // drag that leaves the window keeps arriving here.
    const MouseModifiers mods = ModifiersFromX11State(press.state, press.button);
    if (press.button != kX11ButtonLeft)
        clicks.Reset();
    else if (clicks.Press(static_cast<uint32_t>(press.time), x, y))
    {
        // As on Windows, the second press of a double click arrives as the double click alone.
        HandleMouseDoubleClick(x, y, mods);
        return;
    }
    HandleMouseDown(x, y, mods);
}

void IGraphicsX11::HandleButtonRelease(void* rawEvent)
{
    const XButtonEvent& release = static_cast<XEvent*>(rawEvent)->xbutton;
    if (release.button < kX11ButtonLeft || release.button > kX11ButtonRight)
        return;
    // The state still holds the button being released; the Windows message does not.
    const uint32_t state = static_cast<uint32_t>(release.state) & ~ButtonMask(release.button);
    HandleMouseUp(release.x, release.y, ModifiersFromX11State(state, 0));
}

void IGraphicsX11::HandleMotion(void* rawEvent)
{
    const XMotionEvent& motion = static_cast<XEvent*>(rawEvent)->xmotion;
    const auto state = static_cast<uint32_t>(motion.state);
    const MouseModifiers mods = ModifiersFromX11State(state, 0);
    if (state & (kX11Button1Mask | kX11Button3Mask))
    {
        if (!EntryOpen())
            HandleMouseDrag(motion.x, motion.y, mods);
    }
    else
    {
        HandleMouseHover(motion.x, motion.y, mods); // hover tracking is off: nothing follows from it
    }
}

void IGraphicsX11::HandleKeyPress(void* rawEvent)
{
    XKeyEvent& key = static_cast<XEvent*>(rawEvent)->xkey;
    char chars[8] = {};
    KeySym keysym = NoSymbol;
    const int count = XLookupString(&key, chars, sizeof chars, &keysym, nullptr);
    if (EntryOpen())
    {
        HandleEntryKey(static_cast<uint32_t>(keysym), chars, count);
        return; // everything typed while the box is open is the box's
    }
    const uint32_t virtualKey = VirtualKeyForKeysym(static_cast<uint32_t>(keysym));
    const int32_t code = virtualKey ? KeyCodeForVirtualKey(virtualKey) : kNoKeyCode;
    if (code != kNoKeyCode && HandleKeyDown(key.x, key.y, code))
        return;
    ForwardKeyToHost(rawEvent);
}

void IGraphicsX11::ForwardKeyToHost(void* rawEvent)
{
    // Keys the editor does not use belong to the host (its shortcuts, its transport keys): the
    // event goes on to the parent window, and from there up as if the editor had not selected it.
    if (!parentWindow)
        return;
    XEvent forwarded = *static_cast<XEvent*>(rawEvent);
    forwarded.xkey.window = parentWindow;
    forwarded.xkey.subwindow = window;
    const long mask = forwarded.type == KeyPress ? KeyPressMask : KeyReleaseMask;
    XSendEvent(display, parentWindow, True, mask, &forwarded);
}

void IGraphicsX11::ApplyEntryEvent(EntryEvent event)
{
    entryState = NextEntryStep(EntryOpen(), entryState, event).state;
}
