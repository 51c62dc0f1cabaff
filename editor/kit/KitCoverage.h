#pragma once
// Compositing a solid colour through a coverage mask, the last step of text drawing.
#include "KitBitmap.h"
#include "KitTypes.h"

#include <cstdint>

// For every pixel of area (which must lie inside box, and box inside the bitmap), composites
// argb with alpha colourAlpha x coverage / 255 over the pixel by straight-alpha source-over.
// coverage holds one byte per pixel of box, row by row, box.Width() bytes per row.
void KitCompositeCoverage(KitBitmap& bitmap, const KitRect& box, const uint8_t* coverage, uint32_t argb,
                          const KitRect& area);
