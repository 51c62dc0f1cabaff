/*
 * Turns a control's normalized value into one frame of a vertical strip and lets clicks step
 * through those frames. The constructor sizes the control to a single frame, and Draw picks the
 * frame anew from the current value at each paint. A click stores the next value first, then
 * MarkDirty clamps it, requests a paint and updates the bound parameter.
 */
#include "IBitmapControl.h"

#include "IGraphics.h"

int32_t FrameForValue(double value, int32_t frames)
{
    if (frames <= 1)
        return 1;
    // Nearest frame: value 0 is frame 1, value 1 frame N; with 101 frames each hundredth is one.
    const double scaled = static_cast<double>(frames - 1) * value + 0.5;
    // Written as a negation so that NaN also ends at frame 1 and never reaches the integer cast.
    if (!(scaled >= 0.0))
        return 1;
    if (scaled >= static_cast<double>(frames - 1))
        return frames;
    // With 4 frames, value 0.4 scales to 1.7 and shows frame 2, while 0.5 scales to 2.0 and shows
    // frame 3.
    return static_cast<int32_t>(scaled) + 1;
}

ControlRect StripFrameRect(int32_t x, int32_t y, const BitmapStrip& strip)
{
    const int32_t frames = strip.frames > 0 ? strip.frames : 1;
    return {x, y, x + strip.width, y + strip.height / frames};
}

IBitmapControl::IBitmapControl(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex,
                               const BitmapStrip& strip, const DrawBlend& blend)
    : IControl(plugin, StripFrameRect(x, y, strip), paramIndex, blend), bitmap(strip)
{
}

bool IBitmapControl::Draw(IGraphics* graphics)
{
    const DrawBlend current = blend.Load();
    return graphics->DrawBitmapFrame(bitmap, rect, FrameForValue(Value(), bitmap.frames), &current);
}

ISwitchControl::ISwitchControl(IEffectBase* plugin, int32_t x, int32_t y, int32_t paramIndex,
                               const BitmapStrip& strip, const DrawBlend& blend)
    : IBitmapControl(plugin, x, y, paramIndex, strip, blend)
{
}

void ISwitchControl::MouseDown(int32_t, int32_t, const MouseModifiers&)
{
    // Three frames give a step of 0.5, so clicks run 0, 0.5, 1 and back to 0.
    const double step = bitmap.frames > 1 ? 1.0 / static_cast<double>(bitmap.frames - 1) : 1.0;
    double next = Value() + step;
    // The tolerance keeps the last step at 1 when the steps add up to slightly more than 1.
    if (next > 1.001)
        next = 0.0;
    SetValue(next);
    MarkDirty(true);
}

void ISwitchControl::MouseDoubleClick(int32_t x, int32_t y, const MouseModifiers& mods)
{
    // Replaces the base class's return to the default value, so a fast second click still advances
    // a frame.
    ISwitchControl::MouseDown(x, y, mods);
}
