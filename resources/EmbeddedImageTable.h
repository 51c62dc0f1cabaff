#pragma once

#include <cstddef>
#include <span>

// One image file compiled into the library: its resource id and the PNG file's bytes unchanged.
struct EmbeddedImage
{
    int resourceId;
    const unsigned char* data;
    std::size_t sizeBytes;
};

// Every stored file of the editor images, in the order of the image manifest (the same as
// kGravlenImageFiles in GravlenImages.h). Any thread; the table is constant.
std::span<const EmbeddedImage> EmbeddedImageTable();
