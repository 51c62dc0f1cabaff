#include "EnvelopeFollower.h"

#include "SampleRateCheck.h"

#include <cmath>

EnvelopeFollower::EnvelopeFollower(double sampleRate, double riseTimeMs, double fallTimeMs, double value,
                                   double decayExponent)
    : sampleRate(sampleRate), riseTimeMs(riseTimeMs), fallTimeMs(fallTimeMs), fallCoefficient(0.0),
      riseCoefficient(0.0), value(value), decayExponent(decayExponent)
{
}

void EnvelopeFollower::SetSampleRate(double newSampleRate)
{
    if (!IsUsableSampleRate(newSampleRate))
    {
        return;
    }
    sampleRate = newSampleRate;
    fallCoefficient = CoefficientFor(fallTimeMs);
    riseCoefficient = CoefficientFor(riseTimeMs);
}

void EnvelopeFollower::SetRiseTime(double ms)
{
    riseTimeMs = ms;
    riseCoefficient = CoefficientFor(ms);
}

void EnvelopeFollower::SetFallTime(double ms)
{
    fallTimeMs = ms;
    fallCoefficient = CoefficientFor(ms);
}

double EnvelopeFollower::CoefficientFor(double timeMs) const
{
    if (timeMs == 0.0)
    {
        return 0.0; // nothing of the old distance remains: the value jumps to the target
    }
    // timeMs * sampleRate * 0.001 samples (0.001 as a double here, and in this order).
    return std::exp(decayExponent / (timeMs * sampleRate * 0.001));
}
