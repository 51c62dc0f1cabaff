#include "ImageFiles.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

const std::vector<ImageSpec>& EditorImages()
{
    static const std::vector<ImageSpec> images = {
        {101, "background.png", 326, 518, 326, 518, 1, 2}, {102, "gruffo.png", 125, 750, 125, 125, 6, 6},
        {103, "bypass.png", 70, 82, 70, 41, 2, 6},         {104, "knob.png", 152, 15352, 152, 152, 101, 6},
        {105, "reduction.png", 9, 24139, 9, 239, 101, 6},  {106, "slider.png", 137, 6969, 137, 69, 101, 6},
        {107, "volume.png", 9, 24139, 9, 239, 101, 6},
    };
    return images;
}

const std::vector<ImageSpec>& DoubleScaleImages()
{
    // The value strips in four parts of 26, 26, 26 and 23 frames.
    static const std::vector<ImageSpec> images = {
        {201, "2x/background.png", 652, 1036, 652, 1036, 1, 2},
        {202, "2x/gruffo.png", 250, 1500, 250, 250, 6, 6},
        {203, "2x/bypass.png", 140, 164, 140, 82, 2, 6},
        {204, "2x/knob.png", 304, 7904, 304, 304, 26, 6},
        {205, "2x/reduction.png", 18, 12428, 18, 478, 26, 6},
        {206, "2x/slider.png", 274, 3588, 274, 138, 26, 6},
        {207, "2x/volume.png", 18, 12428, 18, 478, 26, 6},
        {304, "2x/knob-2.png", 304, 7904, 304, 304, 26, 6},
        {305, "2x/reduction-2.png", 18, 12428, 18, 478, 26, 6},
        {306, "2x/slider-2.png", 274, 3588, 274, 138, 26, 6},
        {307, "2x/volume-2.png", 18, 12428, 18, 478, 26, 6},
        {404, "2x/knob-3.png", 304, 7904, 304, 304, 26, 6},
        {405, "2x/reduction-3.png", 18, 12428, 18, 478, 26, 6},
        {406, "2x/slider-3.png", 274, 3588, 274, 138, 26, 6},
        {407, "2x/volume-3.png", 18, 12428, 18, 478, 26, 6},
        {504, "2x/knob-4.png", 304, 6992, 304, 304, 23, 6},
        {505, "2x/reduction-4.png", 18, 10994, 18, 478, 23, 6},
        {506, "2x/slider-4.png", 274, 3174, 274, 138, 23, 6},
        {507, "2x/volume-4.png", 18, 10994, 18, 478, 23, 6},
    };
    return images;
}

const std::vector<ImageSpec>& AllImageFiles()
{
    static const std::vector<ImageSpec> images = []
    {
        std::vector<ImageSpec> all = EditorImages();
        all.insert(all.end(), DoubleScaleImages().begin(), DoubleScaleImages().end());
        return all;
    }();
    return images;
}

std::vector<std::uint8_t> ReadImageFile(const std::string& fileName)
{
    std::vector<std::uint8_t> bytes;
    const std::string path = std::string(GRAVLEN_IMAGE_DIR) + "/" + fileName;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        return bytes;
    }
    std::uint8_t block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
    {
        bytes.insert(bytes.end(), block, block + got);
    }
    std::fclose(file);
    return bytes;
}

static std::uint32_t ReadBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::vector<PngChunk> ReadChunks(const std::vector<std::uint8_t>& png, bool* complete)
{
    std::vector<PngChunk> chunks;
    *complete = false;
    std::size_t pos = 8;
    while (pos + 12 <= png.size())
    {
        PngChunk chunk;
        chunk.length = ReadBigEndian32(&png[pos]);
        if (chunk.length > png.size() - pos - 12)
        {
            return chunks;
        }
        chunk.type.assign(reinterpret_cast<const char*>(&png[pos + 4]), 4);
        chunk.dataOffset = pos + 8;
        // The CRC covers the type and the data, not the length.
        const uLong crc = crc32(0L, &png[pos + 4], static_cast<uInt>(chunk.length + 4));
        chunk.crcMatches = crc == ReadBigEndian32(&png[pos + 8 + chunk.length]);
        chunks.push_back(chunk);
        pos += 12 + chunk.length;
        if (chunk.type == "IEND")
        {
            *complete = pos == png.size();
            return chunks;
        }
    }
    return chunks;
}

RgbaImage DecodeRgba(const std::vector<std::uint8_t>& png)
{
    RgbaImage out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png.empty() || !png_image_begin_read_from_memory(&image, png.data(), png.size()))
    {
        return out;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        return out;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels = std::move(pixels);
    return out;
}
