#pragma once
// The parts of the editor windows that are plain arithmetic: the key code table (by the Windows
// virtual-key codes, which the other window layers map their keys onto), the mouse modifiers and
// position of a Windows mouse message, the wheel notches, the popup menu's command identifiers,
// where a reopened window goes and the redraw timer's interval. Free of any system header, so
// every window layer shares them and they are built and tested on every platform.
// Pure functions; any thread.
#include "EditorTypes.h"

#include <cstdint>

// Bits of a mouse message's wParam (the values the system uses).
constexpr uint32_t kMouseLeftButton = 0x0001;
constexpr uint32_t kMouseRightButton = 0x0002;
constexpr uint32_t kMouseShift = 0x0004;
constexpr uint32_t kMouseControl = 0x0008;
constexpr uint32_t kMouseMiddleButton = 0x0010;

// One notch of a standard mouse wheel.
constexpr int32_t kWheelNotch = 120;

// A virtual key without a key code.
constexpr int32_t kNoKeyCode = -1;

// The key code a control's KeyDown receives for a virtual-key code: space 0, up 1, down 2,
// left 3, right 4, digits 5..14, letters 15..40; kNoKeyCode for every other key (function keys,
// the numeric keypad, punctuation...).
int32_t KeyCodeForVirtualKey(uint32_t virtualKey);

// Modifiers of a mouse message: buttons, shift and control from the low word of wParam, alt
// from the caller (the high bit of the Alt key's state, which the message does not carry).
MouseModifiers ModifiersFromMouseWord(uint32_t keyWord, bool altDown);

struct MousePoint
{
    int32_t x = 0;
    int32_t y = 0;
};

// x is the signed low 16 bits of lParam, y the signed high 16 bits, so positions left of or
// above the window (negative while the mouse is captured) come out negative.
MousePoint MousePointFromLParam(intptr_t lParam);

// Whole notches of a wheel message: the signed high word of wParam divided by 120, truncated
// toward zero. A high-resolution wheel that reports less than a notch per message gives 0.
int32_t WheelNotchesFromWParam(uintptr_t wParam);

// The item index a menu command stands for (items are numbered from 0 as their command
// identifiers), or -1 when the command is not a menu choice (high word not 0) or names no item.
int32_t ChosenIndexFromMenuCommand(uintptr_t wParam, int32_t itemCount);

struct WindowPlacement
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Where a window that is reopened goes: its old screen rectangle expressed relative to the
// screen rectangle of the parent's client area (where child positions count from), at its old
// size.
WindowPlacement ReopenPlacement(const ControlRect& parentScreenRect, const ControlRect& windowScreenRect);

// Milliseconds between redraw ticks: 1000 / frameRate truncated to whole milliseconds (40 at
// 25 frames per second). A rate that is not positive or not a number would divide by zero or
// produce no period at all, so it gives the period of 25 frames per second; rates above 1000
// give 1 ms, the shortest period a window timer has.
uint32_t TimerIntervalMs(double frameRate);

// The sizes of a popup menu the editor draws itself, in window pixels at the editor's scale: the
// menu belongs to the face, so at 2x its text and items are twice as large as at 1x.
struct PopupMenuGeometry
{
    int32_t itemHeight = 20;
    int32_t checkColumn = 20; // room for the check mark left of the text
    int32_t rightPadding = 12;
    int32_t minWidth = 80;
    int32_t textSize = 12; // the editor's default text style's size
    int32_t textTop = 3;   // from an item's top to its text's
    int32_t border = 1;
    int32_t checkUnit = 1; // the check mark's stroke width and step
};
// The geometry at `scale` (the editor's, 1 to 2); a scale that is not one gives 1x.
PopupMenuGeometry PopupMenuGeometryAt(double scale);
