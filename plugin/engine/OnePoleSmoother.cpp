#include "OnePoleSmoother.h"

#include "SampleRateCheck.h"

#include <cmath>

OnePoleSmoother::OnePoleSmoother(double sampleRate, double timeMs, double value, double decayExponent)
    : sampleRate(sampleRate), timeMs(timeMs), coefficient(1.0), value(value), decayExponent(decayExponent)
{
    ComputeCoefficient();
}

void OnePoleSmoother::SetSampleRate(double newSampleRate)
{
    if (!IsUsableSampleRate(newSampleRate))
    {
        return;
    }
    sampleRate = newSampleRate;
    ComputeCoefficient();
}

void OnePoleSmoother::ComputeCoefficient()
{
    if (timeMs == 0.0)
    {
        // Instant: the value jumps to the target.
        coefficient = 1.0;
        return;
    }
    // The number of samples in timeMs is timeMs * 0.001 * sampleRate, with 0.001 as the
    // single-precision constant (0.0010000000474974513): the reference coefficients are defined
    // with it, and the float rounding shifts the coefficient in its eighth digit.
    constexpr double kMillisecondsToSeconds = static_cast<double>(0.001f);
    coefficient = 1.0 - std::exp(decayExponent / (timeMs * kMillisecondsToSeconds * sampleRate));
}
