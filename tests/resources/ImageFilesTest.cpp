// The committed PNG files against the image manifest: every file it lists and no other, their
// sizes, frame strips, and a file structure with nothing but image data.

#include "ImageFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

namespace
{

class ImageFile : public ::testing::TestWithParam<StoredImage>
{
};

TEST_P(ImageFile, HeaderMatchesLayout)
{
    const StoredImage& imageInfo = GetParam();
    const std::vector<std::uint8_t> png = ReadImageFile(imageInfo.fileName);
    ASSERT_GE(png.size(), 33u) << imageInfo.fileName << " is missing or too short";

    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_EQ(0, std::memcmp(png.data(), signature, 8)) << imageInfo.fileName;

    bool complete = false;
    const std::vector<PngChunk> chunks = ReadChunks(png, &complete);
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ("IHDR", chunks[0].type);
    ASSERT_EQ(13u, chunks[0].length);
    const std::uint8_t* ihdr = &png[chunks[0].dataOffset];
    const auto be32 = [](const std::uint8_t* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
    EXPECT_EQ(imageInfo.width, be32(ihdr));
    EXPECT_EQ(imageInfo.height, be32(ihdr + 4));
    // The recompressor picks whichever form is smallest (a palette, grey, fewer bits); the
    // decoder turns each into the same 8-bit RGBA. 16-bit channels would be cut to 8.
    EXPECT_LE(ihdr[8], 8) << "bit depth";
    const int colourType = ihdr[9];
    EXPECT_TRUE(colourType == 0 || colourType == 2 || colourType == 3 || colourType == 4 || colourType == 6)
        << colourType;

    // Frames are stacked vertically and must divide the strip exactly, or every frame after the
    // first would be drawn shifted.
    EXPECT_EQ(0, imageInfo.height % imageInfo.frames);
}

TEST_P(ImageFile, HoldsOnlyImageDataWithValidChecksums)
{
    const StoredImage& imageInfo = GetParam();
    const std::vector<std::uint8_t> png = ReadImageFile(imageInfo.fileName);
    ASSERT_FALSE(png.empty()) << imageInfo.fileName;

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
            // No time stamps, text or colour-space chunks: the files are reproducible. A palette
            // and its transparency are pixels.
            EXPECT_TRUE(chunks[i].type == "IDAT" || chunks[i].type == "PLTE" || chunks[i].type == "tRNS")
                << chunks[i].type << " chunk " << i;
        }
    }
}

TEST_P(ImageFile, DecodesToItsFullSize)
{
    const StoredImage& imageInfo = GetParam();
    const RgbaImage image = DecodeRgba(ReadImageFile(imageInfo.fileName));
    EXPECT_EQ(imageInfo.width, image.width);
    EXPECT_EQ(imageInfo.height, image.height);
    if (imageInfo.channels == 3 && !imageInfo.frameDeltas)
    {
        // A picture without alpha stays opaque everywhere, whatever form the file takes.
        int transparent = 0;
        for (std::size_t i = 3; i < image.pixels.size(); i += 4)
            transparent += image.pixels[i] != 255;
        EXPECT_EQ(0, transparent);
    }
}

TEST(ImageFiles, TheFolderHoldsTheManifestsFilesAndNoOther)
{
    // The art generator and the build each name the files from the manifest; a file the build
    // does not know would be committed for nothing, and one it names but the generator did not
    // write fails the build.
    std::set<std::string> listed;
    for (const StoredImage& stored : AllImageFiles())
        EXPECT_TRUE(listed.insert(stored.fileName).second) << stored.fileName << " twice";
    std::set<std::string> found;
    const std::filesystem::path folder(GRAVLEN_IMAGE_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            found.insert(entry.path().lexically_relative(folder).generic_string());
    EXPECT_EQ(listed, found);

    std::set<int> ids;
    for (const StoredImage& stored : AllImageFiles())
        EXPECT_TRUE(ids.insert(stored.resourceId).second) << stored.resourceId << " twice";
}

INSTANTIATE_TEST_SUITE_P(EditorImages, ImageFile, ::testing::ValuesIn(AllImageFiles()),
                         [](const ::testing::TestParamInfo<StoredImage>& info)
                         {
                             // "2x/knob-3.png" -> "knob2x3": test names take letters and digits only.
                             std::string name = info.param.fileName;
                             std::string suffix;
                             if (name.rfind("2x/", 0) == 0)
                             {
                                 name = name.substr(3);
                                 suffix = "2x";
                             }
                             name = name.substr(0, name.find('.'));
                             if (const size_t dash = name.find('-'); dash != std::string::npos)
                             {
                                 suffix += name.substr(dash + 1);
                                 name = name.substr(0, dash);
                             }
                             return name + suffix;
                         });

} // namespace
