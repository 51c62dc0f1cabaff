// Resources on Windows: PNG images of type "PNG" in a module, here the test executable itself,
// which carries the fixture as resource 4101.
#include <windows.h>

#include "KitResources.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(KitModuleResources, ThePngResourceOfTheModuleDecodes)
{
    std::unique_ptr<KitBitmap> bitmap(KitLoadPngResource(GetModuleHandleA(nullptr), 4101));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), 2);
    ASSERT_EQ(bitmap->Height(), 2);
    EXPECT_EQ(bitmap->Row(0)[0], 0xFFFF0000u);
    EXPECT_EQ(bitmap->Row(0)[1], 0xFF00FF00u);
    EXPECT_EQ(bitmap->Row(1)[0], 0x800000FFu);
    EXPECT_EQ(bitmap->Row(1)[1], 0xFFFFFFFFu);
}

TEST(KitModuleResources, MissingResourcesGiveNull)
{
    EXPECT_EQ(KitLoadPngResource(GetModuleHandleA(nullptr), 4199), nullptr);
    // A resource of another type with the same id is not an image.
    EXPECT_EQ(KitLoadPngResource(GetModuleHandleA(nullptr), 4102), nullptr);
}

} // namespace
