#pragma once
// A parameter change inside an audio block, as formats with sample-accurate automation deliver
// them: from frame on (0 <= frame < the block's frames), parameter index has value, real, in the
// parameter's own unit (limited to the range and, for stepped kinds, rounded to the step, as
// IEffectBase::SetParameterValueFromHost stores it). A block's changes come in time order;
// several for one parameter are applied in turn, the last at a frame winning; a frame at or
// past the block's end applies from the next block on.
#include <cstdint>

struct ParameterChange
{
    int32_t frame;
    int32_t index;
    double value;
};
