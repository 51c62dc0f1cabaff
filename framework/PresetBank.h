#pragma once
// The preset bank of a plug-in (the host's programs): the presets, which one is current, the
// factory definitions, switching, renaming, and the bank as a byte string. One job; the plug-in
// base owns one and forwards its preset operations here, bracketing them with the plug-in lock
// and the state load (IEffectBase::StateLoad), so the bank itself takes no lock.
//
// A preset's state is the parameter state as the effect writes and reads it (WriteState,
// ReadState), so the bank asks its owner for both and leaves the parameters to it.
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
    // One defined record of a bank holding storedValues values, read at position into values
    // (one per parameter) as the state reader accepts them; the position after it, or -1.
    virtual int32_t ReadPresetValues(const StateChunk& chunk, int32_t position, int32_t storedValues,
                                     double* values) const = 0;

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
    // Per preset: name, defined flag, and a defined preset's state.
    bool Serialize(StateChunk& chunk);
    // A whole bank or nothing (see PresetBank.cpp); then the current preset is loaded.
    // storedValues: the values each defined record holds.
    int32_t Unserialize(const StateChunk& chunk, int32_t position, int32_t storedValues);

private:
    IEffectPreset* FirstUndefined() const;

    PresetBankClient& client;
    PointerList<IEffectPreset> presets;
    int32_t current = 0;
};
