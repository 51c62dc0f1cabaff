// The committed PNG files against the editor layout: sizes, colour types, frame strips, and a
// file structure with nothing but image data.

#include "ImageFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class ImageFile : public ::testing::TestWithParam<ImageSpec>
{
};

TEST_P(ImageFile, HeaderMatchesLayout)
{
    const ImageSpec& spec = GetParam();
    const std::vector<std::uint8_t> png = ReadImageFile(spec.fileName);
    ASSERT_GE(png.size(), 33u) << spec.fileName << " is missing or too short";

    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_EQ(0, std::memcmp(png.data(), signature, 8)) << spec.fileName;

    bool complete = false;
    const std::vector<PngChunk> chunks = ReadChunks(png, &complete);
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ("IHDR", chunks[0].type);
    ASSERT_EQ(13u, chunks[0].length);
    const std::uint8_t* ihdr = &png[chunks[0].dataOffset];
    const auto be32 = [](const std::uint8_t* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
    EXPECT_EQ(spec.width, be32(ihdr));
    EXPECT_EQ(spec.height, be32(ihdr + 4));
    EXPECT_EQ(8, ihdr[8]) << "bit depth";
    EXPECT_EQ(spec.colourType, ihdr[9]) << "colour type";

    // Frames are stacked vertically and must divide the strip exactly, or every frame after the
    // first would be drawn shifted.
    EXPECT_EQ(spec.frameWidth, spec.width);
    EXPECT_EQ(0, spec.height % spec.frames);
    EXPECT_EQ(spec.frameHeight, spec.height / spec.frames);
}

TEST_P(ImageFile, HoldsOnlyImageDataWithValidChecksums)
{
    const ImageSpec& spec = GetParam();
    const std::vector<std::uint8_t> png = ReadImageFile(spec.fileName);
    ASSERT_FALSE(png.empty()) << spec.fileName;

    bool complete = false;
    const std::vector<PngChunk> chunks = ReadChunks(png, &complete);
    EXPECT_TRUE(complete) << "truncated, or bytes after IEND";
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ("IHDR", chunks.front().type);
    EXPECT_EQ("IEND", chunks.back().type);
    for (std::size_t i = 0; i < chunks.size(); ++i)
    {
        EXPECT_TRUE(chunks[i].crcMatches) << chunks[i].type << " chunk " << i;
        if (i > 0 && i + 1 < chunks.size())
        {
            // No time stamps, text or colour-space chunks: the files are reproducible.
            EXPECT_EQ("IDAT", chunks[i].type) << "chunk " << i;
        }
    }
}

TEST_P(ImageFile, DecodesToItsFullSize)
{
    const ImageSpec& spec = GetParam();
    const RgbaImage image = DecodeRgba(ReadImageFile(spec.fileName));
    EXPECT_EQ(spec.width, image.width);
    EXPECT_EQ(spec.height, image.height);
}

INSTANTIATE_TEST_SUITE_P(EditorImages, ImageFile, ::testing::ValuesIn(EditorImages()),
                         [](const ::testing::TestParamInfo<ImageSpec>& info)
                         {
                             std::string name = info.param.fileName;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
