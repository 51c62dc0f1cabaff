#include "VstBankChunk.h"

#include "EffectState.h"
#include "IEffectBase.h"
#include "StateReader.h"
#include "TextBuffer.h"

#include <memory>
#include <new>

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

// Copies of every preset, or false (and none) when memory ran out.
bool CopyPresets(const IEffectBase& effect, PointerList<IEffectPreset>& copies)
{
    for (int32_t i = 0; i < effect.PresetCount(); ++i)
    {
        IEffectPreset* copy = CopyOf(*effect.PresetAt(i));
        if (!copy || !copies.Add(copy))
        {
            delete copy;
            copies.Empty(true);
            return false;
        }
    }
    return true;
}
} // namespace

bool SerializePresets(IEffectBase& effect, StateChunk& chunk)
{
    PluginLockGuard guard(effect.Lock());
    bool ok = true;
    const int32_t count = effect.PresetCount();
    for (int32_t i = 0; i < count && ok; ++i)
    {
        const IEffectPreset* preset = effect.PresetAt(i);
        ok = chunk.PutText(preset->name) >= 0 && chunk.PutBool(preset->initialized);
        if (ok && preset->initialized)
            ok = chunk.AppendChunk(preset->state) && chunk.Size() > 0;
    }
    return ok;
}

// A record whose name cannot be taken (length 0) gets the name taken last in this call; names
// are cut to what a preset holds. A defined preset's record holds storedValues values (a record
// of an older layout holds fewer than there are parameters, and the rest take their defaults);
// the preset keeps them as the state reader accepted them (limited, rounded to steps), one per
// parameter. An undefined preset's record leaves its stored state as it was.
//
// The records are read into copies of the presets, which replace the presets only when the whole
// bank was read; then the current preset is loaded. A bank that runs out or holds junk changes
// nothing: no preset, no name, and no parameter.
int32_t UnserializePresets(IEffectBase& effect, const StateChunk& chunk, int32_t position,
                           int32_t storedValues)
{
    IEffectBase::StateLoad load(effect);
    const int32_t parameterCount = effect.ParamCount();
    if (storedValues < 0)
        storedValues = parameterCount;
    PointerList<IEffectPreset> copies;
    if (!CopyPresets(effect, copies))
        return -1;
    const std::unique_ptr<double[]> values(
        new (std::nothrow) double[parameterCount > 0 ? parameterCount : 1]);
    if (!values)
    {
        copies.Empty(true);
        return -1;
    }

    const StateReader reader(effect);
    TextBuffer names;
    for (int32_t i = 0; i < copies.Count() && position >= 0; ++i)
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
            for (int32_t v = 0; v < parameterCount && position >= 0; ++v)
                if (!preset->state.PutDouble(values[v]))
                    position = -1;
        }
    }

    if (position < 0 || !effect.ReplacePresets(copies))
    {
        copies.Empty(true);
        return -1;
    }
    return position;
}

bool LoadBankState(IEffectBase& effect, const StateChunk& chunk)
{
    IEffectBase::StateLoad load(effect);
    int32_t position = 0;
    const int32_t version = ReadChunkHeader(chunk, &position);
    if (position == 0)
        return LoadProgramState(effect, chunk);
    const int32_t stored =
        position < 0 ? -1 : StateReader(effect).StoredValueCount(version, chunk, &position);
    if (stored < 0 || UnserializePresets(effect, chunk, position, stored) < 0)
        return false;
    effect.RefreshParameterControls();
    return true;
}

bool SaveBankState(IEffectBase& effect, StateChunk& chunk)
{
    PluginLockGuard guard(effect.Lock());
    effect.ModifyCurrentPreset();
    return WriteStateHeader(effect, chunk) && SerializePresets(effect, chunk) && chunk.Size() > 0;
}
