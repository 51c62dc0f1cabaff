// Strips resized with the area filter, and strips stored as frame differences.
#include "KitFrameDeltas.h"
#include "KitResample.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>

#include <memory>

namespace
{

void Fill(KitBitmap& bitmap, int32_t top, int32_t bottom, uint32_t pixel)
{
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            bitmap.Row(y)[x] = pixel;
}

TEST(KitResample, EachFrameIsResizedOnItsOwn)
{
    // Two 4 x 4 frames, red over blue, to 3 x 3 each: no output row may mix the two.
    KitMemBitmap strip(4, 8);
    Fill(strip, 0, 4, 0xFFFF0000);
    Fill(strip, 4, 8, 0xFF0000FF);
    const std::unique_ptr<KitMemBitmap> resized(KitResampleFrames(strip, 2, 3, 3));
    ASSERT_NE(nullptr, resized);
    ASSERT_EQ(3, resized->Width());
    ASSERT_EQ(6, resized->Height());
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(y < 3 ? 0xFFFF0000u : 0xFF0000FFu, resized->Row(y)[x]) << x << ", " << y;
}

TEST(KitResample, AveragesCoverageWithoutDarkeningTransparentEdges)
{
    // Opaque white beside fully transparent black, halved: the colour stays white, the
    // coverage halves (a straight average of unpremultiplied pixels would give grey).
    KitMemBitmap strip(2, 2);
    strip.Row(0)[0] = strip.Row(1)[0] = 0xFFFFFFFF;
    strip.Row(0)[1] = strip.Row(1)[1] = 0x00000000;
    const std::unique_ptr<KitMemBitmap> resized(KitResampleFrames(strip, 1, 1, 1));
    ASSERT_NE(nullptr, resized);
    const uint32_t p = resized->Row(0)[0];
    EXPECT_NEAR(128, static_cast<int>(p >> 24), 1);
    EXPECT_EQ(0xFFFFFFu, p & 0xFFFFFF);

    // A 3:4 reduction weighs each source pixel by the part of it an output pixel covers.
    KitMemBitmap row(4, 1);
    const uint32_t greys[] = {0xFF000000, 0xFF000000, 0xFF0C0C0C, 0xFF0C0C0C};
    for (int32_t x = 0; x < 4; ++x)
        row.Row(0)[x] = greys[x];
    const std::unique_ptr<KitMemBitmap> three(KitResampleFrames(row, 1, 3, 1));
    ASSERT_NE(nullptr, three);
    EXPECT_EQ(0xFF000000u, three->Row(0)[0]);
    EXPECT_EQ(0xFF060606u, three->Row(0)[1]); // half of each
    EXPECT_EQ(0xFF0C0C0Cu, three->Row(0)[2]);
}

TEST(KitResample, RefusesSizesThatDoNotSplitIntoFrames)
{
    KitMemBitmap strip(4, 9);
    EXPECT_EQ(nullptr, KitResampleFrames(strip, 2, 3, 3)) << "9 rows are not two frames";
    EXPECT_EQ(nullptr, KitResampleFrames(strip, 0, 3, 3));
    EXPECT_EQ(nullptr, KitResampleFrames(strip, 3, 0, 3));
    EXPECT_EQ(nullptr, KitResampleFrames(strip, 3, 3, kKitMaxHeight));
}

TEST(KitFrameDeltas, AddsEachFrameToTheOneAboveBytewiseModulo256)
{
    // Frame 1 as it is; frame 2 = frame 1 + difference, each byte wrapping on its own (no
    // carry into the next channel); frame 3 builds on the finished frame 2.
    KitMemBitmap strip(2, 3);
    strip.Row(0)[0] = 0x80FF0110, strip.Row(0)[1] = 0x00000000;
    strip.Row(1)[0] = 0x80020FF0, strip.Row(1)[1] = 0xFF00FF01;
    strip.Row(2)[0] = 0x01010101, strip.Row(2)[1] = 0x01010101;
    ASSERT_TRUE(KitUndoFrameDeltas(strip, 3));
    EXPECT_EQ(0x80FF0110u, strip.Row(0)[0]);
    EXPECT_EQ(0x00011000u, strip.Row(1)[0]);
    EXPECT_EQ(0xFF00FF01u, strip.Row(1)[1]);
    EXPECT_EQ(0x01021101u, strip.Row(2)[0]);
    EXPECT_EQ(0x00010002u, strip.Row(2)[1]);

    KitMemBitmap odd(2, 3);
    EXPECT_FALSE(KitUndoFrameDeltas(odd, 2));
}

// A strip stored in parts, the differences running on from part to part, comes back the same
// whether undone whole or part by part in bands of rows (as the editor's threads do).
TEST(KitFrameDeltas, PartsUndoneInBandsGiveTheWholeStripsPixels)
{
    constexpr int32_t kWidth = 3, kFrameHeight = 4;
    const int32_t partFrames[] = {3, 3, 2};
    const int32_t frames = 8;
    KitMemBitmap whole(kWidth, kFrameHeight * frames);
    for (int32_t y = 0; y < whole.Height(); ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            whole.Row(y)[x] = 0x9E3779B9u * static_cast<uint32_t>(y * kWidth + x + 1);
    KitMemBitmap expected(kWidth, whole.Height());
    for (int32_t y = 0; y < whole.Height(); ++y)
        std::memcpy(expected.Row(y), whole.Row(y), kWidth * sizeof(uint32_t));
    ASSERT_TRUE(KitUndoFrameDeltas(expected, frames));

    std::vector<std::unique_ptr<KitMemBitmap>> parts;
    std::vector<KitBitmap*> pointers;
    int32_t firstRow = 0;
    for (int32_t frameCount : partFrames)
    {
        parts.push_back(std::make_unique<KitMemBitmap>(kWidth, kFrameHeight * frameCount));
        for (int32_t y = 0; y < parts.back()->Height(); ++y)
            std::memcpy(parts.back()->Row(y), whole.Row(firstRow + y), kWidth * sizeof(uint32_t));
        firstRow += parts.back()->Height();
        pointers.push_back(parts.back().get());
    }
    ASSERT_TRUE(KitUndoFrameDeltas(pointers.data(), partFrames, 3, 0, 1));
    ASSERT_TRUE(KitUndoFrameDeltas(pointers.data(), partFrames, 3, 1, kFrameHeight));
    int32_t row = 0;
    for (const auto& part : parts)
        for (int32_t y = 0; y < part->Height(); ++y, ++row)
            for (int32_t x = 0; x < kWidth; ++x)
                EXPECT_EQ(expected.Row(row)[x], part->Row(y)[x]) << "row " << row << ", x " << x;

    // Parts of another frame size, or a band outside the frame, are refused.
    const int32_t wrongFrames[] = {3, 2, 2};
    EXPECT_FALSE(KitUndoFrameDeltas(pointers.data(), wrongFrames, 3, 0, kFrameHeight));
    EXPECT_FALSE(KitUndoFrameDeltas(pointers.data(), partFrames, 3, 0, kFrameHeight + 1));
}

} // namespace
