/*
 * Checks the X11 input logic through plain calls with made-up values: key symbols, modifier masks,
 * button numbers, and press times and places. Nothing here opens a display. The key and
 * double-click tests walk tables, and each double-click row gets a fresh tracker, so no press
 * carries over into the next row.
 */
#include "X11Logic.h"

#include <gtest/gtest.h>

namespace
{
TEST(X11Keys, MapOntoTheVirtualKeysOfTheSharedTable)
{
    struct Case
    {
        uint32_t keysym;
        uint32_t virtualKey;
    };
    const Case cases[] = {
        {0x0020, 32}, {0xFF51, 37}, {0xFF52, 38},
        {0xFF53, 39}, {0xFF54, 40}, // space, arrows
        {'0', '0'},   {'9', '9'},   {'a', 'A'},
        {'z', 'Z'},   {'Q', 'Q'}, // digits, letters
        {0xFFBE, 0},  {0xFFB5, 0},  {0xFF0D, 0},
        {',', 0},     {0xE9, 0}, // F1, keypad 5, Return, ',', e acute
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyForKeysym(c.keysym), c.virtualKey) << std::hex << c.keysym;
}

TEST(X11Pointer, ModifiersCountTheButtonBeingPressed)
{
    // An X11 event's state mask describes the moment before the event, so the button going down is
    // not in it and is passed separately.
    const MouseModifiers press = ModifiersFromX11State(kX11ShiftMask, kX11ButtonLeft);
    EXPECT_TRUE(press.left);
    EXPECT_FALSE(press.right);
    EXPECT_TRUE(press.shift);
    EXPECT_FALSE(press.control);

    // With 0 as the pressed button, as during a drag, the flags have to come from the mask alone.
    const MouseModifiers drag = ModifiersFromX11State(kX11Button3Mask | kX11ControlMask | kX11AltMask, 0);
    EXPECT_FALSE(drag.left);
    EXPECT_TRUE(drag.right);
    EXPECT_TRUE(drag.control);
    EXPECT_TRUE(drag.alt);

    const MouseModifiers middle = ModifiersFromX11State(0, kX11ButtonMiddle);
    EXPECT_FALSE(middle.left || middle.right || middle.shift || middle.control || middle.alt);

    EXPECT_EQ(WheelNotchesForButton(kX11WheelUp), 1);
    EXPECT_EQ(WheelNotchesForButton(kX11WheelDown), -1);
    EXPECT_EQ(WheelNotchesForButton(6), 0); // horizontal wheel
    EXPECT_EQ(WheelNotchesForButton(kX11ButtonLeft), 0);
}

TEST(X11DoubleClick, NeedsTheSecondPressSoonAndNear)
{
    struct Case
    {
        const char* name;
        uint32_t secondTimeMs;
        int32_t secondX;
        int32_t secondY;
        bool isDouble;
    };
    // The first press is at 1000 ms and (10, 10). A gap of 500 ms and 2 pixels on both axes still
    // counts; 501 ms, or 3 pixels on one axis, does not.
    const Case cases[] = {
        {"quick, same place", 1200, 10, 10, true}, {"at the limit", 1500, 12, 8, true},
        {"too late", 1501, 10, 10, false},         {"too far right", 1100, 13, 10, false},
        {"too far up", 1100, 10, 7, false},
    };
    for (const Case& c : cases)
    {
        DoubleClickTracker tracker;
        EXPECT_FALSE(tracker.Press(1000, 10, 10)) << c.name;
        EXPECT_EQ(tracker.Press(c.secondTimeMs, c.secondX, c.secondY), c.isDouble) << c.name;
    }

    DoubleClickTracker tracker;
    // In unsigned arithmetic 0x50 - 0xFFFFFF00 is 0x150, or 336 ms, which is inside the limit.
    EXPECT_FALSE(tracker.Press(0xFFFFFF00u, 5, 5));
    EXPECT_TRUE(tracker.Press(0x00000050u, 5, 5)) << "across the wrap of the server clock";
    EXPECT_FALSE(tracker.Press(0x00000060u, 5, 5)) << "a third press is a single one";
    EXPECT_TRUE(tracker.Press(0x00000070u, 5, 5));
    tracker.Reset();
    EXPECT_FALSE(tracker.Press(0x00000080u, 5, 5)) << "another button came between";
}
} // namespace
