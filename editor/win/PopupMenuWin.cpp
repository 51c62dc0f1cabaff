// Value entry from a list: a modal popup menu below the control. Window thread only; the menu's
// own message loop runs inside TrackPopupMenu, timer ticks included.
#include "IGraphicsWin.h"

#include "WindowLogic.h"

PopupMenu* IGraphicsWin::ShowPopupMenu(PopupMenu* menu, const ControlRect& rect)
{
    IGraphics::ReleaseCapture(); // the press that opened the menu gets no release
    if (!menu)
        return nullptr;
    HMENU popup = CreatePopupMenu();
    if (!popup)
        return nullptr;

    // Each item's command identifier is its index, the first being 0.
    const int32_t count = menu->items.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const PopupMenuItem* item = menu->items.Get(i);
        const char* text = item ? item->text.Get() : nullptr;
        UINT flags = MF_STRING;
        if (item && item->IsChecked())
            flags |= MF_CHECKED;
        AppendMenuA(popup, flags, static_cast<UINT_PTR>(i), text ? text : "");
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
    RECT all = {0, 0, width, height};
    InvalidateRect(window, &all, FALSE);
    return result;
}
