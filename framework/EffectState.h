#pragma once
// A whole state taken from or given to a host, for every format: the program state (what VST 2
// calls a program chunk, and the state VST 3 and CLAP save). What a state may hold is the
// StateReader's; these take what it accepted into the effect, all of it or nothing. (VST 2's bank
// chunk, every preset at once, is that adapter's: VstBankChunk.h.)
//
// Any thread but the audio thread; each takes the plug-in lock, and a state it takes reaches the
// audio side as one whole state. What the host is told afterwards is the adapter's.
#include "StateChunk.h"

class IEffectBase;

// Takes a program state: the parameters get its values and are announced, the current preset
// stores them, the editor's controls follow. False (nothing changed) when it is refused.
bool LoadProgramState(IEffectBase& effect, const StateChunk& chunk);
// Whether LoadProgramState would take the state, without taking it.
bool CheckProgramState(const IEffectBase& effect, const StateChunk& chunk);

// The program state of the current values. Replaces what the chunk held. False when the chunk
// could not grow.
bool SaveProgramState(IEffectBase& effect, StateChunk& chunk);

// For a host's stream: how many bytes the program state beginning with prefix takes, as far as
// prefix tells (StateReader::ProgramBytesWanted).
int32_t ProgramStateBytesWanted(const IEffectBase& effect, const StateChunk& prefix);
