#pragma once
// Bitmaps of the drawing kit. Any thread may use a bitmap, but only one at a time: the kit
// takes no locks (the editor draws from its window thread only).
#include "KitTypes.h"

#include <cstdint>

// An image of 0xAARRGGBB pixels. The order of the virtual operations is part of the kit's
// binary interface: destructor, Pixels, Width, Height, RowSpan, IsFlipped, Resize,
// DeviceContext, Extension.
class KitBitmap
{
public:
    virtual ~KitBitmap() = default;

    // First pixel of the first row in memory (the top row unless IsFlipped), or null for an
    // empty bitmap. Bitmaps backed by a system surface finish pending system drawing first,
    // so the pixels are current when this returns.
    virtual uint32_t* Pixels() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Distance in pixels between the starts of two neighbouring rows in memory.
    virtual int32_t RowSpan() const = 0;
    // True when rows are stored bottom-up; every bitmap the kit makes is top-down.
    virtual bool IsFlipped() const = 0;
    // New size with all pixels transparent black (0x00000000); the old contents are not kept.
    // False when w or h is not positive or too large, or memory ran out; the bitmap is then
    // unchanged.
    virtual bool Resize(int32_t w, int32_t h) = 0;
    // The system drawing context the pixels are selected into (the HDC on Windows), or null.
    virtual void* DeviceContext() const = 0;
    // Reserved for later operations; answers null for every selector.
    virtual void* Extension(int32_t selector, void* data);

    // Row y (0 = top) as seen by the caller, whatever the storage order. y must be in range.
    uint32_t* Row(int32_t y) const;
};

// Largest width and height the kit accepts for any bitmap; keeps width x height x 4 far below
// what a size_t or an int32_t row span could overflow.
constexpr int32_t kKitMaxWidth = 16384;
constexpr int32_t kKitMaxHeight = 65536;

// A bitmap in plain memory, zeroed (transparent black) when made. A size it cannot allocate
// gives an empty 0 x 0 bitmap; nothing throws.
class KitMemBitmap : public KitBitmap
{
public:
    KitMemBitmap() = default;
    KitMemBitmap(int32_t w, int32_t h);
    ~KitMemBitmap() override;
    KitMemBitmap(const KitMemBitmap&) = delete;
    KitMemBitmap& operator=(const KitMemBitmap&) = delete;

    uint32_t* Pixels() const override { return pixels; }
    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    int32_t RowSpan() const override { return width; }
    bool IsFlipped() const override { return false; }
    bool Resize(int32_t w, int32_t h) override;
    void* DeviceContext() const override { return nullptr; }

private:
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Whether w x h is a size the kit will allocate.
bool KitSizeIsSane(int32_t w, int32_t h);
// Zeroed (transparent black) pixels for a w x h bitmap in plain memory, released with std::free;
// null when the size is not sane or memory ran out.
uint32_t* KitAllocPixels(int32_t w, int32_t h);
