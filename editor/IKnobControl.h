#pragma once
// Controls that turn mouse drags and wheel turns into value changes, and the knob drawn from a
// strip of frames.
#include "IControl.h"

constexpr int32_t kKnobVertical = 0;
constexpr int32_t kKnobHorizontal = 1;

class IKnobControl : public IControl
{
public:
    // gearing: drag distance, in control sizes, for the full value range.
    IKnobControl(IEffectBase* plugin, const ControlRect& rect, int32_t paramIndex, int32_t direction,
                 double gearing);

    // Window thread. Moves the value by the drag step relative to the control's size; shift or
    // control makes it ten times finer.
    void MouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseModifiers& mods) override;
    // 0.01 of the range per notch, 0.001 with shift or control.
    void MouseWheel(int32_t x, int32_t y, const MouseModifiers& mods, int32_t delta) override;

    int32_t Direction() const { return direction; }
    double Gearing() const { return gearing; }

protected:
    int32_t direction;
    double gearing;
};

class IKnobMultiControl : public IKnobControl
{
public:
    IKnobMultiControl(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex, const BitmapStrip& strip,
                      int32_t direction, double gearing);

    bool Draw(IGraphics* graphics) override;

    const BitmapStrip& Bitmap() const { return bitmap; }

protected:
    BitmapStrip bitmap;
};
