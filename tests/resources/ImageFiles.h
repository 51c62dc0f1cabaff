#pragma once
// The editor images as committed, and small readers for checking them.

#include <cstdint>
#include <string>
#include <vector>

struct StoredImage
{
    int resourceId;
    int imageId;          // the resource id of the image's first file at 1x
    const char* fileName; // below resources/img/
    int scale;
    int firstFrame; // the strip's frames this file holds
    int frames;
    int width;
    int height;
    int channels;     // of the picture: 3 RGB, 4 RGBA
    bool frameDeltas; // frames after the strip's first stored as differences from the frame above
};

// Every file the image manifest stores the editor images in (the table the build generates), in
// the manifest's order: each image at 1x and at 2x, a value strip in several parts.
const std::vector<StoredImage>& AllImageFiles();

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

// The picture of the image stored as `fileName` (its first file at 1x, "knob.png") at `scale`:
// its files decoded, joined and the frame differences added up. Width 0 on failure; `frames`
// gets the strip's frame count.
RgbaImage DecodeStrip(const std::string& fileName, int scale, int* frames);
