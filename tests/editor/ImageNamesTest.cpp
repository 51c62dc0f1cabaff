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

namespace
{

TEST(DoubleScaleNames, ImagesAtTwiceTheSizeAndTheirParts)
{
    EXPECT_EQ(204, DoubleScaleResourceId(104));
    EXPECT_EQ("resources/img/2x/knob.png", DoubleScaleImageName("resources/img/knob.png"));
    EXPECT_EQ("2x/knob.png", DoubleScaleImageName("knob.png"));
    EXPECT_EQ("", DoubleScaleImageName(nullptr));

    const struct
    {
        int32_t frames, parts;
    } counts[] = {{1, 1}, {2, 1}, {6, 1}, {15, 1}, {16, 1}, {26, 1}, {27, 2}, {101, 4}};
    for (const auto& c : counts)
        EXPECT_EQ(c.parts, DoubleScalePartCount(c.frames)) << c.frames;

    EXPECT_EQ(204, DoubleScalePartResourceId(104, 1));
    EXPECT_EQ(504, DoubleScalePartResourceId(104, 4));
    EXPECT_EQ("resources/img/2x/knob.png", DoubleScalePartName("resources/img/knob.png", 1));
    EXPECT_EQ("resources/img/2x/knob-3.png", DoubleScalePartName("resources/img/knob.png", 3));
    EXPECT_EQ("res.d/2x/knob-2", DoubleScalePartName("res.d/knob", 2)) << "a dot in a folder is no extension";
}

} // namespace
