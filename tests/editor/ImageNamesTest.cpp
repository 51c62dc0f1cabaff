// Which image names the editor decodes: only those whose extension is png, in any case.
#include "ImageNames.h"

#include <gtest/gtest.h>

namespace
{
TEST(ImageNames, ExtensionAfterTheLastPointIsPngInAnyCase)
{
    for (const char* name : {"resources/img/background.png", "a.PNG", "b.PnG", "x.tar.png", ".png"})
        EXPECT_TRUE(HasPngExtension(name)) << name;
    for (const char* name :
         {"background.bmp", "png", "a.png.bak", "a.pngx", "a.pn", "a.", "", "dir.png/file"})
        EXPECT_FALSE(HasPngExtension(name)) << name;
    EXPECT_FALSE(HasPngExtension(nullptr));
}
} // namespace
