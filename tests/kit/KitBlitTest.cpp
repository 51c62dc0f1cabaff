/*
 * Checks the drawing code from the arithmetic upwards: first the rounding division and the
 * single-pixel blend, then whole blits with their weights, modes and clipping, and last the
 * rectangle fill. Expected values come from an independent formula, from worked constants or from
 * a per-pixel reference, not from the functions under test. The clipping tests draw into bitmaps
 * with guard areas, so a write outside the pixels is caught as well as a wrong pixel inside them.
 * Bottom-up destinations must give the same picture as top-down ones.
 */
#include "KitBlit.h"
#include "KitPixelOps.h"
#include "KitTestBitmaps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace
{

// Pixels are 0xAARRGGBB, so shift 16 gives red, 8 green and 0 blue; the mask drops the channels
// above.
uint32_t Channel(uint32_t p, int shift)
{
    return (p >> shift) & 0xFFu;
}

TEST(KitPixelOps, Div255RoundsToNearestOverTheWholeRange)
{
    // A blend sum s * a + d * (255 - a) reaches at most 255 x 255 = 65025, so this range covers
    // each sum a blend can produce. The turning point lies between 127, which gives 0, and 128,
    // which gives 1.
    for (uint32_t x = 0; x <= 65535u; ++x)
        ASSERT_EQ(KitDiv255(x), (x + 127u) / 255u) << x; // 255 is odd: x / 255 is never a tie
}

TEST(KitPixelOps, OverOpaqueDestinationMatchesTheDefinitionForEveryValue)
{
    // out = round((s * a + d * (255 - a)) / 255), alpha 255, checked for all s, d and a. Red,
    // green and blue carry different values so that a lane mix-up shows.
    for (uint32_t a = 1; a < 255u; ++a)
        for (uint32_t s = 0; s < 256u; ++s)
            for (uint32_t d = 0; d < 256u; ++d)
            {
                // The alpha byte is 0 while the real alpha goes in as a separate argument, so a
                // blend that read the byte would fail. For any s the three source channels differ
                // from one another, and so do the three destination channels for any d.
                const uint32_t src = KitArgb(0, s, 255u - s, s ^ 0x5Au);
                const uint32_t dst = KitArgb(255, d, d ^ 0xA5u, 255u - d);
                const uint32_t out = KitOverPixel(src, a, dst);
                // Adding 127 before the integer division rounds to nearest: 110.35 becomes 110 and
                // 54.98 becomes 55.
                auto expect = [&](uint32_t sc, uint32_t dc)
                { return (sc * a + dc * (255u - a) + 127u) / 255u; };
                ASSERT_EQ(out >> 24, 255u);
                ASSERT_EQ(Channel(out, 16), expect(s, d)) << a << " " << s << " " << d;
                ASSERT_EQ(Channel(out, 8), expect(255u - s, d ^ 0xA5u)) << a << " " << s << " " << d;
                ASSERT_EQ(Channel(out, 0), expect(s ^ 0x5Au, 255u - d)) << a << " " << s << " " << d;
            }
}

TEST(KitPixelOps, OverTranslucentDestinationIsStraightAlphaSourceOver)
{
    // Against the floating-point definition: outA = a + dA (1 - a),
    // out.c = (s.c a + d.c dA (1 - a)) / outA.
    for (uint32_t a = 0; a < 256u; a += 5)
        for (uint32_t dA = 0; dA < 255u; dA += 3)
            for (uint32_t s = 0; s < 256u; s += 17)
                for (uint32_t d = 0; d < 256u; d += 15)
                {
                    // Grey pixels are enough here because the opaque test already tells the
                    // channels apart; the coarse steps keep four nested loops affordable. The
                    // destination alpha stops at 252, since 255 is the opaque case.
                    const uint32_t out = KitOverPixel(KitArgb(0, s, s, s), a, KitArgb(dA, d, d, d));
                    const double af = a / 255.0, df = dA / 255.0;
                    const double outA = af + df * (1.0 - af);
                    // Both alphas are 0, so the colour would be 0 / 0. The rule is that such a
                    // pixel comes out as all zero bits, whatever colours went in.
                    if (outA == 0.0)
                    {
                        ASSERT_EQ(out, 0u);
                        continue;
                    }
                    const double c = (s * af + d * df * (1.0 - af)) / outA;
                    // A correctly rounded value lies at most 0.5 from the exact one, and 1e-9
                    // absorbs floating-point noise. The colour must be divided by the unrounded
                    // alpha: with a = 5, dA = 3, s = 255 and d = 0 the exact alpha is 7.94 and the
                    // colour 160.56, but dividing by the rounded 8 gives 159.4 and fails.
                    ASSERT_NEAR(double(out >> 24), outA * 255.0, 0.5 + 1e-9) << a << " " << dA;
                    ASSERT_NEAR(double(Channel(out, 16)), c, 0.5 + 1e-9)
                        << a << " " << dA << " " << s << " " << d;
                }
}

// One source pixel blitted onto one destination pixel.
struct WeightCase
{
    const char* name;
    int mode;
    // Multiplies the source alpha in alpha mode; in copy mode it is the mixing factor itself.
    // Values above 1 count as 1, and negative values or NaN count as 0.
    float weight;
    uint32_t src;
    uint32_t dst;
    uint32_t expected;
};

class KitBlitWeight : public testing::TestWithParam<WeightCase>
{
};

TEST_P(KitBlitWeight, GivesTheRoundedResult)
{
    const WeightCase& c = GetParam();
    KitMemBitmap src(1, 1), dst(1, 1);
    src.Pixels()[0] = c.src;
    dst.Pixels()[0] = c.dst;
    // The call must return true even when the weight leaves the destination unchanged: drawing
    // nothing is not an error.
    EXPECT_TRUE(KitBlit(dst, src, 0, 0, KitRect{0, 0, 1, 1}, c.weight, c.mode));
    EXPECT_EQ(dst.Pixels()[0], c.expected) << std::hex << dst.Pixels()[0];
}

// Source (200, 100, 50) over destination (20, 40, 60). At weight 0.5 the effective alpha is
// round(255 x 0.5) = 128: red (200 x 128 + 20 x 127) / 255 = 110.35 -> 110, green 70.12 -> 70,
// blue 54.98 -> 55. At 0.25 it is 64: 65.18 -> 65, 55.06 -> 55, 57.49 -> 57.
constexpr uint32_t kSrc = 0xFFC86432u;
constexpr uint32_t kDst = 0xFF14283Cu;
// Both modes agree at half and quarter weight while source and destination are opaque, so the rows
// with a translucent source are the ones that separate them. NaN has its own row because every
// ordered comparison with it is false, so a test such as weight <= 0 does not catch it. The names
// become part of the test names and must stay unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Weights, KitBlitWeight,
    testing::Values(
        WeightCase{"OverFull", kKitBlitSourceAlpha, 1.0f, kSrc, kDst, kSrc},
        WeightCase{"OverHalf", kKitBlitSourceAlpha, 0.5f, kSrc, kDst, 0xFF6E4637u},
        WeightCase{"OverQuarter", kKitBlitSourceAlpha, 0.25f, kSrc, kDst, 0xFF413739u},
        WeightCase{"OverZero", kKitBlitSourceAlpha, 0.0f, kSrc, kDst, kDst},
        WeightCase{"OverNegative", kKitBlitSourceAlpha, -1.0f, kSrc, kDst, kDst},
        WeightCase{"OverNaN", kKitBlitSourceAlpha, std::nanf(""), kSrc, kDst, kDst},
        WeightCase{"OverAboveOneIsOne", kKitBlitSourceAlpha, 7.0f, kSrc, kDst, kSrc},
        // Source alpha 128 at weight 0.5: round(128 x 128 / 255) = 64, as at weight 0.25.
        WeightCase{"OverHalfAlphaHalfWeight", kKitBlitSourceAlpha, 0.5f, 0x80C86432u, kDst, 0xFF413739u},
        WeightCase{"OverTransparentSourceKeepsDestination", kKitBlitSourceAlpha, 1.0f, 0x00FFFFFFu, kDst,
                   kDst},
        // A translucent source onto a transparent destination keeps its colour and its alpha.
        WeightCase{"OverOntoTransparent", kKitBlitSourceAlpha, 1.0f, 0x80C86432u, 0x00000000u, 0x80C86432u},
        // Red at alpha 128 over blue at alpha 128: outA = 128 + round(128 x 127 / 255) = 192,
        // red 255 x 32640 / 48896 = 170.2, blue 255 x 16256 / 48896 = 84.8.
        WeightCase{"OverTranslucentOntoTranslucent", kKitBlitSourceAlpha, 1.0f, 0x80FF0000u, 0x800000FFu,
                   0xC0AA0055u},
        WeightCase{"CopyFull", kKitBlitCopy, 1.0f, 0x80C86432u, kDst, 0x80C86432u},
        WeightCase{"CopyHalf", kKitBlitCopy, 0.5f, kSrc, kDst, 0xFF6E4637u},
        WeightCase{"CopyQuarter", kKitBlitCopy, 0.25f, kSrc, kDst, 0xFF413739u},
        WeightCase{"CopyZero", kKitBlitCopy, 0.0f, kSrc, kDst, kDst},
        // Copy ignores the source alpha for the colour and blends alpha like any channel:
        // (128 x 128 + 255 x 127) / 255 = 191.25 -> 191.
        WeightCase{"CopyHalfTranslucentSource", kKitBlitCopy, 0.5f, 0x80C86432u, kDst, 0xBF6E4637u}),
    [](const testing::TestParamInfo<WeightCase>& info) { return std::string(info.param.name); });

TEST(KitBlit, UnknownModeDrawsNothingAndFails)
{
    KitMemBitmap src(2, 2), dst(2, 2);
    src.Pixels()[0] = 0xFFFFFFFFu;
    // Mode 1 is neither of the two modes used elsewhere in these tests. The false result sets it
    // apart from a blit that is clipped away completely, which returns true.
    EXPECT_FALSE(KitBlit(dst, src, 0, 0, KitRect{0, 0, 2, 2}, 1.0f, 1));
    EXPECT_EQ(dst.Pixels()[0], 0u);
}

// Clipping, checked against a per-pixel reference: a destination pixel changes exactly when the
// source pixel it maps to lies inside both the source rectangle and the source bitmap.
struct ClipCase
{
    const char* name;
    // Where the top left corner of srcRect lands in the destination, even if that corner lies
    // outside the source bitmap. Clipping the source on the left must therefore move the target
    // right by the same amount.
    int x, y;
    // Right and bottom are exclusive: {1, 1, 4, 3} is 3 wide and 2 high.
    KitRect srcRect;
};

class KitBlitClip : public testing::TestWithParam<ClipCase>
{
};

TEST_P(KitBlitClip, DrawsExactlyTheOverlapAndNothingOutside)
{
    const ClipCase& c = GetParam();
    for (bool flipped : {false, true})
    {
        SCOPED_TRACE(flipped ? "bottom-up destination" : "top-down destination");
        constexpr int32_t kSrcW = 5, kSrcH = 4, kDstW = 8, kDstH = 6;
        constexpr uint32_t kBackground = 0xFF000000u;
        GuardedBitmap src(kSrcW, kSrcH);
        GuardedBitmap dst(kDstW, kDstH, flipped, kBackground);
        // Each source pixel carries its own position, row in green and column in blue. Counting
        // from 1 keeps pixel (0, 0), 0xFF000101, distinct from the background.
        for (int32_t y = 0; y < kSrcH; ++y)
            for (int32_t x = 0; x < kSrcW; ++x)
                src.At(x, y) = 0xFF000000u | uint32_t(y + 1) << 8 | uint32_t(x + 1);

        EXPECT_TRUE(KitBlit(dst, src, c.x, c.y, c.srcRect, 1.0f, kKitBlitCopy));

        for (int32_t y = 0; y < kDstH; ++y)
            for (int32_t x = 0; x < kDstW; ++x)
            {
                // 64 bits are needed: in the ExtremeCoordinates case the row works out as INT_MIN
                // + 0 - INT_MAX = -4294967295, which overflows an int.
                const int64_t sx = int64_t(c.srcRect.left) + x - c.x;
                const int64_t sy = int64_t(c.srcRect.top) + y - c.y;
                // An empty or inverted rectangle needs no special case, because no sx is both >= 4
                // and < 1, so the whole destination is expected to keep its background.
                const bool mapped = sx >= c.srcRect.left && sx < c.srcRect.right && sy >= c.srcRect.top &&
                                    sy < c.srcRect.bottom && sx >= 0 && sx < kSrcW && sy >= 0 && sy < kSrcH;
                const uint32_t expected = mapped ? src.At(int32_t(sx), int32_t(sy)) : kBackground;
                ASSERT_EQ(dst.At(x, y), expected) << "at " << x << "," << y;
            }
        // The loop above sees just the visible pixels; the guards show stray writes around them.
        // The source has guards too, since a blit may read it but not write near it.
        EXPECT_EQ(dst.GuardsTouched(), 0);
        EXPECT_EQ(src.GuardsTouched(), 0);
    }
}

// In AllSidesAtOnce the rectangle starts 2 outside the source and lands at -1, so destination
// column x reads source column x - 1: columns 1 to 5 and rows 1 to 4 are drawn and the rest stays
// background. The two extreme cases make plain int sums of position and size overflow.
INSTANTIATE_TEST_SUITE_P(
    Edges, KitBlitClip,
    testing::Values(ClipCase{"Inside", 1, 1, {0, 0, 5, 4}}, ClipCase{"SubRect", 2, 1, {1, 1, 4, 3}},
                    ClipCase{"NegativeX", -2, 1, {0, 0, 5, 4}}, ClipCase{"NegativeY", 1, -3, {0, 0, 5, 4}},
                    ClipCase{"PastRight", 6, 0, {0, 0, 5, 4}}, ClipCase{"PastBottom", 0, 4, {0, 0, 5, 4}},
                    ClipCase{"PastBothCorners", -3, -2, {0, 0, 5, 4}},
                    ClipCase{"AllSidesAtOnce", -1, -1, {-2, -2, 20, 20}},
                    ClipCase{"SourceLeftTopOutside", 2, 2, {-2, -1, 3, 3}},
                    ClipCase{"SourceRightBottomOutside", 0, 0, {3, 2, 9, 9}},
                    ClipCase{"SourceEntirelyOutside", 0, 0, {6, 0, 9, 4}},
                    ClipCase{"TargetEntirelyOutside", 8, 6, {0, 0, 5, 4}},
                    ClipCase{"TargetFarNegative", -100, -100, {0, 0, 5, 4}},
                    ClipCase{"EmptyRect", 1, 1, {2, 2, 2, 2}}, ClipCase{"InvertedRect", 1, 1, {4, 3, 1, 1}},
                    ClipCase{"ExtremeCoordinates", INT_MIN, INT_MAX, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
                    ClipCase{"ExtremeRectAtOrigin", 0, 0, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(KitBlit, AlphaOverIsClippedLikeCopy)
{
    GuardedBitmap src(4, 4, false, 0x80FFFFFFu);
    GuardedBitmap dst(3, 3, false, 0xFF000000u);
    // The 4 x 4 source covers columns -1 to 2 and rows 1 to 4, so it is cut on the left and at the
    // bottom. Row 0 keeps its colour, and pixel (2, 2) comes from source pixel (3, 1).
    EXPECT_TRUE(KitBlit(dst, src, -1, 1, KitRect{0, 0, 4, 4}, 0.5f, kKitBlitSourceAlpha));
    EXPECT_EQ(dst.GuardsTouched(), 0);
    EXPECT_EQ(dst.At(0, 0), 0xFF000000u);
    EXPECT_EQ(dst.At(2, 2), 0xFF404040u); // a = round(128 x 128 / 255) = 64
}

TEST(KitBlit, OverlappingBlitWithinOneBitmapReadsTheOriginalPixels)
{
    // Moving a row of 600 pixels (more than the internal staging chunk) right, left, down and up
    // within the same bitmap must give the pixels as they were before the blit.
    struct Move
    {
        int dx, dy;
    };
    // The pixels are opaque and the weight is 1, so alpha mode must give the same result as copy.
    for (int mode : {kKitBlitCopy, kKitBlitSourceAlpha})
        for (Move m : {Move{3, 0}, Move{-3, 0}, Move{0, 1}, Move{0, -1}, Move{2, 1}})
        {
            // The row number sits in red and the column, up to 603, spreads over green and blue,
            // so every pixel is unique and any misplaced one is found.
            KitMemBitmap bitmap(604, 4);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 604; ++x)
                    bitmap.Row(y)[x] = 0xFF000000u | uint32_t(y) << 16 | uint32_t(x);
            // The blit below overwrites its own source, so the expected pixels have to be saved
            // first.
            KitMemBitmap before(604, 4);
            KitBlit(before, bitmap, 0, 0, KitRect{0, 0, 604, 4}, 1.0f, kKitBlitCopy);

            // Columns 3 to 599 and rows 1 to 2 leave room for each move inside 604 x 4, so
            // clipping plays no part here.
            const KitRect area{3, 1, 600, 3};
            // A plain left-to-right copy fails for a move of +3: column 6 would already hold the
            // pixel of column 3 when its turn comes to be read. Moving down by 1 has the same
            // trouble between rows 1 and 2, while moves left and up need the opposite order.
            EXPECT_TRUE(KitBlit(bitmap, bitmap, area.left + m.dx, area.top + m.dy, area, 1.0f, mode));
            for (int32_t y = area.top; y < area.bottom; ++y)
                for (int32_t x = area.left; x < area.right; ++x)
                    ASSERT_EQ(bitmap.Row(y + m.dy)[x + m.dx], before.Row(y)[x])
                        << "mode " << mode << " move " << m.dx << "," << m.dy << " at " << x << "," << y;
        }
}

TEST(KitBlit, EmptyBitmapsDrawNothing)
{
    // A default-constructed bitmap has no area, so a blit to or from it counts as fully clipped:
    // it succeeds and changes nothing.
    KitMemBitmap empty;
    KitMemBitmap full(2, 2);
    EXPECT_TRUE(KitBlit(empty, full, 0, 0, KitRect{0, 0, 2, 2}, 1.0f, kKitBlitCopy));
    EXPECT_TRUE(KitBlit(full, empty, 0, 0, KitRect{0, 0, 2, 2}, 1.0f, kKitBlitSourceAlpha));
    EXPECT_EQ(full.Pixels()[0], 0u);
}

TEST(KitFill, FillsTheClippedRectangleOnly)
{
    GuardedBitmap bitmap(4, 3, true);
    // Clipping leaves columns 0 to 1 and rows 1 to 2. The bitmap is bottom-up, so a fill that took
    // rows in memory order would colour rows 0 and 1 instead, which the checks at (1, 2) and (1,
    // 0) both catch. Pixel (2, 1) lies just past the exclusive right edge.
    KitFill(bitmap, KitRect{-5, 1, 2, 99}, 0xFF123456u);
    EXPECT_EQ(bitmap.GuardsTouched(), 0);
    EXPECT_EQ(bitmap.At(1, 2), 0xFF123456u);
    EXPECT_EQ(bitmap.At(1, 0), 0u);
    EXPECT_EQ(bitmap.At(2, 1), 0u);
}

} // namespace
