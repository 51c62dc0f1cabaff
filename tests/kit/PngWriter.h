#pragma once
// Writes PNG files into memory with libpng's writing API, for decoder fixtures.
#include <cstddef>
#include <cstdint>
#include <vector>

struct PngImage
{
    int width = 0;
    int height = 0;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // Samples row by row, channels interleaved (one index per pixel for palettes), each holding
    // a value of bitDepth bits.
    std::vector<uint16_t> samples;
    std::vector<uint32_t> palette;          // 0x00RRGGBB entries
    std::vector<uint8_t> paletteAlpha;      // tRNS for palettes
    std::vector<uint16_t> transparentColor; // tRNS for gray (1 value) or RGB (3 values)
};

// The encoded file, or an empty vector when libpng refused the image.
std::vector<uint8_t> WritePng(const PngImage& image);

// Rewrites the CRC of the chunk starting at offset (its length field) after a deliberate edit.
void FixChunkCrc(std::vector<uint8_t>& file, size_t offset);
