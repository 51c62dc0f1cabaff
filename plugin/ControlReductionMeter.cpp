#include "ControlReductionMeter.h"

#include "IGraphics.h"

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

bool ControlReductionMeter::Draw(IGraphics* graphics)
{
    const DrawBlend current = Blend();
    drawnFrame = FrameForDb(displayDb.load(std::memory_order_relaxed));
    graphics->DrawBitmapFrame(bitmap, rect, drawnFrame, &current);
    // Each drawn frame starts a new hold; a racing push can at worst start it one sample early.
    heldDb.store(0.0, std::memory_order_relaxed);
    return true;
}

bool ControlReductionMeter::NeedsDraw()
{
    if (IControl::NeedsDraw() || FrameForDb(displayDb.load(std::memory_order_relaxed)) != drawnFrame)
        return true;
    heldDb.store(0.0, std::memory_order_relaxed);
    return false;
}

void ControlReductionMeter::Reset(double sampleRate)
{
    ballistics.SetSampleRate(sampleRate);
    displayDb.store(0.0, std::memory_order_relaxed);
    heldDb.store(0.0, std::memory_order_relaxed);
}

void ControlReductionMeter::PushReductionBlock(const double* reductionDb, double mixShare, int frames)
{
    if (bypassed.load(std::memory_order_relaxed) || frames <= 0)
        return;
    double expected = heldDb.load(std::memory_order_relaxed);
    // See ControlPeakMeter::PushPeakBlock for the bound on the retries.
    for (int attempt = 0;; ++attempt)
    {
        EnvelopeFollower follower = ballistics;
        double held = expected;
        for (int i = 0; i < frames; ++i)
        {
            const double db = mixShare * reductionDb[i];
            if (db < held) // false for NaN, as in PushReduction
                held = db;
            if (held < floorDb)
                held = floorDb;
            else if (held > 0.0)
                held = 0.0;
            follower.Step(held);
        }
        if (attempt < 2 && !heldDb.compare_exchange_strong(expected, held, std::memory_order_relaxed))
            continue; // expected now holds the draw's reset
        if (attempt >= 2)
            heldDb.store(held, std::memory_order_relaxed);
        ballistics = follower;
        displayDb.store(follower.value, std::memory_order_relaxed);
        return;
    }
}
