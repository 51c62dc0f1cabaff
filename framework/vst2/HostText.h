#pragma once
// Copying texts into buffers the host provides.
#include <cstdint>

// Copies text into a host's buffer: at most maxChars characters, then the terminating zero, so
// the buffer needs maxChars + 1 bytes. The interface's length limits count characters, and a
// host buffer of the documented length plus one keeps every text of this plug-in whole (the
// 8-character parameter name "Compress" under the 8-character limit). A null text copies "".
void CopyHostText(char* destination, const char* text, int32_t maxChars);
