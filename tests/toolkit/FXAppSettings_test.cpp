// Application settings: defaults, the registry's "SETTINGS", setters, the stream form and the
// command-line options.
#include "toolkit/FXAppSettings.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"
#include "tests/toolkit/tk_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {


// Runs parseOptions over a copy of the arguments; returns the status and the arguments kept.
FXint parse(std::vector<std::string> arguments, std::vector<std::string>& kept, FXuint& max_colors) {
    // The pointers lead into the strings of the by-value copy, so the parser can shift them about
    // while the caller's arguments stay as they were. They hold only as long as that copy, which
    // is why the kept ones are copied out below.
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    // The array ends in a null pointer, as main's does, and argc does not count it.
    argv.push_back(nullptr);
    int argc = int(arguments.size());
    FXint status = FXAppSettings::parseOptions(argc, argv.data(), "FXApp", max_colors);
    // parseOptions takes argc by reference and lowers it by what it removes, so the first argc
    // pointers are the arguments kept.
    kept.assign(argv.begin(), argv.begin() + argc);
    // The closing null has to move down with the arguments, so that code walking argv up to the
    // null stops at the new end.
    EXPECT_EQ(argv[size_t(argc)], nullptr);
    return status;
}

} // namespace

TEST(FXAppSettings, RegistryValuesReplaceTheDefaults) {
    FXRegistry registry(w("App"));
    registry.writeStringEntry(w("SETTINGS"), w("typingspeed"), w("1000"));
    registry.writeStringEntry(w("SETTINGS"), w("dragdelta"), w("-2"));
    registry.writeStringEntry(w("SETTINGS"), w("basecolor"), w("#102030"));
    // This is not a number, so the click speed has to keep its default of 400.
    registry.writeStringEntry(w("SETTINGS"), w("clickspeed"), w("fast"));
    registry.writeStringEntry(w("SETTINGS"), w("normalfont"), w("helvetica,90"));
    registry.writeStringEntry(w("SETTINGS"), w("maxcolors"), w("64"));
    FXAppSettings settings;
    // Remembered before the read to show that a new base color from the registry does not derive a
    // new highlight color.
    FXColor hilite = settings.hiliteColor;
    settings.read(registry);
    EXPECT_EQ(settings.typingSpeed, 1000u);
    EXPECT_EQ(settings.dragDelta, -2);
    EXPECT_EQ(settings.baseColor, FXRGB(0x10, 0x20, 0x30));
    EXPECT_EQ(settings.hiliteColor, hilite);
    EXPECT_EQ(settings.clickSpeed, 400u);
    EXPECT_EQ(settings.normalFont, w("helvetica,90"));
    EXPECT_EQ(settings.maxColors, 64u);
    // A color count passed to read wins over the registry: 200 here, although the entry still says
    // 64.
    settings.read(registry, 200);
    EXPECT_EQ(settings.maxColors, 200u);
}

TEST(FXAppSettings, SettersWriteToTheRegistry) {
    FXRegistry registry(w("App"));
    FXAppSettings settings;
    // The value lies above 2147483647, the largest signed 32-bit number, so a setter or reader
    // that went through a signed type would turn it negative.
    settings.setTipTime(registry, 4000000000u);
    settings.setWheelLines(registry, -3);
    settings.setSelbackColor(registry, FXRGB(1, 2, 3));
    EXPECT_TRUE(registry.isModified());
    EXPECT_EQ(registry.readStringEntry(w("SETTINGS"), w("tiptime")), w("4000000000"));
    EXPECT_EQ(registry.readStringEntry(w("SETTINGS"), w("wheellines")), w("-3"));
    // A second object reading the same registry shows that what the setters write is text that
    // read accepts, for unsigned, signed and color values alike.
    FXAppSettings again;
    again.read(registry);
    EXPECT_EQ(again.tipTime, 4000000000u);
    EXPECT_EQ(again.wheelLines, -3);
    EXPECT_EQ(again.selbackColor, FXRGB(1, 2, 3));
}

TEST(FXAppSettings, StreamFormHoldsEighteenValues) {
    FXAppSettings settings;
    settings.clickSpeed = 123;
    settings.tipbackColor = FXRGB(9, 8, 7);
    FXMemoryStream out;
    out.open(FXStreamSave);
    settings.save(out);
    // Eighteen values of four bytes each make 72 bytes; a setting added to the stream form changes
    // this number and the layout of data already stored.
    EXPECT_EQ(out.position(), 18 * 4);
    FXuchar* data = nullptr;
    FXulong size = 0;
    // The buffer now belongs to the test: it outlives the closing of the stream, is read again by
    // the second one, and is freed only at the end.
    out.takeBuffer(data, size);
    out.close();
    FXAppSettings loaded;
    FXMemoryStream in;
    in.open(FXStreamLoad, data, size);
    loaded.load(in);
    EXPECT_TRUE(in.close());
    EXPECT_EQ(loaded.clickSpeed, 123u);
    EXPECT_EQ(loaded.tipbackColor, FXRGB(9, 8, 7));
    fxfree(&data);
}

TEST(FXAppSettings, CommandLineOptions) {
    std::vector<std::string> kept;
    FXuint max_colors = 0;
    // Both options go together with their values, although they stand between ordinary arguments,
    // whose order is kept.
    EXPECT_EQ(parse({"prog", "a", "-tracelevel", "3", "b", "-maxcolors", "27", "c"}, kept, max_colors), 0);
    EXPECT_EQ(kept, (std::vector<std::string>{"prog", "a", "b", "c"}));
    EXPECT_EQ(max_colors, 27u);
    EXPECT_EQ(fxgettracelevel(), 3u);
    // The trace level is global to the process, so it is put back for the tests that run later.
    fxsettracelevel(0);
    EXPECT_EQ(parse({"prog", "x"}, kept, max_colors), 0);
    EXPECT_EQ(kept, (std::vector<std::string>{"prog", "x"}));
    // Each refusal has its exact message. 2147483648 is one more than the largest signed 32-bit
    // number, and 18446744073709551619 is 2 to the 64th plus 3, which would wrap to an acceptable
    // 3 if overflow went unnoticed.
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"prog", "-tracelevel"}, "FXApp::init: missing argument for -tracelevel.\n"},
        {{"prog", "-tracelevel", "x"}, "FXApp::init: expected trace level number.\n"},
        {{"prog", "-maxcolors"}, "FXApp::init: missing argument for -maxcolors.\n"},
        {{"prog", "-maxcolors", "2"}, "FXApp::init: expected number of colors > 2.\n"},
        {{"prog", "-maxcolors", "12x"}, "FXApp::init: expected number of colors > 2.\n"},
        // Digits alone, within range: a blank, a sign or 0x is no number.
        {{"prog", "-tracelevel", " 5"}, "FXApp::init: expected trace level number.\n"},
        {{"prog", "-tracelevel", "+5"}, "FXApp::init: expected trace level number.\n"},
        {{"prog", "-tracelevel", "-1"}, "FXApp::init: expected trace level number.\n"},
        {{"prog", "-tracelevel", "2147483648"}, "FXApp::init: expected trace level number.\n"},
        {{"prog", "-maxcolors", " 5"}, "FXApp::init: expected number of colors > 2.\n"},
        {{"prog", "-maxcolors", "+5"}, "FXApp::init: expected number of colors > 2.\n"},
        {{"prog", "-maxcolors", "0x10"}, "FXApp::init: expected number of colors > 2.\n"},
        {{"prog", "-maxcolors", "18446744073709551619"}, "FXApp::init: expected number of colors > 2.\n"},
    };
    for (const auto& [arguments, message] : refused) {
        // The capture starts anew for each case, so the comparison sees this one message and
        // nothing before or after it.
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(arguments, kept, max_colors), 1) << message;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    }
}
