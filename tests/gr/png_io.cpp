/*
 * Writing hands the pixels to GrWritePng; reading uses libpng, which brings the file's pixels to
 * three bytes each before the rows land in the RgbImage.
 */
#include "tests/gr/png_io.h"

#include "gr/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

} // namespace

bool write_png(const std::string& path, const RgbImage& image) {
    return GrWritePng(path.c_str(), image.width, image.height, image.rgb.data());
}

bool read_png(const std::string& path, RgbImage& image) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers a failure of either create call, and png_destroy_read_struct accepts a
    // null png.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // libpng jumps back here when a later call fails, and image may by then be resized and partly
    // filled.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fprintf(stderr, "%s: not a readable PNG\n", path.c_str());
        return false;
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    // Whatever the file holds, read it as 8-bit RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // Applies the transformations to info, so a row takes width x 3 bytes: 2 x 1 pixels need 6.
    png_read_update_info(png, info);
    image.width = int(png_get_image_width(png, info));
    image.height = int(png_get_image_height(png, info));
    image.rgb.assign(std::size_t(image.width) * std::size_t(image.height) * 3, 0);
    for (int y = 0; y < image.height; ++y)
        png_read_row(png, image.rgb.data() + std::size_t(y) * std::size_t(image.width) * 3, nullptr);
    // Reads up to the end chunk, so a file cut off after its last row still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
