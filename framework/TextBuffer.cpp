#include "TextBuffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

const char* TextBuffer::Get() const
{
    const auto* text = static_cast<const char*>(buffer.Data());
    return text ? text : "";
}

void TextBuffer::SetText(const char* source, int32_t maxLength)
{
    const int32_t length =
        (source && maxLength > 0) ? static_cast<int32_t>(strnlen(source, static_cast<size_t>(maxLength))) : 0;
    if (length == 0)
    {
        buffer.Resize(1, false);
        if (buffer.Size() == 1)
            static_cast<char*>(buffer.Data())[0] = 0;
        return;
    }
    if (length == std::numeric_limits<int32_t>::max())
        return; // no room for the terminator in a 32-bit size

    // The source may lie inside our own block (a text set from itself); remember where, so it
    // can be found again if growing moves the block.
    const auto* block = static_cast<const char*>(buffer.Data());
    const bool inside = block && source >= block && source < block + buffer.Capacity();
    const ptrdiff_t offset = inside ? source - block : 0;

    buffer.Resize(length + 1, false);
    if (buffer.Size() != length + 1)
        return; // could not grow: the old text stays
    auto* text = static_cast<char*>(buffer.Data());
    const char* from = inside ? text + offset : source;
    std::memmove(text, from, static_cast<size_t>(length));
    text[length] = 0;
}

void TextBuffer::SetFormatted(int32_t maxLength, const char* format, ...)
{
    if (maxLength < 0)
        maxLength = 0;
    if (maxLength == std::numeric_limits<int32_t>::max())
        --maxLength;
    buffer.Resize(maxLength + 1, false);
    if (buffer.Size() != maxLength + 1)
        return;
    auto* text = static_cast<char*>(buffer.Data());

    va_list arguments;
    va_start(arguments, format);
    int n = std::vsnprintf(text, static_cast<size_t>(maxLength) + 1, format ? format : "", arguments);
    va_end(arguments);

    // A cut (or failed) result: keep what was written, which is maxLength characters unless
    // nothing was written at all.
    if (n < 0 || n >= maxLength)
        n = text[0] != 0 ? maxLength : 0;
    text[n] = 0;
    buffer.Resize(n + 1, false);
}
