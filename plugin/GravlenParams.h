#pragma once
// Gravlen's parameter indices, shared by the effect, its description and its editor layout, none
// of which needs the others' headers for them.
#include <cstdint>

enum GravlenParam : int32_t
{
    kParamBypass = 0,
    kParamCompress = 1,
    kParamMix = 2,
    kParamInput = 3,
    kParamMakeUp = 4,
    kParamSideChain = 5, // 0 the detector hears the input, 1 the external key
    kGravlenParamCount = 6
};

constexpr int32_t kGravlenPresetCount = 6;

// Gravlen's meter outputs, in the order of the description's meter table.
enum GravlenMeter : int32_t
{
    kMeterPeakLeft = 0,
    kMeterPeakRight = 1,
    kMeterReduction = 2,
    kGravlenMeterCount = 3
};
