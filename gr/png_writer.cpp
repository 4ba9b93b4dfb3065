#include "gr/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "files/replacing_file.h"

namespace {

void write_to_file(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<replacing_file*>(png_get_io_ptr(png));
    if (!file->write_all(data, length)) png_error(png, "write failed");
}

void nothing_to_flush(png_structp) {}

} // namespace

bool GrWritePng(const char* path, int width, int height, const uint8_t* rgb) {
    // Written beside the path and renamed over it: what stands at the path is never written
    // through, and is replaced only when it is a file of root's or the user's (another user's
    // link, FIFO or file planted where screenshots go is left as it is and refused); no link or
    // folder of another user's higher up leads the picture elsewhere.
    replacing_file file(path);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", path, file.why().c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "%s: cannot write the PNG\n", path);
        return false;
    }
    png_set_write_fn(png, &file, write_to_file, nothing_to_flush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<uint8_t*>(rgb) + std::size_t(y) * std::size_t(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (!file.commit()) {
        std::fprintf(stderr, "%s: %s\n", path, file.why().c_str());
        return false;
    }
    return true;
}
