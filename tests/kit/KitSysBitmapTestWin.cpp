// The Windows surface: its device context draws into the very pixels the kit blits.
#include <windows.h>

#include "KitBlit.h"
#include "KitSysBitmap.h"

#include <gtest/gtest.h>

namespace
{

TEST(KitSysBitmapWin, GdiDrawingThroughTheDeviceContextReachesThePixels)
{
    KitSysBitmap surface(16, 8);
    HDC dc = static_cast<HDC>(surface.DeviceContext());
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(PatBlt(dc, 4, 2, 3, 1, WHITENESS));
    // Top-down: row 2 in GDI is row 2 of the pixels. GDI writes colour only (alpha stays 0).
    EXPECT_EQ(surface.Row(2)[4] & 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_EQ(surface.Row(2)[6] & 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_EQ(surface.Row(2)[7], 0u);
    EXPECT_EQ(surface.Row(5)[4], 0u);
}

TEST(KitSysBitmapWin, PixelsWrittenByTheKitAreWhatGdiCopiesOut)
{
    KitSysBitmap surface(8, 8);
    KitMemBitmap red(8, 8);
    KitFill(red, KitRect{0, 0, 8, 8}, 0xFFFF0000u);
    KitBlit(surface, red, 2, 3, KitRect{0, 0, 1, 1}, 1.0f, kKitBlitCopy);
    EXPECT_EQ(GetPixel(static_cast<HDC>(surface.DeviceContext()), 2, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(static_cast<HDC>(surface.DeviceContext()), 3, 3), RGB(0, 0, 0));
}

} // namespace
