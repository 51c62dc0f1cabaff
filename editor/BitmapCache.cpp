#include "BitmapCache.h"

#include "ProcessCache.h"
#include "kit/KitBitmap.h"

namespace
{
ProcessCache<int32_t, CachedImage>& Cache()
{
    static ProcessCache<int32_t, CachedImage> cache;
    return cache;
}
} // namespace

CachedImage::~CachedImage()
{
    delete pixels.load(std::memory_order_acquire);
}

bool CachedImage::Publish(KitBitmap* bitmap)
{
    // The layout was made from the header's size; pixels of any other size would be drawn with
    // the wrong frame rectangles.
    if (!bitmap || bitmap->Width() != width || bitmap->Height() != height || !bitmap->Pixels())
    {
        delete bitmap;
        return Pixels() != nullptr;
    }
    KitBitmap* expected = nullptr;
    if (!pixels.compare_exchange_strong(expected, bitmap, std::memory_order_acq_rel))
        delete bitmap;
    return true;
}

CachedImage* BitmapCacheFind(int32_t resourceId)
{
    return Cache().Find(resourceId);
}

CachedImage* BitmapCacheAdd(CachedImage* image, int32_t resourceId)
{
    return Cache().Add(resourceId, image);
}

int32_t BitmapCacheCount()
{
    return Cache().Count();
}

int32_t BitmapCacheDecodedCount()
{
    return Cache().CountIf([](const CachedImage& image) { return image.Pixels() != nullptr; });
}
