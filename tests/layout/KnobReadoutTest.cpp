// Knobs, sliders and their readouts in the real layout: drags, typed values, host automation,
// double-clicks and the greyed looks, with every report to the host counted.
#include "IBitmapControl.h"
#include "LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Drives the built editor with synthetic mouse events, simulated host automation and a direct
// value commit, then compares parameter, control, linked readout and recorded reports. A mouse
// edit runs from the graphics object to the control, on to the parameter and the linked readout,
// and out as a report; automation enters from the plug-in side and must not go out again. Controls
// hold values normalized to 0..1, while parameters hold real units. Readout text is formed while
// painting, so a test calls PaintAll before it reads that text.
const MouseModifiers kLeft{true};

class KnobReadout : public ::testing::Test
{
protected:
    double Real(int32_t index) const { return rig.plugin.ParamAt(index)->Value(); }
    // The readout's text as the last paint drew it.
    std::string Shown(ControlDigits* readout) const { return readout->Text(); }

    // Sends a single drag event however long the distance, so one gesture that edits a value
    // yields one report. The release is at the same point as the drag and adds no movement.
    void Drag(int32_t x, int32_t y, int32_t toX, int32_t toY)
    {
        rig.graphics->HandleMouseDown(x, y, kLeft);
        rig.graphics->HandleMouseDrag(toX, toY, kLeft);
        rig.graphics->HandleMouseUp(toX, toY, kLeft);
    }

    LayoutRig rig;
};

TEST_F(KnobReadout, ReadoutsShowTheDefaultsAfterTheFirstPaint)
{
    rig.PaintAll();
    // Decimals follow the parameter's step: Compress and Mix step by 1.0 and show none, Input and
    // MakeUp step by 0.1 and show one.
    EXPECT_EQ("40", Shown(rig.controls.compressReadout));
    EXPECT_EQ("70", Shown(rig.controls.mixReadout));
    EXPECT_EQ("0.0", Shown(rig.controls.inputReadout));
    EXPECT_EQ("0.0", Shown(rig.controls.makeupReadout));
    // Attaching gave every value control its parameter's value as the double-click default.
    EXPECT_DOUBLE_EQ(0.4, rig.controls.compressKnob->DefaultValue());
    // Defaults are held normalized: 0 dB in -24..24 is (0 + 24) / 48 = 0.5.
    EXPECT_DOUBLE_EQ(0.5, rig.controls.inputSlider->DefaultValue());
}

TEST_F(KnobReadout, Dragging304PixelsUpFromZeroSetsCompressTo50AndTheReadoutFollows)
{
    rig.plugin.AutomateFromHost(kParamCompress, 0.0);
    rig.PaintAll();
    rig.plugin.reported.clear();

    // The knob is 152 pixels high with a gearing of 4, so its full range takes 608 pixels and 304
    // is half. The drag ends at y = -154, above the window, and must still count.
    Drag(100, 150, 100, 150 - 304);
    EXPECT_DOUBLE_EQ(0.5, rig.controls.compressKnob->Value());
    EXPECT_DOUBLE_EQ(50.0, Real(kParamCompress));
    EXPECT_DOUBLE_EQ(0.5, rig.controls.compressReadout->Value());
    ASSERT_EQ(1u, rig.plugin.reported.size()) << "one drag step, one report";
    EXPECT_EQ(kParamCompress, rig.plugin.reported[0].index);

    // The value has already reached the readout, but its text still dates from the paint at zero
    // until the next PaintAll.
    EXPECT_TRUE(rig.controls.compressReadout->NeedsDraw());
    rig.PaintAll();
    EXPECT_EQ("50", Shown(rig.controls.compressReadout));
}

TEST_F(KnobReadout, Dragging137PixelsRightMovesASliderByHalfItsRange)
{
    rig.plugin.AutomateFromHost(kParamInput, 0.0);
    EXPECT_DOUBLE_EQ(-24.0, Real(kParamInput));
    // The slider is 137 pixels wide with a gearing of 2, so 274 pixels cover the range and 137
    // move it by 0.5, from -24 dB to 0 dB.
    Drag(60, 470, 60 + 137, 470); // ends over the MakeUp slider: the capture keeps the Input one
    EXPECT_DOUBLE_EQ(0.5, rig.controls.inputSlider->Value());
    EXPECT_NEAR(0.0, Real(kParamInput), 1e-12);
    EXPECT_DOUBLE_EQ(0.0, Real(kParamMakeUp));
    rig.PaintAll();
    EXPECT_EQ("0.0", Shown(rig.controls.inputReadout));
}

TEST_F(KnobReadout, ATypedValueMovesTheSliderAndChangesTheParameterOnce)
{
    rig.graphics->HandleMouseDoubleClick(130, 436, kLeft);
    ASSERT_EQ(1, rig.graphics->entriesShown);
    EXPECT_EQ(rig.controls.inputReadout, rig.graphics->entryControl);
    EXPECT_EQ(rig.plugin.ParamAt(kParamInput), rig.graphics->entryParam);
    EXPECT_EQ((ControlRect{116, 432, 142, 441}), rig.graphics->entryRect) << "one pixel wider on the left";
    EXPECT_EQ("0.0", rig.graphics->entryText);
    EXPECT_EQ(11, rig.graphics->entryStyleSize);
    EXPECT_TRUE(rig.controls.inputReadout->RedrawAgain());

    // The window commits "-3.5".
    rig.plugin.changed.clear();
    // (-3.5 + 24) / 48 is about 0.4271, the normalized form in which the entry's result is handed
    // to the control.
    const double typed = rig.plugin.ParamAt(kParamInput)->ToNormalized(-3.5);
    rig.graphics->entryControl->SetValueFromUser(typed);
    EXPECT_DOUBLE_EQ(-3.5, Real(kParamInput));
    // Readout and slider share the parameter, so a linked control that passed the value on as a
    // new edit would show up here as a second entry.
    EXPECT_EQ(std::vector<int32_t>{kParamInput}, rig.plugin.changed);
    // The report list was not cleared after the double-click, so a count of one also proves that
    // opening the entry reported nothing.
    ASSERT_EQ(1u, rig.plugin.reported.size());
    EXPECT_DOUBLE_EQ(typed, rig.plugin.reported[0].normalized);
    EXPECT_DOUBLE_EQ(typed, rig.controls.inputSlider->Value());
    // Frames count from 1: 0.4271 of the 100 steps between 101 frames is 42.7, which lands on
    // frame 44.
    EXPECT_EQ(44, FrameForValue(rig.controls.inputSlider->Value(), 101))
        << "the slider shows the matching frame";
    rig.PaintAll();
    EXPECT_EQ("-3.5", Shown(rig.controls.inputReadout));
}

TEST_F(KnobReadout, HostAutomationMovesKnobAndReadoutWithoutEchoingToTheHost)
{
    // Painting first clears the redraw flags, so those seen below come from the automation alone.
    rig.PaintAll();
    rig.plugin.AutomateFromHost(kParamMix, 0.25);
    EXPECT_DOUBLE_EQ(0.25, rig.controls.mixKnob->Value());
    EXPECT_DOUBLE_EQ(0.25, rig.controls.mixReadout->Value());
    EXPECT_TRUE(rig.controls.mixKnob->NeedsDraw());
    EXPECT_TRUE(rig.controls.mixReadout->NeedsDraw());
    EXPECT_FALSE(rig.controls.compressKnob->NeedsDraw());
    EXPECT_TRUE(rig.plugin.reported.empty());
    EXPECT_EQ(std::vector<int32_t>{kParamMix}, rig.plugin.changed) << "announced once, by the host side";
    rig.PaintAll();
    EXPECT_EQ("25", Shown(rig.controls.mixReadout));
}

TEST_F(KnobReadout, TheEntryBoxOpensWithTheTextTheReadoutShowsAfterAHostsFloat)
{
    // A host keeps Mix 90 % as the float 0.9f: 89.9999976 once it is back.
    rig.plugin.AutomateFromHost(kParamMix, static_cast<double>(0.9f));
    // Guards the premise: if the float came back as exactly 90, the test would no longer cover
    // rounding in the two texts.
    ASSERT_LT(Real(kParamMix), 90.0);
    rig.PaintAll();
    EXPECT_EQ("90", Shown(rig.controls.mixReadout));
    rig.graphics->HandleMouseDoubleClick(50, 395, kLeft);
    ASSERT_EQ(1, rig.graphics->entriesShown);
    EXPECT_EQ(rig.controls.mixReadout, rig.graphics->entryControl);
    EXPECT_EQ("90", rig.graphics->entryText);
}

TEST_F(KnobReadout, APressOnAReadoutNeitherTurnsTheKnobNorChangesTheParameter)
{
    // The press lands on the readout, which lies over the knob. Had the knob taken it, 130 pixels
    // up would have added about 21 to Compress.
    Drag(50, 230, 50, 100);
    EXPECT_DOUBLE_EQ(40.0, Real(kParamCompress));
    EXPECT_DOUBLE_EQ(0.4, rig.controls.compressKnob->Value());
    EXPECT_TRUE(rig.plugin.reported.empty());
    EXPECT_EQ(0, rig.graphics->entriesShown);
}

TEST_F(KnobReadout, DoubleClickOnAReadoutOpensEntryButOnItsKnobRestoresTheDefault)
{
    rig.graphics->HandleMouseDoubleClick(50, 230, kLeft);
    EXPECT_EQ(1, rig.graphics->entriesShown);
    EXPECT_EQ("40", rig.graphics->entryText);
    EXPECT_EQ(13, rig.graphics->entryStyleSize);
    EXPECT_EQ((ControlRect{39, 225, 64, 237}), rig.graphics->entryRect);
    EXPECT_TRUE(rig.plugin.reported.empty());

    // Moves Compress off its default first, since otherwise the double-click would have nothing to
    // restore.
    Drag(100, 150, 100, 50);
    ASSERT_NE(40.0, Real(kParamCompress));
    rig.graphics->HandleMouseDoubleClick(100, 150, kLeft);
    // Still one, from the readout earlier: the double-click on the knob opened no entry.
    EXPECT_EQ(1, rig.graphics->entriesShown);
    EXPECT_DOUBLE_EQ(40.0, Real(kParamCompress));
    EXPECT_DOUBLE_EQ(0.4, rig.controls.compressReadout->Value());
}

TEST_F(KnobReadout, AReadoutWithEntryDisabledOpensNothing)
{
    rig.controls.mixReadout->SetPromptDisabled(true);
    rig.graphics->HandleMouseDoubleClick(50, 395, kLeft);
    EXPECT_EQ(0, rig.graphics->entriesShown);
}

TEST_F(KnobReadout, WheelStepsTheKnobAndTheReadoutFollows)
{
    // Three notches of one 1 % step each take Compress from 40 to 43; no button is held.
    rig.graphics->HandleMouseWheel(100, 150, {}, 3);
    EXPECT_DOUBLE_EQ(43.0, Real(kParamCompress));
    EXPECT_DOUBLE_EQ(0.43, rig.controls.compressReadout->Value());
}

TEST_F(KnobReadout, GreyingFadesKnobsToHalfSlidersToAQuarterAndReadoutTextToAlpha100)
{
    const GravlenEditorControls& c = rig.controls;
    struct Look
    {
        IControl* control;
        float greyedWeight;
    };
    const Look looks[] = {
        {c.compressKnob, 0.5f}, {c.mixKnob, 0.5f}, {c.inputSlider, 0.25f}, {c.makeupSlider, 0.25f}};
    ControlDigits* const readouts[] = {c.compressReadout, c.mixReadout, c.inputReadout, c.makeupReadout};

    rig.PaintAll();
    // Going round twice catches a look that builds up, such as an alpha scaled again on each
    // greying, and a state that does not come back fully.
    for (bool grey : {true, false, true, false})
    {
        for (const Look& l : looks)
            l.control->SetGrayed(grey);
        for (ControlDigits* r : readouts)
            r->SetGrayed(grey);
        for (const Look& l : looks)
        {
            EXPECT_EQ(grey, l.control->IsGrayed());
            EXPECT_FLOAT_EQ(grey ? l.greyedWeight : 1.0f, l.control->Blend().weight);
            EXPECT_TRUE(l.control->NeedsDraw());
        }
        for (ControlDigits* r : readouts)
        {
            EXPECT_EQ(grey, r->IsGrayed());
            const RgbaColor color = r->TextColor();
            EXPECT_EQ(grey ? 100 : 255, color.alpha);
            EXPECT_EQ(230, color.red);
            EXPECT_EQ(165, color.green);
            EXPECT_EQ(18, color.blue);
            EXPECT_FLOAT_EQ(1.0f, r->Blend().weight) << "a readout's blend stays";
            EXPECT_TRUE(r->NeedsDraw());
        }
        // Besides bringing the new alpha into the drawn style, this clears the redraw flags, so
        // the next round's NeedsDraw checks prove that its own SetGrayed asked for a repaint.
        rig.PaintAll();
        for (ControlDigits* r : readouts)
            EXPECT_EQ(grey ? 100 : 255, r->Style().color.alpha) << "the drawn style carries the alpha";
        EXPECT_TRUE(rig.plugin.reported.empty()) << "greying is not an edit";
    }
}

TEST_F(KnobReadout, AGreyedControlStillFollowsThePlugin)
{
    rig.controls.makeupSlider->SetGrayed(true);
    rig.controls.makeupReadout->SetGrayed(true);
    // Greying keeps the mouse out but not the plug-in: 0.75 becomes -24 + 0.75 * 48 = 12 dB and
    // must reach both slider and readout.
    rig.plugin.AutomateFromHost(kParamMakeUp, 0.75);
    EXPECT_DOUBLE_EQ(0.75, rig.controls.makeupSlider->Value());
    rig.PaintAll();
    EXPECT_EQ("12.0", Shown(rig.controls.makeupReadout));
}

} // namespace
