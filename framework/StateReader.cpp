#include "StateReader.h"

#include "IEffectBase.h"

#include <cmath>
#include <limits>

namespace
{
// No effect has this many parameters; a count above it is damage, and a stream reader must not
// be sent after gigabytes on its word.
constexpr int32_t kMaxStoredValues = 1 << 16;
constexpr int32_t kHeaderBytes = 8;
constexpr int32_t kCountBytes = 4;
constexpr int32_t kValueBytes = 8;
constexpr double kRefused = std::numeric_limits<double>::quiet_NaN();
} // namespace

StateReader::StateReader(const IEffectBase& effect) : effect(effect), parameterCount(effect.ParamCount())
{
    const int32_t declared = effect.Description().valuesInUncountedStates;
    // An effect that never wrote the first layout reads one value per parameter from it, and
    // writes only counted states, so a parameter added later never changes what a layout means.
    fixedCount = declared > 0 ? declared : parameterCount;
    fixedLayoutCurrent = declared == parameterCount;
}

int32_t StateReader::WriteVersion() const
{
    return fixedLayoutCurrent ? kStateLayoutFixed : kStateLayoutCounted;
}

double StateReader::Accept(int32_t index, double stored) const
{
    const IEffectParam* param = effect.ParamAt(index);
    if (!param || !std::isfinite(stored))
        return kRefused;
    return param->LimitValue(stored);
}

double StateReader::AcceptBare(int32_t index, double stored) const
{
    const IEffectParam* param = effect.ParamAt(index);
    if (!param || !(stored >= param->Min() && stored <= param->Max()))
        return kRefused; // NaN fails both comparisons
    return Accept(index, stored);
}

double StateReader::DefaultValue(int32_t index) const
{
    const EffectDescription& description = effect.Description();
    if (description.parameters && index < description.parameterCount)
        return effect.ParamAt(index)->LimitValue(description.parameters[index].defaultValue);
    return effect.ParamAt(index)->Value(); // an effect without a table has no default but its value
}

int32_t StateReader::StoredValueCount(int32_t version, const StateChunk& chunk, int32_t* position) const
{
    if (version == kStateLayoutFixed)
        return fixedCount;
    if (version != kStateLayoutCounted)
        return -1;
    int32_t count = -1;
    *position = chunk.GetInt32(&count, *position);
    if (*position < 0 || count < 0 || count > kMaxStoredValues)
        return -1;
    return count;
}

int32_t StateReader::ReadValues(const StateChunk& chunk, int32_t position, int32_t stored,
                                double* values) const
{
    if (stored < 0)
        return -1;
    for (int32_t i = 0; i < stored && position >= 0; ++i)
    {
        double v = 0.0;
        position = chunk.GetDouble(&v, position);
        if (position < 0 || i >= parameterCount)
            continue; // a value for a parameter this build does not have is only skipped
        values[i] = Accept(i, v);
        if (std::isnan(values[i]))
            return -1;
    }
    for (int32_t i = stored; i < parameterCount && position >= 0; ++i)
        values[i] = DefaultValue(i);
    return position;
}

bool StateReader::ReadProgram(const StateChunk& chunk, double* values) const
{
    int32_t position = 0;
    const int32_t version = ReadChunkHeader(chunk, &position);
    if (position < 0)
        return false;
    if (position == 0)
    {
        // Bare: exactly the first layout's values, each inside its range.
        if (static_cast<int64_t>(chunk.Size()) != static_cast<int64_t>(kValueBytes) * fixedCount)
            return false;
        for (int32_t i = 0; i < fixedCount; ++i)
        {
            double v = 0.0;
            position = chunk.GetDouble(&v, position);
            if (i < parameterCount && (position < 0 || std::isnan(AcceptBare(i, v))))
                return false;
        }
        return ReadValues(chunk, 0, fixedCount, values) >= 0;
    }
    const int32_t stored = StoredValueCount(version, chunk, &position);
    return ReadValues(chunk, position, stored, values) >= 0;
}

int32_t StateReader::ProgramBytesWanted(const StateChunk& prefix) const
{
    const int32_t have = prefix.Size();
    if (have < kHeaderBytes)
        return kHeaderBytes;
    int32_t position = 0;
    const int32_t version = ReadChunkHeader(prefix, &position);
    int64_t wanted = have;
    if (position == 0)
        wanted = static_cast<int64_t>(kValueBytes) * fixedCount + 1;
    else if (version == kStateLayoutFixed)
        wanted = kHeaderBytes + static_cast<int64_t>(kValueBytes) * fixedCount;
    else if (version == kStateLayoutCounted && have < kHeaderBytes + kCountBytes)
        wanted = kHeaderBytes + kCountBytes;
    else if (version == kStateLayoutCounted)
    {
        const int32_t stored = StoredValueCount(version, prefix, &position);
        if (stored >= 0)
            wanted = kHeaderBytes + kCountBytes + static_cast<int64_t>(kValueBytes) * stored;
    }
    return static_cast<int32_t>(wanted);
}

bool WriteStateHeader(const IEffectBase& effect, StateChunk& chunk)
{
    const StateReader reader(effect);
    chunk.Clear();
    if (!chunk.PutInt32(kChunkMagic) || !chunk.PutInt32(reader.WriteVersion()))
        return false;
    return reader.WriteVersion() != kStateLayoutCounted || chunk.PutInt32(reader.ParameterCount());
}
