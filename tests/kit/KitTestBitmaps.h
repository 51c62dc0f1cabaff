#pragma once
// A bitmap with guard pixels all around it, to catch any write outside its bounds, optionally
// stored bottom-up and with a row span wider than the width.
#include "KitBitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GuardedBitmap : public KitBitmap
{
public:
    static constexpr uint32_t kGuard = 0xDEADBEEFu;
    static constexpr int32_t kMargin = 3;

    GuardedBitmap(int32_t w, int32_t h, bool flipped = false, uint32_t fill = 0)
        : width(w), height(h), span(w + 2 * kMargin + 1), flipped(flipped),
          storage(static_cast<size_t>(span) * (h + 2 * kMargin), kGuard)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                At(x, y) = fill;
    }

    uint32_t* Pixels() const override
    {
        return const_cast<uint32_t*>(storage.data()) + static_cast<size_t>(kMargin) * span + kMargin;
    }
    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    int32_t RowSpan() const override { return span; }
    bool IsFlipped() const override { return flipped; }
    bool Resize(int32_t, int32_t) override { return false; }
    void* DeviceContext() const override { return nullptr; }

    uint32_t& At(int32_t x, int32_t y) { return Row(y)[x]; }
    uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }

    // Number of storage cells outside the bitmap that no longer hold the guard value.
    int GuardsTouched() const
    {
        int touched = 0;
        for (int32_t row = 0; row < height + 2 * kMargin; ++row)
            for (int32_t column = 0; column < span; ++column)
            {
                const bool inside =
                    row >= kMargin && row < kMargin + height && column >= kMargin && column < kMargin + width;
                if (!inside && storage[static_cast<size_t>(row) * span + column] != kGuard)
                    ++touched;
            }
        return touched;
    }

private:
    int32_t width;
    int32_t height;
    int32_t span;
    bool flipped;
    std::vector<uint32_t> storage;
};
