/*
 * Maps the caller's rows to stored rows and manages the pixel block of plain-memory bitmaps, whose
 * constructor and Resize share one size-checked allocation path.
 */
#include "KitBitmap.h"

#include <cstdlib>

void* KitBitmap::Extension(int32_t, void*)
{
    return nullptr;
}

uint32_t* KitBitmap::Row(int32_t y) const
{
    // In a flipped bitmap of height 10, y 0 gives stored row 9.
    const int32_t storedRow = IsFlipped() ? Height() - 1 - y : y;
    return Pixels() + static_cast<intptr_t>(storedRow) * RowSpan();
}

bool KitSizeIsSane(int32_t w, int32_t h)
{
    return w > 0 && h > 0 && w <= kKitMaxWidth && h <= kKitMaxHeight;
}

uint32_t* KitAllocPixels(int32_t w, int32_t h)
{
    if (!KitSizeIsSane(w, h))
        return nullptr;
    // calloc checks the multiplication itself and hands back zeroed (transparent) pixels.
    return static_cast<uint32_t*>(
        std::calloc(static_cast<size_t>(w) * static_cast<size_t>(h), sizeof(uint32_t)));
}

KitMemBitmap::KitMemBitmap(int32_t w, int32_t h)
{
    Resize(w, h);
}

KitMemBitmap::~KitMemBitmap()
{
    std::free(pixels);
}

bool KitMemBitmap::Resize(int32_t w, int32_t h)
{
    // Allocating before freeing leaves the old pixels and size intact on failure.
    uint32_t* fresh = KitAllocPixels(w, h);
    if (!fresh)
        return false;
    std::free(pixels);
    pixels = fresh;
    width = w;
    height = h;
    return true;
}
