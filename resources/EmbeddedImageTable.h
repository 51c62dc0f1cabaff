#pragma once

#include <cstddef>
#include <span>

// One image compiled into the library: its resource id, the name it has in the source tree, and
// the PNG file's bytes unchanged.
struct EmbeddedImage
{
    int resourceId;
    const char* fileName;
    const unsigned char* data;
    std::size_t sizeBytes;
};

// The editor images in resource id order: the seven at 1x (101 to 107), then the same seven
// drawn at twice the size (201 to 207), the value strips among them in four parts (part k of
// the image of 1x id N has id N + 100 k). Any thread; the table is constant.
std::span<const EmbeddedImage> EmbeddedImageTable();
