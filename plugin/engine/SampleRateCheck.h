#pragma once
// Validation shared by the engine's filters: a host may hand over any number as its sample rate.
#include <cmath>

// True for a positive, finite rate. Zero, negative, infinite and NaN rates would give
// coefficients outside 0..1 (or NaN), which make a filter diverge or latch NaN.
inline bool IsUsableSampleRate(double sampleRate)
{
    return std::isfinite(sampleRate) && sampleRate > 0.0;
}
