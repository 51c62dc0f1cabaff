#pragma once
// Strips stored as frame differences: every frame after the first holds, per byte of each pixel,
// its difference modulo 256 from the frame above. Neighbouring frames of a value strip differ
// in a few pixels, which a PNG's row filters cannot see, so such a strip compresses to a fraction.
// Any thread; touches nothing but its argument.
#include "KitBitmap.h"

#include <cstdint>

// Adds the differences up again, in place, turning the stored strip into the picture. False
// (and nothing changed) when the bitmap does not split into `frames` frames.
bool KitUndoFrameDeltas(KitBitmap& strip, int32_t frames);
// The same for the rows firstRow..endRow - 1 of every frame only (rows counted inside a frame):
// row y of a frame depends on row y of the frame above alone, so threads may each take a band.
bool KitUndoFrameDeltas(KitBitmap& strip, int32_t frames, int32_t firstRow, int32_t endRow);
// A strip stored in parts that follow each other frame by frame (part k holding frames[k] frames,
// every part of one width and frame height), the first frame of a later part a difference from
// the last one of the part before: the rows firstRow..endRow - 1 of every frame of every part.
// False (and nothing changed) when the parts do not fit together.
bool KitUndoFrameDeltas(KitBitmap* const* parts, const int32_t* frames, int32_t partCount, int32_t firstRow,
                        int32_t endRow);
