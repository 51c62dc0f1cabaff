#pragma once
// Process-wide cache of images keyed by resource id, shared by every editor of every plug-in
// instance. An image enters the cache with its size alone, read from the file's header, so an
// editor can be laid out without decoding anything; its pixels follow when a window first
// paints it. The cache owns every image and its pixels and destroys them when the library is
// unloaded; nothing is removed before that (see ProcessCache.h).
#include <atomic>
#include <cstdint>

class KitBitmap;

// An image the process knows: its size, and its pixels once some editor decoded them.
class CachedImage
{
public:
    CachedImage(int32_t width, int32_t height) : width(width), height(height) {}
    ~CachedImage();
    CachedImage(const CachedImage&) = delete;
    CachedImage& operator=(const CachedImage&) = delete;

    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    // Any thread. The decoded pixels, or null until a decode succeeded. Never changes once set.
    KitBitmap* Pixels() const { return pixels.load(std::memory_order_acquire); }
    // Any thread. Takes ownership of a decoded bitmap. The first bitmap of the image's size is
    // kept; a later one (another editor decoded the same image at the same time), one of another
    // size and null are refused and deleted. True when the image has its pixels afterwards.
    bool Publish(KitBitmap* bitmap);

private:
    const int32_t width;
    const int32_t height;
    std::atomic<KitBitmap*> pixels{nullptr};
};

// Any thread. The image cached under resourceId, or null.
CachedImage* BitmapCacheFind(int32_t resourceId);
// Any thread. Takes ownership of image and returns the image cached under resourceId from now
// on: image itself, or the one another thread cached first (image is then deleted).
CachedImage* BitmapCacheAdd(CachedImage* image, int32_t resourceId);
// Number of cached images, and of those whose pixels are decoded; for diagnostics and tests.
int32_t BitmapCacheCount();
int32_t BitmapCacheDecodedCount();
