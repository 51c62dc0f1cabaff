// The base's preset operations: the bank's work (PresetBank) under the plug-in lock, and a
// whole load reaching the audio side as one state (StateLoad).
#include "IEffectBase.h"

void IEffectBase::FillUndefinedPresets(int32_t count)
{
    PluginLockGuard guard(pluginLock);
    presetBank.FillUndefined(count);
}

bool IEffectBase::LoadPreset(int32_t index)
{
    StateLoad load(*this);
    return presetBank.Load(index);
}

bool IEffectBase::SwitchPreset(int32_t index)
{
    StateLoad load(*this);
    if (!DoesStateChunks())
        ModifyCurrentPreset();
    return LoadPreset(index);
}

void IEffectBase::ModifyCurrentPreset(const char* name)
{
    PluginLockGuard guard(pluginLock);
    presetBank.ModifyCurrent(name);
}

// Dispatcher, under the plug-in lock.
bool IEffectBase::SerializePresets(StateChunk& chunk)
{
    return presetBank.Serialize(chunk);
}

// Dispatcher, under the plug-in lock; the current preset's load at the end reaches the audio side
// as one state.
int32_t IEffectBase::UnserializePresets(const StateChunk& chunk, int32_t position, int32_t storedValues)
{
    StateLoad load(*this);
    return presetBank.Unserialize(chunk, position, storedValues < 0 ? ParamCount() : storedValues);
}
