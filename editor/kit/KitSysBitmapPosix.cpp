// Without a windowing system of our own, the drawing surface is plain memory.
#include "KitSysBitmap.h"

#include <cstdlib>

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
    return pixels;
}

void KitSysBitmap::Release()
{
    std::free(pixels);
    pixels = nullptr;
    width = 0;
    height = 0;
}

bool KitSysBitmap::Resize(int32_t w, int32_t h)
{
    uint32_t* fresh = KitAllocPixels(w, h);
    if (!fresh)
        return false;
    Release();
    pixels = fresh;
    width = w;
    height = h;
    return true;
}
