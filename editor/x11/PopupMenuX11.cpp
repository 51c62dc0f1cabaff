// Value entry from a list: a menu in an override-redirect window of its own below the control,
// drawn with the kit, chosen with the mouse or the keyboard, dismissed by a press outside it or
// Escape. Modal like the Windows menu: the call returns once the menu is gone, and the editor's
// redraw timer keeps running meanwhile. Window thread only.
#include "IGraphicsX11.h"

#include "IControl.h"
#include "WindowLogic.h"
#include "X11ErrorTrap.h"
#include "kit/KitBlit.h"
#include "kit/KitFont.h"

#include <chrono>
#include <vector>

#include <poll.h>

#include "X11Api.h"

namespace
{
constexpr uint32_t kMenuBackground = 0xFFF0F0F0u;
constexpr uint32_t kMenuBorder = 0xFF808080u;
constexpr uint32_t kMenuText = 0xFF000000u;
constexpr uint32_t kHighlight = 0xFF3875D7u;
constexpr uint32_t kHighlightText = 0xFFFFFFFFu;

uint64_t NowMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct MenuLook
{
    std::vector<std::string> texts;
    std::vector<bool> checked;
    int32_t highlighted = -1;
};

void DrawMenu(KitMemBitmap& pixels, const MenuLook& look, KitFont* font, const PopupMenuGeometry& g)
{
    const int32_t w = pixels.Width();
    const int32_t h = pixels.Height();
    const int32_t b = g.border;
    KitFill(pixels, {0, 0, w, h}, kMenuBorder);
    KitFill(pixels, {b, b, w - b, h - b}, kMenuBackground);
    for (size_t i = 0; i < look.texts.size(); ++i)
    {
        const int32_t top = b + static_cast<int32_t>(i) * g.itemHeight;
        const bool lit = static_cast<int32_t>(i) == look.highlighted;
        if (lit)
            KitFill(pixels, {b, top, w - b, top + g.itemHeight}, kHighlight);
        const uint32_t ink = lit ? kHighlightText : kMenuText;
        if (look.checked[i])
        {
            // A small check mark drawn from two strokes, in steps of the scale's unit.
            const int32_t u = g.checkUnit;
            const int32_t cx = 6 * u;
            const int32_t cy = top + g.itemHeight / 2;
            for (int32_t d = 0; d < 3; ++d)
                KitFill(pixels, {cx + d * u, cy + (d - 1) * u, cx + (d + 1) * u, cy + (d + 1) * u}, ink);
            for (int32_t d = 0; d < 6; ++d)
                KitFill(pixels, {cx + (3 + d) * u, cy + (1 - d) * u, cx + (4 + d) * u, cy + (3 - d) * u},
                        ink);
        }
        if (font)
        {
            font->DrawTextInColor(pixels, look.texts[i].c_str(), -1,
                                  {g.checkColumn, top + g.textTop, w - 2 * b, top + g.itemHeight},
                                  kKitTextLeft, ink);
        }
    }
}
} // namespace

PopupMenu* IGraphicsX11::ShowPopupMenu(PopupMenu* menu, const ControlRect& rect)
{
    std::lock_guard<std::recursive_mutex> hold(windowMutex);
    IGraphics::ReleaseCapture(); // the press that opened the menu gets no release
    if (!menu || !display || !window)
        return nullptr;
    const int32_t count = menu->items.Count();
    if (count <= 0)
        return nullptr;

    // Drawn at the editor's scale: the menu is part of the face the user sized.
    const PopupMenuGeometry g = PopupMenuGeometryAt(scale);
    MenuLook look;
    TextStyle menuStyle; // the editor's default text style, left-aligned, at the scale's size
    menuStyle.align = 0;
    menuStyle.size = g.textSize;
    KitFont* font = FontForStyle(menuStyle);
    int32_t widest = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const PopupMenuItem* item = menu->items.Get(i);
        const char* text = item ? item->text.Get() : nullptr;
        look.texts.emplace_back(text ? text : "");
        look.checked.push_back(item && item->IsChecked());
        int32_t textWidth = 0, lineHeight = 0;
        if (font && font->MeasureText(look.texts.back().c_str(), -1, textWidth, lineHeight) &&
            textWidth > widest)
            widest = textWidth;
    }
    const int32_t menuWidth = std::max(g.minWidth, g.checkColumn + widest + g.rightPadding);
    const int32_t menuHeight = count * g.itemHeight + 2 * g.border;
    KitMemBitmap pixels(menuWidth, menuHeight);
    if (pixels.Width() != menuWidth)
        return nullptr;

    // Below the control, in screen coordinates: the menu is a window of the screen, not of ours.
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    int originX = 0, originY = 0;
    Window child = None;
    XTranslateCoordinates(display, window, root, rect.left, rect.bottom, &originX, &originY, &child);

    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True; // no window manager frame, placement or focus games
    attributes.save_under = True;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(display, screen);
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    const Window popup = XCreateWindow(
        display, root, originX, originY, static_cast<unsigned>(menuWidth), static_cast<unsigned>(menuHeight),
        0, DefaultDepth(display, screen), InputOutput, DefaultVisual(display, screen),
        CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
        &attributes);
    if (!popup)
        return nullptr;
    XMapRaised(display, popup);
    // Every press and key goes to the menu while it is up, wherever the pointer is.
    XGrabPointer(display, popup, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XGrabKeyboard(display, popup, False, GrabModeAsync, GrabModeAsync, CurrentTime);

    // Menus are drawn for the screen's visual; the editor's own visual may differ.
    void* const editorVisual = visual;
    const int32_t editorDepth = depth;
    auto drawPopup = [&]
    {
        DrawMenu(pixels, look, font, g);
        visual = DefaultVisual(display, screen);
        depth = DefaultDepth(display, screen);
        PutPixels(pixels, 0, 0, 0, 0, menuWidth, menuHeight, popup);
        visual = editorVisual;
        depth = editorDepth;
    };
    auto itemAt = [&](int32_t x, int32_t y) -> int32_t
    {
        if (x < 0 || x >= menuWidth || y < g.border || y >= menuHeight - g.border)
            return -1;
        return (y - g.border) / g.itemHeight;
    };

    int32_t chosen = -1;
    bool done = false;
    const uint64_t periodMs = TimerIntervalMs(frameRate);
    uint64_t lastTick = NowMs();
    // A server that went away ends the menu too: its socket stays readable for ever.
    while (!done && display && !X11ConnectionLost(display))
    {
        if (XPending(display) == 0)
        {
            XFlush(display);
            pollfd socket = {ConnectionNumber(display), POLLIN, 0};
            poll(&socket, 1, static_cast<int>(periodMs));
        }
        if (NowMs() - lastTick >= periodMs)
        {
            lastTick = NowMs();
            RepaintDirtyControls(); // the meters keep moving under the menu
        }
        while (!done && XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.xany.window != popup)
            {
                if (event.type == Expose && event.xany.window == window)
                {
                    const ControlRect area = {event.xexpose.x, event.xexpose.y,
                                              event.xexpose.x + event.xexpose.width,
                                              event.xexpose.y + event.xexpose.height};
                    pendingExposure = area; // the whole editor is repainted after the menu anyway
                    hasPendingExposure = true;
                }
                continue;
            }
            switch (event.type)
            {
            case Expose:
                if (event.xexpose.count == 0)
                    drawPopup();
                break;
            case MotionNotify:
            {
                const int32_t over = itemAt(event.xmotion.x, event.xmotion.y);
                if (over != look.highlighted)
                {
                    look.highlighted = over;
                    drawPopup();
                }
                break;
            }
            case ButtonPress:
                // Pointer events of the grab come relative to the menu: outside it is a dismissal.
                if (itemAt(event.xbutton.x, event.xbutton.y) < 0)
                    done = true;
                break;
            case ButtonRelease:
                // As with the Windows menu, releasing the button over an item chooses it.
                if (event.xbutton.button <= kX11ButtonRight)
                {
                    const int32_t over = itemAt(event.xbutton.x, event.xbutton.y);
                    if (over >= 0)
                    {
                        chosen = over;
                        done = true;
                    }
                }
                break;
            case KeyPress:
            {
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Escape)
                    done = true;
                else if (key == XK_Return || key == XK_KP_Enter)
                {
                    chosen = look.highlighted;
                    done = true;
                }
                else if (key == XK_Down || key == XK_KP_Down)
                {
                    look.highlighted = (look.highlighted + 1) % count;
                    drawPopup();
                }
                else if (key == XK_Up || key == XK_KP_Up)
                {
                    look.highlighted = look.highlighted <= 0 ? count - 1 : look.highlighted - 1;
                    drawPopup();
                }
                break;
            }
            default:
                break;
            }
        }
    }

    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XDestroyWindow(display, popup);
    XFlush(display);

    // The whole editor is repainted, as after the Windows menu.
    pendingExposure = {0, 0, width, height};
    hasPendingExposure = true;
    PaintPendingExposure();

    if (chosen < 0 || chosen >= count)
        return nullptr;
    menu->chosenIndex = chosen;
    return menu;
}
