// Text through GDI.
//
// GDI writes alpha 0 into every pixel it draws, so it never draws into the caller's bitmap:
// the line is drawn white on black into a scratch DIB the size of the box, and the gray level
// of each scratch pixel is the coverage with which the text colour is composited afterwards.
// Window thread; every call makes its own memory DC, so fonts may be shared between editors.
#include <windows.h>

#include "KitSystemFont.h"
#include "KitSystemText.h"

#include <cstring>

void* KitCreateSystemFont(const KitFontDesc& fontDesc)
{
    char face[sizeof(fontDesc.face) + 1] = {};
    std::memcpy(face, fontDesc.face, sizeof(fontDesc.face)); // the extra byte guarantees the terminator
    HFONT font =
        CreateFontA(fontDesc.height, fontDesc.width, fontDesc.escapement, fontDesc.orientation,
                    fontDesc.weight, fontDesc.italic ? TRUE : FALSE, fontDesc.underline ? TRUE : FALSE,
                    fontDesc.strikeOut ? TRUE : FALSE, static_cast<DWORD>(fontDesc.charSet),
                    static_cast<DWORD>(fontDesc.outPrecision), static_cast<DWORD>(fontDesc.clipPrecision),
                    static_cast<DWORD>(fontDesc.quality), static_cast<DWORD>(fontDesc.pitchAndFamily), face);
    return font;
}

void KitDestroySystemFont(void* systemFont)
{
    if (systemFont)
        DeleteObject(static_cast<HGDIOBJ>(systemFont));
}

bool KitSystemMeasureText(void* systemFont, const char* text, int length, int32_t& widthPx, int32_t& heightPx)
{
    if (!systemFont)
        return false;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    HGDIOBJ previous = SelectObject(dc, static_cast<HGDIOBJ>(systemFont));
    TEXTMETRICA metrics = {};
    SIZE extent = {};
    const bool ok =
        GetTextMetricsA(dc, &metrics) && (length == 0 || GetTextExtentPoint32A(dc, text, length, &extent));
    SelectObject(dc, previous);
    DeleteDC(dc);
    if (!ok)
        return false;
    widthPx = extent.cx;
    heightPx = metrics.tmHeight;
    return true;
}

bool KitSystemRenderCoverage(void* systemFont, const char* text, int length, const KitRect& layoutRect,
                             unsigned align, const KitRect& box, uint8_t* coverage)
{
    if (!systemFont)
        return false;
    const int32_t width = box.Width();
    const int32_t height = box.Height();

    BITMAPINFO info;
    std::memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP scratch = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0); // zeroed: black
    if (!scratch || !bits)
    {
        if (scratch)
            DeleteObject(scratch);
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
    {
        DeleteObject(scratch);
        return false;
    }
    HGDIOBJ previousBitmap = SelectObject(dc, scratch);
    HGDIOBJ previousFont = SelectObject(dc, static_cast<HGDIOBJ>(systemFont));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));

    // The layout rectangle in scratch coordinates; GDI aligns within it exactly as it would in
    // the destination. DT_NOPREFIX keeps '&' as a character instead of a mnemonic marker.
    RECT layout = {layoutRect.left - box.left, layoutRect.top - box.top, layoutRect.right - box.left,
                   layoutRect.bottom - box.top};
    UINT format = DT_TOP | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
    if (align == 1)
        format |= DT_CENTER;
    else if (align == 2)
        format |= DT_RIGHT;
    else
        format |= DT_LEFT;
    const bool ok = DrawTextA(dc, text, length, &layout, format) != 0;
    GdiFlush();

    if (ok)
    {
        const auto* pixels = static_cast<const uint32_t*>(bits);
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        for (size_t i = 0; i < count; ++i)
        {
            // White on black: the gray level is the coverage. ClearType gives each channel its
            // own level; their mean is the coverage of the whole pixel.
            const uint32_t p = pixels[i];
            coverage[i] =
                static_cast<uint8_t>((((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu) + 1u) / 3u);
        }
    }
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteDC(dc);
    DeleteObject(scratch);
    return ok;
}
