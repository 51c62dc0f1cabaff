/*
 * Blends one colour into a bitmap through a byte mask, row by row, leaving pixels untouched where
 * the combined alpha is zero.
 */
#include "KitCoverage.h"

#include "KitPixelOps.h"

void KitCompositeCoverage(KitBitmap& bitmap, const KitRect& box, const uint8_t* coverage, uint32_t argb,
                          const KitRect& area)
{
    uint32_t* base = bitmap.Pixels();
    if (!base || !area.HasArea())
        return;
    const uint32_t colourAlpha = argb >> 24;
    if (colourAlpha == 0u)
        return;
    const int32_t width = area.Width();
    for (int32_t y = area.top; y < area.bottom; ++y)
    {
        const int32_t stored = bitmap.IsFlipped() ? bitmap.Height() - 1 - y : y;
        uint32_t* row = base + static_cast<intptr_t>(stored) * bitmap.RowSpan() + area.left;
        // The mask is indexed from box's corner: with box.left 10, box.top 5, box width 20,
        // area.left 12 and y 7, the offset is 2 x 20 + 2 = 42.
        const uint8_t* cover =
            coverage + static_cast<intptr_t>(y - box.top) * box.Width() + (area.left - box.left);
        for (int32_t x = 0; x < width; ++x)
        {
            const uint32_t c = cover[x];
            if (c == 0u)
                continue;
            // Coverage 128 with colour alpha 128 gives 16384 / 255, rounded to 64.
            const uint32_t a = colourAlpha == 255u ? c : KitDiv255(c * colourAlpha);
            if (a == 0u)
                continue;
            row[x] = a == 255u ? (argb | 0xFF000000u) : KitOverPixel(argb, a, row[x]);
        }
    }
}
