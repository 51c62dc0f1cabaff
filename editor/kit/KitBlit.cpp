#include "KitBlit.h"

#include "KitPixelOps.h"

#include <cmath>
#include <cstring>

namespace
{

// The part of a blit that survives clipping, in pixels of both bitmaps.
struct ClippedBlit
{
    int32_t srcX, srcY, dstX, dstY, width, height;
};

// Clips in 64 bits so that extreme coordinates cannot overflow while being moved around.
bool Clip(const KitBitmap& dest, const KitBitmap& src, int x, int y, const KitRect& srcRect, ClippedBlit& out)
{
    int64_t sl = srcRect.left, st = srcRect.top, sr = srcRect.right, sb = srcRect.bottom;
    int64_t dx = x, dy = y;
    // Source edges: moving the source's left/top edge inwards moves the target with it.
    if (sl < 0)
    {
        dx -= sl;
        sl = 0;
    }
    if (st < 0)
    {
        dy -= st;
        st = 0;
    }
    if (sr > src.Width())
        sr = src.Width();
    if (sb > src.Height())
        sb = src.Height();
    // Destination edges.
    if (dx < 0)
    {
        sl -= dx;
        dx = 0;
    }
    if (dy < 0)
    {
        st -= dy;
        dy = 0;
    }
    if (sr - sl > dest.Width() - dx)
        sr = sl + dest.Width() - dx;
    if (sb - st > dest.Height() - dy)
        sb = st + dest.Height() - dy;
    if (sr <= sl || sb <= st)
        return false;
    out = {static_cast<int32_t>(sl), static_cast<int32_t>(st),      static_cast<int32_t>(dx),
           static_cast<int32_t>(dy), static_cast<int32_t>(sr - sl), static_cast<int32_t>(sb - st)};
    return true;
}

uint32_t* RowOf(const KitBitmap& bitmap, uint32_t* base, int32_t y)
{
    const int32_t stored = bitmap.IsFlipped() ? bitmap.Height() - 1 - y : y;
    return base + static_cast<intptr_t>(stored) * bitmap.RowSpan();
}

// Source-over of one row. weight8 is 1..255; at 255 the source alpha is used as it is.
void OverRow(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t weight8)
{
    if (weight8 == 255u)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const uint32_t s = src[i];
            const uint32_t a = s >> 24;
            if (a == 0u)
                continue;
            dst[i] = a == 255u ? s : KitOverPixel(s, a, dst[i]);
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        const uint32_t s = src[i];
        const uint32_t a = KitDiv255((s >> 24) * weight8);
        if (a == 0u)
            continue;
        dst[i] = KitOverPixel(s, a, dst[i]);
    }
}

void LerpRow(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t weight8)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] = KitLerpPixel(src[i], weight8, dst[i]);
}

void BlendRow(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t weight8, int mode)
{
    if (mode == kKitBlitCopy)
    {
        if (weight8 == 255u)
            std::memmove(dst, src, static_cast<size_t>(n) * sizeof(uint32_t));
        else
            LerpRow(dst, src, n, weight8);
    }
    else
    {
        OverRow(dst, src, n, weight8);
    }
}

// A row whose source and destination overlap in memory (the same row of one bitmap). The source
// is staged through a small stack buffer, taking chunks from the end that moves away from the
// destination, so no source pixel is read after it was overwritten.
void BlendOverlappingRow(uint32_t* dst, const uint32_t* src, int32_t n, uint32_t weight8, int mode)
{
    constexpr int32_t kChunk = 256;
    uint32_t staged[kChunk];
    if (dst > src)
    {
        for (int32_t end = n; end > 0; end -= kChunk)
        {
            const int32_t start = end > kChunk ? end - kChunk : 0;
            std::memcpy(staged, src + start, static_cast<size_t>(end - start) * sizeof(uint32_t));
            BlendRow(dst + start, staged, end - start, weight8, mode);
        }
    }
    else
    {
        for (int32_t start = 0; start < n; start += kChunk)
        {
            const int32_t count = n - start < kChunk ? n - start : kChunk;
            std::memcpy(staged, src + start, static_cast<size_t>(count) * sizeof(uint32_t));
            BlendRow(dst + start, staged, count, weight8, mode);
        }
    }
}

} // namespace

bool KitBlit(KitBitmap& dest, const KitBitmap& src, int x, int y, const KitRect& srcRect, float weight,
             int mode)
{
    if (mode != kKitBlitCopy && mode != kKitBlitSourceAlpha)
        return false;
    if (!(weight > 0.0f)) // also rejects NaN
        return true;
    const uint32_t weight8 = weight >= 1.0f ? 255u : static_cast<uint32_t>(std::lround(weight * 255.0f));
    if (weight8 == 0u)
        return true;

    ClippedBlit c;
    if (!Clip(dest, src, x, y, srcRect, c))
        return true;
    uint32_t* dstBase = dest.Pixels();
    uint32_t* srcBase = src.Pixels();
    if (!dstBase || !srcBase)
        return true;

    // Within one bitmap, walk the rows away from the direction of the move so that each source
    // row is read before the blit overwrites it.
    const bool sameBitmap = dstBase == srcBase;
    const bool bottomUp = sameBitmap && c.dstY > c.srcY;
    for (int32_t i = 0; i < c.height; ++i)
    {
        const int32_t row = bottomUp ? c.height - 1 - i : i;
        uint32_t* d = RowOf(dest, dstBase, c.dstY + row) + c.dstX;
        const uint32_t* s = RowOf(src, srcBase, c.srcY + row) + c.srcX;
        if (sameBitmap && c.dstY == c.srcY)
            BlendOverlappingRow(d, s, c.width, weight8, mode);
        else
            BlendRow(d, s, c.width, weight8, mode);
    }
    return true;
}

void KitFill(KitBitmap& bitmap, const KitRect& rect, uint32_t argb)
{
    uint32_t* base = bitmap.Pixels();
    if (!base)
        return;
    const KitRect r = KitIntersect(rect, KitRect{0, 0, bitmap.Width(), bitmap.Height()});
    if (!r.HasArea())
        return;
    for (int32_t y = r.top; y < r.bottom; ++y)
    {
        uint32_t* row = RowOf(bitmap, base, y);
        for (int32_t x = r.left; x < r.right; ++x)
            row[x] = argb;
    }
}
