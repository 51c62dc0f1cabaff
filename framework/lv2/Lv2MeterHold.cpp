#include "Lv2MeterHold.h"

#include <algorithm>
#include <cmath>

namespace
{
// A NaN sample or level never reaches a port: it counts as silence.
double Finite(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

Lv2MeterHold::Lv2MeterHold(const MeterKind* meterKinds, int32_t meterCount, double sampleRate)
    : count(std::clamp(meterCount, 0, kMaxMeterOutputs))
{
    for (int32_t i = 0; i < count; ++i)
        kinds[i] = meterKinds[i];
    SetSampleRate(sampleRate);
}

MeterValues Lv2MeterHold::Combined(const MeterValues& a, const MeterValues& b) const
{
    MeterValues sum;
    for (int32_t i = 0; i < count; ++i)
        sum.value[i] = CombineMeter(kinds[i], a.value[i], b.value[i]);
    return sum;
}

void Lv2MeterHold::SetSampleRate(double sampleRate)
{
    const double frames = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate * kHoldSeconds : 1.0;
    periodFrames = std::max<uint64_t>(1, static_cast<uint64_t>(frames + 0.5));
}

void Lv2MeterHold::Add(const MeterValues& block, uint32_t frames)
{
    MeterValues clean;
    for (int32_t i = 0; i < count; ++i)
        clean.value[i] = kinds[i] == MeterKind::Peak ? Finite(std::fabs(block.value[i]), 0.0)
                                                     : std::min(0.0, Finite(block.value[i], 0.0));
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

float MeterPortDb(MeterKind kind, double value)
{
    return kind == MeterKind::Peak ? PeakPortDb(value) : ReductionPortDb(value);
}

double PeakFromPortDb(float db)
{
    if (!std::isfinite(db) || db <= kMeterFloorDb)
        return 0.0;
    return std::pow(10.0, static_cast<double>(std::min(db, kPeakCeilingDb)) / 20.0);
}

double MeterFromPortDb(MeterKind kind, float db)
{
    if (kind == MeterKind::Peak)
        return PeakFromPortDb(db);
    return std::isfinite(db) ? std::min(0.0, static_cast<double>(std::max(db, kMeterFloorDb))) : 0.0;
}
