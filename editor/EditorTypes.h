#pragma once
// Plain records shared by the graphics core, the controls and the window: geometry, colours,
// text attributes, bitmap strips, blend settings, mouse modifiers and the value-entry menu.
#include "PointerList.h"
#include "TextBuffer.h"

#include <cstdint>

class CachedImage;
class KitBitmap;
class KitFont;

// Integer rectangle in editor pixels from the top-left corner; right and bottom are exclusive
// for hit testing. All four coordinates zero means empty, whatever the area.
struct ControlRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool Contains(int32_t x, int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
};

// The editor is laid out at 1x and shown at a scale factor; these turn a layout length or
// rectangle into window pixels, rounding to the nearest. A rectangle's place and size are
// scaled separately, so a control keeps the size of its image at that scale wherever it sits
// (at 2x both are exactly doubled). An empty rectangle stays empty.
int32_t ScaleLength(int32_t length, double scale);
ControlRect ScaleRect(const ControlRect& rect, double scale);

// Whether a and b meet. The right and bottom edges count as touching (>=), so a rectangle that
// only touches the other's left or top edge meets it; an empty rectangle meets nothing.
bool RectsMeet(const ControlRect& a, const ControlRect& b);
// (max left, max top, min right, min bottom); only meaningful when the two meet.
ControlRect IntersectRects(const ControlRect& a, const ControlRect& b);
// Smallest rectangle holding both; no empty-rectangle rule applied here.
ControlRect UniteRects(const ControlRect& a, const ControlRect& b);

// Each component 0..255. Opaque black is {255, 0, 0, 0}.
struct RgbaColor
{
    int32_t alpha = 255;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
};

// 0xAARRGGBB from the low 8 bits of each component.
uint32_t PackColor(const RgbaColor& color);

constexpr int32_t kFontNameSize = 32;

struct TextStyle
{
    char fontName[kFontNameSize] = "Verdana";
    int32_t size = 12;                                // font height in pixels
    RgbaColor color = {255, 0, 0, 0};                 // text colour
    RgbaColor entryBackground = {255, 255, 255, 255}; // text entry box background
    RgbaColor entryForeground = {255, 0, 0, 0};       // text entry box text colour
    int32_t style = 0;                                // 0 normal, 1 bold, 2 italic
    int32_t align = 1;                                // 0 left, 1 centre, 2 right
    int32_t orientation = 0;                          // degrees
    int32_t quality = 0;           // 0 default, 1 non-antialiased, 2 antialiased, 3 ClearType
    KitFont* cachedFont = nullptr; // found through the font cache; not owned
};

// An image used as a strip of frames stacked vertically, frame 1 at the top, each
// height / frames pixels high. The pixels are either a bitmap the strip's maker keeps alive, or
// those of an image of the process-wide cache, which appear once a window decoded them; until
// then the strip draws nothing.
struct BitmapStrip
{
    KitBitmap* bitmap = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 1;
    CachedImage* image = nullptr; // used when bitmap is null
};

// The pixels a strip draws now, or null.
KitBitmap* StripPixels(const BitmapStrip& strip);

constexpr int32_t kBlendAlphaOver = 0; // composite with the source alpha scaled by the weight
constexpr int32_t kBlendCopy = 1;      // replace the destination pixels

struct DrawBlend
{
    int32_t method = kBlendAlphaOver;
    float weight = 1.0f; // opacity 0..1
};

struct MouseModifiers
{
    bool left = false;
    bool right = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

constexpr int32_t kPopupItemChecked = 4;

struct PopupMenuItem
{
    TextBuffer text;
    int32_t flags = 0; // only kPopupItemChecked is ever set by the core

    bool IsChecked() const { return (flags & kPopupItemChecked) != 0; }
};

struct PopupMenu
{
    int32_t chosenIndex = -1; // set by the window when the user chose an item
    PointerList<PopupMenuItem> items;

    PopupMenu() = default;
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;
    ~PopupMenu() { items.Empty(true); }
};
