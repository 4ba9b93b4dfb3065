// The PNG decoder against pictures ImageMagick wrote from known pixels: palette with tRNS, RGB with
// a tRNS colour key, 8- and 16-bit RGB and RGBA, Adam7, 16-bit and 2-bit grey. Skipped where
// ImageMagick is not installed.
#include "toolkit/fxpng.h"
#include "toolkit/fxutils.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

const char* const magick = "convert-im6.q16";
constexpr int PamW = 12, PamH = 9;

// A PAM picture of PamW x PamH pixels of `depth` bytes each.
std::string pam(const std::vector<FXuchar>& samples, int depth) {
    const std::string type = depth == 4 ? "RGB_ALPHA" : "GRAYSCALE";
    return "P7\nWIDTH " + std::to_string(PamW) + "\nHEIGHT " + std::to_string(PamH) + "\nDEPTH " +
           std::to_string(depth) + "\nMAXVAL 255\nTUPLTYPE " + type + "\nENDHDR\n" +
           std::string(samples.begin(), samples.end());
}

// RGBA pixels of 20 colours, a quarter of them fully transparent (binary alpha fits every format).
// Transparent pixels have a colour of their own, so that a writer can use it as the tRNS key.
std::vector<FXuchar> colour_pixels() {
    std::mt19937 random(5);
    std::vector<FXuchar> palette(20 * 3);
    for (FXuchar& c : palette)
        c = FXuchar(random());
    std::vector<FXuchar> px;
    for (int i = 0; i < PamW * PamH; ++i) {
        const size_t c = random() % 20;
        if (random() % 4)
            px.insert(px.end(), {palette[c * 3], palette[c * 3 + 1], palette[c * 3 + 2], 255});
        else
            px.insert(px.end(), {1, 2, 3, 0});
    }
    return px;
}

std::vector<FXuchar> grey_pixels(int levels) {
    std::mt19937 random(levels);
    std::vector<FXuchar> px(PamW * PamH);
    for (FXuchar& v : px)
        v = FXuchar(random() % levels * (255 / (levels - 1)));
    return px;
}

TEST(fxpngMagick, PicturesImageMagickWroteDecodeToTheirPixels) {
    if (!have_tool(magick)) GTEST_SKIP() << "needs ImageMagick (" << magick << ")";
    temp_dir dir;
    const std::vector<FXuchar> colours = colour_pixels(), grey = grey_pixels(256), grey2 = grey_pixels(4);
    write_file(dir / "colours.pam", pam(colours, 4));
    write_file(dir / "grey.pam", pam(grey, 1));
    write_file(dir / "grey2.pam", pam(grey2, 1));
    struct Case {
        const char* what;
        const char* source;
        const char* options; // before the output name
        const std::vector<FXuchar>* pixels;
    };
    const Case cases[] = {
        {"palette with tRNS", "colours.pam", "PNG8:", &colours},
        {"RGB with a tRNS colour key", "colours.pam", "PNG24:", &colours},
        {"RGBA", "colours.pam", "PNG32:", &colours},
        {"16-bit RGB with tRNS", "colours.pam", "PNG48:", &colours},
        {"16-bit RGBA", "colours.pam", "PNG64:", &colours},
        {"Adam7 RGBA", "colours.pam", "-interlace PNG PNG32:", &colours},
        {"16-bit grey", "grey.pam", "-define png:bit-depth=16 -define png:color-type=0 ", &grey},
        {"2-bit grey", "grey2.pam", "-depth 2 ", &grey2},
    };
    for (const Case& c : cases) {
        const std::string out = dir / "out.png";
        ASSERT_EQ(run_command(std::string(magick) + " " + shell_quote(dir / c.source) + " " + c.options +
                              shell_quote(out)),
                  0)
            << c.what;
        const std::string png = read_file(out);
        FXuchar* pixels = nullptr;
        FXColor transparent = 0;
        FXint w = 0, h = 0;
        ASSERT_TRUE(fxdecodePNG(png.data(), png.size(), pixels, transparent, w, h)) << c.what;
        ASSERT_EQ(w, PamW);
        ASSERT_EQ(h, PamH);
        const bool rgba = c.pixels == &colours;
        for (int i = 0; i < PamW * PamH; ++i) {
            const FXuchar* got = pixels + i * 4;
            FXuchar want[4];
            if (rgba) {
                std::copy_n(c.pixels->data() + i * 4, 4, want);
            } else {
                want[0] = want[1] = want[2] = (*c.pixels)[size_t(i)];
                want[3] = 255;
            }
            EXPECT_EQ(got[3], want[3]) << c.what << " pixel " << i;
            // The colour of a fully transparent pixel is the writer's to choose.
            if (want[3] == 0) continue;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got[k], want[k]) << c.what << " pixel " << i << " channel " << k;
        }
        fxfree(&pixels);
    }
}

} // namespace
