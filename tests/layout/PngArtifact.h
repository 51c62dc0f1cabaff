#pragma once
// Writes a bitmap of the drawing kit as an RGBA PNG file, for screenshots kept as test artifacts.
#include "kit/KitBitmap.h"

#include <string>

// Creates the file's directory when needed. False when the file cannot be written.
bool WritePngArtifact(const KitBitmap& bitmap, const std::string& path);

// Writes the part (left, top, right, bottom) of bitmap enlarged `scale` times (nearest pixel),
// for looking closely at small details such as text in its display window.
bool WriteZoomedPngArtifact(const KitBitmap& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t scale, const std::string& path);
