#include "FontCache.h"

#include "PointerList.h"
#include "kit/KitFont.h"

#include <cstring>
#include <mutex>

namespace
{
constexpr int32_t kRecordNameSize = 36;

struct FontRecord
{
    int32_t size;
    int32_t orientation;
    int32_t style;
    char fontName[kRecordNameSize];
    KitFont* font;
};

// Lives as long as the library: its destructor runs when the library is unloaded.
class FontCache
{
public:
    ~FontCache()
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int32_t i = records.Count() - 1; i >= 0; --i)
        {
            FontRecord* record = records.Get(i);
            delete record->font;
            record->font = nullptr;
        }
        records.Empty(true);
    }

    std::mutex lock;
    PointerList<FontRecord> records;
};

FontCache& Cache()
{
    static FontCache cache;
    return cache;
}

// The style's name as the record keeps it: at most 35 characters and a terminator, so a name
// that fills its 32-byte field without a terminator still compares safely.
void CopyName(char (&to)[kRecordNameSize], const char* from)
{
    std::memset(to, 0, sizeof to);
    if (from)
        std::strncpy(to, from, kFontNameSize < kRecordNameSize ? kFontNameSize : kRecordNameSize - 1);
}
} // namespace

KitFont* FontCacheFind(int32_t size, int32_t orientation, int32_t style, const char* fontName)
{
    char name[kRecordNameSize];
    CopyName(name, fontName);
    FontCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    const int32_t count = cache.records.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const FontRecord* record = cache.records.Get(i);
        if (record->size == size && record->orientation == orientation && record->style == style &&
            std::strcmp(record->fontName, name) == 0)
            return record->font;
    }
    return nullptr;
}

void FontCacheAdd(KitFont* font, int32_t size, int32_t orientation, int32_t style, const char* fontName)
{
    if (!font)
        return;
    auto* record = new FontRecord{size, orientation, style, {}, font};
    CopyName(record->fontName, fontName);
    FontCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    if (!cache.records.Add(record))
        delete record; // no memory for the record: the font stays in use by its style, uncached
}

int32_t FontCacheCount()
{
    FontCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    return cache.records.Count();
}
