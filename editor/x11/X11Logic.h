#pragma once
// The X11 window's rules that are plain arithmetic on event fields: which keys have a key code
// (through the Windows virtual-key codes the shared key table is written in), the modifiers of a
// pointer event, the wheel buttons, and when a second press counts as a double click. Free of
// any X11 header, so they are tested without a display. Pure; any thread.
#include "EditorTypes.h"

#include <cstdint>

// X11's button numbers: 1 left, 2 middle, 3 right, 4 and 5 one wheel notch up and down.
constexpr uint32_t kX11ButtonLeft = 1;
constexpr uint32_t kX11ButtonMiddle = 2;
constexpr uint32_t kX11ButtonRight = 3;
constexpr uint32_t kX11WheelUp = 4;
constexpr uint32_t kX11WheelDown = 5;

// Bits of an X11 event's state (the values of the X protocol).
constexpr uint32_t kX11ShiftMask = 1u << 0;
constexpr uint32_t kX11ControlMask = 1u << 2;
constexpr uint32_t kX11AltMask = 1u << 3; // Mod1, where every common keymap puts Alt
constexpr uint32_t kX11Button1Mask = 1u << 8;
constexpr uint32_t kX11Button2Mask = 1u << 9;
constexpr uint32_t kX11Button3Mask = 1u << 10;

// The Windows virtual-key code of a key symbol, or 0 for keys without one here: space, the four
// arrows, the main row's digits and the letters (either case). The numeric keypad, function keys
// and punctuation have none, as on Windows, so they go to the host.
uint32_t VirtualKeyForKeysym(uint32_t keysym);

// Modifiers of a pointer event: shift, control and alt from state; left and right from the
// buttons held in state, plus the button this event presses (X11 reports the state from just
// before the event, Windows the state that includes the new press). pressedButton 0: none.
MouseModifiers ModifiersFromX11State(uint32_t state, uint32_t pressedButton);

// +1 for the wheel-up button, -1 for wheel-down, 0 for every other button.
int32_t WheelNotchesForButton(uint32_t button);

// Tells a double click from two single presses, as Windows does by default: the second left
// press within 500 ms of the first and within 2 pixels of it in each direction. A press that
// completes a double click starts no new one (a third quick press is a single press again).
class DoubleClickTracker
{
public:
    static constexpr uint32_t kIntervalMs = 500;
    static constexpr int32_t kSlopPx = 2;

    // timeMs: the event's server time (milliseconds, wrapping at 2^32). True when this press
    // completes a double click.
    bool Press(uint32_t timeMs, int32_t x, int32_t y);
    // Forgets the last press (a press of another button, or the window closed).
    void Reset() { armed = false; }

private:
    bool armed = false;
    uint32_t lastTimeMs = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
};
