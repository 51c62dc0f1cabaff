#include "KitFrameDeltas.h"

namespace
{
// The four bytes of a and b added each on its own, modulo 256: two lanes at a time, with the
// carries kept out of the neighbouring byte by the masks.
uint32_t AddBytes(uint32_t a, uint32_t b)
{
    const uint32_t evenBytes = ((a & 0x00FF00FFu) + (b & 0x00FF00FFu)) & 0x00FF00FFu;
    const uint32_t oddBytes = ((a & 0xFF00FF00u) + (b & 0xFF00FF00u)) & 0xFF00FF00u;
    return evenBytes | oddBytes;
}
} // namespace

bool KitUndoFrameDeltas(KitBitmap& strip, int32_t frames)
{
    return frames > 0 && KitUndoFrameDeltas(strip, frames, 0, strip.Height() / frames);
}

bool KitUndoFrameDeltas(KitBitmap& strip, int32_t frames, int32_t firstRow, int32_t endRow)
{
    const int32_t width = strip.Width();
    const int32_t height = strip.Height();
    if (frames <= 0 || height % frames != 0 || !strip.Pixels())
        return false;
    const int32_t frameHeight = height / frames;
    if (firstRow < 0 || endRow > frameHeight || firstRow > endRow)
        return false;
    // Frame f's row y is its stored difference plus the finished row y of frame f - 1.
    for (int32_t frameTop = frameHeight; frameTop < height; frameTop += frameHeight)
    {
        for (int32_t y = frameTop + firstRow; y < frameTop + endRow; ++y)
        {
            const uint32_t* above = strip.Row(y - frameHeight);
            uint32_t* row = strip.Row(y);
            for (int32_t x = 0; x < width; ++x)
                row[x] = AddBytes(row[x], above[x]);
        }
    }
    return true;
}

bool KitUndoFrameDeltas(KitBitmap* const* parts, const int32_t* frames, int32_t partCount, int32_t firstRow,
                        int32_t endRow)
{
    if (partCount <= 0 || !parts[0] || frames[0] <= 0)
        return false;
    const int32_t width = parts[0]->Width();
    const int32_t frameHeight = parts[0]->Height() / frames[0];
    for (int32_t k = 0; k < partCount; ++k)
        if (!parts[k] || !parts[k]->Pixels() || frames[k] <= 0 || parts[k]->Width() != width ||
            parts[k]->Height() != frameHeight * frames[k])
            return false;
    if (firstRow < 0 || endRow > frameHeight || firstRow > endRow)
        return false;
    // Row y of each frame is its stored difference plus row y of the frame above, which for a
    // part's first frame is the last frame of the part before.
    const KitBitmap* previous = nullptr;
    int32_t previousTop = 0;
    for (int32_t k = 0; k < partCount; ++k)
    {
        KitBitmap& part = *parts[k];
        for (int32_t frame = 0; frame < frames[k]; ++frame)
        {
            const int32_t top = frame * frameHeight;
            if (previous)
                for (int32_t y = firstRow; y < endRow; ++y)
                {
                    const uint32_t* above = previous->Row(previousTop + y);
                    uint32_t* row = part.Row(top + y);
                    for (int32_t x = 0; x < width; ++x)
                        row[x] = AddBytes(row[x], above[x]);
                }
            previous = &part;
            previousTop = top;
        }
    }
    return true;
}
