#include "WindowLogic.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

int32_t KeyCodeForVirtualKey(uint32_t virtualKey)
{
    switch (virtualKey)
    {
    case 32: // space
        return 0;
    case 38: // up
        return 1;
    case 40: // down
        return 2;
    case 37: // left
        return 3;
    case 39: // right
        return 4;
    default:
        break;
    }
    // '0' is 48 and gives 5, '9' is 57 and gives 14; the letters continue at 15 with 'A' (65).
    // Lower-case character codes match neither range.
    if (virtualKey >= '0' && virtualKey <= '9')
        return static_cast<int32_t>(virtualKey) - 43;
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return static_cast<int32_t>(virtualKey) - 50;
    return kNoKeyCode;
}

MouseModifiers ModifiersFromMouseWord(uint32_t keyWord, bool altDown)
{
    MouseModifiers mods;
    mods.left = (keyWord & kMouseLeftButton) != 0;
    mods.right = (keyWord & kMouseRightButton) != 0;
    mods.shift = (keyWord & kMouseShift) != 0;
    mods.control = (keyWord & kMouseControl) != 0;
    mods.alt = altDown;
    return mods;
}

MousePoint MousePointFromLParam(intptr_t lParam)
{
    // Unsigned, so the shift below brings in no sign bits: 0xFFFB000A gives x 10 and y -5.
    const auto bits = static_cast<uintptr_t>(lParam);
    MousePoint point;
    point.x = static_cast<int16_t>(bits & 0xFFFF);
    point.y = static_cast<int16_t>((bits >> 16) & 0xFFFF);
    return point;
}

int32_t WheelNotchesFromWParam(uintptr_t wParam)
{
    const int32_t delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
    return delta / kWheelNotch; // integer division truncates toward zero: -60 gives 0, not -1
}

int32_t ChosenIndexFromMenuCommand(uintptr_t wParam, int32_t itemCount)
{
    if (((wParam >> 16) & 0xFFFF) != 0)
        return -1; // a notification from a control or an accelerator, not a menu choice
    const auto command = static_cast<int32_t>(wParam & 0xFFFF);
    // The masked command cannot be negative, so only the upper bound needs a test; an itemCount of
    // 0 rejects every command.
    return command < itemCount ? command : -1;
}

WindowPlacement ReopenPlacement(const ControlRect& parentScreenRect, const ControlRect& windowScreenRect)
{
    WindowPlacement placement;
    placement.x = windowScreenRect.left - parentScreenRect.left;
    placement.y = windowScreenRect.top - parentScreenRect.top;
    placement.width = windowScreenRect.right - windowScreenRect.left;
    placement.height = windowScreenRect.bottom - windowScreenRect.top;
    return placement;
}

uint32_t TimerIntervalMs(double frameRate)
{
    constexpr double kFallbackRate = 25.0;
    // An infinite rate also takes the fallback, giving 40 ms and not the 1 ms minimum.
    const double rate = (std::isfinite(frameRate) && frameRate > 0.0) ? frameRate : kFallbackRate;
    const double periodMs = std::trunc(1000.0 / rate);
    return periodMs < 1.0 ? 1u : static_cast<uint32_t>(periodMs);
}

PopupMenuGeometry PopupMenuGeometryAt(double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    PopupMenuGeometry g;
    for (int32_t* length : {&g.itemHeight, &g.checkColumn, &g.rightPadding, &g.minWidth, &g.textSize,
                            &g.textTop, &g.border, &g.checkUnit})
        *length = std::max(ScaleLength(*length, scale), 1);
    return g;
}
