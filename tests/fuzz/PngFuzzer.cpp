// The PNG decoder with damaged and hostile files: it must never crash or read out of bounds, and a
// bitmap it does return must have a size the kit accepts with every pixel readable.
#include "FuzzCheck.h"

#include "KitBitmap.h"
#include "KitPng.h"

#include <cstddef>
#include <cstdint>

// Where the pixel reads end up, so they cannot be optimised away.
volatile uint32_t pngPixelSink = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KitBitmap* bitmap = KitLoadPngFromMemory(data, size);
    if (!bitmap)
        return 0;
    const int32_t width = bitmap->Width();
    const int32_t height = bitmap->Height();
    FUZZ_CHECK(width > 0 && width <= kKitMaxWidth);
    FUZZ_CHECK(height > 0 && height <= kKitMaxHeight);
    FUZZ_CHECK(KitSizeIsSane(width, height));
    FUZZ_CHECK(bitmap->Pixels() != nullptr);
    FUZZ_CHECK(bitmap->RowSpan() >= width);
    // Touch every pixel so the address checker sees the whole image inside its block.
    uint32_t all = 0;
    for (int32_t y = 0; y < height; ++y)
    {
        const uint32_t* row = bitmap->Row(y);
        for (int32_t x = 0; x < width; ++x)
            all |= row[x];
    }
    delete bitmap;
    pngPixelSink = all;
    return 0;
}
