// The editor shown at a scale factor: everything the user sees and touches follows one factor
// over the 1x layout, so the same hand movement does the same thing at every scale.
#include "IBitmapControl.h"
#include "IKnobControl.h"
#include "LayoutTestSupport.h"
#include "kit/KitSysBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

constexpr MouseModifiers kLeft = {true, false, false, false, false};
constexpr MouseModifiers kFine = {true, false, true, false, false};

std::vector<ControlRect> HitRects(const IGraphics& graphics)
{
    std::vector<ControlRect> rects;
    for (int32_t i = 0; i < graphics.ControlCount(); ++i)
        rects.push_back(graphics.ControlAt(i)->Rect());
    return rects;
}

ControlRect Doubled(const ControlRect& r)
{
    return {2 * r.left, 2 * r.top, 2 * r.right, 2 * r.bottom};
}

TEST(EditorScale, AtTwiceTheSizeEveryHitRectangleIsExactlyTwiceItsOwn)
{
    LayoutRig rig;
    const std::vector<ControlRect> single = HitRects(*rig.graphics);
    rig.graphics->SetContentScale(2.0);
    EXPECT_EQ(652, rig.graphics->Width());
    EXPECT_EQ(1036, rig.graphics->Height());
    const std::vector<ControlRect> twice = HitRects(*rig.graphics);
    ASSERT_EQ(single.size(), twice.size());
    for (size_t i = 0; i < single.size(); ++i)
        EXPECT_EQ(Doubled(single[i]), twice[i]) << "control " << i;

    // Every point of the editor lands on the same control as its half does at 1x, overlaps
    // included (mascot over the link areas, readouts over knobs, MakeUp over Input).
    LayoutRig reference;
    for (int32_t y = 0; y < 2 * kEditorHeight; y += 3)
        for (int32_t x = 0; x < 2 * kEditorWidth; x += 3)
            ASSERT_EQ(reference.graphics->ControlIndexAt(x / 2, y / 2), rig.graphics->ControlIndexAt(x, y))
                << "(" << x << ", " << y << ")";

    // Back to 1x gives the layout's own rectangles again.
    rig.graphics->SetContentScale(0.0);
    EXPECT_EQ(1.0, rig.graphics->Scale());
    EXPECT_EQ(single, HitRects(*rig.graphics));
}

TEST(EditorScale, AtOneAndAHalfControlsKeepTheSizeOfTheirImagesAtThatScale)
{
    LayoutRig rig;
    rig.graphics->SetContentScale(1.5);
    EXPECT_EQ(489, rig.graphics->Width());
    EXPECT_EQ(777, rig.graphics->Height());
    struct Row
    {
        IControl* control;
        ControlRect expected;
    };
    const Row rows[] = {
        {rig.controls.compressKnob, {47, 128, 47 + 228, 128 + 228}},  // 152 -> 228 exactly
        {rig.controls.inputSlider, {41, 650, 41 + 206, 650 + 104}},   // 137 x 69 -> 206 x 104
        {rig.controls.makeupSlider, {240, 650, 240 + 206, 650 + 104}}, // same size, wherever it sits
        {rig.controls.peakMeter, {347, 236, 347 + 14, 236 + 359}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, row.control->Rect());
}

struct DragCase
{
    const char* name;
    int32_t x, y;   // where the drag starts, at 1x
    int32_t dx, dy; // how far, at 1x
    MouseModifiers mods;
};

// The value a drag leaves when the editor is shown at `scale` and the pointer moves `factor`
// times as many pixels as the 1x drag: in one move, or pixel by pixel as a real pointer does.
double DragResult(double scale, int32_t factor, const DragCase& c, bool pixelSteps = true)
{
    LayoutRig rig;
    rig.graphics->SetContentScale(scale);
    const int32_t x = c.x * factor, y = c.y * factor;
    rig.graphics->HandleMouseDown(x, y, c.mods);
    // In single-pixel steps, as a real pointer moves.
    const int32_t steps = pixelSteps ? std::max(std::abs(c.dx), std::abs(c.dy)) * factor : 1;
    for (int32_t i = 1; i <= steps; ++i)
        rig.graphics->HandleMouseDrag(x + c.dx * factor * i / steps, y + c.dy * factor * i / steps, c.mods);
    rig.graphics->HandleMouseUp(x + c.dx * factor, y + c.dy * factor, c.mods);
    IControl* dragged = rig.graphics->ControlAt(rig.graphics->ControlIndexAt(x, y));
    return dragged ? dragged->Value() : -1.0;
}

TEST(EditorScale, ADragOfTwiceThePixelsAtTwiceTheSizeMovesAsTheDragAtOneTimes)
{
    const DragCase cases[] = {
        {"Compress up", 107, 160, 0, -76, kLeft},
        {"Compress down, fine", 107, 160, 0, 37, kFine},
        {"Mix up", 107, 330, 0, -150, kLeft},
        {"Input right", 60, 470, 68, 0, kLeft},
        {"MakeUp left, fine", 230, 470, -41, 0, kFine},
    };
    for (const DragCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One move: exactly the same value. Pixel by pixel the steps are halves, which add up to
        // the same value but for the last bits of their rounding.
        EXPECT_EQ(DragResult(1.0, 1, c, false), DragResult(2.0, 2, c, false));
        const double single = DragResult(1.0, 1, c);
        ASSERT_GE(single, 0.0);
        EXPECT_NEAR(single, DragResult(2.0, 2, c), 1e-12);
        // The same physical movement at 1.5x: the same value up to the pixel grid's rounding.
        if (c.dx % 2 == 0 && c.dy % 2 == 0)
        {
            EXPECT_NEAR(single, DragResult(1.5, 1, {c.name, c.x * 3 / 2, c.y * 3 / 2, c.dx * 3 / 2, c.dy * 3 / 2, c.mods}),
                        1e-12);
        }
    }
}

TEST(EditorScale, TheEntryBoxOpensAtTwiceThePlaceWithTwiceTheFontHeight)
{
    struct Readout
    {
        int32_t x, y; // a point on the readout, at 1x
    };
    for (const Readout r : {Readout{50, 230}, Readout{130, 436}})
    {
        LayoutRig single;
        single.graphics->HandleMouseDoubleClick(r.x, r.y, kLeft);
        ASSERT_EQ(1, single.graphics->entriesShown);

        LayoutRig twice;
        twice.graphics->SetContentScale(2.0);
        twice.graphics->HandleMouseDoubleClick(2 * r.x, 2 * r.y, kLeft);
        ASSERT_EQ(1, twice.graphics->entriesShown);
        EXPECT_EQ(Doubled(single.graphics->entryRect), twice.graphics->entryRect);
        EXPECT_EQ(2 * single.graphics->entryStyleSize, twice.graphics->entryStyleSize);

        LayoutRig half;
        half.graphics->SetContentScale(1.5);
        half.graphics->HandleMouseDoubleClick(r.x * 3 / 2, r.y * 3 / 2, kLeft);
        ASSERT_EQ(1, half.graphics->entriesShown);
        EXPECT_EQ(ScaleRect(single.graphics->entryRect, 1.5), half.graphics->entryRect);
        EXPECT_EQ(ScaleLength(single.graphics->entryStyleSize, 1.5), half.graphics->entryStyleSize);
    }
}

TEST(EditorScale, ReadoutTextsAreDrawnWithFontsOfTheScaledSize)
{
    LayoutRig rig;
    rig.graphics->SetContentScale(2.0);
    EXPECT_EQ(26, rig.controls.compressReadout->Style().size);
    EXPECT_EQ(22, rig.controls.inputReadout->Style().size);
    rig.graphics->SetContentScale(1.5);
    EXPECT_EQ(20, rig.controls.compressReadout->Style().size);
    EXPECT_EQ(17, rig.controls.inputReadout->Style().size);
    rig.graphics->SetContentScale(1.0);
    EXPECT_EQ(13, rig.controls.compressReadout->Style().size);
    EXPECT_EQ(11, rig.controls.inputReadout->Style().size);
}

TEST(EditorScale, EveryImageAtTwiceTheSizeDecodesToFramesOfTheControlsSize)
{
    LayoutRig rig;
    rig.graphics->SetContentScale(2.0);
    rig.PaintAll();
    EXPECT_EQ(0, rig.graphics->DecodeImages()) << "every 2x image has its pixels";
    ASSERT_NE(nullptr, rig.graphics->DrawSurface());
    EXPECT_EQ(652, rig.graphics->DrawSurface()->Width());
    EXPECT_EQ(1036, rig.graphics->DrawSurface()->Height());
    rig.graphics->SetContentScale(1.5);
    rig.graphics->Paint({0, 0, rig.graphics->Width(), rig.graphics->Height()});
    EXPECT_EQ(0, rig.graphics->DecodeImages()) << "every 1.5x image is made";
    EXPECT_EQ(489, rig.graphics->DrawSurface()->Width());
}

TEST(EditorScale, TheUsersChoiceWinsOverTheHostsWhichWinsOverTheSystems)
{
    LayoutRig rig;
    IGraphics& g = *rig.graphics;
    enum Source
    {
        System,
        Host,
        User
    };
    struct Step
    {
        Source source;
        double factor;
        double shown;
    };
    const Step steps[] = {
        {System, 1.5, 1.5}, {Host, 2.0, 2.0}, {System, 1.25, 2.0}, {User, 1.0, 1.0},
        {Host, 1.5, 1.0},   {User, 0.0, 1.5}, {Host, 0.0, 1.25},   {System, 0.0, 1.0},
    };
    for (const Step& s : steps)
    {
        if (s.source == System)
            g.SetSystemScale(s.factor);
        else if (s.source == Host)
            EXPECT_TRUE(g.SetContentScale(s.factor));
        else
            g.SetUserScale(s.factor);
        EXPECT_EQ(s.shown, g.Scale());
        EXPECT_EQ(ScaleLength(kEditorWidth, s.shown), g.Width());
    }
    // A host factor that is no scale at all is refused and changes nothing.
    EXPECT_FALSE(g.SetContentScale(-1.0));
    EXPECT_FALSE(g.SetContentScale(NAN));
    EXPECT_EQ(1.0, g.Scale());
}

TEST(EditorScale, FactorsAreKeptInHundredthsBetweenOneAndTwo)
{
    const struct
    {
        double given, kept;
    } rows[] = {{1.0, 1.0}, {1.4999, 1.5}, {1.25, 1.25}, {0.5, 1.0}, {3.0, 2.0},
                {0.0, 0.0}, {-2.0, 0.0},   {NAN, 0.0},   {INFINITY, 2.0}};
    for (const auto& row : rows)
        EXPECT_EQ(row.kept, IGraphics::NormalizeScale(row.given)) << row.given;
}

TEST(EditorScale, AScaleChangeDuringADragKeepsTheKnobUnderThePointer)
{
    LayoutRig rig;
    rig.graphics->HandleMouseDown(107, 160, kLeft);
    rig.graphics->HandleMouseDrag(107, 150, kLeft); // 10 pixels up at 1x
    const double before = rig.controls.compressKnob->Value();
    rig.graphics->SetContentScale(2.0);
    rig.graphics->HandleMouseDrag(214, 300, kLeft); // where the pointer is now: no jump
    EXPECT_EQ(before, rig.controls.compressKnob->Value());
    rig.graphics->HandleMouseDrag(214, 280, kLeft); // 20 pixels at 2x are 10 at 1x
    EXPECT_NEAR(before + 10.0 / 608.0, rig.controls.compressKnob->Value(), 1e-12);
}

} // namespace

namespace
{

constexpr MouseModifiers kRight = {false, true, false, false, false};

TEST(EditorScaleMenu, ARightClickOnTheFaceOffersTheSizesAndTheChoiceHolds)
{
    LayoutRig rig;
    LayoutGraphics& g = *rig.graphics;
    ASSERT_EQ(0, g.ControlIndexAt(10, 260)) << "the panel's left margin is bare background";
    g.SetSystemScale(1.5);

    struct Step
    {
        int32_t choice;
        std::vector<bool> checksShown; // before the choice
        double scale;                  // after it
    };
    const Step steps[] = {
        {3, {true, false, false, false}, 2.0}, // 200 %
        {1, {false, false, false, true}, 1.0}, // 100 %, although the screen says 150 %
        {-1, {false, true, false, false}, 1.0}, // dismissed: nothing changes
        {0, {false, true, false, false}, 1.5}, // automatic again
    };
    for (const Step& step : steps)
    {
        g.menus.choice = step.choice;
        const double before = g.Scale();
        const int32_t x = ScaleLength(10, before), y = ScaleLength(260, before);
        g.HandleMouseDown(x, y, kRight);
        g.HandleMouseUp(x, y, kRight);
        EXPECT_EQ((std::vector<std::string>{"Size: automatic (150 %)", "Size: 100 %", "Size: 150 %", "Size: 200 %"}),
                  g.menus.texts);
        EXPECT_EQ(step.checksShown, g.menus.checks);
        EXPECT_EQ(x, g.menus.rect.left);
        EXPECT_EQ(y, g.menus.rect.bottom);
        EXPECT_EQ(step.scale, g.Scale());
        EXPECT_EQ(ScaleLength(kEditorWidth, step.scale), g.Width());
    }
    EXPECT_EQ(4, g.menus.shown);

    // The host's own request now yields to nothing but the user's choice.
    g.SetContentScale(2.0);
    EXPECT_EQ(2.0, g.Scale());
    g.menus.choice = 2;
    g.HandleMouseDown(20, 520, kRight);
    EXPECT_EQ(1.5, g.Scale()) << "the user's 150 % over the host's 200 %";
}

TEST(EditorScaleMenu, OnlyARightClickOnTheBareFaceOpensIt)
{
    LayoutRig rig;
    LayoutGraphics& g = *rig.graphics;
    g.HandleMouseDown(10, 260, kLeft); // left button on the face
    g.HandleMouseUp(10, 260, kLeft);
    g.HandleMouseDown(107, 160, kRight); // right button on the Compress knob
    g.HandleMouseUp(107, 160, kRight);
    g.HandleMouseDown(50, 230, kRight); // and on its readout
    g.HandleMouseUp(50, 230, kRight);
    EXPECT_EQ(0, g.menus.shown);
    EXPECT_EQ(1.0, g.Scale());
}

} // namespace
