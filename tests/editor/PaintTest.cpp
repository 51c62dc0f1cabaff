// Painting through the core: what ends up in the drawing surface, which controls are drawn and
// marked clean, and how the dirty rectangle is collected.
#include "EditorTestSupport.h"
#include "IBitmapControl.h"
#include "ITextControl.h"
#include "PixelSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kSentinel = 0xFF123456u;

// Background pixel (x, y) carries its own coordinates, so any misplaced copy shows.
uint32_t BackgroundColour(int32_t x, int32_t y)
{
    return KitArgb(255, x, y, 7);
}

class PaintFixture : public ::testing::Test
{
protected:
    PaintFixture()
    {
        graphics.loader = [](int32_t, const char*) -> KitBitmap*
        { return MakeBitmap(40, 30, BackgroundColour); };
        graphics.SetBackground(kPaintIds, "bg.png");
        graphics.CreateDrawSurface();
    }

    // A strip owned by the test: frames of 10 x 10 in a solid colour each.
    BitmapStrip SolidStrip(std::initializer_list<uint32_t> frameColours)
    {
        const int32_t frames = static_cast<int32_t>(frameColours.size());
        std::vector<uint32_t> colours(frameColours);
        owned.emplace_back(
            MakeBitmap(10, 10 * frames, [colours](int32_t, int32_t y) { return colours[y / 10]; }));
        return BitmapStrip{owned.back().get(), 10, 10 * frames, frames};
    }

    IBitmapControl* AddBitmap(int32_t x, int32_t y, const BitmapStrip& strip, double value = 0.0)
    {
        auto* control = new IBitmapControl(nullptr, x, y, -1, strip, DrawBlend{kBlendAlphaOver, 1.0f});
        graphics.AddControl(control);
        control->SetValueFromPlugin(value);
        return control;
    }

    const ControlRect full{0, 0, 40, 30};
    std::vector<std::unique_ptr<KitMemBitmap>> owned;
    RecordingGraphics graphics{nullptr, 40, 30};
};

TEST_F(PaintFixture, BackgroundIsCopiedAndControlsCompositedInListOrder)
{
    AddBitmap(5, 5, SolidStrip({0xFFFF0000u}));
    AddBitmap(10, 10, SolidStrip({0xFF00FF00u}));
    AddBitmap(25, 5, SolidStrip({0x00FFFFFFu})); // fully transparent: the background shows
    FillSurface(graphics, kSentinel);

    ASSERT_TRUE(graphics.Paint(full));
    EXPECT_EQ(SurfacePixel(graphics, 7, 7), 0xFFFF0000u);
    EXPECT_EQ(SurfacePixel(graphics, 12, 12), 0xFF00FF00u); // later control on top
    EXPECT_EQ(SurfacePixel(graphics, 17, 17), 0xFF00FF00u);
    EXPECT_EQ(SurfacePixel(graphics, 30, 8), BackgroundColour(30, 8));
    EXPECT_EQ(SurfacePixel(graphics, 0, 0), BackgroundColour(0, 0));
    EXPECT_EQ(SurfacePixel(graphics, 39, 29), BackgroundColour(39, 29));
    ASSERT_EQ(graphics.updates.size(), 1u);
    EXPECT_EQ(graphics.updates[0], full);
}

TEST_F(PaintFixture, FrameTopsAreRoundedInTheStrip)
{
    // 32 rows in 3 frames: frames start at rows 0, trunc(10.67 + 0.5) = 11 and trunc(21.33 + 0.5) = 21.
    owned.emplace_back(MakeBitmap(10, 32, [](int32_t, int32_t y) { return KitArgb(255, y, 0, 0); }));
    const BitmapStrip strip{owned.back().get(), 10, 32, 3};
    IBitmapControl* first = AddBitmap(0, 0, strip, 0.0);
    IBitmapControl* second = AddBitmap(10, 0, strip, 0.5);
    IBitmapControl* third = AddBitmap(20, 0, strip, 1.0);
    EXPECT_EQ(first->Rect().Height(), 10);

    graphics.Paint(full);
    const int32_t expectedTop[] = {0, 11, 21};
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(KitRedOf(SurfacePixel(graphics, 10 * i + 3, 0)), static_cast<uint32_t>(expectedTop[i]))
            << i;
        EXPECT_EQ(KitRedOf(SurfacePixel(graphics, 10 * i + 3, 9)), static_cast<uint32_t>(expectedTop[i] + 9))
            << i;
        EXPECT_EQ(SurfacePixel(graphics, 10 * i + 3, 10), BackgroundColour(10 * i + 3, 10)) << i;
    }
    (void)second;
    (void)third;
}

TEST_F(PaintFixture, DrawingIsClippedToTheUpdateRectangle)
{
    // Control pixel (x, y) encodes its own coordinates too, so the source offset of a clipped
    // blit shows.
    owned.emplace_back(
        MakeBitmap(10, 10, [](int32_t x, int32_t y) { return KitArgb(255, 100 + x, 100 + y, 9); }));
    AddBitmap(5, 5, BitmapStrip{owned.back().get(), 10, 10, 1});
    FillSurface(graphics, kSentinel);

    const ControlRect update{8, 8, 20, 12};
    graphics.Paint(update);
    for (int32_t y = 0; y < 30; ++y)
    {
        for (int32_t x = 0; x < 40; ++x)
        {
            const bool inside = x >= 8 && x < 20 && y >= 8 && y < 12;
            uint32_t expected = kSentinel;
            if (inside)
                expected = x < 15 ? KitArgb(255, 100 + x - 5, 100 + y - 5, 9) : BackgroundColour(x, y);
            ASSERT_EQ(SurfacePixel(graphics, x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(PaintFixture, GreyedControlIsDrawnAtAQuarterWeight)
{
    KitSysBitmap* surface = graphics.DrawSurface();
    IBitmapControl* white = AddBitmap(0, 0, SolidStrip({0xFFFFFFFFu}));
    white->SetGrayed(true);
    graphics.Paint(full);
    const uint32_t under = BackgroundColour(5, 5);
    const uint32_t got = surface->Row(5)[5];
    // out = 255 x 0.25 + under x 0.75 per channel
    EXPECT_NEAR(static_cast<double>(KitRedOf(got)), 255 * 0.25 + KitRedOf(under) * 0.75, 1.0);
    EXPECT_NEAR(static_cast<double>(KitGreenOf(got)), 255 * 0.25 + KitGreenOf(under) * 0.75, 1.0);
    EXPECT_NEAR(static_cast<double>(KitBlueOf(got)), 255 * 0.25 + KitBlueOf(under) * 0.75, 1.0);

    white->SetGrayed(false);
    graphics.Paint(full);
    EXPECT_EQ(surface->Row(5)[5], 0xFFFFFFFFu);
}

TEST_F(PaintFixture, CopyBlendReplacesAndHonoursItsWeight)
{
    owned.emplace_back(MakeBitmap(10, 10, [](int32_t, int32_t) { return 0x80FF0000u; }));
    const BitmapStrip strip{owned.back().get(), 10, 10, 1};
    const DrawBlend copy{kBlendCopy, 1.0f};
    graphics.Paint(full);
    EXPECT_TRUE(graphics.DrawBitmapFrame(strip, {0, 0, 10, 10}, 1, &copy));
    EXPECT_EQ(SurfacePixel(graphics, 3, 3), 0x80FF0000u); // alpha copied, not composited

    // No blend means alpha-over at full weight.
    EXPECT_TRUE(graphics.DrawBitmapFrame(strip, {10, 0, 20, 10}, 1, nullptr));
    const uint32_t over = SurfacePixel(graphics, 13, 3);
    EXPECT_NEAR(static_cast<double>(KitRedOf(over)), 255 * 0.502 + 13 * 0.498, 1.5);
}

// Text runs past its own rectangle when drawn without clipping, but never past the paint's:
// outside it the earlier paint's text is still there, and drawing the text again would blend
// its antialiased edges twice. Whatever region a paint covers, the picture is that of a full
// repaint.
TEST_F(PaintFixture, TextIsClippedToTheUpdateRectangle)
{
    TextStyle style;
    style.size = 18;
    style.color = {255, 250, 250, 250};
    graphics.AddControl(new ITextControl(nullptr, {4, 6, 36, 26}, style, "888"));
    graphics.Paint(full);
    std::vector<uint32_t> reference;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            reference.push_back(SurfacePixel(graphics, x, y));

    const ControlRect regions[] = {
        {0, 0, 40, 14},  // through the middle of the line
        {0, 14, 40, 30}, // the other half
        {0, 0, 20, 30},  // through the middle of the glyphs
        {19, 0, 21, 30}, // two columns
        {0, 15, 40, 16}, // one row
        {0, 0, 4, 30},   // meets the text's rectangle only at its left edge: an empty clip
        {10, 10, 25, 20},
    };
    for (const ControlRect& region : regions)
    {
        // Each region is painted twice, as the meters' ticks cross a readout again and again.
        for (int pass = 0; pass < 2; ++pass)
            graphics.Paint(region);
        int32_t differing = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                differing += SurfacePixel(graphics, x, y) != reference[static_cast<size_t>(y * 40 + x)];
        EXPECT_EQ(differing, 0) << region.left << "," << region.top << "," << region.right << ","
                                << region.bottom;
    }

    // The text did reach both halves, so the regions above cut through ink.
    int32_t inkAbove = 0, inkBelow = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if (reference[static_cast<size_t>(y * 40 + x)] != BackgroundColour(x, y))
                (y < 14 ? inkAbove : inkBelow) += 1;
    EXPECT_GT(inkAbove, 10);
    EXPECT_GT(inkBelow, 10);
}

TEST_F(PaintFixture, TextOutsideAPaintDrawsNothing)
{
    // Like a bitmap, text drawn before any paint has no rectangle to go into.
    FillSurface(graphics, kSentinel);
    TextStyle style;
    style.color = {255, 255, 255, 255};
    EXPECT_TRUE(graphics.DrawStyledText(style, "888", full));
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            ASSERT_EQ(SurfacePixel(graphics, x, y), kSentinel) << x << "," << y;
}

TEST(PaintWithoutSurface, BlitsDrawNothingAndSucceed)
{
    RecordingGraphics graphics(nullptr, 40, 30);
    KitMemBitmap bitmap(10, 10);
    const BitmapStrip strip{&bitmap, 10, 10, 1};
    EXPECT_TRUE(graphics.Paint({0, 0, 40, 30}));
    EXPECT_TRUE(graphics.DrawBitmapFrame(strip, {0, 0, 10, 10}, 1, nullptr));
    EXPECT_TRUE(graphics.DrawBitmapRegion(strip, {0, 0, 10, 10}, 0, 0, nullptr));
}

// Which controls Paint draws, and the marks it leaves, using controls that only record draws.
class PaintOrder : public ::testing::Test
{
protected:
    PaintOrder()
    {
        graphics.AddControl(new RecordingControl(&log, "left", {0, 0, 10, 10}, -1));
        graphics.AddControl(new RecordingControl(&log, "right", {20, 0, 30, 10}, -1));
        graphics.AddControl(new RecordingControl(&log, "below", {10, 10, 20, 20}, -1));
        graphics.AddControl(new RecordingControl(&log, "zero", {0, 0, 0, 0}, -1));
    }

    std::vector<std::string> log;
    RecordingGraphics graphics{nullptr, 40, 30};
};

TEST_F(PaintOrder, TouchingAtTheRightOrBottomEdgeMeets)
{
    // The update rectangle's right edge is the left edge of "right" and its bottom edge the top
    // of "below": both count as meeting. Its left edge is the right edge of "left": that does not.
    graphics.Paint({10, 0, 20, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"right draw", "below draw"}));
    EXPECT_FALSE(graphics.ControlAt(1)->IsDirty()); // drawn: clean
    EXPECT_FALSE(graphics.ControlAt(2)->IsDirty());
    EXPECT_FALSE(graphics.ControlAt(3)->IsDirty()); // never drawable: clean
    EXPECT_TRUE(graphics.ControlAt(0)->IsDirty());  // dirty but not drawn: still to be drawn
}

TEST_F(PaintOrder, AChangeAfterTheRectangleWasCollectedIsDrawnAtTheNextTick)
{
    graphics.Paint({0, 0, 40, 30});
    log.clear();
    graphics.ControlAt(1)->MarkDirty(false);
    ControlRect rect;
    ASSERT_TRUE(graphics.CollectDirtyRect(rect));
    // A host thread moves another control between the collection and the paint.
    graphics.ControlAt(0)->MarkDirty(false);
    graphics.Paint(rect);
    EXPECT_EQ(log, (std::vector<std::string>{"right draw"}));

    log.clear();
    rect = {};
    ASSERT_TRUE(graphics.CollectDirtyRect(rect));
    EXPECT_EQ(rect, (ControlRect{0, 0, 10, 10}));
    graphics.Paint(rect);
    // "below" touches the rectangle's bottom-right corner, which counts as meeting.
    EXPECT_EQ(log, (std::vector<std::string>{"left draw", "below draw"}));
    rect = {};
    EXPECT_FALSE(graphics.CollectDirtyRect(rect));
}

TEST_F(PaintOrder, EmptyRectanglesAreNeverDrawnOrPainted)
{
    graphics.Paint({0, 0, 40, 30});
    EXPECT_EQ(log, (std::vector<std::string>{"left draw", "right draw", "below draw"}));
    log.clear();
    graphics.Paint({0, 0, 0, 0});
    EXPECT_TRUE(log.empty());
}

TEST_F(PaintOrder, NothingDirtyLeavesTheRectangleUnchanged)
{
    graphics.Paint({0, 0, 40, 30});
    ControlRect rect{1, 2, 3, 4};
    EXPECT_FALSE(graphics.CollectDirtyRect(rect));
    EXPECT_EQ(rect, (ControlRect{1, 2, 3, 4}));
}

TEST_F(PaintOrder, DirtyRectangleIsTheUnionWithoutEmptyRectangles)
{
    ControlRect rect;
    // Everything starts dirty: the zero rectangle takes no part in the union.
    EXPECT_TRUE(graphics.CollectDirtyRect(rect));
    EXPECT_EQ(rect, (ControlRect{0, 0, 30, 20}));
    graphics.Paint(rect);

    // Only the zero-rectangle control dirty: reported, but the rectangle stays empty.
    graphics.ControlAt(3)->MarkDirty(false);
    rect = {};
    EXPECT_TRUE(graphics.CollectDirtyRect(rect));
    EXPECT_TRUE(rect.IsEmpty());

    // An empty rectangle is replaced by the first dirty control's; others extend it.
    graphics.ControlAt(2)->MarkDirty(false);
    graphics.ControlAt(1)->MarkDirty(false);
    rect = {};
    EXPECT_TRUE(graphics.CollectDirtyRect(rect));
    EXPECT_EQ(rect, (ControlRect{10, 0, 30, 20}));

    // A rectangle passed in is grown, not replaced.
    rect = {35, 25, 38, 28};
    EXPECT_TRUE(graphics.CollectDirtyRect(rect));
    EXPECT_EQ(rect, (ControlRect{10, 0, 38, 28}));
}

TEST_F(PaintOrder, RedrawAgainGivesTwoPaints)
{
    graphics.Paint({0, 0, 40, 30});
    graphics.ControlAt(1)->SetValueFromPlugin(0.5); // first push: default, no redraw
    graphics.ControlAt(1)->SetValueFromPlugin(0.7);
    int paints = 0;
    for (int tick = 0; tick < 5; ++tick)
    {
        ControlRect rect;
        if (graphics.CollectDirtyRect(rect))
        {
            EXPECT_EQ(rect, (ControlRect{20, 0, 30, 10}));
            graphics.Paint(rect);
            ++paints;
        }
    }
    EXPECT_EQ(paints, 2);

    // A change through MarkDirty alone is drawn once.
    graphics.ControlAt(1)->MarkDirty(false);
    paints = 0;
    for (int tick = 0; tick < 5; ++tick)
    {
        ControlRect rect;
        if (graphics.CollectDirtyRect(rect))
        {
            graphics.Paint(rect);
            ++paints;
        }
    }
    EXPECT_EQ(paints, 1);
}
} // namespace
