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

// Under the plug-in lock; the current preset's load at the end reaches the audio side as one
// state.
bool IEffectBase::ReplacePresets(PointerList<IEffectPreset>& replacements)
{
    StateLoad load(*this);
    return presetBank.ReplaceAll(replacements);
}
