/*
 * Decides by the last dot alone, with ASCII-only case folding that no locale can change.
 */
#include "ImageNames.h"

#include <cstring>

bool HasPngExtension(const char* name)
{
    if (!name)
        return false;
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return false;
    const char* ext = dot + 1;
    // Guarantees that ext[0] to ext[2] exist below.
    if (std::strlen(ext) != 3)
        return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(ext[0]) == 'p' && lower(ext[1]) == 'n' && lower(ext[2]) == 'g';
}
