#include "ControlReductionMeter.h"

#include "IGraphics.h"
#include "MeterBallistics.h"

namespace
{
constexpr double kDefaultSampleRate = 44100.0;
// With the follower's exponent -5, 5000 ms is a time constant of one second.
constexpr double kRiseTimeMs = 5000.0;
constexpr double kFallTimeMs = 0.0;
constexpr double kDecayExponent = -5.0;
} // namespace

ControlReductionMeter::ControlReductionMeter(IEffectBase* plugin, const ControlRect& rect,
                                             const BitmapStrip& strip)
    : IControl(plugin, rect, -1, DrawBlend{kBlendAlphaOver, 1.0f}), bitmap(strip),
      ballistics(kDefaultSampleRate, kRiseTimeMs, kFallTimeMs, 0.0, kDecayExponent)
{
    ballistics.SetSampleRate(kDefaultSampleRate);
}

int32_t ControlReductionMeter::FrameForDb(double reductionDb) const
{
    // 0 dB shows frame 1, -21 dB the last frame, linear in dB between them.
    const int32_t frames = bitmap.frames;
    const double position = reductionDb / floorDb * (frames - 1) + 0.5;
    if (!(position >= 0.0)) // below the range, or NaN
        return 1;
    if (position >= frames)
        return frames;
    return static_cast<int32_t>(position) + 1;
}

void ControlReductionMeter::Advance(double db, int64_t frames)
{
    if (frames <= 0 || bypassed.load(std::memory_order_relaxed))
        return;
    double held = heldDb;
    if (db < held) // false for NaN
        held = db;
    if (held < floorDb)
        held = floorDb;
    else if (held > 0.0)
        held = 0.0;
    heldDb = held;
    displayDb = FollowOver(ballistics, held, frames);
}

bool ControlReductionMeter::Draw(IGraphics* graphics)
{
    const DrawBlend current = Blend();
    drawnFrame = FrameForDb(displayDb);
    graphics->DrawBitmapFrame(bitmap, rect, drawnFrame, &current);
    heldDb = 0.0; // each drawn frame starts a new hold
    return true;
}

bool ControlReductionMeter::NeedsDraw()
{
    if (IControl::NeedsDraw() || FrameForDb(displayDb) != drawnFrame)
        return true;
    heldDb = 0.0;
    return false;
}

void ControlReductionMeter::Reset(double sampleRate)
{
    ballistics.SetSampleRate(sampleRate);
    displayDb = 0.0;
    heldDb = 0.0;
}
