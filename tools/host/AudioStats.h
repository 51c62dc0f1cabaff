#pragma once
// Level figures of a block of audio: peak, RMS and crest factor over all channels together.
#include <cstdint>

namespace host
{

struct AudioStats
{
    double peak = 0.0; // largest magnitude
    double rms = 0.0;  // square root of the mean square over every sample of every channel
    int64_t nonFinite = 0;

    // 20 × log10 of the value; -inf for 0.
    static double ToDb(double value);
    double PeakDb() const { return ToDb(peak); }
    double RmsDb() const { return ToDb(rms); }
    // Peak over RMS in dB.
    double CrestDb() const { return PeakDb() - RmsDb(); }
};

// Non-finite samples are counted and left out of peak and RMS.
AudioStats MeasureInterleaved(const double* interleaved, int64_t frames, int32_t channels);

// The largest magnitude of a − b over samples samples.
double MaxDifference(const double* a, const double* b, int64_t samples);

} // namespace host
