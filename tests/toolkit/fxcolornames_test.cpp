// Colour names against the X Window System colour database, the catalogue's colour texts, and the
// "#" forms.
#include "toolkit/fxcolornames.h"
#include "files/catalogue.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/tk_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {


// The names of resources/messages.txt, put into the catalogue for the test and taken out after.
class colour_catalogue {
public:
    // Two passes: the whole file goes into texts, then each entry of the colour table gets its
    // pointer in message_texts swapped. The catalogue holds bare pointers, so this object must own
    // the strings and outlive every lookup made by a test.
    colour_catalogue() {
        std::ifstream in(std::string(WIPER_TEST_SCRIPTS) + "/../resources/messages.txt");
        std::string line;
        while (std::getline(in, line)) {
            size_t tab = line.find('\t');
            // A usable line is a number, a tab and the text. std::stoi below throws if nothing
            // before the tab reads as a number.
            if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
            int n = std::stoi(line.substr(0, tab));
            texts[n] = FXWString(line.substr(tab + 1).c_str(), "UTF-8");
        }
        for (int i = 0; i < colorNameCount; ++i) {
            int n = colorNameTable[i].text;
            saved.emplace_back(n, message_texts[n]);
            // Map nodes do not move, so the pointer stays good while later lookups add entries. A
            // number that the file lacks gets an empty FXWString here.
            message_texts[n] = reinterpret_cast<const char16_t*>(texts[n].text());
        }
    }
    ~colour_catalogue() {
        // This body runs before texts is destroyed, so no entry is left pointing into freed
        // strings. Restoring in saved order needs each text number to occur once in the table; a
        // repeated one would have saved the temporary pointer.
        for (auto& [n, text] : saved)
            message_texts[n] = text;
    }
    std::map<int, FXWString> texts;

private:
    std::vector<std::pair<int, const char16_t*>> saved;
};

struct x_colour {
    std::string name;
    FXColor color;
};

// The X colour database's names without spaces, in case-insensitive order; Debian's own addition
// is not part of the X table.
std::vector<x_colour> x_colours() {
    std::ifstream in("/usr/share/X11/rgb.txt");
    std::vector<x_colour> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '!') continue;
        std::istringstream fields(line);
        int r, g, b;
        std::string name, more;
        fields >> r >> g >> b >> name;
        // A second word after the name means a spaced spelling such as "ghost white", which is
        // dropped in favour of the joined one.
        if (fields >> more || name == "DebianRed") continue;
        if (std::any_of(out.begin(), out.end(), [&](const x_colour& c) { return c.name == name; })) continue;
        out.push_back({name, FXRGB(FXuint(r), FXuint(g), FXuint(b))});
    }
    // This must be the same comparison that the table test uses on neighbouring names, or the
    // positions would not line up.
    std::stable_sort(out.begin(), out.end(), [](const x_colour& a, const x_colour& b) {
        return comparecase(w(a.name.c_str()), w(b.name.c_str())) < 0;
    });
    return out;
}

} // namespace

TEST(fxcolornames, TableFollowsTheXColourDatabase) {
    if (access("/usr/share/X11/rgb.txt", R_OK) != 0) GTEST_SKIP() << "needs /usr/share/X11/rgb.txt (x11-common)";
    colour_catalogue catalogue;
    std::vector<x_colour> x = x_colours();
    // An assertion that stops the test, because the loop indexes x by table position.
    ASSERT_EQ(x.size(), 657u);
    for (int i = 0; i < colorNameCount; ++i) {
        if (i == 490) {
            EXPECT_EQ(colorNameTable[i].text, 993);
            EXPECT_EQ(colorNameTable[i].color, 0u);
            continue;
        }
        // The table has one entry more than the database, at 490, so later entries are shifted by
        // one: 489 reads x[489], 491 reads x[490] and 657 reads x[656].
        const x_colour& c = x[size_t(i < 490 ? i : i - 1)];
        EXPECT_EQ(colorNameTable[i].color, c.color) << i << " " << c.name;
        EXPECT_EQ(fxcolorname(i), w(c.name.c_str())) << i;
        if (i) {
            // Strictly less, so two names that differ only in case would fail. Entry 490 is
            // skipped above but still serves as the left side for 491.
            EXPECT_LT(comparecase(fxcolorname(i - 1), fxcolorname(i)), 0) << i;
        }
    }
    EXPECT_EQ(colorNameTable[0].text, 17);
    EXPECT_EQ(colorNameTable[16].text, 131);
    EXPECT_EQ(colorNameTable[491].text, 1048);
    EXPECT_EQ(colorNameTable[657].text, 1570);
}

TEST(fxcolornames, NamesAndHexForms) {
    colour_catalogue catalogue;
    struct row {
        const char* text;
        FXColor color;
    };
    // Digits split evenly over three or four channels, and three channels mean opaque. Twelve
    // digits count as three of four, so "#ffff00000000" is red. One digit is doubled (8 gives
    // 0x88, 136); long ones are scaled, 0x8000 * 255 / 65535 = 127.5, cut to 127. Names match
    // without regard to case or blanks, U+2003 included; its literal is split so that the escape
    // does not swallow the "b" of "blue".
    const row rows[] = {
        {"#fff", FXRGBA(255, 255, 255, 255)},
        {"#f00", FXRGBA(255, 0, 0, 255)},
        {"#0f08", FXRGBA(0, 255, 0, 136)},
        {"#ff000080", FXRGBA(255, 0, 0, 128)},
        {"#fff000000", FXRGBA(255, 0, 0, 255)},
        {"#ffff00000000", FXRGBA(255, 0, 0, 255)},
        {"#8000800080008000", FXRGBA(127, 127, 127, 127)},
        {"#ff00", FXRGBA(255, 255, 0, 0)},
        {"#12345", 0},
        {"#", 0},
        {"#zz0000", 0},
        {"#zzzzzz", 0},
        {"#00000g", 0},
        {"AliceBlue", FXRGBA(240, 248, 255, 255)},
        {"ALICEBLUE", FXRGBA(240, 248, 255, 255)},
        {"A l i c e B l u e", FXRGBA(240, 248, 255, 255)},
        {"alice\xE2\x80\x83" "blue\t", FXRGBA(240, 248, 255, 255)},
        {"None", 0},
        {"YellowGreen", FXRGBA(154, 205, 50, 255)},
        {"no such colour", 0},
        {"", 0},
        {"   ", 0},
        {"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 0},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(fxcolorfromname(w(r.text)), r.color) << r.text;

    // Navy and white each have several names in the X database, so these rows also fix which one
    // is answered.
    EXPECT_EQ(fxnamefromcolor(FXRGBA(0, 0, 128, 255)), catalogue.texts[991]);
    EXPECT_EQ(fxnamefromcolor(FXRGBA(255, 255, 255, 255)), catalogue.texts[544]);
    EXPECT_EQ(fxnamefromcolor(0), catalogue.texts[993]);
    // Without a name the answer is lower-case hex: six digits when opaque, eight when alpha is not
    // 255.
    EXPECT_EQ(fxnamefromcolor(FXRGBA(3, 2, 1, 255)), w("#030201"));
    EXPECT_EQ(fxnamefromcolor(FXRGBA(255, 0, 0, 127)), w("#ff00007f"));
}

TEST(fxcolornames, WithoutTheCatalogueEveryColourStillReadsBack) {
    // No colour_catalogue is made here, so the names are whatever message_texts holds by itself.
    // Either form of answer, name or hex, has to parse back.
    for (FXColor color : {FXRGB(255, 255, 255), FXRGB(0, 0, 128), FXColor(0), FXRGBA(1, 2, 3, 4)}) {
        FXWString text = fxnamefromcolor(color);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(fxcolorfromname(text), color);
    }
}

// Telling a text that names a colour from one that does not: both give 0 from fxcolorfromname
// for the transparent colour and for nonsense, a "#" form with a stray digit included.
TEST(fxcolornames, ParsingTellsWhetherATextNamesAColour) {
    colour_catalogue catalogue;
    struct row {
        const char* text;
        bool known;
        FXColor color;
    };
    // "#-1-1-1" has a length that would divide into three channels, but a sign is not a digit.
    // Blanks are dropped inside "#" forms too, so " # f f 0 0 " is read as "#ff00".
    const row rows[] = {
        {"#00000000", true, 0},
        {"#0000", true, 0},
        {"#000", true, FXRGBA(0, 0, 0, 255)},
        {"#FfF", true, FXRGBA(255, 255, 255, 255)},
        {"#8000800080008000", true, FXRGBA(127, 127, 127, 127)},
        {" # f f 0 0 ", true, FXRGBA(255, 255, 0, 0)},
        {"AliceBlue", true, FXRGBA(240, 248, 255, 255)},
        {"y e l l o w g r e e n", true, FXRGBA(154, 205, 50, 255)},
        {"#zz0000", false, 0},
        {"#00000g", false, 0},
        {"#-1-1-1", false, 0},
        {"#12345", false, 0},
        {"#", false, 0},
        {"#ffffffffffffffffff", false, 0},
        {"", false, 0},
        {" \t ", false, 0},
        {"no such colour", false, 0},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, 0},
    };
    for (const row& r : rows) {
        // A value that no row expects: it shows that a failed parse leaves the caller's colour
        // untouched.
        FXColor got = 0x12345678u;
        EXPECT_EQ(fxparsecolor(w(r.text), got), r.known) << r.text;
        EXPECT_EQ(got, r.known ? r.color : 0x12345678u) << r.text;
        if (r.known) {
            EXPECT_EQ(fxcolorfromname(w(r.text)), r.color) << r.text;
        }
    }
    // The transparent entry's own name.
    FXColor got = 1;
    // The variable starts at 1, so a 0 afterwards must have been written by the call.
    EXPECT_TRUE(fxparsecolor(catalogue.texts[993], got));
    EXPECT_EQ(got, 0u);
}
