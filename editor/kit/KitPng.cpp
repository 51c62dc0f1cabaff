// PNG decoding with libpng's classic reading API.
//
// libpng reports errors by longjmp to the setjmp in ReadSize or DecodeRows. Those functions and
// everything they call between setjmp and return hold only plain C data, so a longjmp can never
// skip a C++ destructor; the structs and the bitmap are made and freed by their callers. Every
// libpng call goes through KitPngLibrary.h's table; without libpng no image decodes.
#include "KitPng.h"
#include "KitPngLibrary.h"

#include <csetjmp>
#include <cstring>
#include <new>

namespace
{

constexpr size_t kSignatureBytes = 8;

// Reached only through a reader, and a reader is made only once the functions are there.
const KitPngFunctions& Png()
{
    return *KitPngFunctionsBound();
}

// What png_jmpbuf gives, through the table.
jmp_buf& JumpBuffer(png_structp png)
{
    return *Png().png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf));
}

struct MemoryReader
{
    const png_byte* data;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(Png().png_get_io_ptr(png));
    if (count > reader->size - reader->position)
    {
        Png().png_error(png, "truncated"); // does not return
        return;
    }
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

void OnError(png_structp png, png_const_charp)
{
    Png().png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp)
{
    // Ancillary trouble (a bad CRC in a text chunk, say) is not a reason to fail the image,
    // and the plug-in logs nothing.
}

// The header's size, with the decoder's limits. No object with a destructor lives in this frame.
bool ReadSize(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(JumpBuffer(png)))
        return false;
    Png().png_set_user_limits(png, kKitMaxWidth, kKitMaxHeight);
    // Reads the chunks before the first image data, which holds the pixels; nothing is inflated.
    Png().png_read_info(png, info);
    *width = Png().png_get_image_width(png, info);
    *height = Png().png_get_image_height(png, info);
    return *width > 0 && *height > 0 && *width <= static_cast<png_uint_32>(kKitMaxWidth) &&
           *height <= static_cast<png_uint_32>(kKitMaxHeight);
}

// Everything between png_read_info and png_read_end. Returns false on any failure.
// bitmap is null on entry and set to a new KitMemBitmap once the size is known; the caller
// deletes it on failure. No object with a destructor lives in this frame.
bool DecodeRows(png_structp png, png_infop info, KitMemBitmap** bitmap)
{
    if (setjmp(JumpBuffer(png)))
        return false;

    Png().png_set_user_limits(png, kKitMaxWidth, kKitMaxHeight);
    // Every image-data chunk's CRC is still checked, and it covers the same bytes; zlib's own
    // checksum over the inflated pixels would cost another tenth of the decode of a large strip.
    Png().png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    Png().png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    Png().png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kKitMaxWidth) ||
        height > static_cast<png_uint_32>(kKitMaxHeight))
        return false;

    // Every form becomes 8-bit B, G, R, A bytes, our 0xAARRGGBB in memory.
    const bool hasTrns = Png().png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        Png().png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        Png().png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns)
        Png().png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        Png().png_set_scale_16(png); // rounds 16 to 8 bits; stripping would keep only the high byte
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        Png().png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns)
        Png().png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    Png().png_set_bgr(png);
    const int passes = Png().png_set_interlace_handling(png);
    Png().png_read_update_info(png, info);
    if (Png().png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4u)
        return false;

    *bitmap = new (std::nothrow) KitMemBitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (!*bitmap || !(*bitmap)->Pixels())
        return false;

    // Each Adam7 pass revisits the rows and fills in its own pixels; a plain image has one pass.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            Png().png_read_row(png, reinterpret_cast<png_bytep>((*bitmap)->Row(static_cast<int32_t>(y))),
                               nullptr);
    Png().png_read_end(png, nullptr);
    return true;
}

// A read struct and its info struct over the bytes of one file; both null when the bytes are
// no PNG file, libpng is missing or has no memory.
struct PngReader
{
    PngReader(const void* data, size_t size) : memory{static_cast<const png_byte*>(data), size, 0}
    {
        if (!data || size < kSignatureBytes || !KitPngFunctionsBound() ||
            Png().png_sig_cmp(memory.data, 0, kSignatureBytes) != 0)
            return;
        png = Png().png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (png)
            info = Png().png_create_info_struct(png);
        if (info)
            Png().png_set_read_fn(png, &memory, ReadFromMemory);
    }
    ~PngReader()
    {
        if (png)
            Png().png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool Ready() const { return png && info; }

    MemoryReader memory;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

} // namespace

bool KitReadPngSize(const void* data, size_t size, int32_t* width, int32_t* height)
{
    PngReader reader(data, size);
    png_uint_32 w = 0, h = 0;
    if (!width || !height || !reader.Ready() || !ReadSize(reader.png, reader.info, &w, &h))
        return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

KitBitmap* KitLoadPngFromMemory(const void* data, size_t size)
{
    PngReader reader(data, size);
    if (!reader.Ready())
        return nullptr;
    KitMemBitmap* bitmap = nullptr;
    const bool ok = DecodeRows(reader.png, reader.info, &bitmap);
    if (!ok)
    {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}
