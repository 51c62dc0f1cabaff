#pragma once
// Which image names the editor decodes. Pure; any thread.

// Whether the text after the last '.' of name equals "png", ignoring letter case. A null name,
// a name without a '.' and a name ending in '.' do not.
bool HasPngExtension(const char* name);
