// The images compiled into the library (byte arrays here, not Windows resources) are the
// committed files byte for byte, and registering them hands exactly those bytes to the kit.

#include "EmbeddedImages.h"
#include "EmbeddedImageTable.h"
#include "ImageFiles.h"

#include <gtest/gtest.h>

#include <cstring>

#include "KitResources.h"

namespace
{

TEST(EmbeddedImages, TableHoldsEveryImageByteIdenticalToItsFile)
{
    const std::span<const EmbeddedImage> table = EmbeddedImageTable();
    const std::vector<StoredImage>& storedImages = AllImageFiles();
    ASSERT_EQ(storedImages.size(), table.size());
    for (std::size_t i = 0; i < storedImages.size(); ++i)
    {
        SCOPED_TRACE(storedImages[i].fileName);
        EXPECT_EQ(storedImages[i].resourceId, table[i].resourceId);
        const std::vector<std::uint8_t> file = ReadImageFile(storedImages[i].fileName);
        ASSERT_FALSE(file.empty());
        ASSERT_EQ(file.size(), table[i].sizeBytes);
        EXPECT_EQ(0, std::memcmp(file.data(), table[i].data, file.size()));
    }
}

TEST(EmbeddedImages, RegistrationGivesTheKitEveryImage)
{
    RegisterEmbeddedImages();
    RegisterEmbeddedImages(); // a second call replaces the same entries
    for (const StoredImage& imageInfo : AllImageFiles())
    {
        SCOPED_TRACE(imageInfo.fileName);
        const void* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(KitFindEmbeddedResource(imageInfo.resourceId, &data, &size));
        const std::vector<std::uint8_t> file = ReadImageFile(imageInfo.fileName);
        ASSERT_EQ(file.size(), size);
        EXPECT_EQ(0, std::memcmp(file.data(), data, size));
    }
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_FALSE(KitFindEmbeddedResource(100, &data, &size));
    EXPECT_FALSE(KitFindEmbeddedResource(AllImageFiles().back().resourceId + 1, &data, &size));
}

} // namespace
