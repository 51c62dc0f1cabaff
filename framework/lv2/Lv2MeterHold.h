#pragma once
// The values of the meter ports. A host hands output ports to a UI at its own pace (every 30 to
// 100 ms), not after every block, so a block's own peak would be missed by most readings: each
// block's values are held instead for one to two hold periods of 50 ms, so a UI that reads the
// ports at 20 Hz or more sees every peak and every reduction. The ballistics (how fast a meter
// falls) stay in the UI.
//
// Audio thread only; never allocates.
#include "Lv2PortLayout.h"
#include "MeterOutputs.h"

#include <cstdint>

class Lv2MeterHold
{
public:
    static constexpr double kHoldSeconds = 0.05;

    Lv2MeterHold() = default;
    // kinds: one per meter, count at most kMaxMeterOutputs.
    Lv2MeterHold(const MeterKind* kinds, int32_t count, double sampleRate = 44100.0);
    void SetSampleRate(double sampleRate);

    // One block's values (one per meter) over frames frames; Held() then covers it.
    void Add(const MeterValues& block, uint32_t frames);
    // The largest peaks and the deepest reductions of this hold period and the one before.
    const MeterValues& Held() const { return held; }

private:
    MeterValues Combined(const MeterValues& a, const MeterValues& b) const;

    MeterKind kinds[kMaxMeterOutputs] = {};
    int32_t count = 0;
    MeterValues current;  // this period so far
    MeterValues previous; // the last whole period
    MeterValues held;
    uint64_t periodFrames = 1;
    uint64_t framesInPeriod = 0;
};

// The meter port values, in dB within the ports' range (silence is the floor).
float PeakPortDb(double magnitude);
float ReductionPortDb(double reductionDb);
float MeterPortDb(MeterKind kind, double value);
// The level a meter port value stands for: a magnitude for a peak port, dB for the reduction.
double PeakFromPortDb(float db);
double MeterFromPortDb(MeterKind kind, float db);
