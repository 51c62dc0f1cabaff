#pragma once
// One zero-terminated text on a GrowableBuffer of granularity 128.
#include "GrowableBuffer.h"

class TextBuffer
{
public:
    TextBuffer() : buffer(128) {}

    // The text, or "" for a buffer never set.
    const char* Get() const;
    // Copies source up to its first zero byte, at most maxLength bytes.
    void SetText(const char* source, int32_t maxLength);
    // Formats with a limit of maxLength characters (printf rules).
    void SetFormatted(int32_t maxLength, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int32_t Size() const { return buffer.Size(); }
    int32_t Capacity() const { return buffer.Capacity(); }

private:
    GrowableBuffer buffer;
};
