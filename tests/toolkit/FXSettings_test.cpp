// Settings files: the parser's edge cases as a table, round trips of generated stores, typed
// entries and the write-back rules.
#include "toolkit/FXSettings.h"
#include "toolkit/fxcolornames.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/tk_text.h"

#include <gtest/gtest.h>

#include <random>
#include <unistd.h>
#include <string>
#include <vector>

namespace {



// Parses a file of the given text with mark TRUE; returns what was warned.
std::string parse_text(FXSettings& settings, const std::string& text) {
    temp_dir dir;
    write_file(dir / "settings", text);
    // Warnings go to stderr, so capturing has to start before the parse and end before the text is
    // examined.
    testing::internal::CaptureStderr();
    // Lines with errors do not make the parse fail; TRUE here means that the file could be read.
    EXPECT_TRUE(settings.parseFile(FXWString((dir / "settings").c_str()), TRUE));
    std::string warnings = testing::internal::GetCapturedStderr();
    // The file name in each message is the temporary one; keep what follows it.
    std::string out;
    for (size_t at = 0; (at = warnings.find("settings:", at)) != std::string::npos;) {
        size_t end = warnings.find('\n', at);
        // Skips the 9 characters of "settings:" and keeps the newline, so a message ending in
        // "settings:2: illegal key name." is returned as "2: illegal key name." and its line end.
        out += warnings.substr(at + 9, end - at - 9 + 1);
        at = end;
    }
    return out;
}

// Writes to a fresh directory, so the text returned cannot be left over from an earlier write.
std::string written_text(FXSettings& settings) {
    temp_dir dir;
    EXPECT_TRUE(settings.unparseFile(FXWString((dir / "out").c_str())));
    return read_file(dir / "out");
}

} // namespace

TEST(FXSettings, ParsesTheDocumentedExample) {
    FXSettings settings;
    EXPECT_EQ(parse_text(settings, "[Colors]\nback = #c0c0c0\n; comment\nfont=\"Helvetica, 12\"\n"), "");
    EXPECT_EQ(settings.readStringEntry(w("COLORS"), w("back")), w("#c0c0c0"));
    // Section and key names are matched without regard to case and stored in capitals, as the
    // written text below shows.
    EXPECT_EQ(settings.readStringEntry(w("colors"), w("FONT")), w("Helvetica, 12"));
    // Loading a file must not count as a change, or every start would lead to a write-back.
    EXPECT_FALSE(settings.isModified());
    std::string text = written_text(settings);
    // Entries come out in the dictionary's slot order, not in file order, so both orders are
    // accepted.
    EXPECT_TRUE(text == "[COLORS]\nBACK=#c0c0c0\nFONT=\"Helvetica, 12\"\n\n" ||
                text == "[COLORS]\nFONT=\"Helvetica, 12\"\nBACK=#c0c0c0\n\n")
        << text;
}

TEST(FXSettings, ParserEdgeCases) {
    struct row {
        std::string file;
        std::string key;      // in section S
        const char* value;    // UTF-8; null: not stored
        std::string warnings; // as "line: message" lines
    };
    // These sit on both sides of the length limits: a section name may have 200 characters, a key
    // 199.
    const std::string s200(200, 's'), s201(201, 's'), k199(199, 'k'), k200(200, 'k'), x5000(5000, 'x');
    // An unquoted value ends at the first blank, and a repeated key keeps its last value. After a
    // bad section header the entries still go to the section before it, which is why key=v is
    // found in S. A \x escape names one character, so \xC3\xA9 yields two, while raw UTF-8 bytes
    // are decoded together; a stray 0xFF byte is taken as the character U+00FF.
    const row rows[] = {
        {"[S]\nkey = a b\n", "key", "a", ""},
        {"[S]\nkey=\n", "key", "", ""},
        {"[S]\nkey\n", "key", nullptr, "2: illegal key name.\n"},
        {"[S]\nkey", "key", nullptr, "2: expected FX_C('=') to follow key.\n"},
        {"key=a\n[S]\n", "key", nullptr, "1: settings entry should follow a section.\n"},
        {"[S]\nkey=\"a\\tb\\\"c\"\n", "key", "a\tb\"c", ""},
        {"[S]\nkey=\"open\nkey=after\n", "key", "after", "2: error parsing value.\n"},
        {"[S]\nkey=\"ends in \\\n", "key", nullptr, "2: error parsing value.\n"},
        {"[S]\nkey=\"\\x4\n", "key", nullptr, "2: error parsing value.\n"},
        {"[S]\nkey=\"\\x4F\\x4f\\a\\b\\f\\n\\r\\v\\q\\\\\"tail\n", "key", "OO\a\b\f\n\r\vq\\", ""},
        {"[S]\nkey=\"\\xE9t\\xC3\\xA9\"\n", "key", "\xC3\xA9t\xC3\x83\xC2\xA9", ""},
        {"[S]\nkey=\"\xE2\x82\xAC \xF0\x9F\x98\x80\"\n", "key", "\xE2\x82\xAC \xF0\x9F\x98\x80", ""},
        {"[S]\nkey=\"\xFF\"\n", "key", "\xC3\xBF", ""},
        {"[S]\nkey=abc\xE2\x82\xAC\n", "key", "abc", ""},
        {"  [S]  \n\t# comment\n\n  key  =  v  \n", "key", "v", ""},
        {"[S]\n[bad*]\nkey=v\n", "key", "v", "2: illegal section name.\n"},
        {"[S]\n[no end\nkey=v\n", "key", "v", "2: illegal section name.\n"},
        {"[S]\n[]\nkey=v\n", "key", "v", "2: illegal section name.\n"},
        {"[S]\n=x\n", "key", nullptr, "2: illegal key name.\n"},
        {"[S]\nk*y=x\n", "key", nullptr, "2: illegal key name.\n"},
        {"[S] trailing text\nkey=v\n", "key", "v", ""},
        {"[S]\r\nkey=v\r\n", "key", "v", ""},
        {"[S]\nKey=one\nKEY=two\n", "key", "two", ""},
        {"[S]\na/b\\c:d.e-f_g h=v\n", "a/b\\c:d.e-f_g h", "v", ""},
        {"[" + s200 + "]\n[S]\nkey=v\n", "key", "v", ""},
        {"[S]\n[" + s201 + "]\nkey=b\n", "key", "b", "2: section name too long.\n"},
        {"[S]\n" + k199 + "=v\n", k199, "v", ""},
        {"[S]\n" + k200 + "=v\n", k200, nullptr, "2: key name too long.\n"},
        // A NUL byte ends the value, not the line: the next line is an entry of its own.
        {"[S]\nk=a" + std::string(1, '\0') + "b\nj=c\n", "j", "c", ""},
        {"[S]\nk=a" + std::string(1, '\0') + "b\nj=c\n", "k", "a", ""},
        {"[S]\nk=" + std::string(1, '\0') + std::string(5000, 'b') + "\nj=c\n", "j", "c", ""},
        // Lines longer than the reader's pieces are one entry each, not several.
        {"[S]\nkey=" + x5000 + "\nnext=1\n", "key", x5000.c_str(), ""},
        {"[S]\nkey=\"" + std::string(3000, ' ') + "=\"\nnext=1\n", "next", "1", ""},
    };
    for (const row& r : rows) {
        FXSettings settings;
        EXPECT_EQ(parse_text(settings, r.file), r.warnings) << r.file;
        // The default text separates a key that was never stored from one stored with an empty
        // value, as in "key=".
        FXWString got = settings.readStringEntry(w("S"), w(r.key.c_str()), w("<none>"));
        EXPECT_EQ(utf8(got), r.value ? r.value : "<none>") << r.file;
    }
    FXSettings settings;
    parse_text(settings, "[" + s200 + "]\n");
    // A header creates its section even when no entry follows.
    EXPECT_TRUE(settings.existingSection(w(s200.c_str())));
    parse_text(settings, "[S]\nkey=\"" + std::string(3000, ' ') + "=\"\nnext=1\n");
    // Two entries, key and next: the equals sign deep inside the long quoted value must not have
    // started a third.
    EXPECT_EQ(settings.findSection(w("S"))->no(), 2);
}

TEST(FXSettings, GeneratedStoresRoundTrip) {
    // A fixed seed makes every run generate the same stores, so a failure can be repeated.
    std::mt19937 random(2024);
    // Characters that need quoting or escaping, values around the one-byte limit, and surrogates.
    // The random choice puts the surrogates down in pairs or alone, and a lone one has to survive
    // as well.
    const UChar interesting[] = {'a', 'Z', ' ', '"', '\\', '\t', '\n', 7, 1, 0x1F, 0x7F, 0x80, 0xE9, 0xFF,
                                 0x100, 0x20AC, 0xD83D, 0xDE00, 0xDC00, 0xD800, '=', '[', '#', ';', 'x'};
    const char name_chars[] = "ABCXYZ019_-. ";
    for (int round = 0; round < 30; ++round) {
        FXSettings settings;
        int sections = int(random() % 4) + 1;
        for (int s = 0; s < sections; ++s) {
            // The number right after the prefix keeps the names distinct whatever is appended; two
            // equal names would merge into one section.
            std::string section = "SEC" + std::to_string(s);
            for (int i = int(random() % 5); i > 0; --i)
                section += name_chars[random() % (sizeof name_chars - 1)];
            int entries = int(random() % 6) + 1;
            for (int e = 0; e < entries; ++e) {
                // Numbered for the same reason: a repeated key would overwrite the earlier value.
                std::string key = "K" + std::to_string(e);
                for (int i = int(random() % 6); i > 0; --i)
                    key += name_chars[random() % (sizeof name_chars - 2)]; // no trailing-space issue
                FXWString value;
                // About one value in ten has 3000 to 5999 characters, to pass the size of the
                // pieces the reader takes in; the others have 0 to 11.
                int length = random() % 10 == 0 ? 3000 + int(random() % 3000) : int(random() % 12);
                for (int i = 0; i < length; ++i)
                    value.append(interesting[random() % (sizeof interesting / sizeof *interesting)]);
                settings.writeStringEntry(w(section.c_str()), w(key.c_str()), value);
            }
        }
        temp_dir dir;
        FXWString file((dir / "round").c_str());
        ASSERT_TRUE(settings.unparseFile(file));
        // Loading into a second, empty store proves that the values come from the file and not
        // from memory.
        FXSettings again;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(again.parseFile(file, TRUE));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The index runs over table slots, and next skips the unused ones, so it must not be
        // replaced by a plain increment.
        for (FXint s = settings.first(); s < settings.size(); s = settings.next(s)) {
            FXStringDict* section = settings.findSection(settings.key(s));
            FXStringDict* loaded = again.findSection(settings.key(s));
            ASSERT_NE(loaded, nullptr) << utf8(settings.key(s));
            // Equal counts together with the lookups below show that nothing was lost and nothing
            // was added.
            EXPECT_EQ(loaded->no(), section->no());
            for (FXint e = section->first(); e < section->size(); e = section->next(e))
                EXPECT_EQ(FXWString(loaded->find(section->key(e))), FXWString(section->data(e)))
                    << utf8(settings.key(s)) << " " << utf8(section->key(e));
        }
    }
}

TEST(FXSettings, TypedEntries) {
    FXSettings s;
    s.writeStringEntry(w("N"), w("hex"), w("0x10"));
    s.writeStringEntry(w("N"), w("bad"), w("12abc"));
    s.writeStringEntry(w("N"), w("real"), w(" 2.5xyz"));
    s.writeStringEntry(w("N"), w("big"), w("4294967296"));
    s.writeStringEntry(w("N"), w("minus"), w("-1"));
    s.writeStringEntry(w("N"), w("octal"), w("010"));
    // Integer text follows C prefixes: 0x10 is 16, and 010 is octal 8. Trailing characters, as in
    // 12abc, make the whole entry fall back to the default.
    EXPECT_EQ(s.readIntEntry(w("N"), w("hex"), 5), 16);
    EXPECT_EQ(s.readIntEntry(w("N"), w("bad"), 5), 5);
    EXPECT_EQ(s.readIntEntry(w("N"), w("octal"), 5), 8);
    // 4294967296 is 2^32, one more than an unsigned entry can hold, so both integer readers answer
    // the default instead of a wrapped 0.
    EXPECT_EQ(s.readIntEntry(w("N"), w("big"), 5), 5);
    EXPECT_EQ(s.readIntEntry(w("N"), w("minus"), 5), -1);
    // A minus sign is refused for unsigned entries; -1 must not turn into 4294967295.
    EXPECT_EQ(s.readUnsignedEntry(w("N"), w("minus"), 5u), 5u);
    EXPECT_EQ(s.readUnsignedEntry(w("N"), w("big"), 5u), 5u);
    EXPECT_EQ(s.readUnsignedEntry(w("N"), w("hex"), 5u), 16u);
    EXPECT_EQ(s.readRealEntry(w("N"), w("real"), 1.0), 2.5);
    // Unlike integers, reals accept a leading number and ignore what follows it, so 12abc gives
    // 12.
    EXPECT_EQ(s.readRealEntry(w("N"), w("bad"), 1.0), 12.0);
    EXPECT_EQ(s.readRealEntry(w("N"), w("missing"), 1.0), 1.0);
    EXPECT_EQ(s.readRealEntry(w("missing"), w("real"), 1.0), 1.0);
    s.writeRealEntry(w("N"), w("tenth"), 0.1);
    s.writeRealEntry(w("N"), w("third"), 1.0 / 3);
    s.writeIntEntry(w("N"), w("int"), -42);
    s.writeUnsignedEntry(w("N"), w("uint"), 4294967295u);
    // Reals are written with no more digits than needed: always using 17 would turn 0.1 into
    // 0.10000000000000001.
    EXPECT_EQ(s.readStringEntry(w("N"), w("tenth")), w("0.1"));
    EXPECT_EQ(s.readStringEntry(w("N"), w("third")), w("0.3333333333333333"));
    EXPECT_EQ(s.readStringEntry(w("N"), w("int")), w("-42"));
    EXPECT_EQ(s.readStringEntry(w("N"), w("uint")), w("4294967295"));
    s.writeColorEntry(w("N"), w("color"), FXRGBA(255, 0, 0, 127));
    // The alpha byte comes last in the text, and 127 is written as 7f.
    EXPECT_EQ(s.readStringEntry(w("N"), w("color")), w("#ff00007f"));
    EXPECT_EQ(s.readColorEntry(w("N"), w("color"), 1), FXRGBA(255, 0, 0, 127));
    s.writeColorEntry(w("N"), w("color"), FXRGB(3, 2, 1));
    EXPECT_EQ(s.readColorEntry(w("N"), w("color"), 1), FXRGB(3, 2, 1));
    EXPECT_EQ(s.readColorEntry(w("N"), w("nothing"), 1), FXColor(1));
    // A stored text that names no colour is refused for the default, never read as black.
    for (const char* bad : {"#zzzzzz", "#12345", "no such colour", ""}) {
        s.writeStringEntry(w("N"), w("damaged"), w(bad));
        EXPECT_EQ(s.readColorEntry(w("N"), w("damaged"), FXRGB(1, 2, 3)), FXRGB(1, 2, 3)) << bad;
    }
}

TEST(FXSettings, ModifiedAndMarks) {
    FXSettings s;
    EXPECT_EQ(parse_text(s, "[A]\nshared=1\n"), "");
    EXPECT_FALSE(s.isModified());
    // Shared values (unmarked) are not written; the user's are, and win.
    temp_dir dir;
    write_file(dir / "shared", "[A]\nshared=2\nother=3\n");
    // With mark FALSE a file fills in keys that are absent, but does not replace the marked value
    // 1 with its own 2.
    EXPECT_TRUE(s.parseFile(FXWString((dir / "shared").c_str()), FALSE));
    EXPECT_EQ(s.readStringEntry(w("A"), w("shared")), w("1"));
    EXPECT_EQ(s.readStringEntry(w("A"), w("other")), w("3"));
    EXPECT_EQ(written_text(s), "[A]\nSHARED=1\n\n");
    // Neither the second load nor the write has set the modified flag.
    EXPECT_FALSE(s.isModified());
    // Deleting from a section that does not exist creates the section and marks the store
    // modified, although no entry was there to remove.
    s.deleteEntry(w("Missing"), w("key"));
    EXPECT_TRUE(s.isModified());
    EXPECT_TRUE(s.existingSection(w("missing")));
    EXPECT_FALSE(s.existingEntry(w("missing"), w("key")));
    // The section just created has no entries, so no header is written for it.
    EXPECT_EQ(written_text(s), "[A]\nSHARED=1\n\n");
    s.deleteSection(w("A"));
    EXPECT_EQ(written_text(s), "");
    s.clear();
    temp_dir none;
    // For a cleared store the call succeeds without creating the file, as the access check below
    // confirms.
    EXPECT_TRUE(s.unparseFile(FXWString((none / "never").c_str())));
    EXPECT_NE(access((none / "never").c_str(), F_OK), 0);
    // Cleared, the store still takes values.
    s.writeIntEntry(w("B"), w("n"), 1);
    EXPECT_EQ(s.readIntEntry(w("B"), w("n")), 1);
}

TEST(FXSettings, MissingAndUnwritableFiles) {
    temp_dir dir;
    FXSettings s;
    EXPECT_FALSE(s.parseFile(FXWString((dir / "missing").c_str()), TRUE));
    s.writeIntEntry(w("B"), w("n"), 1);
    // The directories in the path do not exist, so the file cannot be opened for writing.
    EXPECT_FALSE(s.unparseFile(FXWString((dir / "no/such/dir").c_str())));
    // This Linux device opens normally but fails writes with a disk-full error, so the test covers
    // a failure after opening. Where it is absent the check is skipped.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(s.unparseFile(w("/dev/full")));
    }
}

TEST(FXSettings, EmptyNamesAreProgrammingErrors) {
    // This style runs the test program afresh for each death check instead of continuing in a
    // forked copy, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FXSettings s;
    // An empty name ends the program, and the message on stderr names the method that was called.
    EXPECT_DEATH(s.readStringEntry(w(""), w("k")), "FXSettings::readStringEntry: NULL section argument");
    EXPECT_DEATH(s.writeIntEntry(w("s"), w(""), 1), "FXSettings::writeIntEntry: NULL key argument");
    EXPECT_DEATH(s.deleteSection(w("")), "FXSettings::deleteSection: NULL section argument");
}

TEST(FXSettings, RandomFilesParseSafelyAndWhatIsReadWritesBackTheSame) {
    std::mt19937 random(99);
    // Mostly characters with a meaning in the file format, plus the bytes of a complete UTF-8
    // character, a stray 0xFF and a sequence cut short, so that random text often reaches the
    // parser's error paths.
    const char alphabet[] = "[]=\"\\x4Fab Z_-.:/#;\t\n\r\xC3\xA9\xFF\xE2\x82";
    temp_dir dir;
    for (int round = 0; round < 80; ++round) {
        std::string text = "[S]\n";
        int length = int(random() % 400);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        FXSettings settings;
        // Warnings are expected for such text and are not compared; the test looks at what was
        // stored despite them.
        parse_text(settings, text);
        ASSERT_TRUE(settings.unparseFile(FXWString((dir / "out").c_str())));
        FXSettings again;
        testing::internal::CaptureStderr();
        again.parseFile(FXWString((dir / "out").c_str()), TRUE);
        // Whatever the first parse accepted must be written in a form that the parser reads
        // without complaint.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << text;
        for (FXint s = settings.first(); s < settings.size(); s = settings.next(s)) {
            FXStringDict* section = settings.findSection(settings.key(s));
            FXStringDict* loaded = again.findSection(settings.key(s));
            // Empty sections are not written, so the second store need not have them.
            if (section->no() == 0) continue;
            ASSERT_NE(loaded, nullptr) << text;
            for (FXint e = section->first(); e < section->size(); e = section->next(e))
                EXPECT_EQ(FXWString(loaded->find(section->key(e))), FXWString(section->data(e))) << text;
        }
    }
}
