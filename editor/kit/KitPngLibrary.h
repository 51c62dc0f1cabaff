#pragma once
// The libpng functions the PNG decoder calls, through one table: linked in where libpng is part
// of the binary (Windows), bound when the first image is decoded elsewhere. A Linux module would
// otherwise load libpng and zlib with itself in every process that scans or creates an instance,
// though no image is decoded before a window opens.
#include <png.h>

// Each function the decoder calls.
#define KIT_PNG_FUNCTIONS(X)                                                                                 \
    X(png_sig_cmp)                                                                                           \
    X(png_create_read_struct)                                                                                \
    X(png_create_info_struct)                                                                                \
    X(png_destroy_read_struct)                                                                               \
    X(png_set_read_fn)                                                                                       \
    X(png_get_io_ptr)                                                                                        \
    X(png_error)                                                                                             \
    X(png_longjmp)                                                                                           \
    X(png_set_longjmp_fn)                                                                                    \
    X(png_set_user_limits)                                                                                   \
    X(png_set_option)                                                                                        \
    X(png_read_info)                                                                                         \
    X(png_get_image_width)                                                                                   \
    X(png_get_image_height)                                                                                  \
    X(png_get_IHDR)                                                                                          \
    X(png_get_valid)                                                                                         \
    X(png_set_palette_to_rgb)                                                                                \
    X(png_set_expand_gray_1_2_4_to_8)                                                                        \
    X(png_set_tRNS_to_alpha)                                                                                 \
    X(png_set_scale_16)                                                                                      \
    X(png_set_gray_to_rgb)                                                                                   \
    X(png_set_add_alpha)                                                                                     \
    X(png_set_bgr)                                                                                           \
    X(png_set_interlace_handling)                                                                            \
    X(png_read_update_info)                                                                                  \
    X(png_get_rowbytes)                                                                                      \
    X(png_read_row)                                                                                          \
    X(png_read_end)

struct KitPngFunctions
{
#define KIT_PNG_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
    KIT_PNG_FUNCTIONS(KIT_PNG_FUNCTION_MEMBER)
#undef KIT_PNG_FUNCTION_MEMBER
};

// The functions, or null when libpng or one of its functions is missing: no image then decodes
// (the editor draws without its pictures). Where it is bound, the first call loads libpng by the
// soname the distributions ship (libpng16.so.16), for the process's life. Any thread.
const KitPngFunctions* KitPngFunctionsBound();
