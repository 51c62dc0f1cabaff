#include "FontCache.h"

#include "ProcessCache.h"
#include "kit/KitFont.h"

#include <cstring>

namespace
{
constexpr int32_t kKeyNameSize = 36;

// What tells two fonts apart; colour, alignment and quality are drawing settings of a style.
struct FontKey
{
    int32_t size;
    int32_t orientation;
    int32_t style;
    char fontName[kKeyNameSize];

    bool operator==(const FontKey& other) const
    {
        return size == other.size && orientation == other.orientation && style == other.style &&
               std::strcmp(fontName, other.fontName) == 0;
    }
};

// The style's name as the key keeps it: at most 35 characters and a terminator, so a name that
// fills its 32-byte field without a terminator still compares safely.
FontKey MakeKey(int32_t size, int32_t orientation, int32_t style, const char* fontName)
{
    FontKey key{size, orientation, style, {}};
    if (fontName)
        std::strncpy(key.fontName, fontName, kFontNameSize < kKeyNameSize ? kFontNameSize : kKeyNameSize - 1);
    return key;
}

ProcessCache<FontKey, KitFont>& Cache()
{
    static ProcessCache<FontKey, KitFont> cache;
    return cache;
}
} // namespace

KitFont* FontCacheFind(int32_t size, int32_t orientation, int32_t style, const char* fontName)
{
    return Cache().Find(MakeKey(size, orientation, style, fontName));
}

KitFont* FontCacheAdd(KitFont* font, int32_t size, int32_t orientation, int32_t style, const char* fontName)
{
    return Cache().Add(MakeKey(size, orientation, style, fontName), font);
}

int32_t FontCacheCount()
{
    return Cache().Count();
}
