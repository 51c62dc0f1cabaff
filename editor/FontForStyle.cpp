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
    // Takes quality 1 and also any unknown number, which therefore becomes non-antialiased rather
    // than the system default.
    default:
        return 3;
    }
}
} // namespace

KitFont* CreateFontForStyle(const TextStyle& style)
{
    KitFontDesc fontDesc;
    fontDesc.height = style.size;
    fontDesc.width = 0;
    // A style turned by 90 degrees gives 900 here and in orientation, so the glyphs turn together
    // with their baseline.
    fontDesc.escapement = style.orientation * 10; // tenths of a degree
    fontDesc.orientation = style.orientation * 10;
    // The style is a single choice, so bold and italic never combine: 1 gives weight 700 upright,
    // 2 gives 400 italic.
    fontDesc.weight = style.style == 1 ? kWeightBold : kWeightNormal;
    fontDesc.italic = style.style == 2;
    fontDesc.underline = false;
    fontDesc.strikeOut = false;
    fontDesc.charSet = 0;
    fontDesc.outPrecision = 0;
    fontDesc.clipPrecision = 0;
    fontDesc.quality = SystemQuality(style.quality);
    fontDesc.pitchAndFamily = 0;
    static_assert(sizeof fontDesc.face == sizeof style.fontName);
    // Copies the whole field, hence the size check above; the last byte is then overwritten
    // because a name may fill the field without a terminator.
    std::memcpy(fontDesc.face, style.fontName, sizeof fontDesc.face);
    fontDesc.face[sizeof fontDesc.face - 1] = '\0';

    auto* font = new KitCachedFont;
    void* systemFont = KitCreateSystemFont(fontDesc);
    // Both failures leave through this branch, with systemFont null if creation failed; on success
    // the flags make the font own the handle.
    if (!systemFont || !font->TakeSystemFont(systemFont, kKitFontOwnsSystemFont | kKitFontUseSystemRenderer))
    {
        KitDestroySystemFont(systemFont);
        delete font;
        return nullptr;
    }
    return font;
}
