// Dirty collection, painting and the drawing operations of the core (window thread).
#include "FontCache.h"
#include "IControl.h"
#include "IEffectBase.h"
#include "IGraphics.h"
#include "kit/KitBlit.h"
#include "kit/KitFont.h"
#include "kit/KitSysBitmap.h"

#include <cmath>

bool IGraphics::CollectDirtyRect(ControlRect& rect)
{
    // The redraw tick is where host sets left pending (by the audio thread, or while the lock was
    // busy) reach the controls when no other thread takes the lock, and where the effect's meters
    // take what the audio measured; it never waits.
    if (plugin)
    {
        plugin->FollowHostParameterChanges();
        plugin->EditorTick();
    }
    bool any = false;
    const int32_t count = controls.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        IControl* control = controls.Get(i);
        if (!control->NeedsDraw())
            continue;
        any = true;
        const ControlRect& own = control->Rect();
        if (rect.IsEmpty())
            rect = own;
        else if (!own.IsEmpty())
            rect = UniteRects(rect, own);
    }
    return any;
}

bool IGraphics::Paint(const ControlRect& updateRect)
{
    // The first paint of each window decodes what no editor has decoded yet, so an instance
    // whose editor never shows costs no pixels, and an image that failed is tried again when
    // the next window opens (a window handle the system reuses at once skips one retry).
    void* window = WindowHandle();
    if (!imagesTried || window != imagesTriedWindow)
    {
        imagesTried = true;
        imagesTriedWindow = window;
        DecodeImages();
    }

    DrawSurface(); // made now if this is its first use
    drawRect = updateRect;
    // List order is drawing order: the background first by plain copy, then every control that
    // meets the rectangle composited on top.
    //
    // A drawn control is marked clean before it draws: a value pushed from a host or audio thread
    // while it draws marks it dirty again and is drawn at the next tick instead of being lost.
    // A dirty control outside the rectangle stays dirty for the same reason: it became dirty
    // after the rectangle was collected, or the system asked for only part of the window, and
    // clearing its mark would leave a stale picture until its next change. Controls that can
    // never be drawn (an all-zero rectangle) are simply marked clean.
    const int32_t count = controls.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        IControl* control = controls.Get(i);
        if (RectsMeet(updateRect, control->Rect()))
        {
            control->MarkClean();
            control->Draw(this);
        }
        else if (control->Rect().IsEmpty() || !control->NeedsDraw())
        {
            control->MarkClean();
        }
    }
    return UpdateScreen(updateRect);
}

bool IGraphics::DrawBitmapFrame(const BitmapStrip& layoutStrip, const ControlRect& destRect, int32_t frame,
                                const DrawBlend* blend)
{
    const BitmapStrip strip = ShownStrip(layoutStrip);
    int32_t srcY = 0;
    if (strip.frames > 1 && frame > 1)
    {
        // Frame tops rounded to the nearest pixel, so strips whose height is not an exact
        // multiple of the frame count still start each frame where it was drawn.
        srcY = static_cast<int32_t>(static_cast<double>(strip.height) * static_cast<double>(frame - 1) /
                                        static_cast<double>(strip.frames) +
                                    0.5);
    }
    return DrawBitmapRegion(strip, destRect, 0, srcY, blend);
}

bool IGraphics::DrawBitmapRegion(const BitmapStrip& layoutStrip, const ControlRect& destRect, int32_t srcX,
                                 int32_t srcY, const DrawBlend* blend)
{
    const BitmapStrip strip = ShownStrip(layoutStrip); // a strip already shown comes back as it is
    const ControlRect clip =
        RectsMeet(destRect, drawRect) ? IntersectRects(destRect, drawRect) : ControlRect{};
    srcX += clip.left - destRect.left;
    srcY += clip.top - destRect.top;

    int mode = kKitBlitSourceAlpha;
    float weight = 1.0f;
    if (blend)
    {
        mode = blend->method == kBlendCopy ? kKitBlitCopy : kKitBlitSourceAlpha;
        weight = blend->weight;
    }

    // A rectangle that only touches the paint rectangle meets it but clips to nothing.
    KitBitmap* pixels = StripPixels(strip);
    KitSysBitmap* surface = DrawSurface();
    if (surface && pixels && clip.Width() > 0 && clip.Height() > 0)
    {
        const KitRect source{srcX, srcY, srcX + clip.Width(), srcY + clip.Height()};
        KitBlit(*surface, *pixels, clip.left, clip.top, source, weight, mode);
    }
    return true;
}

bool IGraphics::DrawStyledText(TextStyle& style, const char* text, const ControlRect& rect)
{
    if (!text || !text[0])
        return true;
    KitFont* font = style.cachedFont ? style.cachedFont : FontForStyle(style);
    if (!font)
        return false;
    // The font is shared by every editor of the process, maybe painting on other threads: the
    // colour goes with the draw, never into the font.
    const uint32_t color = PackColor(style.color);

    unsigned flags = kKitTextNoClip;
    if (style.align == 0)
        flags |= kKitTextLeft;
    else if (style.align == 1)
        flags |= kKitTextCenter;
    else
        flags |= kKitTextRight;
    if ((color >> 24) < 255)
        flags |= kKitTextHonourAlpha;
    // "No clipping" frees the text from its own rectangle, not from the paint's: the paint has
    // rebuilt only its rectangle from the background up, and ink outside it would be composited
    // a second time over the text of an earlier paint, darkening its antialiased edges by as
    // many paints as happened to cross it. Before the first paint (no rectangle yet) nothing is
    // drawn, as for bitmaps.
    if (KitSysBitmap* surface = DrawSurface())
        font->DrawTextInColor(*surface, text, -1, KitRect{rect.left, rect.top, rect.right, rect.bottom},
                              flags, KitRect{drawRect.left, drawRect.top, drawRect.right, drawRect.bottom},
                              color);
    return true;
}

KitFont* IGraphics::FontForStyle(TextStyle& style)
{
    KitFont* font = FontCacheFind(style.size, style.orientation, style.style, style.fontName);
    if (!font)
    {
        font = CreateFontForStyle(style);
        if (!font)
            return nullptr; // nothing cached: the next draw tries again
        font = FontCacheAdd(font, style.size, style.orientation, style.style, style.fontName);
    }
    style.cachedFont = font;
    return font;
}
