#pragma once
// An effect's meters as outputs, declared beside its parameters (EffectDescription): what each
// value is and how the values of several blocks combine. The audio side measures one value per
// meter for each block; whoever shows them (an editor's tick, an adapter's output ports) combines
// the blocks it was handed and runs the meters' ballistics itself.
#include <cstdint>

enum class MeterKind : uint8_t
{
    Peak,          // a magnitude, 1.0 at full scale; blocks combine by the largest
    GainReduction, // dB, zero or negative; blocks combine by the deepest
};

struct MeterDescription
{
    const char* name;   // display name ("Peak Left")
    const char* symbol; // stable, lower case, [a-z0-9_]: LV2 port symbols ("peak_l")
    MeterKind kind;
};

// The most meters an effect may declare.
constexpr int32_t kMaxMeterOutputs = 8;

// One value per meter, in the order of the description.
struct MeterValues
{
    double value[kMaxMeterOutputs] = {};
};

// What a meter reads when nothing was measured: silence, no reduction.
constexpr double kMeterRest = 0.0;

// The two values as one, by the kind's rule. A NaN never wins: a bad sample reads as the other.
inline double CombineMeter(MeterKind kind, double a, double b)
{
    if (kind == MeterKind::Peak)
        return b > a ? b : a;
    return b < a ? b : a;
}
