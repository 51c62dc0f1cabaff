// Value bookkeeping of the standard controls: pushes from the plug-in, user values, dirty and
// redraw marks, greying, hit testing, frame choice, switch stepping, knob drags and wheel turns.
#include "EditorTestSupport.h"
#include "IBitmapControl.h"
#include "IKnobControl.h"
#include "ITextControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Checks controls partly on their own and partly through a graphics core, comparing a control's
// normalized value with what TestPlugin logged and what its parameter then holds. Tests that call
// a control directly see bare "change" entries, while the switch and drag tests go through the
// core's Handle methods, which add the "begin" and "end" of a gesture. Control values run from 0
// to 1 and the parameter maps them to its own range, so 0.75 on the 0..100 amount reads 75. Tests
// usually push a starting value first, because the first push sets the default and sends nothing.
BitmapStrip Strip(int32_t width, int32_t frameHeight, int32_t frames)
{
    // No bitmap is assigned: the tests using this helper depend on strip geometry only, never on
    // pixels. Frames are stacked vertically, so three frames of 10 rows make a strip 30 high.
    BitmapStrip strip;
    strip.width = width;
    strip.height = frameHeight * frames;
    strip.frames = frames;
    return strip;
}

// Adds only a Draw that succeeds, so whatever these tests observe is the behaviour of IControl
// itself.
class Plain : public IControl
{
public:
    Plain(IEffectBase* plugin, int32_t paramIndex, const ControlRect& rect = {0, 0, 10, 10},
          float weight = 1.0f)
        : IControl(plugin, rect, paramIndex, DrawBlend{kBlendAlphaOver, weight})
    {
    }
    bool Draw(IGraphics*) override { return true; }
};

TEST(ControlValues, FirstPushBecomesTheDefaultWithoutDirtying)
{
    TestPlugin plugin;
    Plain control(&plugin, 1);
    EXPECT_TRUE(control.IsDirty()); // a new control is drawn at the first paint
    // A negative default means that no value has been pushed yet; the double-click test relies on
    // the same state.
    EXPECT_LT(control.DefaultValue(), 0.0);
    // Clears the initial dirty mark, so that the checks below show the effect of the push alone.
    control.MarkClean();

    control.SetValueFromPlugin(0.3);
    EXPECT_DOUBLE_EQ(control.Value(), 0.3);
    EXPECT_DOUBLE_EQ(control.DefaultValue(), 0.3);
    EXPECT_FALSE(control.IsDirty());
    EXPECT_FALSE(control.RedrawAgain());

    // Pushing the value the control already holds must not cause a redraw.
    control.SetValueFromPlugin(0.3);
    EXPECT_FALSE(control.IsDirty());

    // A later, different push is drawn at two paints and never sent back to the plug-in.
    control.SetValueFromPlugin(0.6);
    EXPECT_DOUBLE_EQ(control.DefaultValue(), 0.3);
    EXPECT_TRUE(control.IsDirty());
    EXPECT_TRUE(control.RedrawAgain());
    // The first MarkClean uses up the redraw-again mark and leaves the control dirty for a second
    // paint; only the next one really cleans it.
    control.MarkClean();
    EXPECT_TRUE(control.IsDirty());
    control.MarkClean();
    EXPECT_FALSE(control.IsDirty());
    EXPECT_TRUE(plugin.calls.empty());
}

TEST(ControlValues, UserValueIsSentToThePluginAndDrawnTwice)
{
    TestPlugin plugin;
    Plain control(&plugin, 1);
    control.SetValueFromPlugin(0.2);
    control.MarkClean();

    control.SetValueFromUser(0.75);
    // The control is called directly, not through the core, so no begin or end surrounds the
    // change. The earlier push from the plug-in left no entry either.
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"change 1"}));
    EXPECT_DOUBLE_EQ(plugin.ParamAt(1)->Value(), 75.0);
    EXPECT_TRUE(control.RedrawAgain());

    control.SetValueFromUser(0.75); // unchanged: nothing sent
    EXPECT_EQ(plugin.calls.size(), 1u);
}

TEST(ControlValues, MarkDirtyClampsAndSendsOnlyForAParameter)
{
    TestPlugin plugin;
    Plain bound(&plugin, 2);
    // 1.7 is clamped to 1.0 before it is reported, and the level parameter turns that into -24 +
    // 1.0 x 48 = 24.
    bound.SetValueFromUser(1.7);
    EXPECT_DOUBLE_EQ(bound.Value(), 1.0);
    ASSERT_EQ(plugin.reported.size(), 1u);
    EXPECT_DOUBLE_EQ(plugin.reported[0], 1.0);
    EXPECT_DOUBLE_EQ(plugin.ParamAt(2)->Value(), 24.0);

    bound.SetValueFromUser(-0.5);
    EXPECT_DOUBLE_EQ(bound.Value(), 0.0);
    EXPECT_DOUBLE_EQ(plugin.ParamAt(2)->Value(), -24.0);

    // A value that is not a number must never reach the parameter.
    bound.SetValueFromUser(std::numeric_limits<double>::quiet_NaN());
    // Not-a-number ends up as 0, the lower end of the range. A plain comparison clamp could let it
    // through, since every ordered comparison with it is false.
    EXPECT_DOUBLE_EQ(bound.Value(), 0.0);
    EXPECT_DOUBLE_EQ(plugin.reported.back(), 0.0);

    // Neither a control without a parameter nor one without a plug-in may report anything. The
    // count of three below comes from the bound control alone: 1.7, -0.5 and the not-a-number
    // value.
    Plain unbound(&plugin, -1);
    unbound.SetValueFromUser(0.5);
    Plain pluginless(nullptr, 1);
    pluginless.SetValueFromUser(0.5);
    EXPECT_EQ(plugin.reported.size(), 3u);
}

TEST(ControlValues, DoubleClickRestoresThePushedDefault)
{
    TestPlugin plugin;
    Plain control(&plugin, 1);
    // Nothing has been pushed, so the default is still negative and the double click has nothing
    // to restore: the value stays 0 and nothing is sent.
    control.MouseDoubleClick(1, 1, MouseModifiers{});
    EXPECT_DOUBLE_EQ(control.Value(), 0.0);
    EXPECT_TRUE(plugin.calls.empty());

    control.SetValueFromPlugin(0.4);
    control.SetValueFromUser(0.9);
    control.MouseDoubleClick(1, 1, MouseModifiers{});
    EXPECT_DOUBLE_EQ(control.Value(), 0.4);
    EXPECT_DOUBLE_EQ(plugin.ParamAt(1)->Value(), 40.0);
    // One change for the user value and one for the restored default; the push of 0.4 is not sent
    // back.
    EXPECT_EQ(plugin.calls.size(), 2u);
}

TEST(ControlValues, GreyingFadesAndUngreyingRestoresFullWeight)
{
    // Starts at 0.7 to show that greying does not remember the earlier weight: it goes to 0.25
    // when greyed and to 1.0, not 0.7, when ungreyed.
    Plain control(nullptr, -1, {0, 0, 10, 10}, 0.7f);
    control.MarkClean();
    control.SetGrayed(true);
    EXPECT_TRUE(control.IsGrayed());
    EXPECT_FLOAT_EQ(control.Blend().weight, 0.25f);
    EXPECT_TRUE(control.IsDirty());
    EXPECT_FALSE(control.RedrawAgain());
    control.SetGrayed(false);
    EXPECT_FALSE(control.IsGrayed());
    EXPECT_FLOAT_EQ(control.Blend().weight, 1.0f);
}

// Left and top edges belong to the control, right and bottom do not. For {10, 20, 30, 40} the last
// pixel hit is (29, 39), so neighbouring controls that share an edge never both claim a pixel.
TEST(ControlValues, HitTestExcludesRightAndBottomEdgesAndEmptyRectangles)
{
    Plain control(nullptr, -1, {10, 20, 30, 40});
    EXPECT_TRUE(control.HitTest(10, 20));
    EXPECT_TRUE(control.HitTest(29, 39));
    EXPECT_FALSE(control.HitTest(30, 39));
    EXPECT_FALSE(control.HitTest(29, 40));
    EXPECT_FALSE(control.HitTest(9, 20));

    Plain empty(nullptr, -1, {0, 0, 0, 0});
    EXPECT_FALSE(empty.HitTest(0, 0));
    // Only all-zero counts as empty: a zero-area rectangle elsewhere is still not hit by area.
    Plain degenerate(nullptr, -1, {5, 5, 5, 5});
    EXPECT_FALSE(degenerate.HitTest(5, 5));
}

// Frame numbers count from 1, so the last frame of a strip equals its frame count.
struct FrameCase
{
    double value;
    int32_t frames;
    int32_t frame;
};

TEST(FrameChoice, NearestFrameClampedToTheStrip)
{
    // The expected frame is value x (frames - 1), rounded half up, plus 1. With 101 frames,
    // 0.00499 gives 0.499 and frame 1, while 0.005 gives 0.5 and frame 2; with 6 frames, 0.5 gives
    // 2.5, rounds to 3 and means frame 4. Values outside 0..1 stop at the first or last frame, and
    // a strip of no frames or a not-a-number value still yields frame 1.
    const FrameCase cases[] = {
        {0.0, 101, 1},  {0.00499, 101, 1}, {0.005, 101, 2}, {0.5, 101, 51}, {1.0, 101, 101},
        {-0.3, 101, 1}, {1.4, 101, 101},   {0.7, 1, 1},     {0.7, 0, 1},    {0.49, 2, 1},
        {0.5, 2, 2},    {0.5, 6, 4},       {0.4, 6, 3},     {0.9, 6, 6},    {std::nan(""), 101, 1},
    };
    for (const FrameCase& c : cases)
        EXPECT_EQ(FrameForValue(c.value, c.frames), c.frame) << "value " << c.value << " frames " << c.frames;
}

TEST(StripControls, RectangleIsOneFrameAtThePosition)
{
    IBitmapControl meter(nullptr, 231, 157, -1, Strip(9, 239, 101), DrawBlend{});
    // Right is 231 + 9 and bottom is 157 + 239: the height of one frame, not of the whole strip.
    EXPECT_EQ(meter.Rect(), (ControlRect{231, 157, 240, 396}));
    BitmapStrip odd = Strip(10, 10, 3);
    odd.height = 32; // 32 / 3 truncates to 10
    IKnobMultiControl knob(nullptr, 1, 2, 0, odd, kKnobVertical, 4.0);
    EXPECT_EQ(knob.Rect(), (ControlRect{1, 2, 11, 12}));
}

TEST(SwitchControl, PressReleaseDoubleClickLeavesItWhereItStarted)
{
    TestPlugin plugin;
    RecordingGraphics graphics(&plugin);
    auto* bypass = new ISwitchControl(&plugin, 27, 29, 0, Strip(70, 41, 2), DrawBlend{});
    graphics.AddControl(bypass);
    // Both the value and the default are now 0, and nothing has been logged before the first
    // press.
    bypass->SetValueFromPlugin(0.0);
    const MouseModifiers mods;

    graphics.HandleMouseDown(30, 30, mods);
    EXPECT_DOUBLE_EQ(bypass->Value(), 1.0);
    graphics.HandleMouseUp(30, 30, mods);
    EXPECT_DOUBLE_EQ(bypass->Value(), 1.0);
    graphics.HandleMouseDoubleClick(30, 30, mods);
    EXPECT_DOUBLE_EQ(bypass->Value(), 0.0);
    graphics.HandleMouseUp(30, 30, mods);
    // The press opens the gesture and sends the change, and the release closes it without
    // stepping. The double click sends its change without a begin, and the release after it sends
    // another end.
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"begin 0", "change 0", "end 0", "change 0", "end 0"}));
    EXPECT_DOUBLE_EQ(plugin.ParamAt(0)->Value(), 0.0);
}

TEST(SwitchControl, ManyFramesWalkUpAndWrap)
{
    ISwitchControl three(nullptr, 0, 0, -1, Strip(10, 10, 3), DrawBlend{});
    // Three frames make steps of 1 / (3 - 1) = 0.5; a press at 1.0 goes back to 0 and the walk
    // starts again.
    const double expected[] = {0.5, 1.0, 0.0, 0.5};
    for (double v : expected)
    {
        three.MouseDown(0, 0, MouseModifiers{});
        EXPECT_DOUBLE_EQ(three.Value(), v);
    }
    // Eleven frames: ten steps of 0.1 add up to slightly more than 1; the tolerance keeps the
    // last step instead of wrapping early.
    ISwitchControl eleven(nullptr, 0, 0, -1, Strip(10, 10, 11), DrawBlend{});
    for (int i = 0; i < 10; ++i)
        eleven.MouseDown(0, 0, MouseModifiers{});
    EXPECT_NEAR(eleven.Value(), 1.0, 1e-9);
    eleven.MouseDown(0, 0, MouseModifiers{});
    EXPECT_DOUBLE_EQ(eleven.Value(), 0.0);
    // With a single frame the step 1 / (frames - 1) would divide by zero; the switch is expected
    // to toggle between 0 and 1 instead.
    ISwitchControl single(nullptr, 0, 0, -1, Strip(10, 10, 1), DrawBlend{});
    single.MouseDown(0, 0, MouseModifiers{});
    EXPECT_DOUBLE_EQ(single.Value(), 1.0);
    single.MouseDown(0, 0, MouseModifiers{});
    EXPECT_DOUBLE_EQ(single.Value(), 0.0);
}

// A knob at (0, 0) in a graphics core, so drags go through the core's capture and deltas.
class KnobDrag : public ::testing::Test
{
protected:
    // The start value is the knob's first push, so it becomes the default and leaves the plug-in's
    // log empty before the drag.
    IKnobMultiControl* AddKnob(int32_t direction, double gearing, const BitmapStrip& strip, double start)
    {
        auto* knob = new IKnobMultiControl(&plugin, 0, 0, 1, strip, direction, gearing);
        graphics.AddControl(knob);
        knob->SetValueFromPlugin(start);
        return knob;
    }

    // Path points are absolute positions; the core turns them into deltas from the previous point.
    // The release happens back at the start without a drag event leading there, so the value stays
    // where the last path point put it.
    void Drag(int32_t fromX, int32_t fromY, std::initializer_list<std::pair<int32_t, int32_t>> path,
              const MouseModifiers& mods = {})
    {
        graphics.HandleMouseDown(fromX, fromY, mods);
        for (const auto& [x, y] : path)
            graphics.HandleMouseDrag(x, y, mods);
        graphics.HandleMouseUp(fromX, fromY, mods);
    }

    // Declared before graphics, which is constructed with its address and must be destroyed first.
    TestPlugin plugin;
    RecordingGraphics graphics{&plugin};
};

TEST_F(KnobDrag, VerticalTenPixelsUpWithAndWithoutFineModifiers)
{
    IKnobMultiControl* knob = AddKnob(kKnobVertical, 4.0, Strip(152, 152, 101), 0.5);
    Drag(50, 100, {{50, 90}});
    // Full travel is gearing x frame height = 4 x 152 = 608 pixels, and moving up, towards smaller
    // y, raises the value. Shift or control makes the travel ten times longer, 6080 pixels.
    EXPECT_NEAR(knob->Value(), 0.5 + 10.0 / 608.0, 1e-12);

    MouseModifiers shift;
    shift.shift = true;
    knob->SetValueFromPlugin(0.5);
    Drag(50, 100, {{50, 90}}, shift);
    EXPECT_NEAR(knob->Value(), 0.5 + 10.0 / 6080.0, 1e-12);

    MouseModifiers control;
    control.control = true;
    knob->SetValueFromPlugin(0.5);
    Drag(50, 100, {{50, 110}}, control);
    EXPECT_NEAR(knob->Value(), 0.5 - 10.0 / 6080.0, 1e-12);

    // Horizontal movement does nothing to a vertical knob.
    knob->SetValueFromPlugin(0.5);
    Drag(50, 100, {{80, 100}});
    EXPECT_DOUBLE_EQ(knob->Value(), 0.5);
}

TEST_F(KnobDrag, HorizontalHalfWidthMovesByHalfTheRange)
{
    IKnobMultiControl* slider = AddKnob(kKnobHorizontal, 2.0, Strip(137, 69, 101), 0.0);
    // Travel is 2 x 137 = 274 pixels, so 137 pixels to the right give 0.5. The 20 pixels of
    // vertical movement in the same step do not count.
    Drag(10, 10, {{147, 30}});
    EXPECT_NEAR(slider->Value(), 0.5, 1e-12);
    EXPECT_NEAR(plugin.ParamAt(1)->Value(), 50.0, 1e-9);
}

TEST_F(KnobDrag, ClampsWithoutAccumulatingOvershoot)
{
    IKnobMultiControl* knob = AddKnob(kKnobVertical, 4.0, Strip(152, 152, 101), 0.9);
    // 200 px up is far past the top; 10 px back down moves at once from 1.
    Drag(50, 140, {{50, -60}, {50, -50}});
    EXPECT_NEAR(knob->Value(), 1.0 - 10.0 / 608.0, 1e-12);
    // The knob starts near 0.9836, and 600 pixels down subtract about 0.9868, just enough to pass
    // 0 and be clamped. The 10 pixels back up then count from 0.
    Drag(50, 10, {{50, 610}, {50, 600}});
    EXPECT_NEAR(knob->Value(), 10.0 / 608.0, 1e-12);
    // Every step was sent, each inside the range, bracketed by one gesture per drag.
    for (double v : plugin.reported)
    {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    EXPECT_EQ(plugin.calls.front(), "begin 1");
    EXPECT_EQ(plugin.calls.back(), "end 1");
}

TEST_F(KnobDrag, WheelStepsByAHundredthOrAThousandth)
{
    IKnobMultiControl* knob = AddKnob(kKnobVertical, 4.0, Strip(152, 152, 101), 0.5);
    graphics.HandleMouseWheel(10, 10, MouseModifiers{}, 1);
    EXPECT_NEAR(knob->Value(), 0.51, 1e-12);
    MouseModifiers shift;
    shift.shift = true;
    // Each notch is worth 0.001 with shift, so -3 takes 0.51 to 0.507.
    graphics.HandleMouseWheel(10, 10, shift, -3);
    EXPECT_NEAR(knob->Value(), 0.507, 1e-12);
    // No edit gesture around a wheel change.
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"change 1", "change 1"}));
}

TEST(TextControl, EmptyTextDrawsNothingAndSucceeds)
{
    RecordingGraphics graphics(nullptr);
    ITextControl text(nullptr, {0, 0, 50, 10}, TextStyle{}, "");
    EXPECT_TRUE(text.Draw(&graphics));
    // A null string has to be accepted just like an empty one.
    ITextControl nullText(nullptr, {0, 0, 50, 10}, TextStyle{}, nullptr);
    EXPECT_TRUE(nullText.Draw(&graphics));
    EXPECT_EQ(text.ParamIndex(), -1);
}

TEST(TextControl, CaptionFollowsTheParametersDisplayText)
{
    TestPlugin plugin;
    RecordingGraphics graphics(&plugin);
    TextStyle style;
    style.size = 13;
    ICaptionControl bypass(&plugin, {0, 0, 50, 10}, 0, style);
    ICaptionControl level(&plugin, {0, 0, 50, 10}, 2, style);
    EXPECT_EQ(bypass.Style().size, 13);
    // SetValue takes the parameter's own units, not a normalized value. Nothing is pushed to the
    // captions, so Draw itself must fetch the current text.
    plugin.ParamAt(2)->SetValue(-3.5);
    plugin.ParamAt(0)->SetValue(1.0);
    // Drawing without a surface still formats the text; whether a font exists does not matter here.
    bypass.Draw(&graphics);
    level.Draw(&graphics);
    EXPECT_STREQ(bypass.Text(), "on");
    EXPECT_STREQ(level.Text(), "-3.5");
}
} // namespace

namespace
{
TEST(KnobWithoutExtent, IgnoresDragsInsteadOfJumping)
{
    // A frame height of 0 makes the travel 4 x 0 = 0 pixels. Dividing by it would give
    // not-a-number for the first drag, which has no vertical movement, and infinity for the
    // second, throwing the value to an end of the range.
    IKnobMultiControl flat(nullptr, 5, 5, -1, BitmapStrip{nullptr, 10, 0, 1}, kKnobVertical, 4.0);
    flat.SetValueFromPlugin(0.6);
    flat.MouseDrag(0, 0, 3, 0, MouseModifiers{});
    flat.MouseDrag(0, 0, 0, 4, MouseModifiers{});
    EXPECT_DOUBLE_EQ(flat.Value(), 0.6);
}
} // namespace
