#pragma once
// The byte string a host stores in its projects and every preset keeps its values in.
// Values are little-endian in their native width; readers work by position and return the
// position after what they read, or -1 when the data ran out (a negative position fails at once).
#include "GrowableBuffer.h"
#include "TextBuffer.h"

#include <cstdint>

constexpr int32_t kChunkMagic = 0x70666674;
constexpr int32_t kChunkVersion = 0x10000;

class StateChunk : public GrowableBuffer
{
public:
    StateChunk() : GrowableBuffer(4096) {}

    void Clear() { Resize(0, true); }

    // Each put returns false when the chunk could not grow (nothing is then appended).
    bool PutInt32(int32_t v);
    bool PutDouble(double v);
    bool PutBool(bool b);
    // Byte count, then the bytes without terminator. Returns the new size, or -1 on failure.
    int32_t PutText(const char* text);
    bool AppendChunk(const StateChunk& other);

    int32_t GetInt32(int32_t* value, int32_t position) const;
    int32_t GetDouble(double* value, int32_t position) const;
    int32_t GetBool(bool* value, int32_t position) const;
    // Reads a stored text into buffer (cut to maxLength bytes); see the .cpp for the rules.
    int32_t GetText(TextBuffer* buffer, int32_t position, int32_t maxLength = 255) const;

    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(Data()); }
};

// Clears the chunk and writes the magic and the framework chunk version.
bool WriteChunkHeader(StateChunk& chunk);
// Returns the version (0 without a header, position unchanged); see the .cpp for the rules.
int32_t ReadChunkHeader(const StateChunk& chunk, int32_t* position);
