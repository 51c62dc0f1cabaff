#pragma once
// The preset bank of a plug-in (the host's programs): the presets, which one is current, the
// factory definitions, switching, renaming, and taking a whole bank at once. One job; the plug-in
// base owns one and forwards its preset operations here, bracketing them with the plug-in lock
// and the state load (IEffectBase::StateLoad), so the bank itself takes no lock.
//
// A preset's state is the parameter state as the effect writes and reads it (WriteState,
// ReadState), so the bank asks its owner for both and leaves the parameters to it. How a whole
// bank is written as bytes is the format's that has such a thing (VST 2's bank chunk).
#include "IEffectPreset.h"
#include "PointerList.h"
#include "StateChunk.h"

#include <cstdint>
#include <initializer_list>

// What the bank asks of its owner: under the plug-in lock, which the owner holds.
class PresetBankClient
{
public:
    virtual int32_t PresetParameterCount() const = 0;
    // The parameters' state into a preset, and a preset's state into the parameters.
    virtual bool WritePresetState(StateChunk& chunk) = 0;
    virtual int32_t ReadPresetState(const StateChunk& chunk, int32_t position) = 0;
    // A preset became current: the effect and the editor follow.
    virtual void PresetLoaded() = 0;

protected:
    ~PresetBankClient() = default;
};

class PresetBank
{
public:
    // count undefined presets, each named "empty" with an empty state.
    PresetBank(int32_t count, PresetBankClient& client);
    ~PresetBank();
    PresetBank(const PresetBank&) = delete;
    PresetBank& operator=(const PresetBank&) = delete;

    int32_t Count() const { return presets.Count(); }
    const IEffectPreset* At(int32_t i) const { return presets.Get(i); }
    IEffectPreset* At(int32_t i) { return presets.Get(i); }
    int32_t Current() const { return current; }
    // The preset's name, or "" outside the range.
    const char* Name(int32_t index) const;

    // Defines the first undefined preset from exactly one value per parameter, in index order;
    // a list of another length is refused (false) and defines nothing.
    bool Define(const char* name, std::initializer_list<PresetValue> values);
    bool Define(const char* name, const double* values, int32_t count);
    // The first count undefined presets become "Empty" presets holding the current state.
    void FillUndefined(int32_t count);
    // Makes the preset current: a defined one is read into the parameters, an undefined one
    // becomes a user preset holding the current state. False (nothing changes) when it cannot.
    bool Load(int32_t index);
    // Stores the current state into the current preset; renames it when name is given and not empty.
    void ModifyCurrent(const char* name);
    // A whole bank at once: replacements (exactly one per preset, in index order) take the
    // presets' places and are owned by the bank from here, and the old presets are destroyed; then
    // the current preset is loaded. Never fails once the count is right, so a bank read whole
    // beforehand is taken whole. False (nothing taken, nothing changed) for another count.
    bool ReplaceAll(PointerList<IEffectPreset>& replacements);

private:
    IEffectPreset* FirstUndefined() const;

    PresetBankClient& client;
    PointerList<IEffectPreset> presets;
    int32_t current = 0;
};
