// The drawing surface as a GDI DIB section, so the window can BitBlt it to the screen and GDI
// can draw into it directly.
#include <windows.h>

#include "KitSysBitmap.h"

#include <cstring>

KitSysBitmap::KitSysBitmap(int32_t w, int32_t h)
{
    Resize(w, h);
}

KitSysBitmap::~KitSysBitmap()
{
    Release();
}

uint32_t* KitSysBitmap::Pixels() const
{
    // GDI may batch drawing into the DIB; finish it before anyone reads or writes the bits.
    if (pixels)
        GdiFlush();
    return pixels;
}

void KitSysBitmap::Release()
{
    if (deviceContext)
    {
        SelectObject(static_cast<HDC>(deviceContext), static_cast<HGDIOBJ>(previousBitmap));
        DeleteDC(static_cast<HDC>(deviceContext));
    }
    if (sysBitmap)
        DeleteObject(static_cast<HGDIOBJ>(sysBitmap));
    deviceContext = nullptr;
    sysBitmap = nullptr;
    previousBitmap = nullptr;
    pixels = nullptr;
    width = 0;
    height = 0;
}

bool KitSysBitmap::Resize(int32_t w, int32_t h)
{
    if (!KitSizeIsSane(w, h))
        return false;

    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // negative: rows top-down, like every kit bitmap
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits)
    {
        if (dib)
            DeleteObject(dib);
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
    {
        DeleteObject(dib);
        return false;
    }
    HGDIOBJ previous = SelectObject(dc, dib);

    Release();
    // A new DIB section is zero-filled, which is transparent black in our format.
    deviceContext = dc;
    sysBitmap = dib;
    previousBitmap = previous;
    pixels = static_cast<uint32_t*>(bits);
    width = w;
    height = h;
    return true;
}
