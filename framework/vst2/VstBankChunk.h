#pragma once
// VST 2's bank chunk: every preset at once, which a host asks for with effGetChunk index 0 and
// hands back with effSetChunk. No other format saves the whole bank, so its layout is this
// adapter's; what each preset's values may hold is the state reader's, as for every state.
//
// The layout: the state header (and the value count of a counted layout, StateReader.h), then one
// record per preset in index order, each starting where the previous one ended: the name as a
// text (a 32-bit byte count, then the bytes), a defined flag byte, and, for a defined preset
// only, its values in the header's layout. A record has no length of its own: the values of a
// record are as many as the header says.
//
// Any thread but the audio thread; each takes the plug-in lock, and a bank it takes reaches the
// audio side as one whole state. What the host is told afterwards is the adapter's.
#include "StateChunk.h"

#include <cstdint>

class IEffectBase;

// Takes a bank: every preset's name, flag and values, then the current preset is loaded. A block
// without the header is a program state given as a bank and is read as one. False (nothing
// changed) when it is refused.
bool LoadBankState(IEffectBase& effect, const StateChunk& chunk);
// The header and the bank of every preset (the current one brought up to date first). Replaces
// what the chunk held. False when the chunk could not grow.
bool SaveBankState(IEffectBase& effect, StateChunk& chunk);

// The records alone, after whatever the chunk already holds: per preset its name, its flag and a
// defined preset's state. False when the chunk could not grow.
bool SerializePresets(IEffectBase& effect, StateChunk& chunk);
// Reads the records from position, each defined one holding storedValues values (-1: one per
// parameter; StateReader::StoredValueCount for a header's). The whole bank or nothing: the position
// after the last record, or -1 with nothing changed.
int32_t UnserializePresets(IEffectBase& effect, const StateChunk& chunk, int32_t position,
                           int32_t storedValues = -1);
