#pragma once
// Fonts that draw text into kit bitmaps.
//
// Text is drawn at the top of the rectangle and aligned horizontally inside it. The system's own
// renderer produces coverage (GDI on Windows, drawn white on black into a scratch bitmap;
// FreeType's anti-aliased glyphs elsewhere), and the text colour is composited with that
// coverage onto the bitmap by straight-alpha source-over, so the alpha channel comes out right
// on both platforms even though GDI itself leaves alpha 0 in the pixels it draws.
#include "KitBitmap.h"
#include "KitTypes.h"

#include <cstdint>

// windows.h defines DrawText as a macro for DrawTextA/DrawTextW, which would rename the
// operation below in the files that include it. Include windows.h before this header and call
// DrawTextA by its full name there.
#ifdef DrawText
#undef DrawText
#endif

// Text flags.
constexpr unsigned kKitTextLeft = 0;
constexpr unsigned kKitTextCenter = 1;
constexpr unsigned kKitTextRight = 2;
constexpr unsigned kKitTextAlignMask = 3;
// Do not clip to the rectangle (the bitmap's edges still clip).
constexpr unsigned kKitTextNoClip = 0x100;
// Use the text colour's alpha; without this flag the colour is drawn opaque.
constexpr unsigned kKitTextHonourAlpha = 1u << 30;

// Font flags for KitCachedFont::TakeSystemFont.
constexpr unsigned kKitFontOwnsSystemFont = 512;     // destroy the system font with the KitCachedFont
constexpr unsigned kKitFontUseSystemRenderer = 1024; // draw with the system's own text renderer

class KitFont
{
public:
    virtual ~KitFont() = default;

    // 0xAARRGGBB, the colour of the DrawText calls below; the alpha counts only with
    // kKitTextHonourAlpha. Only for a font that one thread owns: a cached font is shared by every
    // editor of the process, and its users pass their colour with each draw (DrawTextInColor).
    virtual void SetTextColor(uint32_t argb) = 0;
    // Draws length bytes of text (-1: up to the terminating NUL) at the top of rect, aligned by
    // flags, in colour argb (0xAARRGGBB, the alpha counting only with kKitTextHonourAlpha),
    // touching no pixel outside clip (nor outside the bitmap). The glyphs are laid out by rect
    // alone, so drawing a line piece by piece with clips that tile it gives the pixels of one
    // unclipped draw. False when there is no font or the bitmap has no pixels; an empty text or
    // clip draws nothing and answers true. Bytes are Windows-1252 on Windows and Latin-1
    // elsewhere. Any number of threads at once, on bitmaps of their own.
    virtual bool DrawTextInColor(KitBitmap& bitmap, const char* text, int length, const KitRect& rect,
                                 unsigned flags, const KitRect& clip, uint32_t argb) = 0;
    // The same, clipped only by the bitmap's edges.
    bool DrawTextInColor(KitBitmap& bitmap, const char* text, int length, const KitRect& rect, unsigned flags,
                         uint32_t argb)
    {
        return DrawTextInColor(bitmap, text, length, rect, flags,
                               KitRect{0, 0, bitmap.Width(), bitmap.Height()}, argb);
    }
    // The same in the colour of SetTextColor.
    virtual bool DrawText(KitBitmap& bitmap, const char* text, int length, const KitRect& rect,
                          unsigned flags, const KitRect& clip) = 0;
    bool DrawText(KitBitmap& bitmap, const char* text, int length, const KitRect& rect, unsigned flags)
    {
        return DrawText(bitmap, text, length, rect, flags, KitRect{0, 0, bitmap.Width(), bitmap.Height()});
    }
    // Advance width and line height in pixels of the text; false when there is no font.
    virtual bool MeasureText(const char* text, int length, int32_t& widthPx, int32_t& heightPx) = 0;
};

// A font over one system font. Drawing and measuring from any number of threads at once (the
// system font serialises its own use); SetTextColor and TakeSystemFont only while no other thread
// uses the font.
class KitCachedFont : public KitFont
{
public:
    KitCachedFont() = default;
    ~KitCachedFont() override;
    KitCachedFont(const KitCachedFont&) = delete;
    KitCachedFont& operator=(const KitCachedFont&) = delete;

    // Makes systemFont (from KitCreateSystemFont) the font drawn with; with
    // kKitFontOwnsSystemFont it is destroyed with this object. An owned font taken before is
    // destroyed first. False for a null font.
    bool TakeSystemFont(void* systemFont, unsigned fontFlags);
    void* SystemFont() const { return systemFont; }
    unsigned FontFlags() const { return fontFlags; }
    uint32_t TextColor() const { return textColor; }

    void SetTextColor(uint32_t argb) override { textColor = argb; }
    using KitFont::DrawText;
    using KitFont::DrawTextInColor;
    bool DrawTextInColor(KitBitmap& bitmap, const char* text, int length, const KitRect& rect, unsigned flags,
                         const KitRect& clip, uint32_t argb) override;
    bool DrawText(KitBitmap& bitmap, const char* text, int length, const KitRect& rect, unsigned flags,
                  const KitRect& clip) override
    {
        return DrawTextInColor(bitmap, text, length, rect, flags, clip, textColor);
    }
    bool MeasureText(const char* text, int length, int32_t& widthPx, int32_t& heightPx) override;

private:
    void ReleaseSystemFont();

    void* systemFont = nullptr;
    unsigned fontFlags = 0;
    uint32_t textColor = 0xFF000000u;
};
