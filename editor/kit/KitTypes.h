#pragma once
// Plain records of the drawing kit: the rectangle and the pixel format.
//
// A pixel is a 32-bit value 0xAARRGGBB (bytes blue, green, red, alpha in memory on the
// little-endian machines we build for). Alpha is straight, not premultiplied. Rows run top to
// bottom unless a bitmap says it is flipped.
#include <cstdint>

// Pixel rectangle: left and top inclusive, right and bottom exclusive.
struct KitRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool HasArea() const { return right > left && bottom > top; }
};

// The intersection of a and b; it has no area when they do not overlap.
inline KitRect KitIntersect(const KitRect& a, const KitRect& b)
{
    KitRect r;
    r.left = a.left > b.left ? a.left : b.left;
    r.top = a.top > b.top ? a.top : b.top;
    r.right = a.right < b.right ? a.right : b.right;
    r.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    return r;
}

constexpr uint32_t KitArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a & 0xFFu) << 24 | (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu);
}
constexpr uint32_t KitAlphaOf(uint32_t argb)
{
    return argb >> 24;
}
constexpr uint32_t KitRedOf(uint32_t argb)
{
    return (argb >> 16) & 0xFFu;
}
constexpr uint32_t KitGreenOf(uint32_t argb)
{
    return (argb >> 8) & 0xFFu;
}
constexpr uint32_t KitBlueOf(uint32_t argb)
{
    return argb & 0xFFu;
}
