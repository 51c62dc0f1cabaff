#pragma once
// The fontconfig and FreeType functions Linux text drawing calls, bound when the first font is
// made rather than when the module loads. Every instance a host scans or creates would otherwise
// pay for loading the font stack (fontconfig, FreeType and what they need in turn) though most
// never open a window, and none draws text before it does.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

// Each function the text code calls: X(library, name).
#define KIT_FONT_FUNCTIONS(X)                                                                                \
    X(fontconfig, FcPatternCreate)                                                                           \
    X(fontconfig, FcPatternDestroy)                                                                          \
    X(fontconfig, FcPatternAddString)                                                                        \
    X(fontconfig, FcPatternAddInteger)                                                                       \
    X(fontconfig, FcPatternAddBool)                                                                          \
    X(fontconfig, FcPatternGetString)                                                                        \
    X(fontconfig, FcPatternGetInteger)                                                                       \
    X(fontconfig, FcConfigSubstitute)                                                                        \
    X(fontconfig, FcDefaultSubstitute)                                                                       \
    X(fontconfig, FcFontMatch)                                                                               \
    X(fontconfig, FcStrCopy)                                                                                 \
    X(fontconfig, FcStrFree)                                                                                 \
    X(freetype, FT_Init_FreeType)                                                                            \
    X(freetype, FT_Done_FreeType)                                                                            \
    X(freetype, FT_New_Face)                                                                                 \
    X(freetype, FT_Done_Face)                                                                                \
    X(freetype, FT_Request_Size)                                                                             \
    X(freetype, FT_Select_Size)                                                                              \
    X(freetype, FT_Get_Char_Index)                                                                           \
    X(freetype, FT_Load_Glyph)                                                                               \
    X(freetype, FT_Render_Glyph)                                                                             \
    X(freetype, FT_Get_Kerning)                                                                              \
    X(freetype, FT_GlyphSlot_Oblique)                                                                        \
    X(freetype, FT_GlyphSlot_Embolden)                                                                       \
    X(freetype, FT_MulFix)                                                                                   \
    X(freetype, FT_Get_Sfnt_Table)

struct KitFontFunctions
{
#define KIT_FONT_FUNCTION_MEMBER(library, name) decltype(&::name) name = nullptr;
    KIT_FONT_FUNCTIONS(KIT_FONT_FUNCTION_MEMBER)
#undef KIT_FONT_FUNCTION_MEMBER
};

// The bound functions, or null when a library or one of its functions is missing: no font can
// then be made and no text is drawn, the rest of the editor is. The first call loads the
// libraries by the sonames the distributions ship (libfontconfig.so.1, libfreetype.so.6); they
// stay loaded for the process's life, since fonts cached by the process may outlive any editor.
// Any thread.
const KitFontFunctions* KitFontFunctionsBound();
