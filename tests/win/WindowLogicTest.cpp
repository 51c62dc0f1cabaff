// The window's message arithmetic: key codes, modifiers, mouse positions, wheel notches, menu
// commands, reopening placement and timer period.
#include "WindowLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(KeyCodes, TableAndKeysWithoutCode)
{
    struct Case
    {
        uint32_t virtualKey;
        int32_t keyCode;
    };
    const Case cases[] = {
        {32, 0},
        {38, 1},
        {40, 2},
        {37, 3},
        {39, 4}, // space and arrows
        {'0', 5},
        {'5', 10},
        {'9', 14},
        {'A', 15},
        {'M', 27},
        {'Z', 40},          // digits, letters
        {0x70, kNoKeyCode}, // F1
        {0x60, kNoKeyCode},
        {0x69, kNoKeyCode}, // numeric keypad 0 and 9
        {'a', kNoKeyCode},  // lower case is not a virtual key
        {0x0D, kNoKeyCode},
        {0x1B, kNoKeyCode},
        {0x21, kNoKeyCode}, // return, escape, page up
        {36, kNoKeyCode},
        {41, kNoKeyCode}, // home and select beside the arrows
        {'/', kNoKeyCode},
        {':', kNoKeyCode},
        {'@', kNoKeyCode},
        {'[', kNoKeyCode}, // neighbours of the ranges
        {0x10000 + 'A', kNoKeyCode},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeForVirtualKey(c.virtualKey), c.keyCode) << "virtual key " << c.virtualKey;
}

TEST(MouseModifiers, EachBitMapsToItsFlagAndAltComesFromTheCaller)
{
    const MouseModifiers none = ModifiersFromMouseWord(0, false);
    EXPECT_FALSE(none.left || none.right || none.shift || none.control || none.alt);

    const MouseModifiers all = ModifiersFromMouseWord(0x1F, true);
    EXPECT_TRUE(all.left && all.right && all.shift && all.control && all.alt);

    const MouseModifiers left = ModifiersFromMouseWord(kMouseLeftButton, false);
    EXPECT_TRUE(left.left);
    EXPECT_FALSE(left.right || left.shift || left.control || left.alt);

    const MouseModifiers shiftRight = ModifiersFromMouseWord(kMouseRightButton | kMouseShift, false);
    EXPECT_TRUE(shiftRight.right && shiftRight.shift);
    EXPECT_FALSE(shiftRight.left || shiftRight.control);

    // The middle button and the X buttons have no flag of their own.
    const MouseModifiers middle = ModifiersFromMouseWord(kMouseMiddleButton | 0x0060 | kMouseControl, false);
    EXPECT_TRUE(middle.control);
    EXPECT_FALSE(middle.left || middle.right || middle.shift);
    // Only the low word carries key bits (the wheel puts its delta in the high word).
    const MouseModifiers wheel = ModifiersFromMouseWord(0xFF880000u & 0xFFFF, false);
    EXPECT_FALSE(wheel.left || wheel.right || wheel.shift || wheel.control);
}

TEST(MousePosition, SignedHalvesOfLParam)
{
    struct Case
    {
        intptr_t lParam;
        int32_t x, y;
    };
    const Case cases[] = {
        {0, 0, 0},
        {(20 << 16) | 10, 10, 20},
        {static_cast<intptr_t>(0xFFFFFFFEu), -2, -1}, // captured mouse left of and above the window
        {static_cast<intptr_t>(0x7FFF8000u), -32768, 32767},
        {static_cast<intptr_t>(0xABCD00000005ull), 5, 0}, // bits above 32 are not part of the point
    };
    for (const Case& c : cases)
    {
        const MousePoint p = MousePointFromLParam(c.lParam);
        EXPECT_EQ(p.x, c.x) << std::hex << c.lParam;
        EXPECT_EQ(p.y, c.y) << std::hex << c.lParam;
    }
}

TEST(WheelNotches, SignedHighWordOverOneTwentyTruncatedTowardZero)
{
    struct Case
    {
        int32_t delta;
        int32_t notches;
    };
    const Case cases[] = {{120, 1},  {240, 2},   {-120, -1}, {60, 0},      {-60, 0},      {119, 0},
                          {-119, 0}, {-239, -1}, {0, 0},     {32767, 273}, {-32768, -273}};
    for (const Case& c : cases)
    {
        // The low word carries key bits, which must not leak into the delta.
        const uintptr_t wParam = (static_cast<uintptr_t>(static_cast<uint16_t>(c.delta)) << 16) | 0x000C;
        EXPECT_EQ(WheelNotchesFromWParam(wParam), c.notches) << "delta " << c.delta;
    }
}

TEST(MenuCommand, ItemIndexOnlyForMenuChoicesNamingAnItem)
{
    EXPECT_EQ(ChosenIndexFromMenuCommand(0, 3), 0);
    EXPECT_EQ(ChosenIndexFromMenuCommand(2, 3), 2);
    EXPECT_EQ(ChosenIndexFromMenuCommand(3, 3), -1);              // beyond the items
    EXPECT_EQ(ChosenIndexFromMenuCommand((1u << 16) | 2, 3), -1); // an accelerator
    EXPECT_EQ(ChosenIndexFromMenuCommand(0, 0), -1);
}

TEST(Reopen, OldPlaceRelativeToTheParentAndOldSize)
{
    const WindowPlacement p = ReopenPlacement({100, 50, 900, 700}, {130, 80, 456, 598});
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ(p.width, 326);
    EXPECT_EQ(p.height, 518);
    // A child moved partly outside its parent keeps its (negative) offset.
    const WindowPlacement q = ReopenPlacement({100, 100, 500, 500}, {90, 95, 190, 195});
    EXPECT_EQ(q.x, -10);
    EXPECT_EQ(q.y, -5);
}

TEST(TimerInterval, WholeMillisecondsAndSafeForBadRates)
{
    EXPECT_EQ(TimerIntervalMs(25.0), 40u);
    EXPECT_EQ(TimerIntervalMs(30.0), 33u);
    EXPECT_EQ(TimerIntervalMs(60.0), 16u);
    EXPECT_EQ(TimerIntervalMs(1.0), 1000u);
    EXPECT_EQ(TimerIntervalMs(1000.0), 1u);
    EXPECT_EQ(TimerIntervalMs(5000.0), 1u); // never a zero period
    EXPECT_EQ(TimerIntervalMs(0.0), 40u);
    EXPECT_EQ(TimerIntervalMs(-25.0), 40u);
    EXPECT_EQ(TimerIntervalMs(std::numeric_limits<double>::quiet_NaN()), 40u);
    EXPECT_EQ(TimerIntervalMs(std::numeric_limits<double>::infinity()), 40u);
}
} // namespace
