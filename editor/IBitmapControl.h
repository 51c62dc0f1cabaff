#pragma once
// Controls that show one frame of a bitmap strip chosen by their value: the plain bitmap control
// (the editor's background is one) and the switch that steps through its frames on each click.
#include "IControl.h"

// Frame 1..frames for a normalized value: value 0 shows frame 1, value 1 the last frame, each
// 1 / (frames - 1) of the range one frame, rounded to the nearest (computed in double).
int32_t FrameForValue(double value, int32_t frames);

// (x, y) plus one frame of the strip: (x, y, x + width, y + height / frames), truncating.
ControlRect StripFrameRect(int32_t x, int32_t y, const BitmapStrip& strip);

class IBitmapControl : public IControl
{
public:
    IBitmapControl(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex, const BitmapStrip& strip,
                   const DrawBlend& blend);

    bool Draw(IGraphics* graphics) override;

    const BitmapStrip& Bitmap() const { return bitmap; }

protected:
    BitmapStrip bitmap;
};

// Each click (and each double click) advances the value by one frame, wrapping to 0 after the last.
class ISwitchControl : public IBitmapControl
{
public:
    ISwitchControl(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex, const BitmapStrip& strip,
                   const DrawBlend& blend);

    void MouseDown(int32_t x, int32_t y, const MouseModifiers& mods) override;
    void MouseDoubleClick(int32_t x, int32_t y, const MouseModifiers& mods) override;
};
