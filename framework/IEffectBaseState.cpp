// The parameter state and the preset bank as byte strings (see StateChunk for the encoding).
#include "IEffectBase.h"
#include "StateReader.h"

#include <cmath>
#include <memory>
#include <new>

// Any thread; takes the plug-in lock. Appends one double per parameter after whatever the
// chunk already holds.
bool IEffectBase::SerializeParams(StateChunk& chunk)
{
    PluginLockGuard guard(pluginLock);
    bool ok = true;
    const int32_t count = ParamCount();
    for (int32_t i = 0; i < count && ok; ++i)
        ok = chunk.PutDouble(ParamAt(i)->Value()) && chunk.Size() > 0;
    return ok;
}

// Any thread but the audio thread; takes the plug-in lock, and reaches the audio thread as one
// whole state. Reads one value per parameter from position, each accepted by the state reader
// (limited to its range, rounded to its step), and announces every parameter. A state that runs
// out before the last value, or holds a value that is not finite, changes nothing and announces
// nothing: a host's project holding a cut chunk must not leave half of the old sound and half of
// the new. Bytes after the last value are not looked at.
int32_t IEffectBase::UnserializeParams(const StateChunk& chunk, int32_t position)
{
    StateLoad load(*this);
    const StateReader reader(*this);
    const int32_t count = ParamCount();
    // Every value must be accepted before any is applied; the values read twice cost nothing next
    // to a scratch copy that would have to be allocated.
    int32_t end = position;
    for (int32_t i = 0; i < count && end >= 0; ++i)
    {
        double v = 0.0;
        end = chunk.GetDouble(&v, end);
        if (end >= 0 && std::isnan(reader.Accept(i, v)))
            end = -1;
    }
    if (end < 0)
        return -1;
    for (int32_t i = 0; i < count; ++i)
    {
        double v = 0.0;
        position = chunk.GetDouble(&v, position);
        ParamAt(i)->SetValue(reader.Accept(i, v));
    }
    NotifyAllParameters();
    return position;
}

// Dispatcher, under the plug-in lock. Per preset: name (length and bytes), defined flag, and for
// a defined preset its stored state. False when the chunk could not grow.
bool IEffectBase::SerializePresets(StateChunk& chunk)
{
    bool ok = true;
    const int32_t count = presets.Count();
    for (int32_t i = 0; i < count && ok; ++i)
    {
        const IEffectPreset* preset = presets.Get(i);
        ok = chunk.PutText(preset->name) >= 0 && chunk.PutBool(preset->initialized);
        if (ok && preset->initialized)
            ok = chunk.AppendChunk(preset->state) && chunk.Size() > 0;
    }
    return ok;
}

namespace
{
// A copy of a preset, or null when memory ran out.
IEffectPreset* CopyOf(const IEffectPreset& preset)
{
    auto* copy = new (std::nothrow) IEffectPreset();
    if (!copy)
        return nullptr;
    copy->SetName(preset.name);
    copy->initialized = preset.initialized;
    if (!copy->state.AppendChunk(preset.state))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}
} // namespace

// Dispatcher, under the plug-in lock. A record whose name cannot be taken (length 0) gets the
// name taken last in this call; names are cut to what a preset holds. A defined preset's record
// holds storedValues values (StateReader: a record of an older layout holds fewer than there are
// parameters, and the rest take their defaults); the preset keeps them as the reader accepted
// them (limited, rounded to steps), one per parameter.
//
// The records are read into copies of the presets, which replace the presets only when the whole
// bank was read; then the current preset is loaded. A bank that runs out or holds junk changes
// nothing: no preset, no name, and no parameter.
int32_t IEffectBase::UnserializePresets(const StateChunk& chunk, int32_t position, int32_t storedValues)
{
    StateLoad load(*this);
    const StateReader reader(*this);
    if (storedValues < 0)
        storedValues = ParamCount();
    const int32_t count = presets.Count();
    PointerList<IEffectPreset> copies;
    for (int32_t i = 0; i < count; ++i)
    {
        IEffectPreset* copy = CopyOf(*presets.Get(i));
        if (!copy || !copies.Add(copy))
        {
            delete copy;
            copies.Empty(true);
            return -1;
        }
    }
    const std::unique_ptr<double[]> values(new (std::nothrow) double[ParamCount() > 0 ? ParamCount() : 1]);
    if (!values)
    {
        copies.Empty(true);
        return -1;
    }

    TextBuffer names;
    for (int32_t i = 0; i < count && position >= 0; ++i)
    {
        IEffectPreset* preset = copies.Get(i);
        position = chunk.GetText(&names, position, kPresetNameSize - 1);
        preset->SetName(names.Get());

        bool defined = false;
        position = chunk.GetBool(&defined, position);
        if (position >= 0)
            preset->initialized = defined;

        if (position >= 0 && preset->initialized)
        {
            position = reader.ReadValues(chunk, position, storedValues, values.get());
            preset->state.Clear();
            for (int32_t v = 0; v < ParamCount() && position >= 0; ++v)
                if (!preset->state.PutDouble(values[v]))
                    position = -1;
        }
    }

    if (position < 0)
    {
        copies.Empty(true);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i)
        delete presets.Replace(i, copies.Get(i));
    copies.Empty(false);
    LoadPreset(currentPreset);
    return position;
}
