#include "KitFont.h"

#include "KitCoverage.h"
#include "KitSystemFont.h"
#include "KitSystemText.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Room around the measured line for glyphs that overhang their advance (italics, the side
// bearings of the first and last glyph).
constexpr int32_t kOverhangPx = 4;

int TextLength(const char* text, int length)
{
    if (!text)
        return 0;
    if (length < 0)
        return static_cast<int>(std::strlen(text));
    return length;
}

} // namespace

KitCachedFont::~KitCachedFont()
{
    ReleaseSystemFont();
}

void KitCachedFont::ReleaseSystemFont()
{
    if (systemFont && (fontFlags & kKitFontOwnsSystemFont))
        KitDestroySystemFont(systemFont);
    systemFont = nullptr;
    fontFlags = 0;
}

bool KitCachedFont::TakeSystemFont(void* font, unsigned flags)
{
    if (!font)
        return false;
    if (font != systemFont)
        ReleaseSystemFont();
    systemFont = font;
    fontFlags = flags;
    return true;
}

bool KitCachedFont::MeasureText(const char* text, int length, int32_t& widthPx, int32_t& heightPx)
{
    widthPx = 0;
    heightPx = 0;
    if (!systemFont)
        return false;
    return KitSystemMeasureText(systemFont, text ? text : "", TextLength(text, length), widthPx, heightPx);
}

bool KitCachedFont::DrawTextInColor(KitBitmap& bitmap, const char* text, int length, const KitRect& rect,
                                    unsigned flags, const KitRect& clip, uint32_t argb)
{
    if (!systemFont || !bitmap.Pixels())
        return false;
    const int count = TextLength(text, length);
    if (count == 0)
        return true;

    int32_t textWidth = 0, textHeight = 0;
    if (!KitSystemMeasureText(systemFont, text, count, textWidth, textHeight))
        return false;

    // The box that can receive ink: the line from the top of rect, as wide as rect or, without
    // clipping, as wide as the text wherever the alignment puts it; then cut to the bitmap.
    const unsigned align = flags & kKitTextAlignMask;
    KitRect box;
    box.top = rect.top;
    box.bottom = rect.top + textHeight + kOverhangPx;
    if (flags & kKitTextNoClip)
    {
        int64_t left = rect.left;
        if (align == kKitTextCenter)
            left = (static_cast<int64_t>(rect.left) + rect.right - textWidth) / 2;
        else if (align == kKitTextRight)
            left = static_cast<int64_t>(rect.right) - textWidth;
        box.left = static_cast<int32_t>(left - kOverhangPx);
        box.right = static_cast<int32_t>(left + textWidth + kOverhangPx);
    }
    else
    {
        box.left = rect.left;
        box.right = rect.right;
        if (box.bottom > rect.bottom)
            box.bottom = rect.bottom;
    }
    box = KitIntersect(box, KitRect{0, 0, bitmap.Width(), bitmap.Height()});
    // The whole box is rendered even when clip keeps only part of it, and only that part is
    // composited: a renderer need not draw a glyph cut by the edge of its target as it draws it
    // whole (GDI under Wine does not), and a line drawn piece by piece must be the line drawn
    // at once.
    const KitRect kept = KitIntersect(box, clip);
    if (!kept.HasArea())
        return true;

    const size_t cells = static_cast<size_t>(box.Width()) * static_cast<size_t>(box.Height());
    auto* coverage = static_cast<uint8_t*>(std::calloc(cells, 1));
    if (!coverage)
        return false;
    const bool drawn = KitSystemRenderCoverage(systemFont, text, count, rect, align, box, coverage);
    if (drawn)
    {
        const uint32_t colour = (flags & kKitTextHonourAlpha) ? argb : (argb | 0xFF000000u);
        KitCompositeCoverage(bitmap, box, coverage, colour, kept);
    }
    std::free(coverage);
    return drawn;
}
