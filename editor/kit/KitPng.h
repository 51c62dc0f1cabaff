#pragma once
// PNG decoding into kit bitmaps.
#include "KitBitmap.h"

#include <cstddef>

// Decodes a complete PNG file held in memory into a new KitMemBitmap owned by the caller, or
// null on any failure: fewer than 8 bytes, no PNG signature, truncated data, a bad CRC, a
// width above kKitMaxWidth or a height above kKitMaxHeight, memory exhausted. Every colour type
// and bit depth becomes 8-bit 0xAARRGGBB: palettes become RGB, gray below 8 bits is expanded,
// a transparency chunk becomes alpha, 16-bit channels are scaled (0x7F80 gives 127), gray
// becomes RGB and images without alpha get alpha 255. Interlaced images are supported.
// Any thread; nothing is shared between calls.
KitBitmap* KitLoadPngFromMemory(const void* data, size_t size);

// Reads only the header of a PNG file held in memory: its width and height, without decoding
// any pixel. False on the failures KitLoadPngFromMemory reports before it reaches the pixels (no
// signature, a truncated or damaged header, a size out of the kit's range); a true answer does
// not promise that the pixels decode. Any thread.
bool KitReadPngSize(const void* data, size_t size, int32_t* width, int32_t* height);
