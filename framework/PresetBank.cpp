// Presets (the host's programs): factory definitions, switching, renaming, a whole bank at once.
// The owner holds the plug-in lock around every operation but the construction.
#include "PresetBank.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
constexpr const char* kUserPresetName = "user preset";
} // namespace

// Allocation failures leave a shorter bank instead of throwing into the host.
PresetBank::PresetBank(int32_t count, PresetBankClient& owner) : client(owner)
{
    for (int32_t i = 0; i < count; ++i)
    {
        auto* preset = new (std::nothrow) IEffectPreset();
        if (!preset || !presets.Add(preset))
        {
            delete preset;
            break;
        }
    }
}

PresetBank::~PresetBank()
{
    presets.Empty(true);
}

IEffectPreset* PresetBank::FirstUndefined() const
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
bool PresetBank::Define(const char* name, std::initializer_list<PresetValue> values)
{
    IEffectPreset* preset = FirstUndefined();
    if (!preset || static_cast<int32_t>(values.size()) != client.PresetParameterCount())
        return false;
    preset->initialized = true;
    preset->SetName(name);
    preset->state.Clear();
    for (const PresetValue& v : values)
        preset->state.PutDouble(v.isInteger ? static_cast<double>(v.integer) : v.real);
    return true;
}

bool PresetBank::Define(const char* name, const double* values, int32_t count)
{
    IEffectPreset* preset = FirstUndefined();
    if (!preset || !values || count != client.PresetParameterCount())
        return false;
    preset->initialized = true;
    preset->SetName(name);
    preset->state.Clear();
    for (int32_t i = 0; i < count; ++i)
        preset->state.PutDouble(values[i]);
    return true;
}

void PresetBank::FillUndefined(int32_t count)
{
    for (int32_t n = 0; n < count; ++n)
    {
        IEffectPreset* preset = FirstUndefined();
        if (!preset)
            return;
        preset->initialized = true;
        preset->SetName("Empty");
        // An undefined preset may still hold old values (from a bank, or from being current);
        // the new state replaces them rather than following them.
        preset->state.Clear();
        client.WritePresetState(preset->state);
    }
}

bool PresetBank::Load(int32_t index)
{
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
        preset->state.Clear(); // see FillUndefined: old values must not come first
        loaded = client.WritePresetState(preset->state);
    }
    else
    {
        loaded = client.ReadPresetState(preset->state, 0) > 0;
    }

    if (loaded)
    {
        current = index;
        client.PresetLoaded();
    }
    return loaded;
}

const char* PresetBank::Name(int32_t index) const
{
    const IEffectPreset* preset = presets.Get(index);
    return preset ? preset->name : "";
}

void PresetBank::ModifyCurrent(const char* name)
{
    IEffectPreset* preset = presets.Get(current);
    if (!preset)
        return;
    preset->state.Clear();
    client.WritePresetState(preset->state);
    if (name && name[0] != 0)
        preset->SetName(name);
}

bool PresetBank::ReplaceAll(PointerList<IEffectPreset>& replacements)
{
    const int32_t count = presets.Count();
    if (replacements.Count() != count)
        return false;
    for (int32_t i = 0; i < count; ++i)
        delete presets.Replace(i, replacements.Get(i));
    replacements.Empty(false);
    Load(current);
    return true;
}
