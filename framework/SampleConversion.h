#pragma once
// The conversions between a host's 32-bit samples and the 64-bit samples an effect works in, one
// channel at a time. Widening is exact; narrowing rounds to nearest as a plain conversion does, so
// the results are those of an element-by-element loop. Built with the loop vectorizer on (these run
// on every sample of every 32-bit block).
//
// Audio thread: no allocation, no locks. The arrays do not overlap.
#include <cstdint>

void WidenSamples(const float* from, double* to, int32_t frames);
void NarrowSamples(const double* from, float* to, int32_t frames);
// to[i] += from[i] narrowed, for a host's accumulating call.
void AccumulateSamples(const double* from, float* to, int32_t frames);
