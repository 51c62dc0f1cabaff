#pragma once
// A one-pole follower with one speed for a target above its value (rise) and another for a
// target at or below it (fall). A coefficient here is the share of the old distance that remains
// per sample: exp(decayExponent / samples), 0 for an instant jump.
//
// Used for the compressor's attack/release (in dB of reduction) and for the meters' ballistics.
// Not thread-safe; its owner serialises all access.
#include <cmath>

// Distance to the target below which the follower lands exactly on the target. A follower that
// decays towards 0 with a retention factor below 1 would otherwise sink into subnormal numbers
// after some 300 000 samples of silence and then stay for ever at the smallest subnormal
// (0.998 x 4.9e-324 rounds back to 4.9e-324), paying the subnormal penalty on every sample.
// For targets larger than about 1e-284 the snap changes nothing: there the distance is already
// below half a unit in the last place of the target.
constexpr double kEnvelopeSnapDistance = 1e-300;

class EnvelopeFollower
{
public:
    // Stores the settings. Both coefficients start at 0 (instant) until SetSampleRate,
    // SetRiseTime or SetFallTime computes them.
    EnvelopeFollower(double sampleRate, double riseTimeMs, double fallTimeMs, double value,
                     double decayExponent);

    // Stores the rate and recomputes both coefficients; the value stays. A rate that is not a
    // positive finite number is ignored.
    void SetSampleRate(double newSampleRate);
    // Store the time and compute that coefficient at the stored rate.
    void SetRiseTime(double ms);
    void SetFallTime(double ms);

    // Audio thread, never blocks or allocates. Moves the value towards target and returns it.
    double Step(double target)
    {
        if (target == value)
        {
            return value; // target + 0 x coefficient: nothing to compute
        }
        const double retained = target > value ? riseCoefficient : fallCoefficient;
        double next = target + (value - target) * retained;
        if (std::fabs(next - target) < kEnvelopeSnapDistance)
        {
            next = target;
        }
        value = next;
        return value;
    }

    // Fields in this order; the owner may read them and set `value` directly.
    double sampleRate;
    double riseTimeMs;
    double fallTimeMs;
    double fallCoefficient;
    double riseCoefficient;
    double value;
    double decayExponent;

private:
    double CoefficientFor(double timeMs) const;
};
