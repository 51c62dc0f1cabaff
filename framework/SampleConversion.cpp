#include "SampleConversion.h"

void WidenSamples(const float* __restrict from, double* __restrict to, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        to[i] = from[i];
}

void NarrowSamples(const double* __restrict from, float* __restrict to, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        to[i] = static_cast<float>(from[i]);
}

void AccumulateSamples(const double* __restrict from, float* __restrict to, int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        to[i] += static_cast<float>(from[i]);
}
