#pragma once
// System fonts: made from a platform-neutral description, drawn by KitCachedFont.
#include <cstdint>

// The description of a system font. The fields have the meaning and the values of the Windows
// logical font (height < 0: character height in pixels, > 0: cell height, ascent + descent;
// weight 400 normal, 700 bold; quality 3 = non-antialiased, and so on).
struct KitFontDesc
{
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    char face[32] = "Verdana";
};

// A new system font for the description, or null when none can be made. Destroy it with
// KitDestroySystemFont, or hand it to KitCachedFont::TakeSystemFont with kKitFontOwnsSystemFont.
// Windows: the HFONT from CreateFontA with exactly these fields.
// Elsewhere: a FreeType face chosen by fontconfig for the face name (a missing face such as
// Verdana falls back to the closest installed sans face), bold for weight >= 700, italic.
// Window thread or start-up; thread-safe.
void* KitCreateSystemFont(const KitFontDesc& fontDesc);
// Destroys a font from KitCreateSystemFont; null is ignored.
void KitDestroySystemFont(void* systemFont);
