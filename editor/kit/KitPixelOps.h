#pragma once
// Per-pixel arithmetic shared by the blits and the text compositing. Everything is 8-bit
// integer arithmetic with rounding to nearest.
#include <cstdint>

// round(x / 255) for 0 <= x <= 65535 without a division: adding 128 centres the rounding, and
// (v + (v >> 8)) >> 8 equals v / 255 for these v to within the truncation that the +128 makes
// into a rounding. Exact for the whole range (the tests check it against a division).
constexpr uint32_t KitDiv255(uint32_t x)
{
    const uint32_t v = x + 128u;
    return (v + (v >> 8)) >> 8;
}

// Straight-alpha source-over of colour src (its own alpha ignored) at alpha a (0..255) onto dst.
// With an opaque dst this is out = (src x a + dst x (255 - a)) / 255 per colour channel and
// alpha 255; under a translucent dst each channel is the alpha-weighted mean
// (src x a x 255 + dst x dstA x (255 - a)) / (outA x 255), outA = a + dstA x (255 - a) / 255.
inline uint32_t KitOverPixel(uint32_t src, uint32_t a, uint32_t dst)
{
    const uint32_t dstA = dst >> 24;
    if (dstA == 255u)
    {
        // Red and blue travel together in the low and high half: each lane stays below 65536.
        const uint32_t na = 255u - a;
        uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * na + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        uint32_t g = ((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * na + 128u;
        g = (g + (g >> 8)) >> 8;
        return 0xFF000000u | rb | g << 8;
    }
    const uint32_t na = 255u - a;
    const uint32_t srcW = a * 255u;     // weight of the source, scaled by 255 x 255
    const uint32_t dstW = dstA * na;    // weight of the destination, same scale
    const uint32_t total = srcW + dstW; // outA x 255
    if (total == 0u)
        return 0u;
    const uint32_t half = total / 2u;
    const uint32_t r = (((src >> 16) & 0xFFu) * srcW + ((dst >> 16) & 0xFFu) * dstW + half) / total;
    const uint32_t g = (((src >> 8) & 0xFFu) * srcW + ((dst >> 8) & 0xFFu) * dstW + half) / total;
    const uint32_t b = ((src & 0xFFu) * srcW + (dst & 0xFFu) * dstW + half) / total;
    const uint32_t outA = a + KitDiv255(dstA * na);
    return outA << 24 | r << 16 | g << 8 | b;
}

// Every channel src x w + dst x (255 - w), w 0..255.
inline uint32_t KitLerpPixel(uint32_t src, uint32_t w, uint32_t dst)
{
    const uint32_t nw = 255u - w;
    uint32_t rb = (src & 0x00FF00FFu) * w + (dst & 0x00FF00FFu) * nw + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((src >> 8) & 0x00FF00FFu) * w + ((dst >> 8) & 0x00FF00FFu) * nw + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    return rb | ag << 8;
}
