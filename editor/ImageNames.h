#pragma once
// Which image names the editor decodes. Pure; any thread.

// Whether the text after the last '.' of name equals "png", ignoring letter case. A null name,
// a name without a '.' and a name ending in '.' do not.
bool HasPngExtension(const char* name);

#include <cstdint>
#include <string>

// Every image also exists drawn at twice the size, as its own resource: the id plus this offset,
// named like the 1x image with "2x/" before the file name.
constexpr int32_t kDoubleScaleResourceOffset = 100;
int32_t DoubleScaleResourceId(int32_t resourceId);
// "resources/img/knob.png" -> "resources/img/2x/knob.png"; a name without a folder gets "2x/" in
// front. Null gives "".
std::string DoubleScaleImageName(const char* name);
// In the 2x set, strips of at least this many frames (the value strips) are stored in parts of
// kFramesPerPart frames (the last one shorter), decoded side by side: part 1 is the 2x resource
// above, part k has the id plus k x the offset and the name "file-k.png". In each part every
// frame after its first is stored as its difference from the frame above (KitFrameDeltas.h).
constexpr int32_t kFrameDeltaMinFrames = 16;
constexpr int32_t kFramesPerPart = 26;
// How many parts the 2x image of a strip of `frames` frames has: 1 for the strips stored whole.
int32_t DoubleScalePartCount(int32_t frames);
// Part 1..DoubleScalePartCount of the 2x image of resource resourceId (1x id) named name.
int32_t DoubleScalePartResourceId(int32_t resourceId, int32_t part);
std::string DoubleScalePartName(const char* name, int32_t part);
