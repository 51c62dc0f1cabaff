#pragma once
// Port floats as the decimals they stand for.
//
// LV2 control ports are 32-bit floats, while the effect keeps its parameters as doubles: a preset
// or a host that sets MakeUp to 6.1 delivers the float nearest 6.1, which as a double is
// 6.09999990463. Read as the shortest decimal that rounds to the same float, the port gives 6.1
// exactly, the value the effect's own presets and a typed entry hold, so the same setting sounds
// the same through every format.
#include <cstdint>

// Audio thread; never allocates. The double nearest the shortest decimal that rounds to value
// (at most nine significant digits). Values whose decimal exponent lies beyond what doubles carry
// exactly (far outside any parameter range) and NaN and infinities come back as plain widening.
double DecimalFromPortFloat(float value);

// The shortest decimal text that reads back as exactly value, with a point or an exponent so
// Turtle reads it as a decimal or double literal; text holds at least 32 bytes.
void WriteShortestDecimal(double value, char* text, int32_t size);
