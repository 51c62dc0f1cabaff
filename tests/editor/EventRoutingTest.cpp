// Mouse and key routing through the graphics core: which control receives each event, the
// capture rules, and the edit gestures the plug-in sees, all recorded in one ordered log.
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Plays short scripts of mouse events into a graphics core and compares the complete log with the
// expected one. The recording controls write into the same list as TestPlugin, so the order of
// gesture calls and control events is checked as well as their content. Run translates each script
// entry into one call on the core, or greys a control. The separate tests at the end look at state
// and return values that the log cannot show: the capture, the stored pointer position and the
// answers to keys and hovering.
struct Event
{
    char kind; // d down, u up, m drag, c double click, w wheel, g grey control 'b'
    int32_t x;
    int32_t y;
    int32_t delta = 0;
};

// The name also becomes the suffix of the generated test name, so it must be unique and made of
// letters, digits and underscores only.
struct RoutingCase
{
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RoutingCase. Failures then show the case name instead of the raw contents.
void PrintTo(const RoutingCase& c, std::ostream* os)
{
    *os << c.name;
}

// bg (0,0,100,100) no parameter; a (10,10,50,50) parameter 1; b (30,30,70,70) parameter 2 over a;
// c (60,60,90,90) no parameter; z has an all-zero rectangle and parameter 3.
class EventRouting : public ::testing::TestWithParam<RoutingCase>
{
protected:
    EventRouting()
    {
        // The controls get the plug-in's own call list but no plug-in, so every begin and end in
        // the log comes from the core.
        std::vector<std::string>* log = &plugin.calls;
        // The order of these calls matters: a later control lies above an earlier one, index 0
        // acts as the background, and the 'g' event addresses "b" by its index 2.
        graphics.AddControl(new RecordingControl(log, "bg", {0, 0, 100, 100}, -1));
        graphics.AddControl(new RecordingControl(log, "a", {10, 10, 50, 50}, 1));
        graphics.AddControl(new RecordingControl(log, "b", {30, 30, 70, 70}, 2));
        graphics.AddControl(new RecordingControl(log, "c", {60, 60, 90, 90}, -1));
        graphics.AddControl(new RecordingControl(log, "z", {0, 0, 0, 0}, 3));
    }

    void Run(const std::vector<Event>& events)
    {
        const MouseModifiers mods;
        for (const Event& e : events)
        {
            switch (e.kind)
            {
            case 'd':
                graphics.HandleMouseDown(e.x, e.y, mods);
                break;
            case 'u':
                graphics.HandleMouseUp(e.x, e.y, mods);
                break;
            case 'm':
                graphics.HandleMouseDrag(e.x, e.y, mods);
                break;
            case 'c':
                // The answer is checked here because it leaves no trace in the log.
                EXPECT_FALSE(graphics.HandleMouseDoubleClick(e.x, e.y, mods));
                break;
            case 'w':
                graphics.HandleMouseWheel(e.x, e.y, mods, e.delta);
                break;
            case 'g':
                graphics.ControlAt(2)->SetGrayed(true);
                break;
            }
        }
    }

    // Must precede graphics, whose controls write into this object's call list.
    TestPlugin plugin;
    RecordingGraphics graphics{&plugin};
};

TEST_P(EventRouting, DeliversEventsAndGestures)
{
    Run(GetParam().events);
    // Whole lists are compared, so an extra event or gesture fails a case just as a missing one
    // does.
    EXPECT_EQ(plugin.calls, GetParam().expected);
}

// Drag deltas count from the last position seen: after a press at (20, 20), a drag to (80, 80)
// reports 60 60, and a repeated position is dropped. While "a" is captured it gets events even
// over "c"; once released, a further release goes to whatever lies under the pointer, and "c" has
// no parameter, hence no end. A double click drops the capture, so the drag after it reaches
// nobody and the release goes to "b" at (40, 40).
INSTANTIATE_TEST_SUITE_P(
    Cases, EventRouting,
    ::testing::Values(
        RoutingCase{"OverlapGoesToLaterControl",
                    {{'d', 40, 40}, {'u', 40, 40}},
                    {"begin 2", "b down 40 40", "b up 40 40", "end 2"}},
        RoutingCase{"GreyedControlIsTransparent",
                    {{'g', 0, 0}, {'d', 40, 40}, {'u', 40, 40}},
                    {"begin 1", "a down 40 40", "a up 40 40", "end 1"}},
        RoutingCase{
            "BackgroundTakesMissesWithoutGesture", {{'d', 5, 5}, {'u', 5, 5}}, {"bg down 5 5", "bg up 5 5"}},
        RoutingCase{"RightAndBottomEdgesAreOutside",
                    {{'d', 50, 20}, {'u', 50, 20}, {'d', 20, 50}, {'u', 20, 50}},
                    {"bg down 50 20", "bg up 50 20", "bg down 20 50", "bg up 20 50"}},
        RoutingCase{"ZeroRectangleIsNeverHit", {{'d', 0, 0}, {'u', 0, 0}}, {"bg down 0 0", "bg up 0 0"}},
        RoutingCase{"NothingOutsideEveryControl",
                    {{'d', 200, 200}, {'m', 210, 210}, {'w', 200, 200, 1}, {'u', 200, 200}},
                    {}},
        RoutingCase{"CaptureKeepsPressedControlUntilRelease",
                    {{'d', 20, 20}, {'m', 80, 80}, {'u', 80, 80}, {'u', 80, 80}},
                    {"begin 1", "a down 20 20", "a drag 80 80 60 60", "a up 80 80", "end 1", "c up 80 80"}},
        RoutingCase{"DragWithoutMovementIsDropped",
                    {{'d', 20, 20}, {'m', 20, 20}, {'m', 25, 18}, {'m', 25, 18}, {'m', 27, 18}},
                    {"begin 1", "a down 20 20", "a drag 25 18 5 -2", "a drag 27 18 2 0"}},
        RoutingCase{"DragWithoutCaptureReachesNobody", {{'m', 20, 20}, {'m', 30, 30}}, {}},
        RoutingCase{
            "WheelGoesToCapture",
            {{'d', 20, 20}, {'w', 80, 80, 1}, {'u', 20, 20}, {'w', 80, 80, -2}},
            {"begin 1", "a down 20 20", "a wheel 80 80 1", "a up 20 20", "end 1", "c wheel 80 80 -2"}},
        RoutingCase{"DoubleClickReleasesCapture",
                    {{'d', 20, 20}, {'c', 40, 40}, {'m', 45, 45}, {'u', 40, 40}},
                    {"begin 1", "a down 20 20", "b double 40 40", "b up 40 40", "end 2"}}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return std::string(info.param.name); });

TEST(EventRoutingState, ReleaseClearsCaptureAndPosition)
{
    TestPlugin plugin;
    RecordingGraphics graphics(&plugin);
    graphics.AddControl(new RecordingControl(&plugin.calls, "a", {10, 10, 50, 50}, -1));
    const MouseModifiers mods;

    graphics.HandleMouseDown(20, 30, mods);
    // Capture is an index into the control list, so 0 is a real capture of the first control and
    // -1 means none.
    EXPECT_EQ(graphics.CaptureIndex(), 0);
    EXPECT_EQ(graphics.MouseX(), 20);
    EXPECT_EQ(graphics.MouseY(), 30);

    graphics.HandleMouseUp(20, 30, mods);
    EXPECT_EQ(graphics.CaptureIndex(), -1);
    // The position is reset as well, so the next drag cannot compute its delta from the old one.
    EXPECT_EQ(graphics.MouseX(), -1);
    EXPECT_EQ(graphics.MouseY(), -1);
}

TEST(EventRoutingKeys, KeysAreNeverHandledByTheBackgroundOrStandardControls)
{
    TestPlugin plugin;
    RecordingGraphics graphics(&plugin);
    auto* background = new RecordingControl(&plugin.calls, "bg", {0, 0, 100, 100}, -1);
    background->keyAnswer = true; // even a background that claims keys is never asked
    graphics.AddControl(background);
    auto* plain = new RecordingControl(&plugin.calls, "a", {10, 10, 50, 50}, 1);
    graphics.AddControl(plain);

    // The background would answer true, so false here shows that it was not asked. At (20, 20) "a"
    // is asked and declines, and (500, 500) hits no control.
    EXPECT_FALSE(graphics.HandleKeyDown(5, 5, 'A'));
    EXPECT_FALSE(graphics.HandleKeyDown(20, 20, 'A'));
    EXPECT_FALSE(graphics.HandleKeyDown(500, 500, 'A'));
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"a key 20 20"}));

    // With a capture the key goes to the captured control wherever the pointer is.
    graphics.HandleMouseDown(20, 20, MouseModifiers{});
    plain->keyAnswer = true;
    // (5, 5) lies over the background only, so a true answer can come only from the captured "a".
    EXPECT_TRUE(graphics.HandleKeyDown(5, 5, 'A'));
    // Hovering is reported as not handled even over a captured control that claims keys.
    EXPECT_FALSE(graphics.HandleMouseHover(20, 20, MouseModifiers{}));
}
} // namespace
