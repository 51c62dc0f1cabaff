// The system font description of a text style.
#include "FontCache.h"
#include "kit/KitFont.h"
#include "kit/KitSystemFont.h"

#include <cstring>

namespace
{
constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;

// The system's quality codes: 0 default, 3 non-antialiased, 4 antialiased, 5 ClearType.
int SystemQuality(int32_t quality)
{
    switch (quality)
    {
    case 0:
        return 0;
    case 2:
        return 4;
    case 3:
        return 5;
    default:
        return 3;
    }
}
} // namespace

KitFont* CreateFontForStyle(const TextStyle& style)
{
    KitFontSpec spec;
    spec.height = style.size;
    spec.width = 0;
    spec.escapement = style.orientation * 10; // tenths of a degree
    spec.orientation = style.orientation * 10;
    spec.weight = style.style == 1 ? kWeightBold : kWeightNormal;
    spec.italic = style.style == 2;
    spec.underline = false;
    spec.strikeOut = false;
    spec.charSet = 0;
    spec.outPrecision = 0;
    spec.clipPrecision = 0;
    spec.quality = SystemQuality(style.quality);
    spec.pitchAndFamily = 0;
    static_assert(sizeof spec.face == sizeof style.fontName);
    std::memcpy(spec.face, style.fontName, sizeof spec.face);
    spec.face[sizeof spec.face - 1] = '\0';

    auto* font = new KitCachedFont;
    void* systemFont = KitCreateSystemFont(spec);
    if (!systemFont || !font->TakeSystemFont(systemFont, kKitFontOwnsSystemFont | kKitFontUseSystemRenderer))
    {
        KitDestroySystemFont(systemFont);
        delete font;
        return nullptr;
    }
    return font;
}
