#include "ControlPeakMeter.h"

#include "IGraphics.h"
#include "MeterBallistics.h"

#include <cmath>

namespace
{
constexpr double kDefaultSampleRate = 44100.0;
constexpr double kRiseTimeMs = 0.0;
// With the follower's exponent -5, 5000 ms is a time constant of one second.
constexpr double kFallTimeMs = 5000.0;
constexpr double kDecayExponent = -5.0;
} // namespace

ControlPeakMeter::ControlPeakMeter(IEffectBase* plugin, const ControlRect& rect, const BitmapStrip& strip)
    : IControl(plugin, rect, -1, DrawBlend{kBlendAlphaOver, 1.0f}), bitmap(strip),
      ballistics(kDefaultSampleRate, kRiseTimeMs, kFallTimeMs, floorDb, kDecayExponent)
{
    ballistics.SetSampleRate(kDefaultSampleRate);
}

int32_t ControlPeakMeter::FrameForDb(double levelDb) const
{
    // -21 dB shows frame 1, 0 dB the last frame, linear in dB between them.
    const int32_t frames = bitmap.frames;
    const double position = (1.0 - levelDb / floorDb) * (frames - 1) + 0.5;
    if (!(position >= 0.0)) // below the range, or NaN
        return 1;
    if (position >= frames)
        return frames;
    return static_cast<int32_t>(position) + 1;
}

void ControlPeakMeter::Advance(double level, int64_t frames)
{
    if (frames <= 0 || bypassed.load(std::memory_order_relaxed))
        return;
    const double magnitude = std::fabs(level);
    double held = heldPeak;
    if (magnitude > held) // false for NaN: a bad sample never reaches the display
        held = magnitude;
    if (held <= floorLevel)
        held = floorLevel;
    else if (held >= 1.0)
        held = 1.0;
    if (held != heldPeak)
    {
        heldPeak = held;
        // The floor is exactly floorDb, whatever the logarithm of its magnitude rounds to.
        heldDb = held == floorLevel ? floorDb : 20.0 * std::log10(held);
    }
    displayDb = FollowOver(ballistics, heldDb, frames);
}

bool ControlPeakMeter::Draw(IGraphics* graphics)
{
    const DrawBlend current = Blend();
    drawnFrame = FrameForDb(displayDb);
    graphics->DrawBitmapFrame(bitmap, rect, drawnFrame, &current);
    // Each drawn frame starts a new hold.
    heldPeak = floorLevel;
    heldDb = floorDb;
    return true;
}

bool ControlPeakMeter::NeedsDraw()
{
    if (IControl::NeedsDraw() || FrameForDb(displayDb) != drawnFrame)
        return true;
    heldPeak = floorLevel;
    heldDb = floorDb;
    return false;
}

void ControlPeakMeter::Reset(double sampleRate)
{
    ballistics.SetSampleRate(sampleRate);
    displayDb = floorDb;
    heldPeak = floorLevel;
    heldDb = floorDb;
}
