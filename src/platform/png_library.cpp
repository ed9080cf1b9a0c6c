// The libpng functions the game, its tools and its tests call, each
// forwarding to libpng opened at the first call into it: a server run reads
// and writes no picture.
//
// A new call into libpng needs its line in the list below: without it the
// program does not link ("undefined reference to png_...").
#include <png.h>

#include "platform/deferred_library.h"

namespace {

DVX_DEFERRED_LIBRARY(PngFunction, "libpng16.so.16", "the PNG library cannot be loaded")

}  // namespace

#define DVX_PNG_FORWARD(result, name, parameters, arguments) \
  DVX_DEFERRED_FORWARD(PngFunction, result, name, parameters, arguments)

// clang-format off
DVX_PNG_FORWARD(png_infop, png_create_info_struct, (png_const_structrp png_ptr), (png_ptr))
DVX_PNG_FORWARD(png_structp, png_create_write_struct,
                (png_const_charp user_png_ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn),
                (user_png_ver, error_ptr, error_fn, warn_fn))
DVX_PNG_FORWARD(void, png_destroy_write_struct, (png_structpp png_ptr_ptr, png_infopp info_ptr_ptr),
                (png_ptr_ptr, info_ptr_ptr))
DVX_PNG_FORWARD(png_voidp, png_get_io_ptr, (png_const_structrp png_ptr), (png_ptr))
DVX_PNG_FORWARD(int, png_image_begin_read_from_stdio, (png_imagep image, FILE* file), (image, file))
DVX_PNG_FORWARD(int, png_image_finish_read,
                (png_imagep image, png_const_colorp background, void* buffer, png_int_32 row_stride, void* colormap),
                (image, background, buffer, row_stride, colormap))
DVX_PNG_FORWARD(void, png_image_free, (png_imagep image), (image))
DVX_PNG_FORWARD(int, png_image_write_to_file,
                (png_imagep image, const char* file, int convert_to_8bit, const void* buffer, png_int_32 row_stride,
                 const void* colormap),
                (image, file, convert_to_8bit, buffer, row_stride, colormap))
DVX_PNG_FORWARD(void, png_init_io, (png_structrp png_ptr, png_FILE_p fp), (png_ptr, fp))
DVX_PNG_FORWARD(void, png_set_compression_level, (png_structrp png_ptr, int level), (png_ptr, level))
DVX_PNG_FORWARD(void, png_set_IHDR,
                (png_const_structrp png_ptr, png_inforp info_ptr, png_uint_32 width, png_uint_32 height, int bit_depth,
                 int color_type, int interlace_method, int compression_method, int filter_method),
                (png_ptr, info_ptr, width, height, bit_depth, color_type, interlace_method, compression_method,
                 filter_method))
DVX_PNG_FORWARD(jmp_buf*, png_set_longjmp_fn, (png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size),
                (png_ptr, longjmp_fn, jmp_buf_size))
DVX_PNG_FORWARD(void, png_set_write_fn,
                (png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr write_data_fn, png_flush_ptr output_flush_fn),
                (png_ptr, io_ptr, write_data_fn, output_flush_fn))
DVX_PNG_FORWARD(void, png_write_end, (png_structrp png_ptr, png_inforp info_ptr), (png_ptr, info_ptr))
DVX_PNG_FORWARD(void, png_write_info, (png_structrp png_ptr, png_const_inforp info_ptr), (png_ptr, info_ptr))
DVX_PNG_FORWARD(void, png_write_row, (png_structrp png_ptr, png_const_bytep row), (png_ptr, row))
// clang-format on
