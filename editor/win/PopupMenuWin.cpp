// Value entry from a list: a modal popup menu below the control. Window thread only; the menu's
// own message loop runs inside TrackPopupMenu, timer ticks included. The items are drawn by the
// editor (owner-drawn) in its own font at its scale: the system would draw them at the screen's
// scale, too small beside an editor the user set to 2x.
#include "IGraphicsWin.h"

#include "WindowLogic.h"

#include <algorithm>

namespace
{
constexpr COLORREF kMenuBackground = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kMenuText = RGB(0, 0, 0);
constexpr COLORREF kHighlight = RGB(0x38, 0x75, 0xD7);
constexpr COLORREF kHighlightText = RGB(0xFF, 0xFF, 0xFF);

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    const RECT r = {left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush)
        return;
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

const char* ItemText(ULONG_PTR data)
{
    const auto* item = reinterpret_cast<const PopupMenuItem*>(data);
    const char* text = item ? item->text.Get() : nullptr;
    return text ? text : "";
}
} // namespace

PopupMenu* IGraphicsWin::ShowPopupMenu(PopupMenu* menu, const ControlRect& rect)
{
    IGraphics::ReleaseCapture(); // the press that opened the menu gets no release
    if (!menu)
        return nullptr;
    HMENU popup = CreatePopupMenu();
    if (!popup)
        return nullptr;

    // The editor's default text face at the editor's scale, for measuring and drawing the items.
    menuGeometry = PopupMenuGeometryAt(scale);
    const TextStyle defaultStyle;
    menuFont = CreateFontA(-menuGeometry.textSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           defaultStyle.fontName);

    // Each item's command identifier is its index, the first being 0; its data is the item.
    const int32_t count = menu->items.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const PopupMenuItem* item = menu->items.Get(i);
        UINT flags = MF_OWNERDRAW;
        if (item && item->IsChecked())
            flags |= MF_CHECKED;
        AppendMenuA(popup, flags, static_cast<UINT_PTR>(i), reinterpret_cast<LPCSTR>(item));
    }

    PopupMenu* result = nullptr;
    POINT origin = {rect.left, rect.bottom};
    ClientToScreen(window, &origin);
    // Without TPM_RETURNCMD the choice arrives as a posted WM_COMMAND; command 0 (the first item)
    // would be indistinguishable from "nothing chosen" in the return value.
    if (TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, origin.x, origin.y, 0, window,
                       nullptr))
    {
        MSG command = {};
        if (PeekMessageA(&command, window, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        {
            const int32_t chosen = ChosenIndexFromMenuCommand(command.wParam, count);
            if (chosen >= 0)
            {
                menu->chosenIndex = chosen;
                result = menu;
            }
        }
    }
    DestroyMenu(popup);
    if (menuFont)
        DeleteObject(menuFont);
    menuFont = nullptr;
    RECT all = {0, 0, width, height};
    InvalidateRect(window, &all, FALSE);
    return result;
}

bool IGraphicsWin::MeasureMenuItem(MEASUREITEMSTRUCT& item)
{
    if (item.CtlType != ODT_MENU)
        return false;
    const PopupMenuGeometry& g = menuGeometry;
    SIZE extent = {0, 0};
    if (HDC dc = GetDC(window))
    {
        HGDIOBJ old = menuFont ? SelectObject(dc, menuFont) : nullptr;
        const char* text = ItemText(item.itemData);
        GetTextExtentPoint32A(dc, text, static_cast<int>(lstrlenA(text)), &extent);
        if (old)
            SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    // The system adds room for its own check mark; the editor draws its own inside checkColumn.
    const int checkRoom = GetSystemMetrics(SM_CXMENUCHECK);
    const int wanted = std::max(g.minWidth, g.checkColumn + static_cast<int32_t>(extent.cx) + g.rightPadding);
    item.itemWidth = static_cast<UINT>(std::max(wanted - checkRoom, 1));
    item.itemHeight = static_cast<UINT>(g.itemHeight);
    return true;
}

bool IGraphicsWin::DrawMenuItem(const DRAWITEMSTRUCT& item)
{
    if (item.CtlType != ODT_MENU)
        return false;
    const PopupMenuGeometry& g = menuGeometry;
    HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    const bool lit = (item.itemState & ODS_SELECTED) != 0;
    Fill(dc, r.left, r.top, r.right, r.bottom, lit ? kHighlight : kMenuBackground);
    const COLORREF ink = lit ? kHighlightText : kMenuText;
    if (item.itemState & ODS_CHECKED)
    {
        // The same check mark as the X11 menu: two strokes in steps of the scale's unit.
        const int u = g.checkUnit;
        const int cx = r.left + 6 * u;
        const int cy = r.top + g.itemHeight / 2;
        for (int d = 0; d < 3; ++d)
            Fill(dc, cx + d * u, cy + (d - 1) * u, cx + (d + 1) * u, cy + (d + 1) * u, ink);
        for (int d = 0; d < 6; ++d)
            Fill(dc, cx + (3 + d) * u, cy + (1 - d) * u, cx + (4 + d) * u, cy + (3 - d) * u, ink);
    }
    HGDIOBJ old = menuFont ? SelectObject(dc, menuFont) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    RECT textRect = {r.left + g.checkColumn, r.top + g.textTop, r.right, r.bottom};
    const char* text = ItemText(item.itemData);
    DrawTextA(dc, text, -1, &textRect, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (old)
        SelectObject(dc, old);
    return true;
}
