#pragma once
// What a saved state may hold, decided in one place for every format. A state comes back from a
// host's project, a preset file or another plug-in's data, so nothing in it is trusted: the reader
// only parses and judges, into one accepted value per parameter, and changes nothing; the effect
// takes a state only when the whole of it was accepted.
//
// The layouts (all values little-endian doubles in the parameters' own units, index order):
//   fixed    magic, version kStateLayoutFixed, then one value per parameter of the first
//            layout: the parameters the effect had before states counted their values
//            (EffectDescription::valuesInUncountedStates). Written while the effect still has
//            exactly those parameters, so such a state reads in every earlier build too.
//   counted  magic, version kStateLayoutCounted, a 32-bit value count N, then N values. Written
//            once the effect has more parameters than the first layout held.
//   bare     no header: the values of the first layout alone, exactly that many bytes.
// A bank (VST 2's bank chunk, whose records are that adapter's: VstBankChunk.h) is the same header
// (and count), then per preset its name, its defined flag and, for a defined preset, the values in
// the header's layout (records carry no length of their own).
//
// The rules, the same for every format:
// - A value that is not finite refuses the whole state.
// - A finite value is limited to its parameter's range and, for every kind but Double, rounded to
//   its step (a switch stored as 0.5 loads as on), as a host's real-valued set is.
// - A bare state is taken only when it is exactly one value of the first layout per parameter and
//   every value is finite and inside its range: without a header, anything else is more likely
//   junk (a damaged session, another plug-in's data) than a state.
// - A state that ends before its last value, or carries an unknown version, is refused. Bytes
//   after the last value are not looked at.
// - A parameter the state does not hold (an older state, or a newer parameter) takes its default;
//   values for parameters this build does not know (a newer state) are skipped.
#include "StateChunk.h"

#include <cstdint>

class IEffectBase;

constexpr int32_t kStateLayoutFixed = kChunkVersion; // 0x10000
constexpr int32_t kStateLayoutCounted = 0x20000;

class StateReader
{
public:
    // The effect must outlive the reader; only its parameters and description are read.
    explicit StateReader(const IEffectBase& effect);

    // The value a stored value loads as, or NaN when it refuses the state.
    double Accept(int32_t index, double stored) const;
    // The same for a bare state, which also refuses a value outside the range.
    double AcceptBare(int32_t index, double stored) const;
    // The value a parameter takes when a state does not hold it.
    double DefaultValue(int32_t index) const;

    // The values a state of the given layout holds: for a fixed state the first layout's count,
    // for a counted one what it says. -1 for a version this build cannot read.
    int32_t StoredValueCount(int32_t version, const StateChunk& chunk, int32_t* position) const;
    // Reads one parameter state of stored values at position into values (one per parameter):
    // accepted, and defaults past what the state holds. Returns the position after the stored
    // values, or -1 (values then unusable) when they run out or one refuses the state.
    int32_t ReadValues(const StateChunk& chunk, int32_t position, int32_t stored, double* values) const;

    // A program state as a host hands it back (header and values, or bare values), read from
    // position 0 into values. False when it must be refused.
    bool ReadProgram(const StateChunk& chunk, double* values) const;
    // For a host's stream: how many bytes the state beginning with prefix takes, as far as prefix
    // tells. More than prefix holds: read up to that many and ask again; otherwise stop reading.
    // A bare state asks for one byte more than it may hold, to learn whether it is exactly that.
    int32_t ProgramBytesWanted(const StateChunk& prefix) const;

    int32_t ParameterCount() const { return parameterCount; }
    // Values per state of the first layout.
    int32_t FixedValueCount() const { return fixedCount; }
    // The layout a state of this effect is written in.
    int32_t WriteVersion() const;

private:
    const IEffectBase& effect;
    int32_t parameterCount;
    int32_t fixedCount;
    bool fixedLayoutCurrent;
};

// The writers of the layouts above: the header (and count) in front of the parameter state or
// the preset bank. False when the chunk could not grow or the effect's writer failed.
bool WriteStateHeader(const IEffectBase& effect, StateChunk& chunk);
