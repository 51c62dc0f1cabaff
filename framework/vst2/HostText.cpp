/*
 * Copies bytes up to a limit, then terminates.
 */
#include "HostText.h"

void CopyHostText(char* destination, const char* text, int32_t maxChars)
{
    if (!destination)
        return;
    int32_t n = 0;
    if (text)
        for (; n < maxChars && text[n] != '\0'; ++n)
            destination[n] = text[n];
    // Written even when maxChars is 0.
    destination[n] = '\0';
}
