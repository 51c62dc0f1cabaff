#include "EditorTypes.h"

#include "BitmapCache.h"

#include <algorithm>
#include <cmath>

bool RectsMeet(const ControlRect& a, const ControlRect& b)
{
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    // The >= on right and bottom lets a rectangle that ends exactly where the other begins meet
    // it; the paint then draws it with an empty clip.
    return a.right >= b.left && a.left < b.right && a.bottom >= b.top && a.top < b.bottom;
}

ControlRect IntersectRects(const ControlRect& a, const ControlRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

int32_t ScaleLength(int32_t length, double scale)
{
    return static_cast<int32_t>(std::floor(static_cast<double>(length) * scale + 0.5));
}

ControlRect ScaleRect(const ControlRect& rect, double scale)
{
    if (rect.IsEmpty())
        return rect;
    const int32_t left = ScaleLength(rect.left, scale);
    const int32_t top = ScaleLength(rect.top, scale);
    return {left, top, left + ScaleLength(rect.Width(), scale), top + ScaleLength(rect.Height(), scale)};
}

ControlRect UniteRects(const ControlRect& a, const ControlRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

uint32_t PackColor(const RgbaColor& color)
{
    return (static_cast<uint32_t>(color.alpha & 0xFF) << 24) |
           (static_cast<uint32_t>(color.red & 0xFF) << 16) |
           (static_cast<uint32_t>(color.green & 0xFF) << 8) | static_cast<uint32_t>(color.blue & 0xFF);
}

KitBitmap* StripPixels(const BitmapStrip& strip)
{
    if (strip.bitmap)
        return strip.bitmap;
    return strip.image ? strip.image->Pixels() : nullptr;
}
