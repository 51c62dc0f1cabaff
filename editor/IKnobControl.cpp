#include "IKnobControl.h"

#include "IBitmapControl.h"
#include "IGraphics.h"

namespace
{
constexpr double kFineFactor = 10.0;
constexpr double kWheelStep = 0.01;
constexpr double kFineWheelStep = 0.001;

bool WantsFine(const MouseModifiers& mods)
{
    return mods.shift || mods.control;
}
} // namespace

IKnobControl::IKnobControl(IEffectBase* plugin, const ControlRect& rect, int32_t paramIndex,
                           int32_t direction, double gearing)
    : IControl(plugin, rect, paramIndex, DrawBlend{kBlendAlphaOver, 1.0f}), direction(direction),
      gearing(gearing)
{
}

void IKnobControl::MouseDrag(int32_t, int32_t, int32_t dx, int32_t dy, const MouseModifiers& mods)
{
    const double g = WantsFine(mods) ? gearing * kFineFactor : gearing;
    // The full range takes (control size x gearing) pixels. Screen y grows downwards, so the
    // vertical step divides by (top - bottom): moving up raises the value. The size is the
    // layout's times the scale, so the same hand movement turns the knob as far at every scale
    // (at 2x a drag of 2d pixels moves it as d does at 1x).
    const int32_t layoutPx =
        direction == kKnobVertical ? layoutRect.top - layoutRect.bottom : layoutRect.right - layoutRect.left;
    const double sizePx = static_cast<double>(layoutPx) * scale;
    if (!(sizePx != 0.0) || !(g != 0.0))
        return; // a knob without extent has no drag scale
    const int32_t movePx = direction == kKnobVertical ? dy : dx;
    const double delta = static_cast<double>(movePx) / sizePx / g;
    // The value is clamped by MarkDirty after every step, so dragging past an end accumulates no
    // overshoot and dragging back moves the knob at once.
    SetValue(Value() + delta);
    MarkDirty(true);
}

void IKnobControl::MouseWheel(int32_t, int32_t, const MouseModifiers& mods, int32_t delta)
{
    SetValue(Value() + static_cast<double>(delta) * (WantsFine(mods) ? kFineWheelStep : kWheelStep));
    MarkDirty(true);
}

IKnobMultiControl::IKnobMultiControl(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex,
                                     const BitmapStrip& strip, int32_t direction, double gearing)
    : IKnobControl(plugin, StripFrameRect(x, y, strip), paramIndex, direction, gearing), bitmap(strip)
{
}

bool IKnobMultiControl::Draw(IGraphics* graphics)
{
    const DrawBlend current = blend.Load();
    return graphics->DrawBitmapFrame(bitmap, rect, FrameForValue(Value(), bitmap.frames), &current);
}
