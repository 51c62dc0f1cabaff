/*
 * Writes small PNG files in memory, decodes them and compares the result with hand-written
 * 0xAARRGGBB pixels, then damages or shortens valid files and expects a refusal. The helpers
 * describe an image as raw samples, WritePng turns it into bytes, and Decode runs the loader on
 * them. The header-only size reader is held to the same answers as the decoder, except for faults
 * in the pixel data, which it never reaches. Tests that edit a header field must repair the
 * chunk's CRC afterwards, or the file would be refused for the wrong reason.
 */
#include "KitPng.h"
#include "PngWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <string>

namespace
{

// The loader returns a raw pointer that the caller owns, so it is wrapped at once. Null means the
// file was refused.
std::unique_ptr<KitBitmap> Decode(const std::vector<uint8_t>& file)
{
    return std::unique_ptr<KitBitmap>(KitLoadPngFromMemory(file.data(), file.size()));
}

constexpr uint32_t Gray(uint32_t v)
{
    return 0xFF000000u | v << 16 | v << 8 | v;
}

struct PngCase
{
    const char* name;
    PngImage image;
    std::vector<uint32_t> expected; // 0xAARRGGBB, row by row
};

class KitPngDecode : public testing::TestWithParam<PngCase>
{
};

TEST_P(KitPngDecode, GivesEightBitArgb)
{
    const PngCase& c = GetParam();
    const std::vector<uint8_t> file = WritePng(c.image);
    // Stops before decoding if the writer gave nothing, so that a bad test image is not reported
    // as a loader error.
    ASSERT_FALSE(file.empty());
    auto bitmap = Decode(file);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), c.image.width);
    ASSERT_EQ(bitmap->Height(), c.image.height);
    // Pixels are read through Row, so the comparison does not depend on how the bitmap lays out
    // its rows. The expected list has no gaps: in a 2 x 2 image pixel (0, 1) is entry 2.
    for (int y = 0; y < c.image.height; ++y)
        for (int x = 0; x < c.image.width; ++x)
            ASSERT_EQ(bitmap->Row(y)[x], c.expected[size_t(y) * c.image.width + x])
                << std::hex << "pixel " << std::dec << x << "," << y << " is " << std::hex
                << bitmap->Row(y)[x];
}

// Samples are listed one per channel, row by row, at the image's own depth and not packed: a 2-bit
// grey image lists 0 to 3, a palette image its indices, and RGBA four values per pixel. They are
// 16 bits wide to hold the deepest format.
PngImage Image(int w, int h, int colorType, int depth, std::vector<uint16_t> samples)
{
    PngImage image;
    image.width = w;
    image.height = h;
    image.colorType = colorType;
    image.bitDepth = depth;
    image.samples = std::move(samples);
    return image;
}

// Takes the image by value and returns it, so that calls can be nested inside the case table.
// Palette entries are 0xRRGGBB; alpha is a separate list that may be shorter than the palette or
// left out.
PngImage WithPalette(PngImage image, std::vector<uint32_t> palette, std::vector<uint8_t> alpha = {})
{
    image.palette = std::move(palette);
    image.paletteAlpha = std::move(alpha);
    return image;
}

// The colour has one value per channel, {50} for grey and {9, 8, 7} for RGB, and makes matching
// pixels fully transparent.
PngImage WithTransparentColor(PngImage image, std::vector<uint16_t> colour)
{
    image.transparentColor = std::move(colour);
    return image;
}

// A 9 x 9 RGB gradient, big enough for every Adam7 pass to carry pixels.
PngCase InterlacedCase()
{
    PngCase c{"RgbInterlaced", Image(9, 9, PNG_COLOR_TYPE_RGB, 8, {}), {}};
    c.image.interlaced = true;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            // x * 28 and y * 28 reach at most 224 and fit a byte. Blue is x * 9 + y, a different
            // number from 0 to 80 for each pixel, so a pixel put in the wrong place by the
            // interlacing shows up.
            const uint16_t r = uint16_t(x * 28), g = uint16_t(y * 28), b = uint16_t((x * 9 + y) & 0xFF);
            c.image.samples.insert(c.image.samples.end(), {r, g, b});
            c.expected.push_back(0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
        }
    return c;
}

// Low depths stretch to the full range: 2-bit grey is multiplied by 85 (2 gives 170) and 4-bit
// grey by 17 (7 gives 119). Colours are not multiplied by alpha, so a fully transparent red stays
// 0x00FF0000. A transparent colour must match in all channels: 9, 8, 6 stays opaque beside 9, 8,
// 7.
INSTANTIATE_TEST_SUITE_P(
    ColourTypes, KitPngDecode,
    testing::Values(
        PngCase{"Palette",
                WithPalette(Image(4, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3}),
                            {0xFF0000, 0x00FF00, 0x0000FF, 0x123456}),
                {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF123456u}},
        PngCase{
            "PaletteFourBit",
            WithPalette(Image(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {2, 0, 1}), {0x010203, 0x404040, 0xFFEEDD}),
            {0xFFFFEEDDu, 0xFF010203u, 0xFF404040u}},
        // tRNS gives alpha to the first entries; entries past its end stay opaque.
        PngCase{"PaletteWithTransparency",
                WithPalette(Image(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}), {0xFF0000, 0x00FF00, 0x0000FF},
                            {0x00, 0x80}),
                {0x00FF0000u, 0x8000FF00u, 0xFF0000FFu}},
        PngCase{"Gray1", Image(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0, 1, 0}), {Gray(0), Gray(255), Gray(0)}},
        PngCase{"Gray2",
                Image(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0, 1, 2, 3}),
                {Gray(0), Gray(85), Gray(170), Gray(255)}},
        PngCase{"Gray4", Image(3, 1, PNG_COLOR_TYPE_GRAY, 4, {0, 7, 15}), {Gray(0), Gray(119), Gray(255)}},
        PngCase{"Gray8", Image(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 77, 255}), {Gray(0), Gray(77), Gray(255)}},
        // Scaling rounds: 0x7F80 is 127.5/256 of full scale -> 127; 0x8080 -> 128.
        PngCase{"Gray16",
                Image(4, 1, PNG_COLOR_TYPE_GRAY, 16, {0x0000, 0x7F80, 0x8080, 0xFFFF}),
                {Gray(0), Gray(127), Gray(128), Gray(255)}},
        PngCase{"GrayWithTransparentValue",
                WithTransparentColor(Image(2, 1, PNG_COLOR_TYPE_GRAY, 8, {50, 51}), {50}),
                {0x00323232u, Gray(51)}},
        PngCase{"GrayAlpha",
                Image(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 0x40, 200, 0xFF}),
                {0x400A0A0Au, 0xFFC8C8C8u}},
        PngCase{"GrayAlpha16", Image(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x7F80, 0x8080}), {0x807F7F7Fu}},
        PngCase{"Rgb",
                Image(2, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 128, 0, 0, 0, 0, 255, 255, 255}),
                {0xFF010203u, 0xFFFA8000u, 0xFF000000u, 0xFFFFFFFFu}},
        PngCase{"RgbWithTransparentColour",
                WithTransparentColor(Image(2, 1, PNG_COLOR_TYPE_RGB, 8, {9, 8, 7, 9, 8, 6}), {9, 8, 7}),
                {0x00090807u, 0xFF090806u}},
        PngCase{"Rgb16", Image(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x7F80, 0xFFFF, 0x0101}), {0xFF7FFF01u}},
        PngCase{"Rgba",
                Image(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {255, 0, 0, 0, 1, 2, 3, 0x7F}),
                {0x00FF0000u, 0x7F010203u}},
        PngCase{
            "Rgba16", Image(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xFFFF, 0x7F80, 0, 0x8080}), {0x80FF7F00u}},
        InterlacedCase()),
    [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

// The valid file that the tests below cut, damage or relabel. Its 16 pixels all differ, and the
// alpha of 200 makes it translucent.
std::vector<uint8_t> SmallRgba()
{
    PngImage image = Image(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
    for (int i = 0; i < 16; ++i)
        image.samples.insert(image.samples.end(),
                             {uint16_t(i * 16), uint16_t(255 - i), uint16_t(i), uint16_t(200)});
    return WritePng(image);
}

// Offset of the first chunk of that type (its length field), or 0.
size_t FindChunk(const std::vector<uint8_t>& file, const char* type)
{
    // Chunks start after the 8-byte signature. The bound guarantees that the length and type
    // fields can be read, and since no chunk can begin at 0, that value is free to mean "not
    // found".
    for (size_t at = 8; at + 8 <= file.size();)
    {
        const uint32_t length = uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 |
                                uint32_t(file[at + 2]) << 8 | file[at + 3];
        if (std::equal(type, type + 4, file.begin() + long(at) + 4))
            return at;
        // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes
        // come on top of the data. From IHDR at 8 with 13 data bytes the next chunk is at 33.
        at += 12 + length;
    }
    return 0;
}

TEST(KitPngReject, TruncatedFilesAtEveryLength)
{
    const std::vector<uint8_t> file = SmallRgba();
    // The whole file has to decode first; otherwise a loader that refused everything would pass
    // the loop.
    ASSERT_NE(Decode(file), nullptr);
    // The last lengths cut into the closing chunk alone, after the pixel data is complete. Those
    // files must be refused too.
    for (size_t length = 0; length < file.size(); ++length)
    {
        std::unique_ptr<KitBitmap> bitmap(KitLoadPngFromMemory(file.data(), length));
        EXPECT_EQ(bitmap, nullptr) << "cut at " << length << " of " << file.size();
    }
}

TEST(KitPngReject, CorruptImageDataCrc)
{
    std::vector<uint8_t> file = SmallRgba();
    const size_t idat = FindChunk(file, "IDAT");
    // Without this stop a missing chunk would give offset 0, and the next line would alter byte 8,
    // part of the header's length field.
    ASSERT_NE(idat, 0u);
    file[idat + 8] ^= 0x01; // first data byte; the stored CRC no longer matches
    EXPECT_EQ(Decode(file), nullptr);
}

TEST(KitPngReject, DataThatIsNotAPng)
{
    // 64 bytes are more than a signature needs, so the content is at fault here and not the
    // length.
    const std::vector<uint8_t> text(64, 'x');
    EXPECT_EQ(Decode(text), nullptr);
    std::vector<uint8_t> almost = SmallRgba();
    almost[1] = 'Q'; // "\x89QNG"
    EXPECT_EQ(Decode(almost), nullptr);
    // A null pointer must be refused even when the size claims 100 bytes.
    EXPECT_EQ(KitLoadPngFromMemory(nullptr, 100), nullptr);
}

TEST(KitPngReject, FewerThanEightBytes)
{
    const std::vector<uint8_t> file = SmallRgba();
    // The bytes present match the signature, so shortness is the sole fault. Length 0 comes with a
    // valid pointer, unlike the null case above.
    for (size_t length = 0; length < 8; ++length)
        EXPECT_EQ(KitLoadPngFromMemory(file.data(), length), nullptr) << length;
}

// Headers claiming a size beyond the kit's limits, with a valid CRC so that only the size is wrong.
TEST(KitPngReject, AbsurdDimensions)
{
    struct Claim
    {
        uint32_t width, height;
    };
    for (Claim claim : {Claim{uint32_t(kKitMaxWidth) + 1, 4}, Claim{4, uint32_t(kKitMaxHeight) + 1},
                        Claim{100000, 100000}, Claim{0x7FFFFFFF, 0x7FFFFFFF}, Claim{0, 4}})
    {
        std::vector<uint8_t> file = SmallRgba();
        const size_t ihdr = FindChunk(file, "IHDR");
        // The header has to be the first chunk, directly after the signature.
        ASSERT_EQ(ihdr, 8u);
        for (int i = 0; i < 4; ++i)
        {
            // PNG stores numbers with the highest byte first, so i = 0 takes bits 24 to 31. The
            // width starts the chunk data at offset 8 and the height follows at 12.
            file[ihdr + 8 + i] = uint8_t(claim.width >> (24 - 8 * i));
            file[ihdr + 12 + i] = uint8_t(claim.height >> (24 - 8 * i));
        }
        // Must run after both fields are written, because the CRC covers them.
        FixChunkCrc(file, ihdr);
        EXPECT_EQ(Decode(file), nullptr) << claim.width << "x" << claim.height;
    }
}

// The size alone, as an editor lays itself out before any image is decoded: it agrees with the
// decode, never looks at the pixels, and fails where the decoder fails before reaching them.
TEST(KitPngHeader, GivesTheDecodedSizeWithoutReadingThePixels)
{
    const std::vector<uint8_t> file = SmallRgba();
    // Starting at -1, a value no image can have, shows whether both results were really written.
    int32_t width = -1, height = -1;
    ASSERT_TRUE(KitReadPngSize(file.data(), file.size(), &width, &height));
    const auto bitmap = Decode(file);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(width, bitmap->Width());
    EXPECT_EQ(height, bitmap->Height());

    std::vector<uint8_t> damagedPixels = file;
    const size_t idat = FindChunk(damagedPixels, "IDAT");
    ASSERT_NE(idat, 0u);
    damagedPixels[idat + 8] ^= 0x01;
    // The same damaged file passes here and fails in the decoder, which shows that the size reader
    // does not check the pixel data.
    EXPECT_TRUE(KitReadPngSize(damagedPixels.data(), damagedPixels.size(), &width, &height));
    EXPECT_EQ(Decode(damagedPixels), nullptr) << "only the decode finds damaged pixels";

    std::vector<uint8_t> tooWide = file;
    // 8 bytes of signature plus 8 of length and type lead to the top byte of the width.
    tooWide[8 + 8] = 0x7F; // width 0x7Fxxxxxx
    FixChunkCrc(tooWide, 8);
    std::vector<uint8_t> badHeaderCrc = file;
    // Past the 13 data bytes of the header lies the first byte of its CRC.
    badHeaderCrc[8 + 8 + 13] ^= 0x01;
    const std::vector<uint8_t> text(64, 'x');
    struct Case
    {
        const char* what;
        const uint8_t* data;
        size_t size;
    };
    // The header cut short still holds the full width and height and lacks one later data byte
    // plus the CRC: a size is not given out until the whole header has been verified. The entries
    // point into the vectors above, which must outlive the loop.
    const Case refused[] = {
        {"no data", nullptr, 100},
        {"not a PNG", text.data(), text.size()},
        {"signature only", file.data(), 8},
        {"header cut short", file.data(), 8 + 8 + 12},
        {"header CRC wrong", badHeaderCrc.data(), badHeaderCrc.size()},
        {"width out of range", tooWide.data(), tooWide.size()},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(KitReadPngSize(c.data, c.size, &width, &height)) << c.what;
    // The file is valid here, so the missing width pointer alone causes the refusal.
    EXPECT_FALSE(KitReadPngSize(file.data(), file.size(), nullptr, &height));
}

TEST(KitPngDecodeLimits, TheLargestAcceptedWidthAndHeightDecode)
{
    // Each limit is tested with the other side at 1, which keeps the images small. Together with
    // the refusal of one more pixel above, this fixes the limits exactly.
    PngImage wide = Image(kKitMaxWidth, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint16_t>(kKitMaxWidth, 9));
    auto bitmap = Decode(WritePng(wide));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Row(0)[kKitMaxWidth - 1], Gray(9));

    // No samples are given, so the height is compared and the pixels are not. One bit per pixel
    // keeps each row to a single byte.
    PngImage tall = Image(1, kKitMaxHeight, PNG_COLOR_TYPE_GRAY, 1, {});
    bitmap = Decode(WritePng(tall));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Height(), kKitMaxHeight);
}

TEST(KitPngReject, DamagedBytesNeverCrash)
{
    // Every byte of a valid file replaced in turn by a few values; each decode either fails or
    // gives a bitmap of the right size. Run under the sanitizers this also proves no bad access.
    const std::vector<uint8_t> original = SmallRgba();
    // Starts after the signature. The XOR with 0x10 always changes the byte, while 0x00 or 0xFF
    // may equal what was there.
    for (size_t at = 8; at < original.size(); ++at)
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(original[at] ^ 0x10)})
        {
            std::vector<uint8_t> file = original;
            file[at] = value;
            auto bitmap = Decode(file);
            // Null is as good a result as a bitmap. Some files do decode, since a replacement can
            // leave the byte as it was: byte 8, the top of the header length 13, is already 0.
            if (bitmap)
            {
                EXPECT_LE(bitmap->Width(), kKitMaxWidth);
                EXPECT_LE(bitmap->Height(), kKitMaxHeight);
                EXPECT_NE(bitmap->Pixels(), nullptr);
            }
        }
}

} // namespace
