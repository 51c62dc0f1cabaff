#pragma once
// The editor's drawing surface: a bitmap the window can copy to the screen.
//
// Windows: a top-down 32-bit DIB section selected into a memory DC of its own; DeviceContext()
// is that HDC, so GDI can draw into it and BitBlt can copy from it. Pixels() calls GdiFlush()
// first, so pixel access after GDI drawing sees finished drawing.
// Elsewhere: plain memory and no device context.
//
// Window thread (or any one thread at a time).
#include "KitBitmap.h"

#include <cstdint>

class KitSysBitmap : public KitBitmap
{
public:
    // An empty 0 x 0 bitmap when the system cannot make w x h.
    KitSysBitmap(int32_t w, int32_t h);
    ~KitSysBitmap() override;
    KitSysBitmap(const KitSysBitmap&) = delete;
    KitSysBitmap& operator=(const KitSysBitmap&) = delete;

    uint32_t* Pixels() const override;
    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    int32_t RowSpan() const override { return width; }
    bool IsFlipped() const override { return false; }
    bool Resize(int32_t w, int32_t h) override;
    void* DeviceContext() const override { return deviceContext; }

private:
    void Release();

    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    void* deviceContext = nullptr;  // HDC (Windows only)
    void* sysBitmap = nullptr;      // HBITMAP of the DIB section (Windows only)
    void* previousBitmap = nullptr; // what the DC held before our DIB was selected (Windows only)
};
