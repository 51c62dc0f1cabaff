/*
 * Turns bitmaps of 32-bit ARGB pixels into RGBA PNG files through libpng, one converted row at a
 * time. The zoom function copies an enlarged part into a temporary bitmap and passes it to the
 * plain writer, so both share one path for directories, errors and closing. A false result covers
 * bad sizes as well as failed writes.
 */
#include "PngArtifact.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

bool WritePngArtifact(const KitBitmap& bitmap, const std::string& path)
{
    const int32_t width = bitmap.Width();
    const int32_t height = bitmap.Height();
    if (width <= 0 || height <= 0)
        return false;
    // A failure here needs no handling of its own: the fopen below then fails too.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports errors by longjmp; nothing with a destructor lives between here and there.
    std::vector<png_byte> row(static_cast<size_t>(width) * 4);
    // setjmp returns 0 on the first pass. A libpng error jumps back here with another value, which
    // skips the block, leaves ok false and still reaches the clean-up.
    if (png && info && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int32_t y = 0; y < height; ++y)
        {
            const uint32_t* pixels = bitmap.Row(y);
            for (int32_t x = 0; x < width; ++x)
            {
                // For example, 0x80FF4020 is written as the bytes FF 40 20 80.
                const uint32_t p = pixels[x];
                row[x * 4 + 0] = static_cast<png_byte>(p >> 16);
                row[x * 4 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 4 + 2] = static_cast<png_byte>(p);
                row[x * 4 + 3] = static_cast<png_byte>(p >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose comes first so that the file is closed even after a failure; it also reports buffered
    // data that could not be written.
    return std::fclose(file) == 0 && ok;
}

bool WriteZoomedPngArtifact(const KitBitmap& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t scale, const std::string& path)
{
    if (left < 0 || top < 0 || right > bitmap.Width() || bottom > bitmap.Height() || right <= left ||
        bottom <= top || scale < 1)
        return false;
    KitMemBitmap zoomed((right - left) * scale, (bottom - top) * scale);
    // Integer division repeats pixels: at scale 8, columns 0 to 7 show left and columns 8 to 15
    // show left + 1.
    for (int32_t y = 0; y < zoomed.Height(); ++y)
        for (int32_t x = 0; x < zoomed.Width(); ++x)
            zoomed.Row(y)[x] = bitmap.Row(top + y / scale)[left + x / scale];
    return WritePngArtifact(zoomed, path);
}
