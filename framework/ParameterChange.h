#pragma once
// A parameter change inside an audio block, as formats with sample-accurate automation deliver
// them: from frame on (0 <= frame < the block's frames), parameter index has value, real, in the
// parameter's own unit. A block's changes come in time order; several for one parameter are
// applied in turn, the last at a frame winning.
#include <cstdint>

struct ParameterChange
{
    int32_t frame;
    int32_t index;
    double value;
};
