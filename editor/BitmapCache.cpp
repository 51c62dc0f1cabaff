#include "BitmapCache.h"

#include "PointerList.h"
#include "kit/KitBitmap.h"

#include <mutex>

namespace
{
struct BitmapRecord
{
    int32_t resourceId;
    KitBitmap* bitmap;
};

// Lives as long as the library: its destructor runs when the library is unloaded. The mutex is
// constant-initialised, so the lock is usable before any dynamic initialisation.
class BitmapCache
{
public:
    ~BitmapCache()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int32_t i = records.Count() - 1; i >= 0; --i)
        {
            BitmapRecord* record = records.Get(i);
            delete record->bitmap;
            record->bitmap = nullptr;
        }
        records.Empty(true);
    }

    std::mutex lock;
    PointerList<BitmapRecord> records;
};

BitmapCache& Cache()
{
    static BitmapCache cache;
    return cache;
}
} // namespace

KitBitmap* BitmapCacheFind(int32_t resourceId)
{
    BitmapCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    const int32_t count = cache.records.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const BitmapRecord* record = cache.records.Get(i);
        if (record->resourceId == resourceId)
            return record->bitmap;
    }
    return nullptr;
}

void BitmapCacheAdd(KitBitmap* bitmap, int32_t resourceId)
{
    if (!bitmap)
        return;
    BitmapCache& cache = Cache();
    auto* record = new BitmapRecord{resourceId, bitmap};
    std::lock_guard<std::mutex> guard(cache.lock);
    if (!cache.records.Add(record))
        delete record; // no memory for the record: the bitmap stays usable but uncached (leaked)
}

int32_t BitmapCacheCount()
{
    BitmapCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    return cache.records.Count();
}
