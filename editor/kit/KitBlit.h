#pragma once
// Copying and compositing one bitmap onto another.
#include "KitBitmap.h"

#include <cstdint>

// Replace the destination pixels. At weight 1 a plain copy; at a weight w below 1 every channel,
// alpha included, becomes src x w + dst x (1 - w), so copying opaque onto opaque stays opaque.
constexpr int kKitBlitCopy = 0;
// Source-over: a = srcAlpha x weight, out.rgb = src.rgb x a + dst.rgb x (1 - a),
// out.alpha = a + dstAlpha x (1 - a), each rounded to the nearest 8-bit value. Under a
// destination that is not opaque the colour is weighted by the destination's alpha as well
// (straight-alpha source-over), which gives the same result whenever dstAlpha is 255.
constexpr int kKitBlitSourceAlpha = 0x10000;

// Copies srcRect (left, top, right, bottom) of src to (x, y) of dest. The rectangle is clipped to
// src, and the target to dest: negative x or y, a rectangle partly outside src and a target
// beyond dest's edges all draw only the part that exists in both, and nothing is ever read or
// written out of bounds. Source and destination may be the same bitmap, overlapping.
// Weight is clamped to at most 1; a weight <= 0 (or NaN) draws nothing.
// False only for an unknown mode; true otherwise, also when nothing was left to draw.
// Window thread; no allocation, no locks.
bool KitBlit(KitBitmap& dest, const KitBitmap& src, int x, int y, const KitRect& srcRect, float weight,
             int mode);

// Fills rect (clipped to the bitmap) with argb, replacing the pixels.
void KitFill(KitBitmap& bitmap, const KitRect& rect, uint32_t argb);
