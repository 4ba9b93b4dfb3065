// libpng reports errors by a long jump back to the setjmp of the routine that called it. Nothing
// with a destructor may be alive in the frames it jumps over, so the two routines below hold only
// plain pointers and libpng's own structures between setjmp and the end, and the values changed
// after setjmp are volatile.
#include "toolkit/fxpng.h"

#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <png.h>

#include <csetjmp>
#include <climits>

namespace {

void read_from_stream(png_structp png, png_bytep data, png_size_t length) {
    auto* store = static_cast<FXStream*>(png_get_io_ptr(png));
    while (length > 0) {
        const FXuint n = length > UINT_MAX ? UINT_MAX : FXuint(length);
        store->load(data, n);
        if (store->status() != FXStreamOK) png_error(png, "the PNG data ends early");
        data += n;
        length -= n;
    }
}

void write_to_stream(png_structp png, png_bytep data, png_size_t length) {
    auto* store = static_cast<FXStream*>(png_get_io_ptr(png));
    while (length > 0) {
        const FXuint n = length > UINT_MAX ? UINT_MAX : FXuint(length);
        store->save(data, n);
        if (store->status() != FXStreamOK) png_error(png, "the PNG cannot be written");
        data += n;
        length -= n;
    }
}

void flush_stream(png_structp) {}

// The pixel buffer size of a picture, or 0 when it is not one we decode.
size_t picture_bytes(png_uint_32 width, png_uint_32 height) {
    if (width < 1 || height < 1 || width > fxpngmaxside || height > fxpngmaxside) return 0;
    const unsigned long long bytes = (unsigned long long)width * height * 4;
    return bytes > fxpngmaxbytes ? 0 : size_t(bytes);
}

} // namespace

FXbool fxloadPNG(FXStream& store, FXuchar*& pixels, FXColor&, FXint& width, FXint& height) {
    pixels = nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return FALSE;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return FALSE;
    }
    FXuchar* volatile buffer = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        FXuchar* b = buffer;
        png_bytep* r = rows;
        fxfree(&b);
        fxfree(&r);
        png_destroy_read_struct(&png, &info, nullptr);
        return FALSE;
    }
    png_set_user_limits(png, fxpngmaxside, fxpngmaxside);
    png_set_chunk_cache_max(png, 128);
    png_set_chunk_malloc_max(png, 1 << 20);
    // Past that limit libpng only warns and still allocates what a chunk claims (a few bytes of
    // file can claim a gigabyte). Nothing here reads text, palettes, profiles or unknown chunks:
    // every ancillary chunk but tRNS is skipped unread, so memory follows the picture's own size.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_read_fn(png, &store, read_from_stream);
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const size_t bytes = picture_bytes(w, h);
    if (bytes == 0) png_error(png, "the PNG picture is too large");

    const int color_type = png_get_color_type(png, info);
    png_set_strip_16(png);
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (has_trns) png_set_tRNS_to_alpha(png);
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(color_type & PNG_COLOR_MASK_ALPHA) && !has_trns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "the PNG does not decode to RGBA");

    FXuchar* b = nullptr;
    png_bytep* r = nullptr;
    if (!fxmalloc(&b, bytes)) png_error(png, "out of memory for the PNG picture");
    buffer = b;
    if (!fxmalloc(&r, size_t(h) * sizeof(png_bytep))) png_error(png, "out of memory for the PNG picture");
    rows = r;
    for (png_uint_32 y = 0; y < h; ++y)
        r[y] = b + size_t(y) * size_t(w) * 4;
    png_read_image(png, r);
    png_read_end(png, nullptr);

    fxfree(&r);
    png_destroy_read_struct(&png, &info, nullptr);
    pixels = b;
    width = FXint(w);
    height = FXint(h);
    return TRUE;
}

FXbool fxsavePNG(FXStream& store, const FXuchar* pixels, FXColor, FXint width, FXint height) {
    if (!pixels || width < 1 || height < 1) return FALSE;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return FALSE;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return FALSE;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return FALSE;
    }
    png_set_write_fn(png, &store, write_to_stream, flush_stream);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t row = size_t(width) * 4;
    for (FXint y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * row));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return TRUE;
}

FXbool fxdecodePNG(const void* png, size_t size, FXuchar*& pixels, FXColor& transparent, FXint& width, FXint& height) {
    pixels = nullptr;
    if (!png) return FALSE;
    FXMemoryStream store;
    store.open(FXStreamLoad, static_cast<FXuchar*>(const_cast<void*>(png)), size);
    return fxloadPNG(store, pixels, transparent, width, height);
}
