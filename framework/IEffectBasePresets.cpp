// Presets (the host's programs): factory definitions, switching, renaming. Everything but
// DefinePreset and FillUndefinedPresets (construction and entry point) runs in dispatcher calls
// under the plug-in lock; the lock is taken again here so the operations are safe on their own.
#include "IEffectBase.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char* kUserPresetName = "user preset";
} // namespace

IEffectPreset* IEffectBase::FirstUndefinedPreset() const
{
    const int32_t count = presets.Count();
    for (int32_t i = 0; i < count; ++i)
        if (!presets.Get(i)->initialized)
            return presets.Get(i);
    return nullptr;
}

// One value per parameter in index order; integer kinds may be given as integers. Values are
// stored unchanged, and limited to the parameter's range only when the preset is loaded. A list of
// the wrong length is a mistake in the effect: it is refused rather than padded or cut, so no
// preset ever holds a value nobody chose.
bool IEffectBase::DefinePreset(const char* name, std::initializer_list<PresetValue> values)
{
    IEffectPreset* preset = FirstUndefinedPreset();
    if (!preset || static_cast<int32_t>(values.size()) != ParamCount())
        return false;
    preset->initialized = true;
    preset->SetName(name);
    preset->state.Clear();
    for (const PresetValue& v : values)
        preset->state.PutDouble(v.isInteger ? static_cast<double>(v.integer) : v.real);
    return true;
}

bool IEffectBase::DefinePreset(const char* name, const double* values, int32_t count)
{
    IEffectPreset* preset = FirstUndefinedPreset();
    if (!preset || !values || count != ParamCount())
        return false;
    preset->initialized = true;
    preset->SetName(name);
    preset->state.Clear();
    for (int32_t i = 0; i < count; ++i)
        preset->state.PutDouble(values[i]);
    return true;
}

void IEffectBase::FillUndefinedPresets(int32_t count)
{
    PluginLockGuard guard(pluginLock);
    for (int32_t n = 0; n < count; ++n)
    {
        IEffectPreset* preset = FirstUndefinedPreset();
        if (!preset)
            return;
        preset->initialized = true;
        preset->SetName("Empty");
        // An undefined preset may still hold old values (from a bank, or from being current);
        // the new state replaces them rather than following them.
        preset->state.Clear();
        WriteState(preset->state);
    }
}

bool IEffectBase::LoadPreset(int32_t index)
{
    StateLoad load(*this);
    IEffectPreset* preset = presets.Get(index);
    if (!preset)
        return false;

    bool loaded = false;
    if (!preset->initialized)
    {
        // Count under the names before this one is renamed, itself included.
        int32_t userPresets = 0;
        for (int32_t i = 0; i < presets.Count(); ++i)
            if (std::strstr(presets.Get(i)->name, kUserPresetName))
                ++userPresets;
        preset->initialized = true;
        std::snprintf(preset->name, sizeof preset->name, "%s %d", kUserPresetName, userPresets + 1);
        preset->state.Clear(); // see FillUndefinedPresets: old values must not come first
        loaded = WriteState(preset->state);
    }
    else
    {
        loaded = ReadState(preset->state, 0) > 0;
    }

    if (loaded)
    {
        currentPreset = index;
        PresetsChanged();
        RefreshParameterControls();
    }
    return loaded;
}

bool IEffectBase::SwitchPreset(int32_t index)
{
    StateLoad load(*this);
    if (!DoesStateChunks())
        ModifyCurrentPreset();
    return LoadPreset(index);
}

const char* IEffectBase::PresetName(int32_t index) const
{
    const IEffectPreset* preset = presets.Get(index);
    return preset ? preset->name : "";
}

void IEffectBase::ModifyCurrentPreset(const char* name)
{
    PluginLockGuard guard(pluginLock);
    IEffectPreset* preset = presets.Get(currentPreset);
    if (!preset)
        return;
    preset->state.Clear();
    WriteState(preset->state);
    if (name && name[0] != 0)
        preset->SetName(name);
}
