// The editor face: every control's class, place, parameter and blend in drawing order, the
// images behind them, the text styles, the links, and which control a click reaches.
#include "BitmapCache.h"
#include "ControlUrl.h"
#include "GrowableBuffer.h"
#include "IBitmapControl.h"
#include "LayoutTestSupport.h"
#include "kit/KitBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace
{

// Checks the built editor against one table of expected controls, whose row number is both the
// drawing order and the index that ControlAt and ControlIndexAt use. The tests compare class,
// place, parameter, links, images and text styles with it, then send clicks to see which control
// answers. The fixture gives its tests a fresh LayoutRig, while the image cache is shared by the
// whole process. The last test builds the layout while list and text memory is refused and expects
// no control to be reported.
enum class Kind
{
    Background,
    Url,
    Mascot,
    PeakMeter,
    ReductionMeter,
    Switch,
    Knob,
    Digits,
    Slider
};

// Tests by dynamic_cast, so a class derived from the named one matches too, and a null control
// matches no kind.
bool IsKind(IControl* c, Kind kind)
{
    switch (kind)
    {
    case Kind::Background:
        // A switch can also pass as a bitmap control, so it is ruled out here; otherwise the
        // bypass switch would count as a background.
        return dynamic_cast<IBitmapControl*>(c) && !dynamic_cast<ISwitchControl*>(c);
    case Kind::Url:
        return dynamic_cast<ControlUrl*>(c) != nullptr;
    case Kind::Mascot:
        return dynamic_cast<ControlBitmapGraph*>(c) != nullptr;
    case Kind::PeakMeter:
        return dynamic_cast<ControlPeakMeter*>(c) != nullptr;
    case Kind::ReductionMeter:
        return dynamic_cast<ControlReductionMeter*>(c) != nullptr;
    case Kind::Switch:
        return dynamic_cast<ISwitchControl*>(c) != nullptr;
    case Kind::Knob:
        return dynamic_cast<ControlKnob*>(c) != nullptr;
    case Kind::Digits:
        return dynamic_cast<ControlDigits*>(c) != nullptr;
    case Kind::Slider:
        return dynamic_cast<ControlSliderKnob*>(c) != nullptr;
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new Kind lacks a case.
    return false;
}

struct Row
{
    Kind kind;
    ControlRect rect;
    // -1 marks a control that is bound to no parameter.
    int32_t paramIndex;
    int32_t blendMethod;
};

const Row kLayout[] = {
    {Kind::Background, {0, 0, 326, 518}, -1, kBlendCopy},
    {Kind::Url, {137, 34, 200, 61}, -1, kBlendAlphaOver},
    {Kind::Url, {170, 61, 200, 84}, -1, kBlendAlphaOver},
    {Kind::Mascot, {183, 22, 308, 147}, -1, kBlendAlphaOver},
    {Kind::PeakMeter, {231, 157, 240, 396}, -1, kBlendAlphaOver},
    {Kind::ReductionMeter, {257, 157, 266, 396}, -1, kBlendAlphaOver},
    {Kind::Switch, {27, 29, 97, 70}, kParamBypass, kBlendAlphaOver},
    {Kind::Knob, {31, 85, 183, 237}, kParamCompress, kBlendAlphaOver},
    {Kind::Knob, {31, 249, 183, 401}, kParamMix, kBlendAlphaOver},
    {Kind::Digits, {40, 225, 64, 237}, kParamCompress, kBlendAlphaOver},
    {Kind::Digits, {40, 389, 64, 401}, kParamMix, kBlendAlphaOver},
    {Kind::Slider, {27, 433, 164, 502}, kParamInput, kBlendAlphaOver},
    {Kind::Slider, {160, 433, 297, 502}, kParamMakeUp, kBlendAlphaOver},
    {Kind::Digits, {117, 432, 142, 441}, kParamInput, kBlendAlphaOver},
    {Kind::Digits, {169, 432, 194, 441}, kParamMakeUp, kBlendAlphaOver},
    // Under the Mix knob, meeting no other control.
    {Kind::Switch, {88, 404, 200, 424}, kParamSideChain, kBlendAlphaOver},
};

class Layout : public ::testing::Test
{
protected:
    IControl* At(int32_t i) const { return rig.graphics->ControlAt(i); }

    LayoutRig rig;
};

TEST_F(Layout, EveryControlInDrawingOrderWithItsPlaceParameterAndBlend)
{
    ASSERT_EQ(static_cast<int32_t>(std::size(kLayout)), rig.graphics->ControlCount());
    for (int32_t i = 0; i < rig.graphics->ControlCount(); ++i)
    {
        SCOPED_TRACE("control " + std::to_string(i));
        const Row& row = kLayout[i];
        IControl* c = At(i);
        EXPECT_TRUE(IsKind(c, row.kind));
        EXPECT_EQ(row.rect, c->Rect());
        EXPECT_EQ(row.paramIndex, c->ParamIndex());
        EXPECT_EQ(row.blendMethod, c->Blend().method);
        EXPECT_FLOAT_EQ(1.0f, c->Blend().weight);
        EXPECT_FALSE(c->IsGrayed());
    }
    EXPECT_EQ(kEditorWidth, rig.graphics->Width());
    EXPECT_EQ(kEditorHeight, rig.graphics->Height());
    EXPECT_EQ(kEditorFrameRate, rig.graphics->FrameRate());
    ASSERT_NE(nullptr, rig.graphics->DrawSurface()) << "attaching creates the surface";
}

// Compares identity, not just class, so two swapped pointers of the same class, such as the
// Compress and Mix readouts, are caught. Indices 0, 1, 2 and 6 (background, link areas and bypass
// switch) are not among the eleven.
TEST_F(Layout, ReportsTheElevenControlsTheEffectDrives)
{
    const GravlenEditorControls& c = rig.controls;
    EXPECT_EQ(At(3), c.mascot);
    EXPECT_EQ(At(4), c.peakMeter);
    EXPECT_EQ(At(5), c.reductionMeter);
    EXPECT_EQ(At(7), c.compressKnob);
    EXPECT_EQ(At(8), c.mixKnob);
    EXPECT_EQ(At(9), c.compressReadout);
    EXPECT_EQ(At(10), c.mixReadout);
    EXPECT_EQ(At(11), c.inputSlider);
    EXPECT_EQ(At(12), c.makeupSlider);
    EXPECT_EQ(At(13), c.inputReadout);
    EXPECT_EQ(At(14), c.makeupReadout);
}

TEST_F(Layout, EveryValueControlIsLinkedBothWaysToTheReadoutOfItsParameter)
{
    const GravlenEditorControls& c = rig.controls;
    const std::pair<IControl*, ControlDigits*> pairs[] = {{c.compressKnob, c.compressReadout},
                                                          {c.mixKnob, c.mixReadout},
                                                          {c.inputSlider, c.inputReadout},
                                                          {c.makeupSlider, c.makeupReadout}};
    EXPECT_EQ(c.compressReadout, c.compressKnob->Readout());
    EXPECT_EQ(c.mixReadout, c.mixKnob->Readout());
    EXPECT_EQ(c.inputReadout, c.inputSlider->Readout());
    EXPECT_EQ(c.makeupReadout, c.makeupSlider->Readout());
    // The way back from readout to control is checked here, together with the shared parameter; a
    // readout tied to another parameter would show the wrong number.
    for (const auto& [control, readout] : pairs)
    {
        EXPECT_EQ(control, readout->Knob());
        EXPECT_EQ(control->ParamIndex(), readout->ParamIndex());
    }
}

// Size times gearing gives the pixels for a full sweep: 152 * 4 = 608 upwards for a knob, 137 * 2
// = 274 sideways for a slider. The drag distances in the knob and readout tests depend on these
// figures.
TEST_F(Layout, KnobsAndSlidersDragWithTheirGearing)
{
    for (ControlKnob* knob : {rig.controls.compressKnob, rig.controls.mixKnob})
    {
        EXPECT_EQ(kKnobVertical, knob->Direction());
        EXPECT_DOUBLE_EQ(4.0, knob->Gearing());
    }
    for (ControlSliderKnob* slider : {rig.controls.inputSlider, rig.controls.makeupSlider})
    {
        EXPECT_EQ(kKnobHorizontal, slider->Direction());
        EXPECT_DOUBLE_EQ(2.0, slider->Gearing());
    }
}

// Each image as its header describes it and as the kit decoded it, against the layout: one frame
// must be exactly the control's rectangle, or every frame after the first would be drawn shifted.
TEST_F(Layout, EveryImageDecodesToTheStripTheLayoutExpects)
{
    struct Strip
    {
        const char* what;
        // Taken before the first paint, so its width, height and frame count come from the image
        // header, not from decoded pixels.
        BitmapStrip strip;
        int32_t width, height, frames;
        IControl* control;
    };
    const GravlenEditorControls& c = rig.controls;
    // The Mix knob and the MakeUp slider have no row, because the end of the test shows that they
    // use the same images as their partners.
    const Strip strips[] = {
        {"background", static_cast<IBitmapControl*>(At(0))->Bitmap(), 326, 518, 1, At(0)},
        {"mascot", c.mascot->Bitmap(), 125, 750, 6, c.mascot},
        {"volume", c.peakMeter->Bitmap(), 9, 24139, 101, c.peakMeter},
        {"reduction", c.reductionMeter->Bitmap(), 9, 24139, 101, c.reductionMeter},
        {"bypass", static_cast<ISwitchControl*>(At(6))->Bitmap(), 70, 82, 2, At(6)},
        {"knob", c.compressKnob->Bitmap(), 152, 15352, 101, c.compressKnob},
        {"slider", c.inputSlider->Bitmap(), 137, 6969, 101, c.inputSlider},
    };
    rig.PaintAll(); // the first paint decodes the images
    for (const Strip& s : strips)
    {
        SCOPED_TRACE(s.what);
        // These two assertions end the test before a null image or null pixels would be
        // dereferenced below.
        ASSERT_NE(nullptr, s.strip.image) << "image header did not read";
        const KitBitmap* pixels = s.strip.image->Pixels();
        ASSERT_NE(nullptr, pixels) << "image did not decode";
        // Header and decoder must agree, since the layout works from the header before any pixels
        // exist.
        EXPECT_EQ(pixels->Width(), s.strip.width);
        EXPECT_EQ(pixels->Height(), s.strip.height);
        EXPECT_EQ(s.width, s.strip.width);
        EXPECT_EQ(s.height, s.strip.height);
        EXPECT_EQ(s.frames, s.strip.frames);
        // Without this, the integer division below would hide a remainder. For the meters, 24139 /
        // 101 is exactly 239, the height from 157 to 396.
        EXPECT_EQ(0, s.strip.height % s.strip.frames);
        EXPECT_EQ(s.width, s.control->Rect().Width());
        EXPECT_EQ(s.height / s.frames, s.control->Rect().Height());
    }
    // The partners of a pair share one image from the process-wide cache.
    EXPECT_EQ(c.compressKnob->Bitmap().image, c.mixKnob->Bitmap().image);
    EXPECT_EQ(c.inputSlider->Bitmap().image, c.makeupSlider->Bitmap().image);
}

TEST_F(Layout, ReadoutsUseTheGoldVerdanaStylesCentred)
{
    const GravlenEditorControls& c = rig.controls;
    const std::pair<ControlDigits*, int32_t> readouts[] = {
        {c.compressReadout, 13}, {c.mixReadout, 13}, {c.inputReadout, 11}, {c.makeupReadout, 11}};
    for (const auto& [readout, size] : readouts)
    {
        const TextStyle& s = readout->Style();
        EXPECT_STREQ("Verdana", s.fontName);
        EXPECT_EQ(size, s.size);
        EXPECT_EQ(255, s.color.alpha);
        EXPECT_EQ(230, s.color.red);
        EXPECT_EQ(165, s.color.green);
        EXPECT_EQ(18, s.color.blue);
        // The entry box has its own two colours, apart from the gold text; comparing packed values
        // covers all four channels at once.
        EXPECT_EQ(0xFFFFFFFFu, PackColor(s.entryBackground));
        EXPECT_EQ(0xFF000000u, PackColor(s.entryForeground));
        EXPECT_EQ(0, s.style);
        EXPECT_EQ(1, s.align);
        EXPECT_EQ(0, s.orientation);
        EXPECT_EQ(0, s.quality);
        EXPECT_FALSE(readout->PromptDisabled());
        const ControlRect& r = readout->Rect();
        // The entry box starts one pixel further left than the readout: Compress at 40 opens its
        // box at 39.
        EXPECT_EQ((ControlRect{r.left - 1, r.top, r.right, r.bottom}), readout->EntryRect());
    }
}

TEST_F(Layout, AClickReachesTheTopmostControlUnderIt)
{
    struct Hit
    {
        int32_t x, y, index;
        const char* why;
    };
    // Where controls overlap, the highest index wins. The point (162, 450) lies in both sliders,
    // as Input ends at 164 and MakeUp starts at 160, so the later one, 12, is expected.
    const Hit hits[] = {
        {190, 50, 3, "mascot over the first link area"},
        {140, 40, 1, "first link area beside the mascot"},
        {175, 70, 2, "second link area beside the mascot"},
        {50, 230, 9, "Compress readout over its knob"},
        {50, 395, 10, "Mix readout over its knob"},
        {100, 150, 7, "Compress knob"},
        {162, 450, 12, "MakeUp slider over the Input slider"},
        {130, 436, 13, "Input readout over its slider"},
        {180, 436, 14, "MakeUp readout over its slider"},
        {60, 50, 6, "bypass switch"},
        {235, 300, 4, "level meter"},
        {260, 300, 5, "reduction meter"},
        {310, 10, 0, "background"},
        {183, 237, 0, "right and bottom edges of the Compress knob are outside it"},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(h.index, rig.graphics->ControlIndexAt(h.x, h.y)) << h.why;
}

TEST_F(Layout, AGreyedKnobPassesTheClickToTheBackground)
{
    rig.controls.compressKnob->SetGrayed(true);
    // Hit testing skips the greyed knob, and the background is what lies beneath it at this point.
    EXPECT_EQ(0, rig.graphics->ControlIndexAt(100, 150));

    const MouseModifiers left{true};
    const double before = rig.plugin.ParamAt(kParamCompress)->Value();
    rig.graphics->HandleMouseDown(100, 150, left);
    rig.graphics->HandleMouseDrag(100, 50, left);
    rig.graphics->HandleMouseUp(100, 50, left);
    // Compared exactly, since the value must not have been touched at all; on an active knob these
    // 100 pixels would add about 16.
    EXPECT_EQ(before, rig.plugin.ParamAt(kParamCompress)->Value());
    EXPECT_TRUE(rig.plugin.reported.empty());
}

TEST_F(Layout, MascotAndLinkAreasOpenTheMakersPageWithAnyButtonButNotOnDoubleClick)
{
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    ASSERT_EQ(0, std::string(makerPageUrl).rfind("https://", 0)) << makerPageUrl;
    // One flag set, then the other, then neither: the link must open whatever button state comes
    // with the press.
    const MouseModifiers buttons[] = {{true, false}, {false, true}, {}};
    for (const MouseModifiers& mods : buttons)
        for (const auto& [x, y] : {std::pair{190, 50}, std::pair{140, 40}, std::pair{175, 70}})
        {
            rig.graphics->HandleMouseDown(x, y, mods);
            rig.graphics->HandleMouseUp(x, y, mods);
        }
    // Three button states at three points give nine presses and exactly nine addresses. The
    // releases add none, and the point where mascot and link area overlap opens the page once, not
    // twice.
    EXPECT_EQ(std::vector<std::string>(9, makerPageUrl), rig.graphics->urls);
    // The recorder keeps this flag set once any call has passed a text, so one check covers all
    // nine.
    EXPECT_FALSE(rig.graphics->urlHadTexts) << "no title, confirmation or error text";

    rig.graphics->urls.clear();
    rig.graphics->HandleMouseDoubleClick(190, 50, {true});
    rig.graphics->HandleMouseDoubleClick(140, 40, {true});
    EXPECT_TRUE(rig.graphics->urls.empty());
}

TEST_F(Layout, TheMascotShowsTheMiddleFaceBeforeAnyCompressValue)
{
    // The mascot is bound to no parameter, so attaching does not give it the Compress default.
    // With 40 % it would show face 3; its own starting amount of 0.5 gives face 4.
    EXPECT_DOUBLE_EQ(0.5, rig.controls.mascot->Amount());
    EXPECT_EQ(4, rig.controls.mascot->CurrentFrame());
}

TEST(MascotFace, FollowsTheCompressAmountInSixSteps)
{
    // Needs just one rig for all 101 amounts, as SetAmount replaces the amount each time.
    LayoutRig rig;
    ControlBitmapGraph* mascot = rig.controls.mascot;
    // Compress 0..100 in whole percent, as the effect hands it over (Compress / 100).
    const int32_t firstOfFace[] = {0, 10, 30, 50, 70, 90, 101};
    for (int32_t face = 1; face <= 6; ++face)
        for (int32_t compress = firstOfFace[face - 1]; compress < firstOfFace[face]; ++compress)
        {
            // Dividing by 100.0 keeps the fraction; an integer division would give 0 for
            // everything below 100.
            mascot->SetAmount(compress / 100.0);
            EXPECT_EQ(face, mascot->CurrentFrame()) << "Compress " << compress;
        }
}

// While it lives, every list and text store is refused memory, as on a full heap.
class FullHeap
{
public:
    // The allocator is set for the whole process, so an instance should enclose just the code
    // under test.
    FullHeap() { GrowableBuffer::SetAllocatorForTesting(&refusing); }
    // Null ends the refusal and must be set before later code needs list or text memory again.
    ~FullHeap() { GrowableBuffer::SetAllocatorForTesting(nullptr); }
    // A copy's destructor would lift the refusal while the first object still lives.
    FullHeap(const FullHeap&) = delete;
    FullHeap& operator=(const FullHeap&) = delete;

private:
    static void* Refuse(void*, size_t) { return nullptr; }
    static void* RefuseFresh(size_t) { return nullptr; }
    // Releasing still works, so blocks obtained before the refusal can be given back while it
    // lasts.
    static void Release(void* block) { std::free(block); }
    // Static, because the buffer code is handed its address and not a temporary that ends with the
    // constructor.
    static constexpr GrowableBuffer::Allocator refusing{Refuse, RefuseFresh, Release};
};

// A control the graphics object could not keep is deleted there at once; the effect must not be
// handed a pointer to it, or its first parameter change would write into freed memory.
TEST(LayoutOnAFullHeap, ReportsNoControlThatTheEditorCouldNotKeep)
{
    const LayoutRig loaded; // leaves every image in the process-wide cache, so no load needs memory
    // Plug-in and editor are made separately, not as a LayoutRig, so that the refusal covers the
    // layout's construction alone. The editor is never attached, so the plug-in does not own this
    // stack object, and it is destroyed before the plug-in it points to.
    LayoutPlugin plugin;
    LayoutGraphics graphics(&plugin);
    GravlenEditorControls controls;
    {
        // The inner scope restores memory before the checks run and before the editor is torn
        // down.
        const FullHeap full;
        BuildGravlenEditor(graphics, &plugin, controls);
    }
    // Not one of the fifteen controls could be stored, so all eleven reported pointers must be
    // null.
    EXPECT_EQ(0, graphics.ControlCount());
    const IControl* const reported[] = {
        controls.mascot,       controls.peakMeter,       controls.reductionMeter, controls.compressKnob,
        controls.mixKnob,      controls.compressReadout, controls.mixReadout,     controls.inputSlider,
        controls.makeupSlider, controls.inputReadout,    controls.makeupReadout};
    for (const IControl* control : reported)
        EXPECT_EQ(nullptr, control);
}

} // namespace
