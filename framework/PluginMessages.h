#pragma once
// Plain records passed between the plug-in base and the host adapter.
#include <cstdint>

struct TransportInfo
{
    double tempo = 0.0; // beats per minute
    double samplePosition = 0.0;
    double ppqPosition = 0.0; // quarter notes
    double lastBar = 0.0;     // quarter-note position of the last bar start
    double cycleStart = 0.0;
    double cycleEnd = 0.0;
    int32_t numerator = 0;
    int32_t denominator = 0;
    bool running = false;
    bool looping = false;
};
