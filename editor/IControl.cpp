#include "IControl.h"

#include "IEffectBase.h"

namespace
{
constexpr float kGrayedWeight = 0.25f;
constexpr float kNormalWeight = 1.0f;
constexpr auto kRelaxed = std::memory_order_relaxed;
} // namespace

IControl::IControl(IEffectBase* plugin, const ControlRect& rect, int32_t paramIndex, const DrawBlend& blend)
    : plugin(plugin), rect(rect), layoutRect(rect), paramIndex(paramIndex)
{
    this->blend.method = blend.method;
    this->blend.weight.store(blend.weight, kRelaxed);
}

void IControl::MouseDown(int32_t, int32_t, const MouseModifiers&) {}

void IControl::MouseUp(int32_t, int32_t, const MouseModifiers&) {}

void IControl::MouseDrag(int32_t, int32_t, int32_t, int32_t, const MouseModifiers&) {}

void IControl::MouseDoubleClick(int32_t, int32_t, const MouseModifiers&)
{
    const double restored = defaultValue.load(kRelaxed);
    if (restored < 0.0)
        return;
    value.store(restored, kRelaxed);
    MarkDirty(true);
}

void IControl::MouseWheel(int32_t, int32_t, const MouseModifiers&, int32_t) {}

bool IControl::KeyDown(int32_t, int32_t, int32_t)
{
    return false;
}

void IControl::SetValueFromPlugin(double newValue)
{
    // The editor is attached by pushing every parameter's current value, so the first push is the
    // parameter's value at that moment: it becomes the double-click default and needs no redraw
    // of its own (the control starts dirty anyway).
    if (defaultValue.load(kRelaxed) < 0.0)
    {
        defaultValue.store(newValue, kRelaxed);
        value.store(newValue, kRelaxed);
    }
    if (newValue != value.load(kRelaxed))
    {
        value.store(newValue, kRelaxed);
        MarkDirty(false);
        redrawAgain.store(true, kRelaxed);
    }
}

void IControl::SetValueFromUser(double newValue)
{
    if (newValue != value.load(kRelaxed))
    {
        value.store(newValue, kRelaxed);
        MarkDirty(true);
        redrawAgain.store(true, kRelaxed);
    }
}

void IControl::SetGrayed(bool isGrayed)
{
    grayed.store(isGrayed, kRelaxed);
    blend.weight.store(isGrayed ? kGrayedWeight : kNormalWeight, kRelaxed);
    MarkDirty(false);
}

bool IControl::HitTest(int32_t x, int32_t y)
{
    return !rect.IsEmpty() && rect.Contains(x, y);
}

void IControl::MarkDirty(bool pushToPlugin)
{
    // Only store when the value is out of range, so the audio thread's per-frame calls from
    // meters touch nothing but the dirty mark.
    const double current = value.load(kRelaxed);
    double clamped = current;
    if (!(clamped >= 0.0)) // also catches NaN, which must never reach the parameter
        clamped = 0.0;
    else if (clamped > 1.0)
        clamped = 1.0;
    if (clamped != current || current != current)
        value.store(clamped, kRelaxed);
    dirty.store(true, kRelaxed);
    if (pushToPlugin && plugin && paramIndex >= 0)
        plugin->SetParameterFromEditor(paramIndex, clamped);
}

void IControl::MarkClean()
{
    dirty.store(redrawAgain.load(kRelaxed), kRelaxed);
    redrawAgain.store(false, kRelaxed);
}

bool IControl::NeedsDraw()
{
    return dirty.load(kRelaxed);
}

void IControl::SetScale(double newScale)
{
    // Styles are copied in after construction, so the 1x size is taken when the scale first
    // changes; every later size is computed from it, never from a scaled one.
    if (layoutTextSize < 0)
        layoutTextSize = textStyle.size;
    scale = newScale;
    rect = ScaleRect(layoutRect, newScale);
    textStyle.size = ScaleLength(layoutTextSize, newScale);
    textStyle.cachedFont = nullptr;
    dirty.store(true, kRelaxed);
}
