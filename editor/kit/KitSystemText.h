#pragma once
// The platform half of text drawing, used by KitCachedFont only. Each platform file lays out
// and rasterises a line of text with the system's renderer and hands back its coverage; the
// compositing is shared.
#include "KitTypes.h"

#include <cstdint>

// Advance width and line height (ascent + descent) of length bytes of text.
bool KitSystemMeasureText(void* systemFont, const char* text, int length, int32_t& widthPx,
                          int32_t& heightPx);

// Rasterises length bytes of text laid out in layoutRect (top of the line at layoutRect.top,
// aligned horizontally by align = kKitTextLeft/Center/Right) into coverage, one byte per pixel
// (0 none, 255 full), covering exactly box: coverage[(y - box.top) * box.Width() + x - box.left]
// for the pixel (x, y). coverage comes zeroed. Pixels of the text outside box are dropped.
bool KitSystemRenderCoverage(void* systemFont, const char* text, int length, const KitRect& layoutRect,
                             unsigned align, const KitRect& box, uint8_t* coverage);
