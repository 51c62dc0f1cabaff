// End to end: each image, found the way the editor finds it (module resource on Windows,
// registered array elsewhere), decodes through the drawing kit to exactly the pixels of the
// committed file.

#include "EmbeddedImages.h"
#include "ImageFiles.h"
#include "KitResources.h"

#include <gtest/gtest.h>

#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{

void* ImageModule()
{
#ifdef _WIN32
    return GetModuleHandleA(nullptr); // gravlen.rc is linked into this executable
#else
    return nullptr; // ignored: the kit looks the id up among the registered arrays
#endif
}

TEST(KitLoad, EveryImageDecodesToTheFilesPixels)
{
    RegisterEmbeddedImages();
    for (const StoredImage& imageInfo : AllImageFiles())
    {
        SCOPED_TRACE(imageInfo.fileName);
        const std::unique_ptr<KitBitmap> bitmap(KitLoadPngResource(ImageModule(), imageInfo.resourceId));
        ASSERT_NE(nullptr, bitmap);
        ASSERT_EQ(imageInfo.width, bitmap->Width());
        ASSERT_EQ(imageInfo.height, bitmap->Height());
        const RgbaImage expected = DecodeRgba(ReadImageFile(imageInfo.fileName));
        ASSERT_EQ(imageInfo.width, expected.width);
        int mismatches = 0;
        for (int y = 0; y < imageInfo.height && mismatches < 5; ++y)
        {
            const uint32_t* row = bitmap->Row(y);
            for (int x = 0; x < imageInfo.width && mismatches < 5; ++x)
            {
                const std::uint8_t* p = expected.At(x, y);
                const uint32_t argb =
                    (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                if (row[x] != argb)
                {
                    ++mismatches;
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << row[x]
                                  << " != " << argb;
                }
            }
        }
    }
}

} // namespace
