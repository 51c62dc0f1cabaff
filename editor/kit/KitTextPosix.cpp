// Text through FreeType, with the face chosen by fontconfig. Escapement and orientation are
// not applied: lines are always horizontal.
//
// Each system font owns its FreeType library and face, since FreeType objects may not be used
// from two threads at once; a mutex per font serialises its own use. Glyphs are laid out on a
// baseline at the top of the line plus the ascender and rendered as 8-bit gray coverage
// (1-bit for non-antialiased quality), combined by taking the larger coverage where glyphs meet.
// The bytes of the text are Latin-1 code points. The libraries are bound when the first font is
// made (KitFontLibraries.h); without them no font is made, so no text is measured or drawn.
#include "KitFontLibraries.h"
#include "KitSystemFont.h"
#include "KitSystemText.h"

#include <mutex>
#include <new>

namespace
{

// Reached only through a font, and a font is made only once the functions are bound.
const KitFontFunctions& Fn()
{
    return *KitFontFunctionsBound();
}

constexpr int kNonAntialiasedQuality = 3; // the logical-font value of non-antialiased text
constexpr int kBoldWeight = 700;
constexpr int kDefaultHeightPx = 12; // a height of 0 asks for the default size

struct FreeTypeFont
{
    std::mutex mutex;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    bool synthBold = false;    // the matched face is lighter than asked for
    bool synthOblique = false; // the matched face is upright where italic was asked for
    bool mono = false;
    bool underline = false;
    bool strikeOut = false;
    int32_t ascenderPx = 0;
    int32_t descenderPx = 0; // below the baseline, positive

    ~FreeTypeFont()
    {
        if (face)
            Fn().FT_Done_Face(face);
        if (library)
            Fn().FT_Done_FreeType(library);
    }
};

// fontconfig's configuration is shared by the process; matching is rare, so one lock will do.
std::mutex& FontconfigMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The file and face index fontconfig picks for the description, with the weight and slant it found.
bool MatchFace(const KitFontDesc& fontDesc, FcChar8** file, int* index, int* weight, int* slant)
{
    std::lock_guard<std::mutex> hold(FontconfigMutex());
    FcPattern* pattern = Fn().FcPatternCreate();
    if (!pattern)
        return false;
    char face[sizeof(fontDesc.face) + 1] = {};
    for (size_t i = 0; i < sizeof(fontDesc.face) && fontDesc.face[i]; ++i)
        face[i] = fontDesc.face[i];
    if (face[0])
        Fn().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    // A family that is not installed falls back to the closest sans face, not to a serif default.
    Fn().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    Fn().FcPatternAddInteger(pattern, FC_WEIGHT,
                             fontDesc.weight >= kBoldWeight ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    Fn().FcPatternAddInteger(pattern, FC_SLANT, fontDesc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    Fn().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    Fn().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    Fn().FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* match = Fn().FcFontMatch(nullptr, pattern, &result);
    Fn().FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    bool found = Fn().FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found)
    {
        *file = Fn().FcStrCopy(path);
        found = *file != nullptr;
    }
    if (Fn().FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
        *index = 0;
    if (Fn().FcPatternGetInteger(match, FC_WEIGHT, 0, weight) != FcResultMatch)
        *weight = FC_WEIGHT_REGULAR;
    if (Fn().FcPatternGetInteger(match, FC_SLANT, 0, slant) != FcResultMatch)
        *slant = FC_SLANT_ROMAN;
    Fn().FcPatternDestroy(match);
    return found;
}

// A negative height is the em size; a positive one the whole cell, ascender + descender, as
// for the system's logical fonts.
bool SetSize(FT_Face face, int height)
{
    if (height == 0)
        height = kDefaultHeightPx;
    FT_Size_RequestRec request = {};
    request.type = height < 0 ? FT_SIZE_REQUEST_TYPE_NOMINAL : FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = static_cast<FT_Long>(height < 0 ? -height : height) * 64;
    if (Fn().FT_Request_Size(face, &request) == 0)
        return true;
    return face->num_fixed_sizes > 0 && Fn().FT_Select_Size(face, 0) == 0;
}

FT_Int32 LoadFlags(const FreeTypeFont& font)
{
    return font.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
}

// Loads the glyph for one byte with the synthetic styles applied; the slot holds its outline
// (or bitmap) and its advance afterwards.
bool LoadGlyph(FreeTypeFont& font, unsigned char byte, FT_UInt* glyphIndex)
{
    *glyphIndex = Fn().FT_Get_Char_Index(font.face, byte);
    if (Fn().FT_Load_Glyph(font.face, *glyphIndex, LoadFlags(font)) != 0)
        return false;
    if (font.synthOblique)
        Fn().FT_GlyphSlot_Oblique(font.face->glyph);
    if (font.synthBold)
        Fn().FT_GlyphSlot_Embolden(font.face->glyph);
    return true;
}

FT_Pos Kerning(FreeTypeFont& font, FT_UInt previous, FT_UInt current)
{
    if (!previous || !FT_HAS_KERNING(font.face))
        return 0;
    FT_Vector delta = {};
    if (Fn().FT_Get_Kerning(font.face, previous, current, FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return delta.x;
}

// Advance width of the line in 26.6 fixed point. Caller holds font.mutex.
FT_Pos MeasureLocked(FreeTypeFont& font, const char* text, int length)
{
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    for (int i = 0; i < length; ++i)
    {
        FT_UInt glyph = 0;
        if (!LoadGlyph(font, static_cast<unsigned char>(text[i]), &glyph))
            continue;
        pen += Kerning(font, previous, glyph) + font.face->glyph->advance.x;
        previous = glyph;
    }
    return pen;
}

int32_t RoundPos(FT_Pos value)
{
    return static_cast<int32_t>((value + 32) >> 6);
}

void MergeGlyph(const FT_Bitmap& glyph, int32_t left, int32_t top, const KitRect& box, uint8_t* coverage)
{
    const int32_t boxWidth = box.Width();
    for (int32_t row = 0; row < static_cast<int32_t>(glyph.rows); ++row)
    {
        const int32_t y = top + row;
        if (y < box.top || y >= box.bottom)
            continue;
        const unsigned char* source = glyph.buffer + static_cast<intptr_t>(row) * glyph.pitch;
        uint8_t* target = coverage + static_cast<intptr_t>(y - box.top) * boxWidth;
        for (int32_t column = 0; column < static_cast<int32_t>(glyph.width); ++column)
        {
            const int32_t x = left + column;
            if (x < box.left || x >= box.right)
                continue;
            uint8_t value = 0;
            if (glyph.pixel_mode == FT_PIXEL_MODE_MONO)
                value = (source[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
            else
                value = source[column];
            uint8_t& cell = target[x - box.left];
            if (value > cell)
                cell = value;
        }
    }
}

// A solid line from x0 to x1 with its top at y, thickness rows, clipped to box.
void FillLine(int32_t x0, int32_t x1, int32_t y, int32_t thickness, const KitRect& box, uint8_t* coverage)
{
    for (int32_t row = y; row < y + thickness; ++row)
    {
        if (row < box.top || row >= box.bottom)
            continue;
        for (int32_t x = x0 < box.left ? box.left : x0; x < x1 && x < box.right; ++x)
            coverage[static_cast<intptr_t>(row - box.top) * box.Width() + x - box.left] = 255;
    }
}

void DrawDecorations(FreeTypeFont& font, int32_t x0, int32_t x1, int32_t baseline, const KitRect& box,
                     uint8_t* coverage)
{
    const FT_Fixed scale = font.face->size->metrics.y_scale;
    const int32_t thickness = [&]
    {
        const int32_t t = RoundPos(Fn().FT_MulFix(font.face->underline_thickness, scale));
        return t > 0 ? t : 1;
    }();
    if (font.underline)
        FillLine(x0, x1, baseline - RoundPos(Fn().FT_MulFix(font.face->underline_position, scale)), thickness,
                 box, coverage);
    if (font.strikeOut)
    {
        auto* os2 = static_cast<TT_OS2*>(Fn().FT_Get_Sfnt_Table(font.face, FT_SFNT_OS2));
        const int32_t height = os2 && os2->yStrikeoutPosition > 0
                                   ? RoundPos(Fn().FT_MulFix(os2->yStrikeoutPosition, scale))
                                   : font.ascenderPx / 3;
        FillLine(x0, x1, baseline - height, thickness, box, coverage);
    }
}

} // namespace

void* KitCreateSystemFont(const KitFontDesc& fontDesc)
{
    if (!KitFontFunctionsBound())
        return nullptr;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (!MatchFace(fontDesc, &file, &index, &weight, &slant))
        return nullptr;

    auto* font = new (std::nothrow) FreeTypeFont;
    bool ok = font && Fn().FT_Init_FreeType(&font->library) == 0 &&
              Fn().FT_New_Face(font->library, reinterpret_cast<const char*>(file), index, &font->face) == 0 &&
              SetSize(font->face, fontDesc.height);
    Fn().FcStrFree(file);
    if (!ok)
    {
        delete font;
        return nullptr;
    }
    font->synthBold = fontDesc.weight >= kBoldWeight && weight < FC_WEIGHT_DEMIBOLD;
    font->synthOblique = fontDesc.italic && slant == FC_SLANT_ROMAN;
    font->mono = fontDesc.quality == kNonAntialiasedQuality;
    font->underline = fontDesc.underline;
    font->strikeOut = fontDesc.strikeOut;
    const FT_Size_Metrics& metrics = font->face->size->metrics;
    font->ascenderPx = static_cast<int32_t>((metrics.ascender + 63) >> 6);
    font->descenderPx = static_cast<int32_t>((-metrics.descender + 63) >> 6);
    return font;
}

void KitDestroySystemFont(void* systemFont)
{
    delete static_cast<FreeTypeFont*>(systemFont);
}

bool KitSystemMeasureText(void* systemFont, const char* text, int length, int32_t& widthPx, int32_t& heightPx)
{
    auto* font = static_cast<FreeTypeFont*>(systemFont);
    if (!font)
        return false;
    std::lock_guard<std::mutex> hold(font->mutex);
    widthPx = RoundPos(MeasureLocked(*font, text, length));
    heightPx = font->ascenderPx + font->descenderPx;
    return true;
}

bool KitSystemRenderCoverage(void* systemFont, const char* text, int length, const KitRect& layoutRect,
                             unsigned align, const KitRect& box, uint8_t* coverage)
{
    auto* font = static_cast<FreeTypeFont*>(systemFont);
    if (!font)
        return false;
    std::lock_guard<std::mutex> hold(font->mutex);

    const int32_t width = RoundPos(MeasureLocked(*font, text, length));
    int64_t startX = layoutRect.left;
    if (align == 1)
        startX = (static_cast<int64_t>(layoutRect.left) + layoutRect.right - width) / 2;
    else if (align == 2)
        startX = static_cast<int64_t>(layoutRect.right) - width;
    const int32_t baseline = layoutRect.top + font->ascenderPx;
    const FT_Render_Mode mode = font->mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;

    FT_Pos pen = static_cast<FT_Pos>(startX) * 64;
    FT_UInt previous = 0;
    for (int i = 0; i < length; ++i)
    {
        FT_UInt glyph = 0;
        if (!LoadGlyph(*font, static_cast<unsigned char>(text[i]), &glyph))
            continue;
        pen += Kerning(*font, previous, glyph);
        previous = glyph;
        FT_GlyphSlot slot = font->face->glyph;
        const FT_Pos advance = slot->advance.x;
        if (Fn().FT_Render_Glyph(slot, mode) == 0)
            MergeGlyph(slot->bitmap, RoundPos(pen) + slot->bitmap_left, baseline - slot->bitmap_top, box,
                       coverage);
        pen += advance;
    }
    if (font->underline || font->strikeOut)
        DrawDecorations(*font, static_cast<int32_t>(startX), RoundPos(pen), baseline, box, coverage);
    return true;
}
