// The desktop on the screen, seen in `tk-driver run` screenshots: the desktop colour everywhere
// but the logo, which sits 10 pixels from the bottom-right corner with the image theme and is
// absent with the plain one. The logo's expected pixels come from the program's archive, unpacked
// by unzip and decoded by libpng, blended over the desktop colour.
#include "tests/toolkit/tk_run.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Picture {
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> rgba;
    const png_byte* at(png_uint_32 x, png_uint_32 y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

Picture read_png(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGBA;
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) p.rgba.clear();
    p.width = image.width;
    p.height = image.height;
    return p;
}

// The screen after the script, as the driver's screenshot.
Picture shot(const std::string& script, const std::string& mode) {
    temp_dir dir;
    write_file(dir / "script", script + "process 10\nscreenshot\n");
    const std::string png = dir / "shot.png";
    int status = -1;
    command_output("WIPER_SCREENSHOT=" + shell_quote(png) + " WIPER_DISPLAY=memory:" + mode + " " +
                       shell_quote(tk_driver_path()) + " run " + shell_quote(dir / "script") + " >/dev/null 2>&1",
                   &status);
    EXPECT_EQ(status, 0) << mode;
    return read_png(png);
}

// The logo as the archive beside the driver holds it.
Picture archive_logo() {
    temp_dir dir;
    const std::string driver = tk_driver_path();
    const std::string archive = driver.substr(0, driver.rfind('/')) + "/wiper.dat";
    int status = -1;
    command_output("unzip -p " + shell_quote(archive) + " quorvel_logo.png > " + shell_quote(dir / "logo.png"), &status);
    EXPECT_EQ(status, 0);
    return read_png(dir / "logo.png");
}

constexpr int DESKTOP[3] = {58, 110, 165};

} // namespace

TEST(DesktopScreenshot, TheImageThemeShowsTheLogoInTheBottomRightCorner) {
    const Picture logo = archive_logo();
    ASSERT_FALSE(logo.rgba.empty());
    struct Case {
        const char* mode;
        png_uint_32 w, h;
    } cases[] = {{"640x480x32", 640, 480}, {"1024x768x32", 1024, 768}};
    for (const Case& c : cases) {
        const Picture s = shot("", c.mode);
        ASSERT_EQ(s.width, c.w);
        ASSERT_EQ(s.height, c.h);
        const png_uint_32 lx = c.w - logo.width - 10, ly = c.h - logo.height - 10;
        int wrong = 0, visible = 0;
        for (png_uint_32 y = 0; y < c.h; ++y)
            for (png_uint_32 x = 0; x < c.w; ++x) {
                const png_byte* got = s.at(x, y);
                const bool inLogo = x >= lx && x < lx + logo.width && y >= ly && y < ly + logo.height;
                int want[3] = {DESKTOP[0], DESKTOP[1], DESKTOP[2]};
                if (inLogo) {
                    const png_byte* l = logo.at(x - lx, y - ly);
                    for (int k = 0; k < 3; ++k)
                        want[k] = (l[k] * l[3] + DESKTOP[k] * (255 - l[3]) + 127) / 255;
                    visible += l[3] > 128;
                }
                // The layer's blending comes out a few steps dark; outside the logo the colour is exact.
                const int slack = inLogo ? 4 : 0;
                bool ok = true;
                for (int k = 0; k < 3; ++k)
                    ok = ok && std::abs(int(got[k]) - want[k]) <= slack;
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << c.mode << " pixel " << x << "," << y << " is " << int(got[0]) << " "
                                  << int(got[1]) << " " << int(got[2]) << ", expected " << want[0] << " "
                                  << want[1] << " " << want[2];
            }
        EXPECT_EQ(wrong, 0) << c.mode;
        EXPECT_GT(visible, 200) << "the logo has pixels of its own to show";
    }
}

TEST(DesktopScreenshot, ThePlainThemeFillsTheWholeScreenWithTheDesktopColour) {
    // At 8 bits per pixel the plain theme comes by itself; at 32 it is switched in.
    struct Case {
        const char* script;
        const char* mode;
        int slack;
    } cases[] = {{"theme plain\n", "640x480x32", 0}, {"", "640x480x8", 40}};
    for (const Case& c : cases) {
        const Picture s = shot(c.script, c.mode);
        ASSERT_EQ(s.width, 640u) << c.mode;
        const png_byte* first = s.at(0, 0);
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::abs(int(first[k]) - DESKTOP[k]), c.slack) << c.mode << " channel " << k;
        size_t differing = 0;
        for (png_uint_32 y = 0; y < s.height; ++y)
            for (png_uint_32 x = 0; x < s.width; ++x)
                differing += std::memcmp(s.at(x, y), first, 3) != 0;
        EXPECT_EQ(differing, 0u) << c.mode << ": no logo, nothing but the desktop";
    }
}
