// The FreeType functions the fonts call, each forwarding to FreeType opened
// at the first call into it: a server run renders no glyph, and FreeType
// brings its own libraries besides.
//
// A new call into FreeType needs its line in the list below: without it the
// program does not link ("undefined reference to FT_...").
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/deferred_library.h"

namespace {

DVX_DEFERRED_LIBRARY(FreeTypeFunction, "libfreetype.so.6", "the FreeType library cannot be loaded")

}  // namespace

#define DVX_FT_FORWARD(result, name, parameters, arguments) \
  DVX_DEFERRED_FORWARD(FreeTypeFunction, result, name, parameters, arguments)

// clang-format off
DVX_FT_FORWARD(FT_Error, FT_Done_Face, (FT_Face face), (face))
DVX_FT_FORWARD(FT_Error, FT_Done_FreeType, (FT_Library library), (library))
DVX_FT_FORWARD(FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong charcode), (face, charcode))
DVX_FT_FORWARD(void*, FT_Get_Sfnt_Table, (FT_Face face, FT_Sfnt_Tag tag), (face, tag))
DVX_FT_FORWARD(FT_Error, FT_Init_FreeType, (FT_Library* alibrary), (alibrary))
DVX_FT_FORWARD(FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags),
               (face, glyph_index, load_flags))
DVX_FT_FORWARD(FT_Error, FT_New_Face, (FT_Library library, const char* filepathname, FT_Long face_index, FT_Face* aface),
               (library, filepathname, face_index, aface))
DVX_FT_FORWARD(FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode render_mode), (slot, render_mode))
DVX_FT_FORWARD(FT_Error, FT_Request_Size, (FT_Face face, FT_Size_Request req), (face, req))
// clang-format on
