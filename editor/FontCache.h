#pragma once
// Process-wide cache of fonts keyed by (size, orientation, style, font name); colour, alignment
// and quality are not part of the key, so the first font created for a key serves them all.
// Each operation holds the cache's lock for itself only; fonts are destroyed when the library
// is unloaded and never before (see ProcessCache.h).
#include "EditorTypes.h"

#include <cstdint>

class KitFont;

// Any thread. The font of the first matching record (name compared exactly), or null.
KitFont* FontCacheFind(int32_t size, int32_t orientation, int32_t style, const char* fontName);
// Any thread. Takes ownership of font and returns the font cached for the key from now on: font
// itself, or the one another thread cached first (font is then deleted).
KitFont* FontCacheAdd(KitFont* font, int32_t size, int32_t orientation, int32_t style, const char* fontName);
int32_t FontCacheCount();
// A KitCachedFont over a new system font described by the style (height = size, escapement and
// orientation in tenths of a degree, bold and italic from style, quality from quality); null
// when the system cannot make the font. Does not touch the cache.
KitFont* CreateFontForStyle(const TextStyle& style);
