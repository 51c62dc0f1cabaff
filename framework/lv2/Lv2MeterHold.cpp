#include "Lv2MeterHold.h"

#include <algorithm>
#include <cmath>

namespace
{
MeterLevels Combined(const MeterLevels& a, const MeterLevels& b)
{
    MeterLevels sum;
    for (int32_t c = 0; c < kMeterChannels; ++c)
        sum.outputPeak[c] = std::max(a.outputPeak[c], b.outputPeak[c]);
    sum.reductionDb = std::min(a.reductionDb, b.reductionDb);
    return sum;
}

// A NaN sample or level never reaches a port: it counts as silence.
double Finite(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

void Lv2MeterHold::SetSampleRate(double sampleRate)
{
    const double frames = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate * kHoldSeconds : 1.0;
    periodFrames = std::max<uint64_t>(1, static_cast<uint64_t>(frames + 0.5));
}

void Lv2MeterHold::Add(const MeterLevels& block, uint32_t frames)
{
    MeterLevels clean;
    for (int32_t c = 0; c < kMeterChannels; ++c)
        clean.outputPeak[c] = Finite(std::fabs(block.outputPeak[c]), 0.0);
    clean.reductionDb = std::min(0.0, Finite(block.reductionDb, 0.0));
    current = Combined(current, clean);
    held = Combined(current, previous);
    framesInPeriod += frames;
    if (framesInPeriod >= periodFrames)
    {
        previous = current;
        current = {};
        framesInPeriod = 0;
    }
}

float PeakPortDb(double magnitude)
{
    if (!(magnitude > 0.0))
        return kMeterFloorDb;
    const double db = 20.0 * std::log10(magnitude);
    return static_cast<float>(
        std::clamp(db, static_cast<double>(kMeterFloorDb), static_cast<double>(kPeakCeilingDb)));
}

float ReductionPortDb(double reductionDb)
{
    if (!(reductionDb < 0.0))
        return 0.0f;
    return static_cast<float>(std::max(reductionDb, static_cast<double>(kMeterFloorDb)));
}

double PeakFromPortDb(float db)
{
    if (!std::isfinite(db) || db <= kMeterFloorDb)
        return 0.0;
    return std::pow(10.0, static_cast<double>(std::min(db, kPeakCeilingDb)) / 20.0);
}
