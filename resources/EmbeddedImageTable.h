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

// The seven editor images in resource id order (101 to 107). Any thread; the table is constant.
std::span<const EmbeddedImage> EmbeddedImageTable();
