// `gr-driver draw`: a test card at every depth, read back with libpng and checked against what the
// drawing interface promises; script errors name their line.
#include "tests/gr/canvas.h"
#include "tests/gr/png_io.h"
#include "tests/support/test_support.h"

namespace {

// Each step paints an area that the tests probe at fixed points, so moving a shape means moving
// its probe too. Only the last two lines print anything. The card ends with the clip reset and
// function 4 set, which is the state any appended lines start from.
const char* TestCard = R"(# test card
setForeground #ffffff
fillRegion 0,0,80,60
setForeground #0000ff
fillRegion 2,2,20,12
setForeground #ff0000
setClipRegion 0,0,50,50+60,0,80,20
fillRegion 30,10,70,15
resetClip
setForeground #00ff00
drawLine 0 59 79 0
setForeground #000000
setStipple aa55aa55aa55aa55 0 0 1
fillPolygon 10,30 30,30 20,45
setStipple ffffffffffffffff 0 0 0
setForeground #ff00ff
drawArc 40 25 30 30 0 23040
fillArc 45 30 20 20 0 11520
setForeground #808080
blendRectangle 20,50,80,60 128
setFunction 0
fillRegion 70,50,80,60
setFunction 4
readPixel 3 3
getClipBox
)";

// Text of every face, opaque and transparent, across code pages.
const char* TextLines = R"(setForeground #000000
setBackground #ffff00
drawText16 1 12 "Wipe é ő" 0
drawText16 1 26 "Bold Ż" 1 bold
drawText8 40 40 "fixed" 0 fixed
)";

std::string driver() {
    return GR_DRIVER;
}

// Runs the driver as a separate process on a script file and returns its status. stderr is merged
// into the output, so the "line N:" messages can be checked there and a test comparing the whole
// output also proves that no message was printed.
int run_driver(const std::string& args, const std::string& script, std::string* output = nullptr) {
    temp_dir dir;
    write_file(dir / "script", script);
    int status = 0;
    std::string out =
        command_output(driver() + " " + args + " " + shell_quote(dir / "script") + " 2>&1", &status);
    if (output) *output = out;
    return status;
}

class DriverCard : public ::testing::TestWithParam<int> {};

// Colours are compared after expected_round_trip, because a shallow format cannot give back the
// exact colour that was drawn. Colour words have red in the low byte, so 0xFF0000 is the script's
// #0000ff.
TEST_P(DriverCard, RendersAndReadsBack) {
    const int depth = GetParam();
    temp_dir dir;
    std::string png = dir / "card.png";
    std::string output;
    ASSERT_EQ(run_driver("draw --depth " + std::to_string(depth) + " --size 80x60 --out " + shell_quote(png),
                         TestCard, &output),
              0)
        << output;
    // readPixel prints the blue as the format keeps it; getClipBox the whole image.
    char blue[8];
    uint32_t b = expected_round_trip(depth, 0xFF0000);
    std::snprintf(blue, sizeof blue, "#%02X%02X%02X", GrRed(b), GrGreen(b), GrBlue(b));
    EXPECT_EQ(output, std::string(blue) + "\n0,0,80,60\n");

    RgbImage image;
    // Fatal, like the size checks after it, because the probes below make sense only on a decoded
    // picture of the right size.
    ASSERT_TRUE(read_png(png, image));
    ASSERT_EQ(image.width, 80);
    ASSERT_EQ(image.height, 60);
    auto rt = [&](uint32_t c) { return expected_round_trip(depth, c); };
    EXPECT_EQ(image.word(5, 5), rt(0xFF0000));   // #0000ff: blue
    EXPECT_EQ(image.word(35, 12), rt(0x0000FF)); // red inside the first clip rectangle
    // The red bar runs from x 30 to 70, but the clip region has a gap from x 50 to 60, so the
    // white ground must still show here.
    EXPECT_EQ(image.word(55, 12), rt(0xFFFFFF)); // between the clip rectangles
    EXPECT_EQ(image.word(66, 14), rt(0x0000FF));
    EXPECT_EQ(image.word(0, 59), rt(0x00FF00)); // both ends of the green line
    EXPECT_EQ(image.word(79, 0), rt(0x00FF00));
    // Neighbouring pixels of one row take neighbouring bits of the pattern, which alternate in aa
    // and 55, so one keeps the ground and the next turns black.
    EXPECT_EQ(image.word(20, 32), rt(0xFFFFFF)); // a clear bit of the transparent stipple
    EXPECT_EQ(image.word(21, 32), rt(0));
    EXPECT_EQ(image.word(55, 40), rt(0xFF00FF)); // inside the upper half pie
    EXPECT_EQ(image.word(40, 40), rt(0xFF00FF)); // the outline's left end
    // The grey blend and its inverted corner.
    uint32_t grey = image.word(25, 55);
    // The exact blend result is not fixed here, only that it differs from the white ground and
    // from the corner filled afterwards.
    EXPECT_NE(grey, rt(0xFFFFFF));
    EXPECT_NE(image.word(75, 55), grey);
}

// Draws the same script with and without --screen and expects identical pixels. TestCard ends in a
// newline, so the text lines can simply be appended.
TEST_P(DriverCard, ScreenDrawsTheSameCard) {
    const int depth = GetParam();
    temp_dir dir;
    std::string output;
    RgbImage pictures[2];
    for (int screen = 0; screen < 2; ++screen) {
        std::string png = dir / ("card" + std::to_string(screen) + ".png");
        ASSERT_EQ(run_driver(std::string(screen ? "draw --screen" : "draw") + " --depth " +
                                 std::to_string(depth) + " --size 80x60 --out " + shell_quote(png),
                             std::string(TestCard) + TextLines, &output),
                  0)
            << output;
        ASSERT_TRUE(read_png(png, pictures[screen]));
    }
    EXPECT_TRUE(pictures[0].rgb == pictures[1].rgb);
    // The text is there: yellow background pixels of the opaque line (the VGA's yellow has blue 85).
    int yellow = 0;
    // Walks the red, green and blue triples. The limit of 100 for blue lets through a yellow with
    // blue 85, and since both pictures were just compared, counting in one is enough.
    for (std::size_t k = 0; k + 2 < pictures[0].rgb.size(); k += 3)
        yellow += pictures[0].rgb[k] > 200 && pictures[0].rgb[k + 1] > 200 && pictures[0].rgb[k + 2] < 100;
    EXPECT_GT(yellow, 50);
}

// Runs both card tests at six depths, twelve tests in all.
INSTANTIATE_TEST_SUITE_P(Depths, DriverCard, ::testing::Values(4, 8, 15, 16, 24, 32), depth_name);

TEST(Driver, SixteenBitsShowsItsQuantisation) {
    temp_dir dir;
    std::string png = dir / "q.png";
    ASSERT_EQ(run_driver("draw --depth 16 --size 2x1 --out " + shell_quote(png),
                         "setForeground #ffffff\nfillRegion 0,0,2,1\n"),
              0);
    RgbImage image;
    ASSERT_TRUE(read_png(png, image));
    // White keeps 5, 6 and 5 bits and the lost low bits read back as zero: 31 << 3 = 0xF8 for red
    // and blue, 63 << 2 = 0xFC for green.
    EXPECT_EQ(image.word(1, 0), 0xF8FCF8u);
}

// Each script has one bad line. The third case shows that blank and comment lines are counted, and
// the 9x2 bitmap fails because it has 2 hex digits instead of 8.
TEST(Driver, ScriptErrorsNameTheLine) {
    struct Case {
        const char* script;
        const char* line;
    } cases[] = {
        {"setForeground #ffffff\nfrobnicate 1 2\n", "line 2:"},
        {"drawLine 0 0 1\n", "line 1:"},
        {"\n# comment\nsetForeground ffffff\n", "line 3:"},
        {"setClipRegion 0,0,5\n", "line 1:"},
        {"setStipple aa55 0 0 0\n", "line 1:"},
        {"drawLine 0 0 1 x\n", "line 1:"},
        {"fillPolygon 1,2 3\n", "line 1:"},
        {"drawBitmap 0 0 9x2:ff\n", "line 1:"},
        {"drawImage 0,0,2,2 saved 0 0\n", "line 1:"},
        {"drawLine 0 0 99999999999 1\n", "line 1:"},
    };
    temp_dir dir;
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(
            run_driver("draw --depth 32 --size 4x4 --out " + shell_quote(dir / "x.png"), c.script, &output),
            1)
            << c.script;
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
    }
}

// An unsupported depth, a size without a height, a missing --out, an unknown command and a zero
// width. The script is empty, so the status can come only from the arguments.
TEST(Driver, BadUsage) {
    temp_dir dir;
    for (const char* args : {"draw --depth 12 --size 4x4 --out x.png", "draw --depth 8 --size 4 --out x.png",
                             "draw --depth 8 --size 4x4", "paint", "draw --depth 8 --size 0x4 --out x.png"})
        EXPECT_EQ(run_driver(args, ""), 2) << args;
}

TEST(Driver, EveryOperationRuns) {
    // The order matters where "saved" is used: readImage must come before the first use, and
    // getImage replaces the image before the second. Much of the drawing lies outside the 4x4
    // surface, so this also runs the operations on areas with nothing to paint.
    const char* script = R"(setOrigin 1 1
getOrigin
setBackground #102030
setClipRegion 0,0,30,30
getClipRegion
drawPoint 3 3
drawBitmap 0 0 9x2:ff01aa00
drawBitmapStippled 10 0 9x2:ff01aa00
drawImage 0,5,4,9 4x4:#ff8000 0 0
drawImage 5,5,9,9 4x4:ramp/80 0 0
drawImageMasked 10,5,14,9 4x4:ramp 4x4:0f0f0f0f 0 0
blendPixels 15,5,19,9 4x4:#ffffff/40 0 0 1 1 0 0
blendPixels 20,5,24,9 none 0 0 0 1 1 99
readImage 0,5,8,9 8x4 0 0
drawImage 0,12,8,16 saved 0 0
putImage 0,20,4,24 4x4:ramp 0 0
putMaskedImage 5,20,9,24 4x4:ramp 4x4:f0f0f0f0 0 0
putBlendedImage 10,20,14,24 4x4:#00ff00/80 0 0 1 0 0 0
getImage 0,20,4,24 4x4 0 0
putImage 20,20,24,24 saved 0 0
importRGBA ramp
importDithered ramp
setImageOrigin 2 2
setImageClip 0,0,10,10
fillArc 0 0 8 8 0 23040
getFunction
exportPixels
)";
    temp_dir dir;
    for (int depth : {4, 8, 15, 16, 24, 32}) {
        std::string output;
        // No --screen here, because the import, export and setImage operations are refused on a
        // context that is not a GrContextI.
        ASSERT_EQ(run_driver("draw --depth " + std::to_string(depth) + " --size 4x4 --out " +
                                 shell_quote(dir / "e.png"),
                             script, &output),
                  0)
            << output;
        // getOrigin is the first operation that prints, so its answer must open the output.
        EXPECT_EQ(output.substr(0, 4), "1 1\n");
    }
}

} // namespace
