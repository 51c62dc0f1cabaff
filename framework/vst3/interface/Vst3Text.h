#pragma once
// The interface's 16-bit texts (String128 and friends) to and from the 8-bit texts we keep.
// Plain character widening and narrowing: every text either side of this project writes is ASCII;
// a character outside it becomes '?' on the way down.
#include "Vst3Base.h"

#include <cstddef>

namespace vst3
{

// Copies text into a 16-bit buffer of capacity characters, always terminated.
inline void CopyToString16(char16* to, size_t capacity, const char* text)
{
    if (!to || capacity == 0)
        return;
    size_t i = 0;
    for (; text && text[i] && i + 1 < capacity; ++i)
        to[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
    to[i] = 0;
}

// Copies a 16-bit text into an 8-bit buffer of capacity bytes, always terminated.
inline void CopyToString8(char* to, size_t capacity, const char16* text, size_t maxChars = 128)
{
    if (!to || capacity == 0)
        return;
    size_t i = 0;
    for (; text && i < maxChars && text[i] && i + 1 < capacity; ++i)
        to[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    to[i] = 0;
}

// Copies text into an 8-bit field of capacity bytes, always terminated.
inline void CopyToString8(char* to, size_t capacity, const char* text)
{
    if (!to || capacity == 0)
        return;
    size_t i = 0;
    for (; text && text[i] && i + 1 < capacity; ++i)
        to[i] = text[i];
    to[i] = 0;
}

} // namespace vst3
