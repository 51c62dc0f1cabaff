// The images compiled from the generated gravlen.rc are resources of type "PNG" with the ids of
// the image manifest and hold the committed files byte for byte. The resource object is linked into this test
// executable, so the lookup uses the executable's own module.

#include "EmbeddedImages.h"
#include "ImageFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace
{

TEST(WinResources, EveryImageIsAPngResourceIdenticalToItsFile)
{
    RegisterEmbeddedImages(); // nothing to do on Windows, but callers may call it
    HMODULE module = GetModuleHandleA(nullptr);
    for (const StoredImage& imageInfo : AllImageFiles())
    {
        SCOPED_TRACE(imageInfo.fileName);
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(imageInfo.resourceId), "PNG");
        ASSERT_NE(nullptr, found);
        HGLOBAL loaded = LoadResource(module, found);
        ASSERT_NE(nullptr, loaded);
        const void* data = LockResource(loaded);
        const DWORD size = SizeofResource(module, found);
        const std::vector<std::uint8_t> file = ReadImageFile(imageInfo.fileName);
        ASSERT_FALSE(file.empty());
        ASSERT_EQ(file.size(), size);
        EXPECT_EQ(0, std::memcmp(file.data(), data, size));
    }
    EXPECT_EQ(nullptr, FindResourceA(module, MAKEINTRESOURCEA(AllImageFiles().back().resourceId + 1), "PNG"));
}

} // namespace
