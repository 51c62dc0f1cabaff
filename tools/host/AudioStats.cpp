/*
 * Measures peak and RMS over interleaved samples in one pass, and finds the largest difference
 * between two sample arrays. Results are linear magnitudes; ToDb converts them for display.
 */
#include "AudioStats.h"

#include <cmath>

namespace host
{

double AudioStats::ToDb(double value)
{
    // A value of 0.1 gives -20 dB. Negative values and NaN fail the comparison too and give -inf.
    return value > 0.0 ? 20.0 * std::log10(value) : -INFINITY;
}

AudioStats MeasureInterleaved(const double* interleaved, int64_t frames, int32_t channels)
{
    AudioStats stats;
    const int64_t samples = frames * channels;
    double sumSquares = 0.0;
    int64_t counted = 0;
    for (int64_t i = 0; i < samples; ++i)
    {
        const double x = interleaved[i];
        if (!std::isfinite(x))
        {
            ++stats.nonFinite;
            continue;
        }
        const double magnitude = std::fabs(x);
        if (magnitude > stats.peak)
            stats.peak = magnitude;
        sumSquares += x * x;
        ++counted;
    }
    // Dividing by the finite samples only: 1, 0 and NaN give sqrt(1 / 2), about 0.707. An empty or
    // wholly non-finite block gives 0 instead of 0 / 0.
    stats.rms = counted > 0 ? std::sqrt(sumSquares / static_cast<double>(counted)) : 0.0;
    return stats;
}

double MaxDifference(const double* a, const double* b, int64_t samples)
{
    double largest = 0.0;
    for (int64_t i = 0; i < samples; ++i)
    {
        const double difference = std::fabs(a[i] - b[i]);
        // Storing infinity keeps the result sticky: if largest became NaN, the next ordinary
        // difference would replace it.
        if (!(difference <= largest)) // NaN counts as the largest difference there is
            largest = std::isnan(difference) ? INFINITY : difference;
    }
    return largest;
}

} // namespace host
