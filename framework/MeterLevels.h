#pragma once
// What an effect's own meters are fed, measured where the audio runs, for an editor that runs
// apart from it (an LV2 UI, perhaps in another process, reads them from output ports).
#include <cstdint>

constexpr int32_t kMeterChannels = 2;

struct MeterLevels
{
    // The largest output magnitude per channel (1.0 is full scale).
    double outputPeak[kMeterChannels] = {0.0, 0.0};
    // The deepest gain change, zero or negative, as the effect's reduction meter shows it.
    double reductionDb = 0.0;
};
