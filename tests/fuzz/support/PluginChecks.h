#pragma once
// Properties of a plug-in instance that must hold after anything a host can send it: every
// parameter's real value finite and inside its range, every normalized value inside 0..1, and
// every value text and preset name a terminated text that fits its record.
#include "VstInterface.h"

#include <cstdint>
#include <vector>

// False, with a line on stderr saying what is wrong, when a property does not hold.
bool ParametersAreSane(AEffect* effect);
bool TextsAreSane(AEffect* effect);

// The bytes effGetChunk hands out (index 0 bank, else program); empty when it answers 0.
std::vector<uint8_t> GetChunkBytes(AEffect* effect, bool isBank);
// effSetChunk with a copy of the bytes; its answer.
intptr_t SetChunkBytes(AEffect* effect, bool isBank, const std::vector<uint8_t>& bytes);
