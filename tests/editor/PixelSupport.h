#pragma once
// Synthetic strips for pixel tests and access to the core's drawing surface.
#include "IGraphics.h"
#include "kit/KitBitmap.h"
#include "kit/KitSysBitmap.h"
#include "kit/KitTypes.h"

#include <cstdint>
#include <functional>

// A new bitmap whose pixel (x, y) is colour(x, y).
inline KitMemBitmap* MakeBitmap(int32_t width, int32_t height,
                                const std::function<uint32_t(int32_t, int32_t)>& colour)
{
    auto* bitmap = new KitMemBitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap->Row(y)[x] = colour(x, y);
    return bitmap;
}

inline uint32_t SurfacePixel(const IGraphics& graphics, int32_t x, int32_t y)
{
    return graphics.DrawSurface()->Row(y)[x];
}

inline void FillSurface(IGraphics& graphics, uint32_t argb)
{
    KitSysBitmap* surface = graphics.DrawSurface();
    for (int32_t y = 0; y < surface->Height(); ++y)
        for (int32_t x = 0; x < surface->Width(); ++x)
            surface->Row(y)[x] = argb;
}

// Process-wide caches outlive each test, so every test uses resource ids of its own.
constexpr int32_t kPaintIds = 9100;
constexpr int32_t kCacheIds = 9200;
constexpr int32_t kOffscreenIds = 9300;
constexpr int32_t kBenchIds = 9400;
