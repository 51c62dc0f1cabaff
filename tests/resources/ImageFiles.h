#pragma once
// The editor images as committed, and small readers for checking them.

#include <cstdint>
#include <string>
#include <vector>

struct ImageSpec
{
    int resourceId;
    const char* fileName; // below resources/img/
    int width;
    int height;
    int frameWidth;
    int frameHeight;
    int frames;
    int colourType; // PNG colour type: 2 RGB, 6 RGBA
};

// The seven images in resource id order, with the sizes the editor layout expects.
const std::vector<ImageSpec>& EditorImages();
// The same seven drawn at twice the size (below resources/img/2x/), the value strips in parts
// that hold frame differences, not pictures; in resource id order.
const std::vector<ImageSpec>& DoubleScaleImages();
// Both sets, in resource id order: every image compiled into the library.
const std::vector<ImageSpec>& AllImageFiles();

// The whole file resources/img/<fileName>; empty when it cannot be read.
std::vector<std::uint8_t> ReadImageFile(const std::string& fileName);

struct PngChunk
{
    std::string type;
    std::uint32_t length = 0;
    std::size_t dataOffset = 0;
    bool crcMatches = false;
};

// The chunk list after the signature; stops at the first chunk that runs past the end.
// `complete` is set when the walk ended exactly at the end of the data after an IEND chunk.
std::vector<PngChunk> ReadChunks(const std::vector<std::uint8_t>& png, bool* complete);

struct RgbaImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // 4 bytes per pixel, rows top to bottom

    const std::uint8_t* At(int x, int y) const
    {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// Decoded to 8-bit RGBA with libpng; width 0 on failure.
RgbaImage DecodeRgba(const std::vector<std::uint8_t>& png);
