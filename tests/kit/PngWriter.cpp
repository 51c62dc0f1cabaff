#include "PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace
{

void Append(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

void Flush(png_structp) {}

int Channels(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// Plain data only between setjmp and return, so libpng's longjmp skips no destructor.
bool Encode(png_structp png, png_infop info, const PngImage* image, png_color* palette, int paletteSize,
            png_color_16* trnsColor, bool hasTrnsColor, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, image->width, image->height, image->bitDepth, image->colorType,
                 image->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (paletteSize > 0)
        png_set_PLTE(png, info, palette, paletteSize);
    if (!image->paletteAlpha.empty())
        png_set_tRNS(png, info, image->paletteAlpha.data(), int(image->paletteAlpha.size()), nullptr);
    if (hasTrnsColor)
        png_set_tRNS(png, info, nullptr, 0, trnsColor);
    png_write_info(png, info);
    if (image->bitDepth < 8)
        png_set_packing(png); // rows hold one byte per pixel
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<uint8_t> WritePng(const PngImage& image)
{
    const int channels = Channels(image.colorType);
    const int bytesPerSample = image.bitDepth == 16 ? 2 : 1;
    const size_t rowBytes = size_t(image.width) * channels * bytesPerSample;
    std::vector<uint8_t> raw(rowBytes * image.height);
    for (size_t i = 0; i < image.samples.size() && i * bytesPerSample < raw.size(); ++i)
    {
        if (bytesPerSample == 2)
        {
            raw[2 * i] = uint8_t(image.samples[i] >> 8); // PNG samples are big-endian
            raw[2 * i + 1] = uint8_t(image.samples[i]);
        }
        else
        {
            raw[i] = uint8_t(image.samples[i]);
        }
    }
    std::vector<png_bytep> rows(image.height);
    for (int y = 0; y < image.height; ++y)
        rows[y] = raw.data() + rowBytes * y;

    std::vector<png_color> palette;
    for (uint32_t entry : image.palette)
        palette.push_back(png_color{png_byte(entry >> 16), png_byte(entry >> 8), png_byte(entry)});
    png_color_16 trns = {};
    if (image.transparentColor.size() == 1)
        trns.gray = image.transparentColor[0];
    if (image.transparentColor.size() == 3)
    {
        trns.red = image.transparentColor[0];
        trns.green = image.transparentColor[1];
        trns.blue = image.transparentColor[2];
    }

    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, Flush);
    const bool ok = Encode(png, info, &image, palette.data(), int(palette.size()), &trns,
                           !image.transparentColor.empty(), rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok)
        out.clear();
    return out;
}

void FixChunkCrc(std::vector<uint8_t>& file, size_t offset)
{
    const uint32_t length = uint32_t(file[offset]) << 24 | uint32_t(file[offset + 1]) << 16 |
                            uint32_t(file[offset + 2]) << 8 | file[offset + 3];
    const uLong crc = crc32(0L, file.data() + offset + 4, uInt(length + 4)); // type and data
    const size_t at = offset + 8 + length;
    file[at] = uint8_t(crc >> 24);
    file[at + 1] = uint8_t(crc >> 16);
    file[at + 2] = uint8_t(crc >> 8);
    file[at + 3] = uint8_t(crc);
}
