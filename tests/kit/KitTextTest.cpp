// Text drawing through the platform's renderer (FreeType, or GDI under Wine). Glyph shapes
// differ between renderers and installed fonts, so the checks are about where the ink goes
// and what colour and alpha it has, never about exact pixels.
#include "KitFont.h"
#include "KitSystemFont.h"
#include "KitTestBitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace
{

// Bounds and colours of every pixel that received ink.
struct Ink
{
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right, bottom exclusive
    uint32_t maxAlpha = 0;
    bool allOneColour = true;
    uint32_t colour = 0;
};

Ink FindInk(const GuardedBitmap& bitmap, uint32_t background)
{
    Ink ink;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
        {
            const uint32_t p = bitmap.At(x, y);
            if (p == background)
                continue;
            if (ink.count == 0)
                ink.colour = p & 0x00FFFFFFu;
            ink.allOneColour = ink.allOneColour && (p & 0x00FFFFFFu) == ink.colour;
            ++ink.count;
            ink.left = std::min(ink.left, int(x));
            ink.top = std::min(ink.top, int(y));
            ink.right = std::max(ink.right, int(x) + 1);
            ink.bottom = std::max(ink.bottom, int(y) + 1);
            ink.maxAlpha = std::max(ink.maxAlpha, p >> 24);
        }
    return ink;
}

class KitText : public testing::Test
{
protected:
    void SetUp() override
    {
        KitFontDesc fontDesc;
        fontDesc.height = 16;
        fontDesc.weight = 400;
        font = std::make_unique<KitCachedFont>();
        void* system = KitCreateSystemFont(fontDesc);
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(font->TakeSystemFont(system, kKitFontOwnsSystemFont | kKitFontUseSystemRenderer));
    }

    std::unique_ptr<KitCachedFont> font;
};

TEST_F(KitText, CentredTextLandsInsideTheRectNearTheCentreAndTop)
{
    GuardedBitmap bitmap(80, 40);
    const KitRect rect{10, 6, 70, 34};
    font->SetTextColor(0x80FF8000u);
    ASSERT_TRUE(font->DrawText(bitmap, "40", -1, rect, kKitTextCenter | kKitTextHonourAlpha));

    const Ink ink = FindInk(bitmap, 0);
    ASSERT_GT(ink.count, 20);
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LE(ink.right, rect.right);
    EXPECT_GE(ink.top, rect.top);
    EXPECT_LE(ink.top, rect.top + 6) << "the line starts at the top of the rectangle";
    EXPECT_LE(ink.bottom, rect.top + 18);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, (rect.left + rect.right) / 2.0, 2.5);
    // Onto a transparent bitmap the ink keeps the colour exactly; the alpha is the colour's at
    // full coverage and never more.
    EXPECT_TRUE(ink.allOneColour);
    EXPECT_EQ(ink.colour, 0xFF8000u);
    EXPECT_EQ(ink.maxAlpha, 0x80u);
    EXPECT_EQ(bitmap.GuardsTouched(), 0);
}

TEST_F(KitText, WithoutHonourAlphaTheTextIsOpaque)
{
    GuardedBitmap bitmap(60, 24);
    font->SetTextColor(0x20102030u);
    ASSERT_TRUE(font->DrawText(bitmap, "40", -1, KitRect{0, 0, 60, 24}, kKitTextCenter));
    const Ink ink = FindInk(bitmap, 0);
    ASSERT_GT(ink.count, 0);
    EXPECT_EQ(ink.maxAlpha, 0xFFu);
    EXPECT_EQ(ink.colour, 0x102030u);
}

TEST_F(KitText, OntoAnOpaqueSurfaceTheResultStaysOpaque)
{
    // The case GDI alone gets wrong: it would leave alpha 0 wherever it drew.
    GuardedBitmap bitmap(60, 24, false, 0xFFFFFFFFu);
    font->SetTextColor(0xFF000000u);
    ASSERT_TRUE(
        font->DrawText(bitmap, "40", -1, KitRect{0, 0, 60, 24}, kKitTextCenter | kKitTextHonourAlpha));
    int inked = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 60; ++x)
        {
            ASSERT_EQ(bitmap.At(x, y) >> 24, 0xFFu) << x << "," << y;
            inked += bitmap.At(x, y) != 0xFFFFFFFFu;
        }
    EXPECT_GT(inked, 20);
}

TEST_F(KitText, AlignmentPutsTheInkAtTheLeftOrRightEdge)
{
    const KitRect rect{5, 2, 75, 26};
    font->SetTextColor(0xFF000000u);
    GuardedBitmap left(80, 28), right(80, 28);
    ASSERT_TRUE(font->DrawText(left, "40", 2, rect, kKitTextLeft));
    ASSERT_TRUE(font->DrawText(right, "40", 2, rect, kKitTextRight));
    const Ink l = FindInk(left, 0), r = FindInk(right, 0);
    ASSERT_GT(l.count, 0);
    ASSERT_GT(r.count, 0);
    EXPECT_GE(l.left, rect.left);
    EXPECT_LE(l.left, rect.left + 3);
    EXPECT_LE(r.right, rect.right);
    EXPECT_GE(r.right, rect.right - 3);
    EXPECT_EQ(r.left - l.left, r.right - l.right) << "the same ink, moved";
}

TEST_F(KitText, ClipsToTheRectUnlessToldNotTo)
{
    font->SetTextColor(0xFF000000u);
    const KitRect narrow{30, 4, 40, 30}; // much narrower than the text
    GuardedBitmap clipped(80, 32), unclipped(80, 32);
    ASSERT_TRUE(font->DrawText(clipped, "4040404", -1, narrow, kKitTextCenter));
    ASSERT_TRUE(font->DrawText(unclipped, "4040404", -1, narrow, kKitTextCenter | kKitTextNoClip));
    const Ink c = FindInk(clipped, 0), u = FindInk(unclipped, 0);
    ASSERT_GT(c.count, 0);
    EXPECT_GE(c.left, narrow.left);
    EXPECT_LE(c.right, narrow.right);
    EXPECT_LT(u.left, narrow.left);
    EXPECT_GT(u.right, narrow.right);
    EXPECT_NEAR((u.left + u.right) / 2.0, 35.0, 2.5);
}

// The clip drops pixels and never moves one: a line drawn piece by piece through clips that
// tile the bitmap is the line drawn at once, and no piece draws outside its clip.
TEST_F(KitText, ClippedPiecesMakeUpTheWholeLine)
{
    font->SetTextColor(0xC0FFA010u);
    const KitRect rect{12, 5, 52, 20}; // narrower than the text, which runs past it unclipped
    GuardedBitmap whole(64, 28, false, 0xFF202020u);
    ASSERT_TRUE(
        font->DrawText(whole, "4040404", -1, rect, kKitTextCenter | kKitTextNoClip | kKitTextHonourAlpha));
    ASSERT_GT(FindInk(whole, 0xFF202020u).count, 0);

    struct Tiling
    {
        const char* name;
        KitRect pieces[4];
    };
    const Tiling tilings[] = {
        {"rows", {{0, 0, 64, 11}, {0, 11, 64, 12}, {0, 12, 64, 28}, {}}},
        {"columns", {{0, 0, 7, 28}, {7, 0, 31, 28}, {31, 0, 33, 28}, {33, 0, 64, 28}}},
        {"quarters", {{0, 0, 32, 13}, {32, 0, 64, 13}, {0, 13, 32, 28}, {32, 13, 64, 28}}},
    };
    for (const Tiling& tiling : tilings)
    {
        GuardedBitmap pieced(64, 28, false, 0xFF202020u);
        for (const KitRect& clip : tiling.pieces)
        {
            GuardedBitmap alone(64, 28, false, 0xFF202020u);
            ASSERT_TRUE(font->DrawText(alone, "4040404", -1, rect,
                                       kKitTextCenter | kKitTextNoClip | kKitTextHonourAlpha, clip));
            ASSERT_TRUE(font->DrawText(pieced, "4040404", -1, rect,
                                       kKitTextCenter | kKitTextNoClip | kKitTextHonourAlpha, clip));
            const Ink ink = FindInk(alone, 0xFF202020u);
            if (ink.count > 0)
            {
                EXPECT_GE(ink.left, clip.left) << tiling.name;
                EXPECT_LE(ink.right, clip.right) << tiling.name;
                EXPECT_GE(ink.top, clip.top) << tiling.name;
                EXPECT_LE(ink.bottom, clip.bottom) << tiling.name;
            }
        }
        int differing = 0;
        for (int32_t y = 0; y < 28; ++y)
            for (int32_t x = 0; x < 64; ++x)
                differing += pieced.At(x, y) != whole.At(x, y);
        EXPECT_EQ(differing, 0) << tiling.name;
        EXPECT_EQ(pieced.GuardsTouched(), 0) << tiling.name;
    }

    // A clip without area, or one beside the bitmap, draws nothing and still succeeds.
    GuardedBitmap untouched(64, 28, false, 0xFF202020u);
    for (const KitRect& clip :
         {KitRect{}, KitRect{30, 10, 30, 20}, KitRect{40, 10, 20, 20}, KitRect{-20, 0, 0, 28}})
        EXPECT_TRUE(font->DrawText(untouched, "4040404", -1, rect, kKitTextCenter | kKitTextNoClip, clip));
    EXPECT_EQ(FindInk(untouched, 0xFF202020u).count, 0);
    EXPECT_EQ(untouched.GuardsTouched(), 0);
}

TEST_F(KitText, NeverWritesOutsideTheBitmap)
{
    font->SetTextColor(0xFF000000u);
    const KitRect rects[] = {
        {-30, -8, 10, 20}, {50, 10, 200, 90}, {-1000, -1000, 1000, 1000}, {20, 20, 10, 10}};
    for (const KitRect& rect : rects)
        for (unsigned align : {kKitTextLeft, kKitTextCenter, kKitTextRight})
            for (unsigned clip : {0u, kKitTextNoClip})
            {
                GuardedBitmap bitmap(60, 24, align == kKitTextRight);
                EXPECT_TRUE(font->DrawText(bitmap, "4040404040", -1, rect, align | clip));
                EXPECT_EQ(bitmap.GuardsTouched(), 0) << rect.left << "," << rect.top << " align " << align;
            }
}

TEST_F(KitText, EmptyTextDrawsNothing)
{
    GuardedBitmap bitmap(40, 20);
    font->SetTextColor(0xFF000000u);
    EXPECT_TRUE(font->DrawText(bitmap, "", -1, KitRect{0, 0, 40, 20}, kKitTextCenter));
    EXPECT_TRUE(font->DrawText(bitmap, "40", 0, KitRect{0, 0, 40, 20}, kKitTextCenter));
    EXPECT_TRUE(font->DrawText(bitmap, nullptr, -1, KitRect{0, 0, 40, 20}, kKitTextCenter));
    EXPECT_EQ(FindInk(bitmap, 0).count, 0);
}

TEST_F(KitText, LengthLimitsTheTextDrawn)
{
    int32_t w4 = 0, h4 = 0, w40 = 0, h40 = 0;
    ASSERT_TRUE(font->MeasureText("40", 1, w4, h4));
    ASSERT_TRUE(font->MeasureText("40", -1, w40, h40));
    EXPECT_GT(w4, 3);
    EXPECT_GT(w40, w4);
    EXPECT_EQ(h4, h40);
    EXPECT_GE(h40, 14);
    EXPECT_LE(h40, 22);
}

TEST(KitCachedFontOwnership, WithoutAFontNothingIsDrawn)
{
    KitCachedFont font;
    GuardedBitmap bitmap(10, 10);
    int32_t w = 0, h = 0;
    EXPECT_FALSE(font.DrawText(bitmap, "40", -1, KitRect{0, 0, 10, 10}, 0));
    EXPECT_FALSE(font.MeasureText("40", -1, w, h));
    EXPECT_FALSE(font.TakeSystemFont(nullptr, kKitFontOwnsSystemFont));
}

TEST(KitCachedFontOwnership, ABorrowedFontOutlivesTheCachedFont)
{
    KitFontDesc fontDesc;
    fontDesc.height = 12;
    void* system = KitCreateSystemFont(fontDesc);
    ASSERT_NE(system, nullptr);
    {
        KitCachedFont borrowing;
        ASSERT_TRUE(borrowing.TakeSystemFont(system, kKitFontUseSystemRenderer));
    }
    KitCachedFont owning;
    ASSERT_TRUE(owning.TakeSystemFont(system, kKitFontOwnsSystemFont));
    int32_t w = 0, h = 0;
    EXPECT_TRUE(owning.MeasureText("40", -1, w, h));
    EXPECT_GT(w, 0);
    // Taking the same font again must not destroy it.
    EXPECT_TRUE(owning.TakeSystemFont(system, kKitFontOwnsSystemFont));
    EXPECT_TRUE(owning.MeasureText("40", -1, w, h));
}

TEST(KitSystemFont, BoldAndItalicFacesAreMadeAndDiffer)
{
    KitFontDesc regular;
    regular.height = 20;
    KitFontDesc bold = regular;
    bold.weight = 700;
    KitFontDesc italic = regular;
    italic.italic = true;
    KitFontDesc missing = regular;
    std::snprintf(missing.face, sizeof(missing.face), "%s", "No Such Face Anywhere");

    auto inkOf = [](const KitFontDesc& fontDesc)
    {
        KitCachedFont font;
        EXPECT_TRUE(font.TakeSystemFont(KitCreateSystemFont(fontDesc), kKitFontOwnsSystemFont));
        GuardedBitmap bitmap(120, 30);
        font.SetTextColor(0xFF000000u);
        font.DrawText(bitmap, "Verdana 40", -1, KitRect{0, 0, 120, 30}, kKitTextLeft);
        return FindInk(bitmap, 0);
    };
    const Ink r = inkOf(regular), b = inkOf(bold), i = inkOf(italic), m = inkOf(missing);
    EXPECT_GT(r.count, 50);
    EXPECT_GT(b.count, r.count) << "bold puts down more ink";
    EXPECT_GT(i.count, 50);
    EXPECT_GT(m.count, 50) << "an unknown face falls back to an installed one";
}

} // namespace
