#include "X11Logic.h"

#include "WindowLogic.h"

#include <cstdlib>

namespace
{
// Key symbols of the X protocol (keysymdef.h) that have a virtual key.
constexpr uint32_t kKeysymSpace = 0x0020;
constexpr uint32_t kKeysymLeft = 0xFF51;
constexpr uint32_t kKeysymUp = 0xFF52;
constexpr uint32_t kKeysymRight = 0xFF53;
constexpr uint32_t kKeysymDown = 0xFF54;
} // namespace

uint32_t VirtualKeyForKeysym(uint32_t keysym)
{
    switch (keysym)
    {
    case kKeysymSpace:
        return 32;
    case kKeysymLeft:
        return 37;
    case kKeysymUp:
        return 38;
    case kKeysymRight:
        return 39;
    case kKeysymDown:
        return 40;
    default:
        break;
    }
    // Latin-1 key symbols are the characters themselves; a virtual key names the key, not the
    // case it types.
    if (keysym >= '0' && keysym <= '9')
        return keysym;
    if (keysym >= 'A' && keysym <= 'Z')
        return keysym;
    if (keysym >= 'a' && keysym <= 'z')
        return keysym - 'a' + 'A';
    return 0;
}

MouseModifiers ModifiersFromX11State(uint32_t state, uint32_t pressedButton)
{
    uint32_t keyWord = 0;
    if ((state & kX11Button1Mask) || pressedButton == kX11ButtonLeft)
        keyWord |= kMouseLeftButton;
    if ((state & kX11Button3Mask) || pressedButton == kX11ButtonRight)
        keyWord |= kMouseRightButton;
    if (state & kX11ShiftMask)
        keyWord |= kMouseShift;
    if (state & kX11ControlMask)
        keyWord |= kMouseControl;
    return ModifiersFromMouseWord(keyWord, (state & kX11AltMask) != 0);
}

int32_t WheelNotchesForButton(uint32_t button)
{
    if (button == kX11WheelUp)
        return 1;
    if (button == kX11WheelDown)
        return -1;
    return 0;
}

bool DoubleClickTracker::Press(uint32_t timeMs, int32_t x, int32_t y)
{
    // Unsigned difference: correct across the wrap of the server's millisecond clock.
    const bool isDouble = armed && timeMs - lastTimeMs <= kIntervalMs && std::abs(x - lastX) <= kSlopPx &&
                          std::abs(y - lastY) <= kSlopPx;
    armed = !isDouble;
    lastTimeMs = timeMs;
    lastX = x;
    lastY = y;
    return isDouble;
}
