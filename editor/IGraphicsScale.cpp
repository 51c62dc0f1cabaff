// The scale the editor is shown at, and the one place that applies it (window thread).
#include "IControl.h"
#include "IEffectBase.h"
#include "IGraphics.h"
#include "kit/KitSysBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double IGraphics::NormalizeScale(double factor)
{
    if (!(factor > 0.0)) // also NaN
        return 0.0;
    // Hundredths are enough for any screen and keep 1.4999 from making a face of its own.
    const double hundredths = std::round(factor * 100.0) / 100.0;
    return std::clamp(hundredths, kMinScale, kMaxScale);
}

bool IGraphics::SetContentScale(double factor)
{
    if (!(factor >= 0.0)) // negative or NaN: no scale at all
        return false;
    contentScale = NormalizeScale(factor);
    ApplyScale();
    return true;
}

void IGraphics::SetSystemScale(double factor)
{
    systemScale = NormalizeScale(factor);
    ApplyScale();
}

void IGraphics::SetUserScale(double factor)
{
    userScale = NormalizeScale(factor);
    ApplyScale();
}

void IGraphics::OfferScaleMenu(int32_t x, int32_t y)
{
    // Item 0 is the automatic size, then one item per fixed scale.
    PopupMenu menu;
    auto addItem = [&menu](const char* text, bool checked)
    {
        auto* item = new PopupMenuItem;
        item->text.SetText(text, 64);
        item->flags = checked ? kPopupItemChecked : 0;
        if (!menu.items.Add(item))
            delete item;
    };
    char text[64];
    const double automatic = contentScale > 0.0 ? contentScale : systemScale > 0.0 ? systemScale : 1.0;
    std::snprintf(text, sizeof text, "Size: automatic (%d %%)", static_cast<int>(std::lround(automatic * 100.0)));
    addItem(text, userScale == 0.0);
    for (double choice : kUserScales)
    {
        std::snprintf(text, sizeof text, "Size: %d %%", static_cast<int>(std::lround(choice * 100.0)));
        addItem(text, userScale == choice);
    }
    PopupMenu* chosen = ShowPopupMenu(&menu, ControlRect{x, y, x + 1, y});
    if (!chosen || chosen->chosenIndex < 0 || chosen->chosenIndex >= menu.items.Count())
        return;
    SetUserScale(chosen->chosenIndex == 0 ? 0.0 : kUserScales[chosen->chosenIndex - 1]);
}

double IGraphics::ReadScreenScale(void*)
{
    return 0.0;
}

bool IGraphics::ApplyScreenScaleBeforeOpen(void* nearWindow)
{
    const int32_t toldWidth = width;
    const int32_t toldHeight = height;
    if (const double screen = ReadScreenScale(nearWindow); screen > 0.0)
        SetSystemScale(screen);
    return width != toldWidth || height != toldHeight;
}

void IGraphics::UpdateScreenScale()
{
    if (const double screen = ReadScreenScale(nullptr); screen > 0.0)
        SetSystemScale(screen);
}

void IGraphics::ApplyScale()
{
    // The user's choice wins over what the host asks, which wins over what the system says.
    double chosen = userScale > 0.0 ? userScale : contentScale > 0.0 ? contentScale : systemScale;
    if (!(chosen > 0.0))
        chosen = 1.0;
    if (chosen == scale)
        return;
    const double previous = scale;
    scale = chosen;
    width = ScaleLength(layoutWidth, scale);
    height = ScaleLength(layoutHeight, scale);
    for (int32_t i = 0; i < controls.Count(); ++i)
        controls.Get(i)->SetScale(scale);
    // A drag in progress goes on from the same place under the pointer.
    if (captureIndex >= 0)
    {
        mouseX = static_cast<int32_t>(std::lround(mouseX * scale / previous));
        mouseY = static_cast<int32_t>(std::lround(mouseY * scale / previous));
    }
    FindShownImages();
    // The next paint decodes the images of this scale (those no editor has decoded yet) and
    // draws into a surface of the new size.
    imagesTried = false;
    delete drawSurface;
    drawSurface = nullptr;
    WindowScaleChanged();
    if (plugin)
    {
        plugin->EditorSizeChanged(width, height);
        // An open window asks the host for the room; before it opens, the host reads the size.
        if (WindowHandle())
            plugin->RequestEditorWindowSize(width, height);
    }
}
