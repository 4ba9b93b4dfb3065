// Screenshots of `tk-driver run` scripts on a memory display, read back through libpng, for
// comparison with the stored pictures in tests/toolkit/expected (run the tests with
// WIPER_UPDATE_EXPECTED=1 to write those again on purpose).
#pragma once

#include "tests/toolkit/tk_run.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

#include <string>
#include <vector>

// The picture's pixels as RGBA; empty when the file cannot be read.
inline std::vector<png_byte> read_png(const std::string& path, png_uint_32& w, png_uint_32& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<png_byte> px;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return px;
    image.format = PNG_FORMAT_RGBA;
    px.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) px.clear();
    w = image.width, h = image.height;
    return px;
}

// Runs the script on a memory display ("320x200x16") with the screenshot written to SHOT; the
// driver's exit status.
inline int screenshot(const std::string& script, const std::string& display, const temp_dir& dir,
                      const std::string& shot) {
    write_file(dir / "script", script);
    const std::string driver = tk_driver_path();
    int status = -1;
    command_output("WIPER_SCREENSHOT=" + shell_quote(shot) + " WIPER_DISPLAY=memory:" + display + " " +
                       shell_quote(driver) + " run " + shell_quote(dir / "script") + " >/dev/null 2>&1",
                   &status);
    return status;
}

// The shot and the stored picture have the same size and pixels; the stored one is written from
// the shot first when WIPER_UPDATE_EXPECTED is set.
inline ::testing::AssertionResult same_picture(const std::string& shot, const std::string& expected) {
    if (getenv("WIPER_UPDATE_EXPECTED")) write_file(expected, read_file(shot));
    png_uint_32 w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::vector<png_byte> got = read_png(shot, w1, h1), want = read_png(expected, w2, h2);
    if (got.empty()) return ::testing::AssertionFailure() << "no screenshot " << shot;
    if (want.empty()) return ::testing::AssertionFailure() << "no stored picture " << expected;
    if (w1 != w2 || h1 != h2) return ::testing::AssertionFailure() << "sizes differ from " << expected;
    if (got != want) return ::testing::AssertionFailure() << "pixels differ from " << expected;
    return ::testing::AssertionSuccess();
}

inline int screenshot(const std::string& script, int depth, const temp_dir& dir, const std::string& shot) {
    return screenshot(script, "320x200x" + std::to_string(depth), dir, shot);
}

// The script's screenshot on that display (WIDTHxHEIGHTxDEPTH) equals the stored picture NAME.png.
inline void expect_screenshot(const std::string& script, const std::string& mode, const std::string& name) {
    temp_dir dir;
    std::string shot = dir / "shot.png";
    ASSERT_EQ(screenshot(script, mode, dir, shot), 0) << mode;
    EXPECT_TRUE(same_picture(shot, std::string(TK_EXPECTED_DIR) + "/" + name + ".png")) << "the screen on " << mode;
}
