/*
 * Checks the storage promises of two bitmap classes that share one set of accessors: reported
 * size, zeroed pixels, and rows stored top-down with no gap between them. A size refused by the
 * constructor shows as null pixels, while a size refused by Resize returns false and leaves the
 * old bitmap in place.
 */
#include "KitBitmap.h"
#include "KitSysBitmap.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

TEST(KitMemBitmap, IsZeroedTopDownMemoryOfTheAskedSize)
{
    KitMemBitmap bitmap(7, 3);
    ASSERT_NE(bitmap.Pixels(), nullptr);
    EXPECT_EQ(bitmap.Width(), 7);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.RowSpan(), 7);
    EXPECT_FALSE(bitmap.IsFlipped());
    EXPECT_EQ(bitmap.DeviceContext(), nullptr);
    EXPECT_EQ(bitmap.Extension(1, nullptr), nullptr);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(bitmap.Pixels()[i], 0u);
    // Row offsets count pixels, not bytes: 2 rows x 7 pixels = 14.
    EXPECT_EQ(bitmap.Row(2), bitmap.Pixels() + 14);
}

TEST(KitMemBitmap, RefusesSizesItCannotOrShouldNotAllocate)
{
    struct Size
    {
        int32_t w, h;
    };
    // The sides need checking one by one. As a 32-bit product INT_MAX x INT_MAX wraps to 1 and
    // INT_MIN x 2 wraps to 0, so a limit on the area alone could let them pass.
    for (Size s : {Size{0, 5}, Size{5, 0}, Size{-1, 5}, Size{kKitMaxWidth + 1, 1}, Size{1, kKitMaxHeight + 1},
                   Size{INT_MAX, INT_MAX}, Size{INT_MIN, 2}})
    {
        KitMemBitmap bitmap(s.w, s.h);
        EXPECT_EQ(bitmap.Pixels(), nullptr) << s.w << "x" << s.h;
        EXPECT_EQ(bitmap.Width(), 0);
        EXPECT_EQ(bitmap.Height(), 0);
    }
}

TEST(KitMemBitmap, FailedResizeKeepsTheBitmapAsItWas)
{
    KitMemBitmap bitmap(2, 2);
    // Index 3 exists both in 2 x 2 and in 5 x 1, so one marker shows that a failed resize keeps
    // the pixels and a successful one clears them.
    bitmap.Pixels()[3] = 0xFF00FF00u;
    EXPECT_FALSE(bitmap.Resize(0, 4));
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Pixels()[3], 0xFF00FF00u);
    EXPECT_TRUE(bitmap.Resize(5, 1));
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 1);
    EXPECT_EQ(bitmap.Pixels()[3], 0u);
}

TEST(KitSysBitmap, IsATopDownSurfaceOfTheAskedSize)
{
    KitSysBitmap surface(326, 518);
    ASSERT_NE(surface.Pixels(), nullptr);
    EXPECT_EQ(surface.Width(), 326);
    EXPECT_EQ(surface.Height(), 518);
    EXPECT_EQ(surface.RowSpan(), 326);
    EXPECT_FALSE(surface.IsFlipped());
#ifdef _WIN32
    EXPECT_NE(surface.DeviceContext(), nullptr);
#else
    EXPECT_EQ(surface.DeviceContext(), nullptr);
#endif
    // Zeroed, and every pixel of the last row is writable.
    EXPECT_EQ(surface.Row(517)[325], 0u);
    surface.Row(517)[325] = 0xFFFFFFFFu;
    // Row 517, column 325 is 517 x 326 + 325, the last index of the block.
    EXPECT_EQ(surface.Pixels()[326 * 518 - 1], 0xFFFFFFFFu);
}

TEST(KitSysBitmap, ResizesAndRefusesBadSizes)
{
    KitSysBitmap surface(4, 4);
    EXPECT_FALSE(surface.Resize(-4, 4));
    EXPECT_EQ(surface.Width(), 4);
    EXPECT_TRUE(surface.Resize(10, 2));
    EXPECT_EQ(surface.Width(), 10);
    EXPECT_EQ(surface.Height(), 2);
    EXPECT_NE(surface.Pixels(), nullptr);
    KitSysBitmap none(0, 0);
    EXPECT_EQ(none.Pixels(), nullptr);
    EXPECT_EQ(none.DeviceContext(), nullptr);
}

} // namespace
