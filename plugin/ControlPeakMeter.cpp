#include "ControlPeakMeter.h"

#include "IGraphics.h"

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

bool ControlPeakMeter::Draw(IGraphics* graphics)
{
    const DrawBlend current = Blend();
    drawnFrame = FrameForDb(displayDb.load(std::memory_order_relaxed));
    graphics->DrawBitmapFrame(bitmap, rect, drawnFrame, &current);
    // Each drawn frame starts a new hold. A push racing with this store can at worst start the
    // next hold one sample early; the shown level has already taken that peak.
    heldPeak.store(floorLevel, std::memory_order_relaxed);
    return true;
}

bool ControlPeakMeter::NeedsDraw()
{
    if (IControl::NeedsDraw() || FrameForDb(displayDb.load(std::memory_order_relaxed)) != drawnFrame)
        return true;
    heldPeak.store(floorLevel, std::memory_order_relaxed);
    return false;
}

void ControlPeakMeter::Reset(double sampleRate)
{
    ballistics.SetSampleRate(sampleRate);
    displayDb.store(floorDb, std::memory_order_relaxed);
    heldPeak.store(floorLevel, std::memory_order_relaxed);
}

void ControlPeakMeter::PushPeakBlock(const double* left, const double* right, int frames)
{
    if (bypassed.load(std::memory_order_relaxed) || frames <= 0)
        return;
    double expected = heldPeak.load(std::memory_order_relaxed);
    // A draw comes every 40 ms and a block takes microseconds, so a second retry never happens in
    // practice; the bound only keeps the audio thread from ever looping on a misbehaving reader.
    for (int attempt = 0;; ++attempt)
    {
        EnvelopeFollower follower = ballistics;
        double peak = lastHeldPeak;
        double peakDb = lastHeldDb;
        double held = expected;
        for (int i = 0; i < frames; ++i)
        {
            // max(held, fmax(|l|, |r|)) with NaN ignored equals the NaN-ignoring maximum of the
            // three, taken one side at a time.
            const double magnitudeLeft = std::fabs(left[i]);
            const double magnitudeRight = std::fabs(right[i]);
            if (magnitudeLeft > held) // false for NaN, as in PushPeak
                held = magnitudeLeft;
            if (magnitudeRight > held)
                held = magnitudeRight;
            if (held <= floorLevel)
                held = floorLevel;
            else if (held >= 1.0)
                held = 1.0;
            if (held != peak)
            {
                peak = held;
                peakDb = 20.0 * std::log10(held);
            }
            follower.Step(peakDb);
        }
        if (attempt < 2 && !heldPeak.compare_exchange_strong(expected, held, std::memory_order_relaxed))
            continue; // expected now holds the draw's reset
        if (attempt >= 2)
            heldPeak.store(held, std::memory_order_relaxed);
        ballistics = follower;
        lastHeldPeak = peak;
        lastHeldDb = peakDb;
        displayDb.store(follower.value, std::memory_order_relaxed);
        return;
    }
}
