// The message catalogue: its loader against damaged files, its generator against bad sources,
// an independent python reader against the loader, and the catalogue the build packs.
#include "files/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include "files/byte_order.h"
#include "files/posix_dir.h"
#include "files/resource.h"
#include "files/zip_file.h"
#include "tests/files/resource_probe_tree.h"
#include "tests/support/test_support.h"

namespace {

using text = std::variant<std::u16string, std::string>; // UTF-16 text or narrow bytes

// Lays out a catalogue the way the format describes, independently of the generator: empty
// texts point at a zero at offset 0, the rest follow one after another.
std::string catalogue_bytes(const std::map<int, text>& texts, uint32_t count = MESSAGE_COUNT) {
    // Offset 0 holds two zero bytes rather than one, so it reads as an empty text both as a narrow
    // string and as a UTF-16 one.
    std::string block(2, '\0');
    // Entries missing from the map keep offset 0 and so all share that empty text. Keys have to
    // lie between 0 and MESSAGE_COUNT - 1, because they index this vector directly.
    std::vector<uint32_t> offsets(MESSAGE_COUNT, 0);
    for (const auto& [n, t] : texts) {
        // Padding comes before the offset is recorded, so each text starts at an even offset. In
        // the first test, text 295 starts at 44 and takes 13 bytes with its zero, ending at 57;
        // one padding byte then puts 296 at 58.
        if (block.size() % 2) block.push_back('\0');
        offsets[n] = uint32_t(block.size());
        if (auto* wide = std::get_if<std::u16string>(&t)) {
            // Each unit goes out low byte first, whatever the byte order of the machine running
            // the test.
            for (char16_t c : *wide)
                block += {char(c & 0xFF), char(c >> 8)};
            // A UTF-16 text ends with a whole zero unit, two bytes, where the narrow branch adds a
            // single one.
            block += std::string(2, '\0');
        } else {
            block += std::get<std::string>(t) + '\0';
        }
    }
    // The header is the count, the block size, then one 32-bit offset per message, so entry n sits
    // at byte 8 + 4 * n. Offsets count from the start of the block, not of the file.
    std::string file(MESSAGE_HEADER_SIZE, '\0');
    // Only this field follows the count argument; the offset table keeps its MESSAGE_COUNT
    // entries. A test can thus declare a wrong count in a file that is otherwise whole.
    put_le32(file.data(), count);
    put_le32(file.data() + 4, uint32_t(block.size()));
    for (int n = 0; n < MESSAGE_COUNT; ++n)
        put_le32(file.data() + 8 + 4 * n, offsets[n]);
    return file + block;
}

// Several tests pass a temporary string here and read texts from the catalogue afterwards, so they
// depend on the catalogue keeping its own copy of the bytes.
catalogue_status parse(message_catalogue& c, const std::string& bytes) {
    return c.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string utf8(const char16_t* text) {
    std::string out;
    icu::UnicodeString(text).toUTF8String(out);
    return out;
}

// Hex keeps one entry on one line in the dumps, even when a text itself contains a newline or a
// tab. The loop takes unsigned char so that bytes above 0x7F index the digit table correctly: 0xE2
// gives "e2", not a negative index.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
        out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// The loader's view in the python reader's form: "n<TAB>hex of UTF-8" per entry.
std::string dump(const message_catalogue& c) {
    std::string out;
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        // The form has to be chosen first, since asking for an entry in the other form returns
        // null and a std::string cannot be built from that. The catalogue must also be loaded
        // already.
        std::string t = is_narrow_message(n) ? std::string(c.narrow(n)) : utf8(c.text(n));
        // An empty text still yields a line, its number and a tab, so the two dumps stay in step.
        // Text 0 with "first" becomes "0", a tab and "6669727374".
        out += std::to_string(n) + "\t" + hex(t) + "\n";
    }
    return out;
}

// No exit status is taken here. If the script fails, its output simply differs from dump() and the
// caller's comparison fails.
std::string python_dump(const std::string& path) {
    return command_output("python3 " +
                          shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/files/read_catalogue.py") + " " +
                          shell_quote(path));
}

// Runs the generator; its diagnostics come back, the exit status in status.
std::string generate(const std::string& source, const std::string& output, int& status) {
    // Standard error is folded into standard output, because the tests search the returned text
    // for the generator's messages.
    return command_output(shell_quote(WIPER_MAKE_CATALOGUE) + " " + shell_quote(source) + " " +
                              shell_quote(output) + " 2>&1",
                          &status);
}

// Returns an empty string when the archive cannot be opened, the member is absent or reading it
// fails, so callers assert that the result is not empty before using it.
std::string built_member(const char16_t* name) {
    const std::string path = WIPER_RESOURCE_ARCHIVE;
    // The path is widened one char at a time, which gives the right UTF-16 only for ASCII paths.
    std::unique_ptr<si_file> file(posix_cwd()->open_file(std::u16string(path.begin(), path.end()).c_str()));
    if (!file) return {};
    auto* archive_file = dynamic_cast<ri_file*>(file.get());
    // Locals are destroyed in reverse order, so the member goes first, then the zip reader, and
    // the archive file underneath them last. Keep the declarations in this order.
    zip_file zip(archive_file);
    std::unique_ptr<si_file> member(zip.open_file(name));
    if (!member) return {};
    resource_data data = read_resource(member.get());
    // The size is passed explicitly because catalogues and pictures contain zero bytes, which
    // would otherwise end the string early.
    return data ? std::string(reinterpret_cast<char*>(data.bytes.get()), data.size) : std::string();
}

std::string built_catalogue() { return built_member(u"scrubber.msg"); }

// Empty items in the middle are kept, but a trailing comma adds none: "a,,b" gives three items,
// "a,b," gives two and an empty text gives an empty list.
std::vector<std::string> comma_list(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    return items;
}

} // namespace

// Parses a hand-laid catalogue and reads it back through both accessors, then repoints one offset
// and parses again into the same object.
TEST(MessageCatalogue, ReadsTextsOfBothFormsAndSharedOffsets) {
    std::map<int, text> texts = {
        {0, u"zero"},
        {1, u"Pass {0} of {1}"},
        {295, std::string("windows-1252")},
        {296, std::string("ibm-850")}, // odd length: the next UTF-16 text must still be even
        {297, u"gr\u00fc\u00dfe \U0001F600"},
        {MESSAGE_COUNT - 1, u"last"},
    };
    message_catalogue c;
    // Before the first successful parse even a valid number gives null, which is different from
    // the empty text that an unlisted entry gives once a catalogue is loaded.
    EXPECT_FALSE(c.loaded());
    EXPECT_EQ(c.text(0), nullptr);
    ASSERT_EQ(parse(c, catalogue_bytes(texts)), catalogue_status::ok);
    EXPECT_EQ(std::u16string(c.text(0)), u"zero");
    EXPECT_EQ(std::u16string(c.text(1)), u"Pass {0} of {1}");
    // The last character lies outside the 16-bit range and is stored as a surrogate pair, so this
    // also checks that both halves survive decoding.
    EXPECT_EQ(std::u16string(c.text(297)), u"gr\u00fc\u00dfe \U0001F600");
    EXPECT_EQ(std::u16string(c.text(MESSAGE_COUNT - 1)), u"last");
    EXPECT_EQ(std::string(c.narrow(295)), "windows-1252");
    EXPECT_EQ(std::string(c.narrow(296)), "ibm-850");
    // Unlisted entries, of both forms, read as empty texts.
    EXPECT_EQ(std::u16string(c.text(2)), u"");
    // 1468 is a narrow entry absent from the map, the counterpart of the UTF-16 entry 2 above.
    EXPECT_EQ(std::string(c.narrow(1468)), "");
    // Each entry is asked for in its own form only; out of range is null.
    EXPECT_EQ(c.text(295), nullptr);
    // Null rather than an empty string tells a caller that the form is wrong.
    EXPECT_EQ(c.narrow(1), nullptr);
    EXPECT_EQ(c.text(-1), nullptr);
    EXPECT_EQ(c.text(MESSAGE_COUNT), nullptr);

    // Several numbers may share one text.
    std::string shared = catalogue_bytes(texts);
    // Entry 5 was unlisted and pointed at the empty text; it now takes entry 1's offset. The
    // second parse has to replace what the first one loaded for the check below to hold.
    put_le32(shared.data() + 8 + 4 * 5, get_le32(shared.data() + 8 + 4 * 1));
    ASSERT_EQ(parse(c, shared), catalogue_status::ok);
    EXPECT_EQ(std::u16string(c.text(5)), u"Pass {0} of {1}");
}

// Each case damages one thing in a good file and names the status it must produce. After each
// refusal text 1 is read again, to show that the failed parse left the loaded catalogue untouched.
TEST(MessageCatalogue, RefusesDamagedFilesAndKeepsWhatItHad) {
    // The last message number carries a UTF-16 text so that its terminator is the very end of the
    // block. The texts start at 2, 10 and 24 and the block is 34 bytes long, so cutting bytes off
    // the file hits that terminator.
    const std::map<int, text> texts = {{1, u"one"}, {295, std::string("windows-1252")}, {MESSAGE_COUNT - 1, u"last"}};
    const std::string good = catalogue_bytes(texts);
    const uint32_t block = get_le32(good.data() + 4);
    auto offset_at = [](int n) { return 8 + 4 * n; };
    struct damage {
        const char* what;
        // The bytes are built when the loop reaches the case. The lambdas capture by reference, so
        // the strings and numbers above have to outlive the table.
        std::function<std::string()> make;
        catalogue_status expected;
    };
    const std::vector<damage> cases = {
        {"count one short", [&] { return catalogue_bytes(texts, MESSAGE_COUNT - 1); }, catalogue_status::wrong_count},
        {"count one over", [&] { return catalogue_bytes(texts, MESSAGE_COUNT + 1); }, catalogue_status::wrong_count},
        {"nothing", [&] { return std::string(); }, catalogue_status::too_short},
        {"half a header", [&] { return good.substr(0, MESSAGE_HEADER_SIZE / 2); },
         catalogue_status::too_short},
        {"block one byte short", [&] { return good.substr(0, good.size() - 1); },
         catalogue_status::too_short},
        {"block size beyond the file",
         [&] {
             std::string b = good;
             // Added to the header size in 32 bits, this value would wrap round to one less than
             // the header and seem to fit. The expected status holds only if the length comparison
             // does not wrap.
             put_le32(b.data() + 4, 0xFFFFFFFF);
             return b;
         },
         catalogue_status::too_short},
        {"offset at the block's end",
         [&] {
             std::string b = good;
             // The first offset outside the block: with 34 bytes the valid ones are 0 to 33, and
             // 34 must be refused even for a text that would be empty.
             put_le32(b.data() + offset_at(7), block);
             return b;
         },
         catalogue_status::bad_offset},
        {"offset far outside",
         [&] {
             std::string b = good;
             // Near the top of the 32-bit range, where adding a base to the offset could wrap back
             // into the file. Entry 295 applies the offset check to a narrow text.
             put_le32(b.data() + offset_at(295), 0xFFFFFFF0);
             return b;
         },
         catalogue_status::bad_offset},
        {"last UTF-16 text without its terminator",
         [&] {
             std::string b = good.substr(0, good.size() - 2);
             // The size field shrinks along with the file, so the length check passes and the
             // fault is left for the search for the terminator. The text fills bytes 24 to 31 and
             // the block now ends at 32.
             put_le32(b.data() + 4, block - 2);
             return b;
         },
         catalogue_status::unterminated},
        {"last UTF-16 text with half a terminator",
         [&] {
             std::string b = good.substr(0, good.size() - 1);
             // One zero byte remains at offset 32 of a 33-byte block. A single byte is not a
             // complete unit, so it must not count as the end of the text.
             put_le32(b.data() + 4, block - 1);
             return b;
         },
         catalogue_status::unterminated},
        {"narrow text without its terminator",
         [&] {
             // Built afresh with this one entry because in the good file the narrow text is
             // followed by others. Here it fills bytes 2 to 13, and removing the last byte leaves
             // it no zero before the block ends.
             std::string b = catalogue_bytes({{295, std::string("windows-1252")}});
             b.pop_back();
             put_le32(b.data() + 4, get_le32(b.data() + 4) - 1);
             return b;
         },
         catalogue_status::unterminated},
    };
    message_catalogue c;
    // One catalogue serves all the cases, so a refusal that disturbed it would show up in the
    // check of text 1.
    ASSERT_EQ(parse(c, good), catalogue_status::ok);
    for (const damage& d : cases) {
        EXPECT_EQ(parse(c, d.make()), d.expected) << d.what;
        EXPECT_EQ(std::u16string(c.text(1)), u"one") << d.what;
    }

    // A narrow text may start at any byte; bytes after the block are not read.
    std::string odd = good + "trailing";
    // Entry 296 starts one byte into entry 295's text, at the odd offset 11, and shares its
    // terminator.
    put_le32(odd.data() + offset_at(296), get_le32(odd.data() + offset_at(295)) + 1);
    ASSERT_EQ(parse(c, odd), catalogue_status::ok);
    EXPECT_EQ(std::string(c.narrow(296)), "indows-1252");
}

// UTF-16 texts at odd offsets: the format has no alignment rule. Every wide number points at one
// long text (decoded once), text 2 starts inside text 1, and the narrow names follow.
TEST(MessageCatalogue, ReadsUtf16TextsAtOddOffsetsAndSharedOnes) {
    // One filler byte pushes the first text to offset 1, so its units straddle the even
    // boundaries. It is not zero, so it cannot be taken for an empty text.
    std::string block(1, '\x7F');
    auto put_unit = [&](char16_t u) {
        block += char(u & 0xFF);
        block += char(u >> 8);
    };
    std::u16string long_text;
    for (int i = 0; i < 50000; ++i)
        long_text += char16_t(u'a' + i % 26);
    // These two characters put non-zero values in the high half or the top bit of the low half,
    // which the plain letters before them do not. The text is 50002 units long.
    long_text += u"\u00e9\u4e2d";
    for (char16_t u : long_text)
        put_unit(u);
    put_unit(0);
    // One filler byte and 50003 units, terminator included, put the narrow name at offset 100007.
    const uint32_t narrow_at = uint32_t(block.size());
    block += std::string("ibm-437") + '\0';
    std::string file(8 + 4 * MESSAGE_COUNT, '\0');
    put_le32(file.data(), MESSAGE_COUNT);
    put_le32(file.data() + 4, uint32_t(block.size()));
    for (int n = 0; n < MESSAGE_COUNT; ++n)
        put_le32(file.data() + 8 + 4 * n, is_narrow_message(n) ? narrow_at : 1);
    // Skips 49990 units and lands at offset 99981, odd like text 1. What remains is 12 units: the
    // last ten letters and the two non-ASCII characters.
    put_le32(file.data() + 8 + 4 * 2, 1 + 2 * 49990);
    file += block;

    message_catalogue c;
    ASSERT_EQ(parse(c, file), catalogue_status::ok);
    EXPECT_EQ(std::u16string(c.text(1)), long_text);
    EXPECT_EQ(std::u16string(c.text(MESSAGE_COUNT - 1)), long_text);
    // The pointers are compared, not the contents. Without sharing, each wide entry would hold its
    // own copy of about 100 KB, which a small file could multiply by the number of messages.
    EXPECT_EQ(c.text(1), c.text(MESSAGE_COUNT - 1)) << "one offset, one decoded text";
    EXPECT_EQ(std::u16string(c.text(2)), long_text.substr(49990));
    EXPECT_EQ(std::string(c.narrow(295)), "ibm-437");

    // A text at an odd offset still needs its terminator at that same parity.
    std::string cut = file;
    // Offset 100006 is the second zero byte of the long text's terminator. Read from there, the
    // pairs are zero with "i", "bm", "-4" and "37", none of them a zero unit, and then one lone
    // byte is left.
    put_le32(cut.data() + 8 + 4 * 3, narrow_at - 1);
    EXPECT_EQ(parse(c, cut), catalogue_status::unterminated);
}

// Runs the real generator on one faulty source at a time and checks its exit status, the source
// path, line and reason it prints, and that no output file appears.
TEST(CatalogueGenerator, RefusesBadSourcesAndWritesNothing) {
    struct bad_source {
        std::string source;
        std::string reason; // expected in the diagnostics, after "SOURCE:LINE: "
    };
    const std::vector<bad_source> cases = {
        {"1\tone\n2\ttwo\n1\tagain\n", ":3: message 1 is already given on line 1"},
        {std::to_string(MESSAGE_COUNT) + "\ttoo far\n",
         ":1: message number " + std::to_string(MESSAGE_COUNT) + " is out of range"},
        {"99999\ttoo far\n", ":1: message number 99999 is out of range"},
        {"-1\tnegative\n", ":1: expected a message number"},
        {"12 no tab\n", ":1: expected a message number"},
        {"\tno number\n", ":1: expected a message number"},
        {"# fine\n\n7\tPass {0 of {1}\n", ":3: not a valid ICU message pattern"},
        {"7\t{0,nosuchtype}\n", ":1: not a valid ICU message pattern"},
        {"7\tbad escape \\q\n", ":1: unknown escape"},
        {"7\tnot UTF-8 \xff\xfe\n", ":1: the text is not valid UTF-8"},
        {"295\tw\xc3\xa4hrung\n", ":1: entry 295 is a converter name"},
        {"296\tno-such-code-page\n", ":1: ICU knows no converter named \"no-such-code-page\""},
        {"166\tUTF-8,,ibm-850\n", ":1: ICU knows no converter named \"\""},
    };
    // The folder is shared by all the cases, so an output file written by one of them would make
    // the later ones fail as well.
    temp_dir d;
    for (const bad_source& c : cases) {
        write_file(d / "messages.txt", c.source);
        int status = 0;
        std::string said = generate(d / "messages.txt", d / "out.msg", status);
        EXPECT_EQ(status, 1) << c.source;
        // The search is for the full source path followed directly by the reason, so a right
        // reason on the wrong line does not pass.
        EXPECT_NE(said.find(d / "messages.txt" + c.reason), std::string::npos) << c.source << "\n" << said;
        EXPECT_FALSE(std::ifstream(d / "out.msg").good()) << c.source;
    }
    // Every fault is reported, not only the first.
    write_file(d / "messages.txt", "1\t{\n2\t}\n2\tx\n");
    int status = 0;
    std::string said = generate(d / "messages.txt", d / "out.msg", status);
    EXPECT_NE(said.find(":1:"), std::string::npos) << said;
    EXPECT_NE(said.find(":3:"), std::string::npos) << said;
}

TEST(CatalogueGenerator, AnIndependentReaderAgreesWithTheLoader) {
    SKIP_UNLESS_TOOL("python3");
    temp_dir d;
    // The source mixes both line endings and covers comments, escapes, an empty text, characters
    // beyond ASCII and narrow entries. A doubled backslash in this literal is a single one in the
    // file, so the generator sees the escape and not the control character.
    write_file(d / "messages.txt", "# comment\r\n"
                                   "0\tfirst\r\n"
                                   "1\tTwo lines\\nand a tab\\tand a backslash \\\\\n"
                                   "2\tIt''s {0} of {1,number,integer} \xe2\x80\x94 \xf0\x9f\x98\x80\n"
                                   "3\t\n"
                                   "166\tUTF-8,ibm-850,windows-1252\n"
                                   "295\twindows-1252\n"
                                   "1570\tthe last one\n");
    int status = 0;
    std::string said = generate(d / "messages.txt", d / "out.msg", status);
    ASSERT_EQ(status, 0) << said;
    std::string bytes = read_file(d / "out.msg");
    message_catalogue c;
    ASSERT_EQ(parse(c, bytes), catalogue_status::ok);
    EXPECT_EQ(utf8(c.text(1)), "Two lines\nand a tab\tand a backslash \\");
    // The doubled apostrophe and the placeholders come back unchanged, since the catalogue stores
    // the pattern and formatting is left to whoever uses it.
    EXPECT_EQ(utf8(c.text(2)), "It''s {0} of {1,number,integer} \xe2\x80\x94 \xf0\x9f\x98\x80");
    EXPECT_EQ(std::u16string(c.text(3)), u"");
    EXPECT_EQ(std::string(c.narrow(166)), "UTF-8,ibm-850,windows-1252");
    // Covers all the message numbers, including those the source leaves out, which both readers
    // have to report as empty.
    EXPECT_EQ(dump(c), python_dump(d / "out.msg"));
}

// Checks the catalogue actually packed into the archive: the converter names have to open in ICU,
// the other texts have to parse as message patterns, and the python reader has to see the same
// content.
TEST(BuiltResources, TheArchiveHoldsACatalogueOfSoundTexts) {
    std::string bytes = built_catalogue();
    ASSERT_FALSE(bytes.empty()) << "no scrubber.msg in " << WIPER_RESOURCE_ARCHIVE;
    message_catalogue c;
    ASSERT_EQ(parse(c, bytes), catalogue_status::ok);

    EXPECT_NE(std::u16string(c.text(1124)), u"") << "the application's name";
    for (int n : {295, 296, 298})
        EXPECT_NE(std::string(c.narrow(n)), "") << n;
    for (int n = 0; n < MESSAGE_COUNT; ++n) {
        if (is_narrow_message(n)) {
            // Narrow entries are treated as comma-separated lists. A single name is a list of one,
            // and an empty entry has no names to check.
            std::stringstream names(c.narrow(n));
            for (std::string name; std::getline(names, name, ',');) {
                // Reset for each name, because ICU calls do nothing when handed a status that
                // already holds a failure.
                UErrorCode status = U_ZERO_ERROR;
                UConverter* converter = ucnv_open(name.c_str(), &status);
                EXPECT_TRUE(U_SUCCESS(status)) << n << ": " << name;
                if (converter) ucnv_close(converter);
            }
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        UParseError where{};
        // Building the object parses the pattern and reports faults through the status. The root
        // locale keeps the result independent of the machine's language settings.
        icu::MessageFormat pattern(icu::UnicodeString(c.text(n)), icu::Locale::getRoot(), where, status);
        EXPECT_TRUE(U_SUCCESS(status)) << "text " << n << " is no message pattern: " << u_errorName(status);
    }

    temp_dir d;
    write_file(d / "scrubber.msg", bytes);
    EXPECT_EQ(dump(c), python_dump(d / "scrubber.msg"));
}

// The sector editor pairs the converter names with their display names by position, and the
// default encoding has to be one of the offered ones; the wizard's pages need their titles.
TEST(BuiltResources, TheEncodingListsAgreeAndTheWizardHasItsTexts) {
    std::string bytes = built_catalogue();
    ASSERT_FALSE(bytes.empty()) << "no scrubber.msg in " << WIPER_RESOURCE_ARCHIVE;
    message_catalogue c;
    ASSERT_EQ(parse(c, bytes), catalogue_status::ok);

    std::vector<std::string> converters = comma_list(c.narrow(166));
    std::vector<std::string> shown = comma_list(utf8(c.text(797)));
    EXPECT_FALSE(converters.empty());
    // Pairing by position works only with equal counts, so a display name that itself contained a
    // comma would shift the later ones and fail here.
    EXPECT_EQ(converters.size(), shown.size());
    EXPECT_NE(std::find(converters.begin(), converters.end(), std::string(c.narrow(294))), converters.end())
        << "the default encoding " << c.narrow(294) << " is not offered";
    // A gap such as "a,,b" still counts as three items, so equal counts alone would let a blank
    // name through.
    for (const std::string& name : shown) EXPECT_FALSE(name.empty());

    // Page titles and descriptions, button captions, the algorithm-file extension and filter.
    for (int n : {1314, 1312, 1311, 1309, 1524, 1518, 249, 247, 245, 243, 258, 252, 1286, 1282, 440, 438,
                  815, 813, 432, 430, 1120, 1119, 1528, 1529, 1530, 1532, 1533, 1525, 1526, 1501, 1502})
        EXPECT_NE(std::u16string(c.text(n)), u"") << "text " << n;
}

// Pictures the wizard and the disk map load by name, checked with ImageMagick: size and an alpha channel.
TEST(BuiltResources, TheArchiveHoldsTheWizardPictures) {
    SKIP_UNLESS_TOOL("identify");
    // The name is kept twice, as UTF-16 for the archive lookup and as narrow text for the file
    // path and the messages.
    struct picture {
        const char16_t* name;
        const char* file;
        const char* expected;
    };
    const picture pictures[] = {
        {u"welcome.png", "welcome.png", "96 96 srgba"},
        {u"attention.png", "attention.png", "48 48 srgba"},
        {u"stop.png", "stop.png", "48 48 srgba"},
        {u"smallico.png", "smallico.png", "48 48 srgba"},
        {u"main16.png", "main16.png", "16 16 srgba"},
        {u"icon_file_algorithm_16.png", "icon_file_algorithm_16.png", "16 16 srgba"},
        {u"map_holder_back.png", "map_holder_back.png", "60 116 srgba"},
        {u"map_color_bar.png", "map_color_bar.png", "11 11 srgba"},
        {u"map_fs_warning.png", "map_fs_warning.png", "12 12 srgba"},
        {u"map_cross_mark.png", "map_cross_mark.png", "14 12 srgba"},
        {u"map_tick_mark.png", "map_tick_mark.png", "13 13 srgba"},
        {u"map_free_space_bar.png", "map_free_space_bar.png", "9 30 srgba"},
        {u"map_color_bar_frame.png", "map_color_bar_frame.png", "11 22 srgba"},
        {u"map_selection_strip.png", "map_selection_strip.png", "60 4 srgba"},
        {u"map_disk_back.png", "map_disk_back.png", "60 174 srgba"},
    };
    temp_dir d;
    for (const picture& p : pictures) {
        std::string bytes = built_member(p.name);
        ASSERT_FALSE(bytes.empty()) << p.file << " is not in " << WIPER_RESOURCE_ARCHIVE;
        // Each picture is written out first because identify is given a path to read.
        write_file(d / p.file, bytes);
        int status = 0;
        std::string seen = command_output("identify -format '%w %h %[channels]' " + shell_quote(d / p.file), &status);
        EXPECT_EQ(status, 0) << p.file;
        // Only the beginning is compared, so anything identify prints after the channel names is
        // ignored. A picture without alpha gives "srgb" and fails, as does output that is too
        // short.
        EXPECT_EQ(seen.substr(0, std::string(p.expected).size()), p.expected) << p.file;
    }
}

// The sector editor's menu (16 pixels) and tool-bar (24 pixels) pictures, three square frames
// stacked each, and the about boxes' pictures, read by name from the archive.
TEST(BuiltResources, TheArchiveHoldsTheEditorAndAboutPictures) {
    SKIP_UNLESS_TOOL("identify");
    // The two lists differ in one name: the menu has "button_undo" where the tool bar has "undo".
    // Keep them apart.
    const char* const menu[] = {"save", "button_undo", "undo_all", "copy", "paste", "write_to_file",
                                "read_from_file", "search", "search_again", "goto", "back"};
    const char* const bar[] = {"save", "undo", "undo_all", "copy", "paste", "write_to_file",
                               "read_from_file", "search", "search_again", "goto", "back"};
    std::vector<std::pair<std::string, std::string>> pictures;
    // Three square frames stacked make a picture three times as high as wide: 16 by 48 here, 24 by
    // 72 for the tool bar.
    for (const char* name : menu)
        pictures.emplace_back(std::string(name) + ".png", "16 48 srgba");
    for (const char* name : bar)
        pictures.emplace_back("24-" + std::string(name) + ".png", "24 72 srgba");
    pictures.emplace_back("quorvel_link_old.png", "48 72 srgba");
    pictures.emplace_back("about_de.png", "60 60 srgba");
    pictures.emplace_back("aboutico.png", "60 60 srgba");
    temp_dir d;
    for (const auto& [file, expected] : pictures) {
        // The widened name is a temporary that lives until the call has returned, so the pointer
        // stays valid. As with the archive path, this holds for ASCII names only.
        std::string bytes = built_member(std::u16string(file.begin(), file.end()).c_str());
        ASSERT_FALSE(bytes.empty()) << file << " is not in " << WIPER_RESOURCE_ARCHIVE;
        write_file(d / file, bytes);
        int status = 0;
        std::string seen = command_output("identify -format '%w %h %[channels]' " + shell_quote(d / file), &status);
        EXPECT_EQ(status, 0) << file;
        EXPECT_EQ(seen.substr(0, expected.size()), expected) << file;
    }
}

// The program's start-up path, run as a separate program: the catalogue from the working
// directory or the archive, and a clear stop when it is missing or damaged.
TEST(CatalogueStartUp, LoadsFromTheWorkingDirectoryOrTheArchive) {
    std::string bytes = built_catalogue();
    ASSERT_FALSE(bytes.empty());
    // The output is compared whole. A successful run has no "exit" line, unlike the refusals in
    // the next test.
    const std::string expected = "status: loaded\n295: windows-1252\n296: ibm-850\n298: UTF-8\n1124: Wiper\n";
    {
        // Each block makes its own tree, so the catalogue written here cannot answer for the
        // archive case below.
        probe_tree t;
        write_file(t / "work/scrubber.msg", bytes);
        EXPECT_EQ(t.run("catalogue"), expected);
    }
    {
        probe_tree t;
        // The archive goes beside the probe under the probe's own path with ".dat" added. Nothing
        // is put in the working directory, so the texts can only come from the archive.
        run_command("cp " + shell_quote(WIPER_RESOURCE_ARCHIVE) + " " + shell_quote(t.probe() + ".dat"));
        EXPECT_EQ(t.run("catalogue"), expected);
    }
}

TEST(CatalogueStartUp, AMissingOrDamagedCatalogueStopsTheProgramWithAReason) {
    {
        probe_tree t;
        EXPECT_EQ(t.run("catalogue"),
                  "status: was not found in the working directory or the resource archive\nexit 1\n");
        // The second mode prints the sentence a user would see and ends the program, where the
        // first only reports the status.
        std::string said = t.run("catalogue-or-exit");
        EXPECT_NE(said.find("The message catalogue \"scrubber.msg\" was not found"), std::string::npos)
            << said;
        EXPECT_EQ(said.find("loaded"), std::string::npos) << said;
        // An end the program chose: its exit code, not a crash by SIGABRT (134).
        EXPECT_NE(said.find("exit 1\n"), std::string::npos) << said;
    }
    {
        probe_tree t;
        // A well-formed file whose header declares 1572 texts; the count alone is enough to refuse
        // it.
        write_file(t / "work/scrubber.msg", catalogue_bytes({{1, u"one"}}, 1572));
        EXPECT_EQ(t.run("catalogue"), "status: does not hold the expected number of texts\nexit 1\n");
    }
    {
        probe_tree t;
        std::string good = catalogue_bytes({{1, u"one"}});
        // The block is 10 bytes and one is cut off, while the header still says 10. The length
        // check has to catch this before the missing terminator is noticed.
        write_file(t / "work/scrubber.msg", good.substr(0, good.size() - 1));
        EXPECT_EQ(t.run("catalogue"), "status: is shorter than its header says\nexit 1\n");
    }
}

// A damaged catalogue of root's own in the working folder (empty, cut in half, random bytes) ends
// the program's start-up with its sentence and exit code 1, never by a signal.
TEST(CatalogueStartUp, ADamagedCatalogueEndsTheStartUpWithItsSentenceAndAnExitCode) {
    const std::string good = built_catalogue();
    ASSERT_FALSE(good.empty());
    // The noise is as long as the real catalogue, so length alone does not give it away and the
    // refusal comes from the count in its first bytes.
    const std::string noise = seeded_noise(good.size(), 101);
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"empty", "", "is shorter than its header says"},
        {"cut in half", good.substr(0, good.size() / 2), "is shorter than its header says"},
        {"random bytes", noise, "does not hold the expected number of texts"},
    };
    for (const auto& c : cases) {
        probe_tree t;
        write_file(t / "work/scrubber.msg", c.bytes);
        // The whole output must match, so an extra line, a different exit code or a partial start
        // would each fail the case.
        EXPECT_EQ(t.run("catalogue-or-exit"),
                  "The message catalogue \"scrubber.msg\" " + std::string(c.why) +
                      "; the program cannot start without it.\nexit 1\n")
            << c.what;
    }
}
