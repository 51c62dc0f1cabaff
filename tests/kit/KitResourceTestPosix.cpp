// Resources on platforms without module resources: the table of embedded images.
#include "KitResources.h"
#include "PngWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{

std::vector<uint8_t> OnePixel(uint16_t red)
{
    PngImage image;
    image.width = 1;
    image.height = 1;
    image.colorType = PNG_COLOR_TYPE_RGB;
    image.samples = {red, 0, 0};
    return WritePng(image);
}

TEST(KitEmbeddedResources, RegisteredImagesLoadByIdAndReRegistrationReplaces)
{
    static const std::vector<uint8_t> first = OnePixel(10);
    static const std::vector<uint8_t> second = OnePixel(20);
    KitRegisterEmbeddedResource(9101, first.data(), first.size());
    std::unique_ptr<KitBitmap> bitmap(KitLoadPngResource(nullptr, 9101));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Pixels()[0], 0xFF0A0000u);

    KitRegisterEmbeddedResource(9101, second.data(), second.size());
    bitmap.reset(KitLoadPngResource(nullptr, 9101));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Pixels()[0], 0xFF140000u);
}

TEST(KitEmbeddedResources, UnknownIdsAndUndecodableBytesGiveNull)
{
    EXPECT_EQ(KitLoadPngResource(nullptr, 9199), nullptr);
    static const char junk[] = "definitely not a png file";
    KitRegisterEmbeddedResource(9102, junk, sizeof(junk));
    EXPECT_EQ(KitLoadPngResource(nullptr, 9102), nullptr);
}

TEST(KitEmbeddedResources, RegistrationFromManyThreadsKeepsEveryEntry)
{
    static const char bytes[64] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 50; ++i)
                    KitRegisterEmbeddedResource(20000 + t * 100 + i, bytes + t, size_t(i));
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 50; ++i)
        {
            const void* data = nullptr;
            size_t size = 99;
            ASSERT_TRUE(KitFindEmbeddedResource(20000 + t * 100 + i, &data, &size));
            EXPECT_EQ(data, bytes + t);
            EXPECT_EQ(size, size_t(i));
        }
}

} // namespace
