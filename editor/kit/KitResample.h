#pragma once
// Resizing a strip of frames with an area filter: every output pixel is the average of the
// source area it covers, weighted by how much of each source pixel lies inside, computed on
// premultiplied colours so that transparent edges do not darken. Each frame is resized on its
// own, so no frame borrows a row of its neighbour. Any thread; touches nothing but its arguments.
#include "KitBitmap.h"

#include <cstdint>

// A new bitmap of frameWidth x (frameHeight x frames), owned by the caller, or null when the
// source does not split into `frames` frames or a size is not sane.
KitMemBitmap* KitResampleFrames(const KitBitmap& source, int32_t frames, int32_t frameWidth,
                                int32_t frameHeight);
