// Construction, opening and closing of the X11 editor window, the copy of the drawing surface to
// the screen, the idle call and the redraw timer. Any host thread, one at a time (windowMutex).
#include "IGraphicsX11.h"

#include "HostLoop.h"
#include "IControl.h"
#include "IEffectBase.h"
#include "WindowLogic.h"
#include "X11ErrorTrap.h"
#include "kit/KitSysBitmap.h"

#include <chrono>
#include <vector>

#include "X11Api.h"

namespace
{
uint64_t NowMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Whether 0xAARRGGBB pixels can go to a window of this visual as they are.
bool TakesKitPixels(const Visual* visual, int32_t depth)
{
    return visual && visual->c_class == TrueColor && (depth == 24 || depth == 32) &&
           visual->red_mask == 0xFF0000 && visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
}

// The channel value v (0..255) placed under mask.
unsigned long Channel(uint32_t v, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1)
        ++bits;
    const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(v) << (bits - 8) : v >> (8 - bits);
    return (scaled << shift) & mask;
}

constexpr long kEditorEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                               KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
} // namespace

IGraphicsX11::IGraphicsX11(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate)
    : IGraphicsOffscreen(plugin, width, height, frameRate), urlOpener(&DefaultUrlOpener())
{
}

IGraphicsX11::~IGraphicsX11()
{
    CloseWindow();
}

void* IGraphicsX11::WindowHandle()
{
    return reinterpret_cast<void*>(windowHandle.load(std::memory_order_relaxed));
}

bool IGraphicsX11::ConnectionLost()
{
    if (!display || !X11ConnectionLost(display))
        return false;
    // Nothing reaches the server any more; every Xlib call on the connection returns at once, so
    // letting go of it is only freeing memory. What the host had of ours went with the server.
    hostTimer.reset();
    entryControl = nullptr;
    entryParam = nullptr;
    entryState = EntryIdle;
    focusBefore = 0;
    ReleaseConnection();
    return true;
}

void* IGraphicsX11::OpenWindow(void* parent)
{
    std::lock_guard<std::recursive_mutex> hold(windowMutex);
    const auto parentId = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
    if (!parentId)
        return nullptr;

    WindowPlacement placement;
    placement.width = width;
    placement.height = height;
    if (!ConnectionLost() && display && window)
    {
        // Reopening: the new window takes the old one's place and size within its parent.
        XWindowAttributes old = {};
        if (XGetWindowAttributes(display, window, &old) && old.width > 0 && old.height > 0)
            placement = ReopenPlacement({}, {old.x, old.y, old.x + old.width, old.y + old.height});
    }
    CloseWindow();

    display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    X11TrapErrors(display);
    // The window opens at the desktop's scale.
    const bool resized = ApplyScreenScaleBeforeOpen(nullptr);
    if (resized)
        placement = {placement.x, placement.y, width, height};

    XWindowAttributes parentAttributes = {};
    if (!XGetWindowAttributes(display, parentId, &parentAttributes))
    {
        ReleaseConnection();
        return nullptr;
    }
    // The child shares its parent's visual where it can, so no colormap of ours is needed; a
    // parent that draws nothing itself (input-only, or an unusual visual) gets the screen's.
    Visual* chosenVisual = parentAttributes.visual;
    int chosenDepth = parentAttributes.depth;
    Colormap colormap = parentAttributes.colormap;
    const int screen = DefaultScreen(display);
    if (parentAttributes.c_class == InputOnly || !chosenVisual || chosenVisual->c_class != TrueColor ||
        colormap == None)
    {
        chosenVisual = DefaultVisual(display, screen);
        chosenDepth = DefaultDepth(display, screen);
        colormap = DefaultColormap(display, screen);
    }

    if (parentAttributes.c_class == InputOutput && parentAttributes.visual == chosenVisual)
    {
        // A host may give the editor a window larger than the face (one as wide as the host's
        // own toolbar) that it never paints itself: the margin beside the face would show
        // whatever the screen held, black on most. The server fills it with a dark neutral grey
        // instead, as it would the exposed parts of any window with a background; a host that
        // paints its window paints over it as before.
        constexpr uint32_t kMarginGrey = 61;
        XSetWindowBackground(display, parentId,
                             Channel(kMarginGrey, chosenVisual->red_mask) |
                                 Channel(kMarginGrey, chosenVisual->green_mask) |
                                 Channel(kMarginGrey, chosenVisual->blue_mask));
        XClearWindow(display, parentId); // the margin it has now; the server paints later ones
    }

    XSetWindowAttributes attributes = {};
    attributes.background_pixmap = None; // everything is painted from the surface: no clearing
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    attributes.event_mask = kEditorEvents;
    attributes.bit_gravity = NorthWestGravity;
    const Window created =
        XCreateWindow(display, parentId, placement.x, placement.y, static_cast<unsigned>(placement.width),
                      static_cast<unsigned>(placement.height), 0, chosenDepth, InputOutput, chosenVisual,
                      CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWBitGravity, &attributes);
    XSync(display, False);
    if (!created || X11TakeError(display))
    {
        ReleaseConnection();
        return nullptr;
    }
    window = created;
    windowHandle.store(created, std::memory_order_relaxed);
    parentWindow = parentId;
    visual = chosenVisual;
    depth = chosenDepth;
    gc = XCreateGC(display, window, 0, nullptr);
    XStoreName(display, window, "IEffect");
    XMapWindow(display, window);
    XSync(display, False);
    if (ConnectionLost())
        return nullptr;
    if (X11TakeError(display))
    {
        CloseWindow();
        return nullptr;
    }

    // The first tick repaints the whole editor, and comes at the first idle call.
    for (int32_t i = 0; i < controls.Count(); ++i)
        controls.Get(i)->MarkDirty(false);
    clicks.Reset();
    lastTickMs = 0;
    hostTimer = HostLoopTimer::Start(*this, TimerIntervalMs(frameRate));
    if (resized && plugin)
        plugin->RequestEditorWindowSize(width, height);
    return WindowHandle();
}

void IGraphicsX11::CloseWindow()
{
    std::lock_guard<std::recursive_mutex> hold(windowMutex);
    hostTimer.reset();
    if (!display || ConnectionLost())
        return;
    if (EntryOpen())
        CloseEntryBox();
    if (window)
        XDestroyWindow(display, window); // an error (the host destroyed it first) is trapped
    XSync(display, False);
    ReleaseConnection();
}

void IGraphicsX11::ReleaseConnection()
{
    if (!display)
        return;
    if (gc)
        XFreeGC(display, gc);
    gc = nullptr;
    // Closing the connection also destroys whatever it still owned on the server; an error that
    // comes up meanwhile is still ours.
    XCloseDisplay(display);
    X11UntrapErrors(display);
    display = nullptr;
    window = 0;
    windowHandle.store(0, std::memory_order_relaxed);
    parentWindow = 0;
    visual = nullptr;
    depth = 0;
    hasPendingExposure = false;
}

int IGraphicsX11::EventSource() const
{
    return display ? ConnectionNumber(display) : -1;
}

void IGraphicsX11::IdleWindow()
{
    std::lock_guard<std::recursive_mutex> hold(windowMutex);
    ReapOpeners();
    if (!display || inEvents || ConnectionLost())
        return;
    HandlePendingEvents();
    if (ConnectionLost())
        return;
    const uint64_t now = NowMs();
    const uint64_t periodMs = TimerIntervalMs(frameRate);
    // Hosts call at their own rate: a call a little early still gets the frame, so a host calling
    // every 30 ms is not served only every 60 ms.
    if (display && now - lastTickMs >= periodMs * 3 / 4)
    {
        lastTickMs = now;
        TimerTick();
    }
    if (display)
        XFlush(display);
    ConnectionLost();
}

void IGraphicsX11::TimerTick()
{
    RunEntryTick(
        EntryOpen(), entryState, [this] { ApplyEntryText(); }, [this] { CloseEntryBox(); },
        [this] { RepaintDirtyControls(); });
}

void IGraphicsX11::RepaintDirtyControls()
{
    ControlRect dirty = hasPendingExposure ? pendingExposure : ControlRect{};
    const bool exposed = hasPendingExposure;
    hasPendingExposure = false;
    if (!CollectDirtyRect(dirty) && !exposed)
        return;
    Paint(dirty);
    if (EntryOpen())
        entryState = NextEntryStep(true, entryState, EntryEvent::RepaintedAroundBox).state;
}

void IGraphicsX11::PaintPendingExposure()
{
    if (!hasPendingExposure)
        return;
    // Paint marks every control clean: take the dirty ones into the same paint, or their change
    // would never reach the screen.
    ControlRect area = pendingExposure;
    hasPendingExposure = false;
    CollectDirtyRect(area);
    Paint(area);
}

bool IGraphicsX11::UpdateScreen(const ControlRect& rect)
{
    std::lock_guard<std::recursive_mutex> hold(windowMutex);
    if (!display || !window || !drawSurface)
        return true;
    PutPixels(*drawSurface, rect.left, rect.top, rect.left, rect.top, rect.right - rect.left,
              rect.bottom - rect.top, window);
    if (EntryOpen())
        DrawEntryBox(); // the box lies over the surface, as the Windows box is a child window
    return true;
}

bool IGraphicsX11::PutPixels(const KitBitmap& bitmap, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY,
                             int32_t w, int32_t h, unsigned long target)
{
    // Clipped to the bitmap; the server clips to the window.
    if (srcX < 0)
    {
        dstX -= srcX;
        w += srcX;
        srcX = 0;
    }
    if (srcY < 0)
    {
        dstY -= srcY;
        h += srcY;
        srcY = 0;
    }
    if (srcX + w > bitmap.Width())
        w = bitmap.Width() - srcX;
    if (srcY + h > bitmap.Height())
        h = bitmap.Height() - srcY;
    uint32_t* pixels = bitmap.Pixels();
    if (!display || !gc || w <= 0 || h <= 0 || !pixels)
        return false;
    auto* targetVisual = static_cast<Visual*>(visual);

    if (TakesKitPixels(targetVisual, depth))
    {
        // The bitmap's memory is the image: no copy. Its byte order is ours; Xlib converts for a
        // server that wants the other.
        XImage* image = XCreateImage(display, targetVisual, static_cast<unsigned>(depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(pixels), static_cast<unsigned>(bitmap.Width()),
                                     static_cast<unsigned>(bitmap.Height()), 32, bitmap.RowSpan() * 4);
        if (!image)
            return false;
        image->byte_order = LSBFirst;
        XPutImage(display, target, gc, image, srcX, srcY, dstX, dstY, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
        image->data = nullptr; // not Xlib's to free
        XDestroyImage(image);
        return true;
    }

    // Any other true-colour visual: convert the area pixel by pixel.
    XImage* image = XCreateImage(display, targetVisual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!image)
        return false;
    std::vector<char> data(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h));
    image->data = data.data();
    for (int32_t y = 0; y < h; ++y)
    {
        const uint32_t* row = bitmap.Row(srcY + y) + srcX;
        for (int32_t x = 0; x < w; ++x)
        {
            const uint32_t p = row[x];
            XPutPixel(image, x, y,
                      Channel(KitRedOf(p), targetVisual->red_mask) |
                          Channel(KitGreenOf(p), targetVisual->green_mask) |
                          Channel(KitBlueOf(p), targetVisual->blue_mask));
        }
    }
    XPutImage(display, target, gc, image, 0, 0, dstX, dstY, static_cast<unsigned>(w),
              static_cast<unsigned>(h));
    image->data = nullptr;
    XDestroyImage(image);
    return true;
}
