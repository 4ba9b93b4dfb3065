// `tk-driver run`'s image command: a PNG file becomes a created, named image.
#include "files/process.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/tk_run.h"
#include "toolkit_pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Answers standard output alone; the error stream is discarded, so a failing line shows only in
// status. The caller's directory holds the script, next to the pictures it names.
std::string run_image_script(const temp_dir& dir, const std::string& script, int& status) {
    write_file(dir / "script", script);
    const std::string driver = tk_driver_path();
    return command_output("WIPER_DISPLAY=memory:320x200x16 " + shell_quote(driver) + " run " +
                              shell_quote(dir / "script") + " 2>/dev/null",
                          &status);
}

TEST(TkScriptImage, APngFileBecomesANamedImage) {
    temp_dir dir;
    // The size is passed explicitly because PNG data contains zero bytes, which would cut a plain
    // C string short.
    write_file(dir / "drive.png", std::string(reinterpret_cast<const char*>(drive16_png), drive16_png_size));
    int status = -1;
    EXPECT_EQ(run_image_script(dir, "image disk " + dir / "drive.png" + "\n", status),
              "{\"image\":\"disk\",\"width\":16,\"height\":16}\n");
    EXPECT_EQ(status, 0);
}

TEST(TkScriptImage, FilesThatAreNoPicturesFailTheLine) {
    temp_dir dir;
    write_file(dir / "text.png", "not a picture");
    write_file(dir / "drive.png", std::string(reinterpret_cast<const char*>(drive16_png), drive16_png_size));
    // In order: a file that does not decode, one that is absent, a missing argument, and a name
    // used twice, where the first line succeeds and the second is refused.
    const std::string scripts[] = {"image a " + dir / "text.png\n", "image a " + dir / "missing.png\n",
                                   "image a\n", "image a " + dir / "drive.png\nimage a " + dir / "drive.png\n"};
    for (const std::string& script : scripts) {
        int status = -1;
        run_image_script(dir, script, status);
        // A failed line gives 1; an unreadable script would give 2.
        EXPECT_EQ(status, 1) << script;
    }
}

} // namespace
