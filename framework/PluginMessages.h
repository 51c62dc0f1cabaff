#pragma once
// Plain records passed between the plug-in base's virtual operations and the host adapter.
#include <cstdint>

struct MidiMessage
{
    int32_t offset = 0; // frame within the current block
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct SysExMessage
{
    int32_t offset = 0;
    int32_t size = 0;              // bytes
    const uint8_t* data = nullptr; // not owned
};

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
