// The parameter state and the preset bank as byte strings (see StateChunk for the encoding).
#include "IEffectBase.h"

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

// Any thread but the audio thread; takes the plug-in lock, and reaches the audio thread as
// one whole state. Reads one double per parameter from position. Where the
// data runs out the parameter gets 0.0 (limited to its range) and the rest keep their values;
// nothing is rolled back, and every parameter is announced either way.
int32_t IEffectBase::UnserializeParams(const StateChunk& chunk, int32_t position)
{
    StateLoad load(*this);
    const int32_t count = ParamCount();
    for (int32_t i = 0; i < count && position >= 0; ++i)
    {
        double v = 0.0;
        position = chunk.GetDouble(&v, position);
        if (position < 0)
            v = 0.0;
        ParamAt(i)->SetValue(v);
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

// Dispatcher, under the plug-in lock. A record whose name cannot be taken (length 0) gets the
// name taken last in this call; names are cut to what a preset holds. A defined preset's state
// is read through ReadState, which loads it into the parameters, and then stored back from
// them, so the preset keeps the limited values. The current preset is loaded at the end, also
// after a failure.
int32_t IEffectBase::UnserializePresets(const StateChunk& chunk, int32_t position)
{
    StateLoad load(*this); // every preset passes through the parameters: only the last counts
    TextBuffer names;
    const int32_t count = presets.Count();
    for (int32_t i = 0; i < count && position >= 0; ++i)
    {
        IEffectPreset* preset = presets.Get(i);
        position = chunk.GetText(&names, position, kPresetNameSize - 1);
        preset->SetName(names.Get());

        bool defined = false;
        position = chunk.GetBool(&defined, position);
        if (position >= 0)
            preset->initialized = defined;

        if (preset->initialized)
        {
            position = ReadState(chunk, position);
            if (position > 0)
            {
                preset->state.Clear();
                WriteState(preset->state);
            }
            else if (preset->state.Size() == 0)
                preset->initialized = false; // cut off before its values: nothing to define it with
        }
    }
    LoadPreset(currentPreset);
    return position;
}
