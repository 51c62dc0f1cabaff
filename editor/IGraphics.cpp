// Construction, ownership, the platform defaults, parameter pushes and value entry of the core.
#include "IGraphics.h"

#include "IBitmapControl.h"
#include "IControl.h"
#include "IEffectBase.h"
#include "IEffectParam.h"
#include "kit/KitSysBitmap.h"

#include <cstring>

IGraphics::IGraphics(IEffectBase* plugin, int32_t width, int32_t height, int32_t frameRate)
    : plugin(plugin), width(width), height(height), layoutWidth(width), layoutHeight(height),
      frameRate(frameRate)
{
}

IGraphics::~IGraphics()
{
    controls.Empty(true);
    images.Empty(true);
    delete drawSurface;
    drawSurface = nullptr;
}

// ---- Platform defaults: an editor without a window ----------------------------------------------

bool IGraphics::UpdateScreen(const ControlRect&)
{
    return true;
}

PopupMenu* IGraphics::ShowPopupMenu(PopupMenu*, const ControlRect&)
{
    return nullptr;
}

void IGraphics::ShowTextEntry(IControl*, const TextStyle&, const ControlRect&, const char*, IEffectParam*) {}

bool IGraphics::OpenUrl(const char*, const char*, const char*, const char*)
{
    return false;
}

void* IGraphics::OpenWindow(void*)
{
    return nullptr;
}

void IGraphics::CloseWindow() {}

void* IGraphics::WindowHandle()
{
    return nullptr;
}

KitBitmap* IGraphics::LoadResourceBitmap(int32_t, const char*)
{
    return nullptr;
}

bool IGraphics::ReadResourceBitmapSize(int32_t, const char*, int32_t&, int32_t&)
{
    return false;
}

// ---- Construction ----------------------------------------------------------------------------------

void IGraphics::AddControl(IControl* control)
{
    if (!control)
        return;
    if (!controls.Add(control))
    {
        delete control; // the list could not grow; ownership was handed over all the same
        return;
    }
    control->AttachToGraphics(this);
}

void IGraphics::SetBackground(int32_t resourceId, const char* name)
{
    AddBackground(LoadBitmapStrip(resourceId, name, 1));
}

void IGraphics::SetBackground(const ImageSet& set)
{
    AddBackground(LoadBitmapStrip(set));
}

void IGraphics::AddBackground(const BitmapStrip& strip)
{
    auto* background = new IBitmapControl(plugin, 0, 0, -1, strip, DrawBlend{kBlendCopy, 1.0f});
    if (!controls.InsertFirst(background))
    {
        delete background;
        return;
    }
    background->AttachToGraphics(this);
}

void IGraphics::CreateDrawSurface()
{
    drawSurfaceWanted = true;
}

KitSysBitmap* IGraphics::DrawSurface() const
{
    if (!drawSurface && drawSurfaceWanted)
        drawSurface = new KitSysBitmap(width, height);
    return drawSurface;
}

// ---- Parameters ------------------------------------------------------------------------------------

void IGraphics::SetParameterFromPlugin(int32_t paramIndex, double value, bool isNormalized)
{
    if (!isNormalized)
    {
        const IEffectParam* param = plugin ? plugin->ParamAt(paramIndex) : nullptr;
        if (!param)
            return;
        value = param->ToNormalized(value);
    }
    const int32_t count = controls.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        IControl* control = controls.Get(i);
        if (control->ParamIndex() == paramIndex)
            control->SetValueFromPlugin(value);
    }
}

void IGraphics::PromptParameterInput(IControl* control, IEffectParam* param, const ControlRect* rect)
{
    if (!control || !param || !rect)
        return;

    const bool offersMenu = param->Kind() == ParamKind::Enum ||
                            (param->Kind() == ParamKind::Bool && param->DisplayTextCount() > 0);
    if (offersMenu)
    {
        const ParamText current = param->FormatCurrentValue();
        auto* menu = new PopupMenu;
        const int32_t count = param->DisplayTextCount();
        for (int32_t i = 0; i < count; ++i)
        {
            auto* item = new PopupMenuItem;
            const char* text = param->DisplayTextFor(i);
            item->text.SetText(text, kParamTextSize);
            if (std::strcmp(text, current.Get()) == 0)
                item->flags |= kPopupItemChecked;
            if (!menu->items.Add(item))
                delete item;
        }
        if (PopupMenu* chosen = ShowPopupMenu(menu, *rect))
        {
            // A window reporting no choice in a returned menu is treated as no choice.
            if (chosen->chosenIndex >= 0)
                control->SetValueFromUser(param->ToNormalized(static_cast<double>(chosen->chosenIndex)));
        }
        delete menu;
        return;
    }

    // The box opens with the number the readout shows, formatted by the parameter itself: a
    // value that came back from a host's 32-bit float a hair below its display step (Mix 0.9
    // as 89.9999976) reads "90" there, and truncating it here would offer "89". Display texts
    // are left out: the box takes a number.
    const ParamText initialText = param->FormatValue(param->Value(), false, false);
    ShowTextEntry(control, control->Style(), *rect, initialText.Get(), param);
}
