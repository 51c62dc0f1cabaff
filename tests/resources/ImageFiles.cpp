#include "ImageFiles.h"

#include "GravlenImages.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>

const std::vector<StoredImage>& AllImageFiles()
{
    static const std::vector<StoredImage> images = []
    {
        std::vector<StoredImage> all;
        for (const GravlenImageFile& f : kGravlenImageFiles)
            all.push_back({f.resourceId, f.imageId, f.fileName, f.scale, f.firstFrame, f.frames, f.width,
                           f.height, f.channels, f.frameDeltas});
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
    // Each byte is widened before shifting, so a top byte of 0x80 or more cannot reach the sign
    // bit of an int.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::vector<PngChunk> ReadChunks(const std::vector<std::uint8_t>& png, bool* complete)
{
    std::vector<PngChunk> chunks;
    *complete = false;
    // Skips the 8-byte PNG signature without checking it; callers compare it themselves.
    std::size_t pos = 8;
    while (pos + 12 <= png.size())
    {
        PngChunk chunk;
        chunk.length = ReadBigEndian32(&png[pos]);
        // The loop condition keeps this subtraction from wrapping. With 33 bytes and pos 8, 13
        // remain for data: length 13 passes, 14 ends the walk.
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
        // 12 is the length, type and CRC fields at 4 bytes each, so a 13-byte IHDR moves pos from
        // 8 to 33.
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
    // Requesting RGBA makes libpng add an opaque alpha to the RGB background, so all images share
    // 4 bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        return out;
    }
    // Filled in only after a complete read, so the failure returns above leave width at 0.
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels = std::move(pixels);
    return out;
}

RgbaImage DecodeStrip(const std::string& fileName, int scale, int* frames)
{
    int imageId = -1;
    for (const StoredImage& stored : AllImageFiles())
        if (stored.scale == 1 && stored.firstFrame == 0 && fileName == stored.fileName)
            imageId = stored.imageId;
    RgbaImage strip;
    int frameCount = 0;
    bool deltas = false;
    for (const StoredImage& stored : AllImageFiles())
    {
        if (stored.imageId != imageId || stored.scale != scale)
            continue;
        const RgbaImage part = DecodeRgba(ReadImageFile(stored.fileName));
        if (part.width != stored.width || part.height != stored.height ||
            (strip.width && strip.width != part.width))
            return {};
        strip.width = part.width;
        strip.height += part.height;
        strip.pixels.insert(strip.pixels.end(), part.pixels.begin(), part.pixels.end());
        frameCount += stored.frames;
        deltas = stored.frameDeltas;
    }
    if (frameCount == 0)
        return {};
    if (deltas)
    {
        const std::size_t frameBytes = strip.pixels.size() / frameCount;
        for (std::size_t i = frameBytes; i < strip.pixels.size(); ++i)
            strip.pixels[i] = static_cast<std::uint8_t>(strip.pixels[i] + strip.pixels[i - frameBytes]);
    }
    if (frames)
        *frames = frameCount;
    return strip;
}
