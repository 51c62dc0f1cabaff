#pragma once
// How one editor image is stored in the module: drawn at 1x and, for larger scales, at twice the
// size, each as one or more resources ("parts") that hold consecutive frames of the strip. A
// product's images are described by a table generated from its image manifest; these records
// are constant data and never owned.
#include <cstdint>

struct ImagePart
{
    int32_t resourceId;
    const char* name; // the file it was made from, as the resource is named (".png" at the end)
    int32_t frames;   // how many frames of the strip this resource holds
};

// The image at one scale. Its parts follow each other frame by frame. With frameDeltas every
// frame after the strip's first, the first frame of a later part included, is stored as its
// difference from the frame above (KitFrameDeltas.h): neighbouring frames of a value strip
// differ in a few pixels, which a PNG's row filters cannot see. Parts are decoded side by side.
struct ImageForm
{
    const ImagePart* parts = nullptr; // none: the image is not stored at this scale
    int32_t partCount = 0;
    bool frameDeltas = false;
};

struct ImageSet
{
    int32_t frames = 1;
    ImageForm single; // at 1x
    ImageForm twice;  // at 2x, resized for the scales between; without it the 1x image is enlarged
    // One frame's size at 1x, as the image table knows it: laying out an editor then reads no
    // stored file. 0 when unknown; the size is then read from the first part's header.
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
};
