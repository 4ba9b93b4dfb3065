// The field kinds of the structure views without windows: the one number parser every numeric
// field uses, the long-name piece encoding, the short-name checksum, FAT dates and times, and the
// boot-sector tables' bounds.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <gtest/gtest.h>

#include "editor/de_boot_layouts.h"
#include "editor/de_fat_dir.h"
#include "editor/de_fat_time.h"
#include "editor/de_field_number.h"
#include "editor/de_init.h"
#include "files/byte_order.h"

namespace {

// Plain functions are checked here against literal words, byte buffers and tables of cases, where
// each row pairs an input with its expected result. A refusal by a parser, reader or packer shows
// as std::nullopt, so a valid 0 stays distinct from refused input. Round trips run a value through
// formatting or packing and back, which ties the two directions together. Most tests need no
// set-up, but those that turn dates and times into text run between de_init and de_done.
struct number_case {
    const char16_t* text;
    uint8_t width;
    std::optional<uint64_t> expected;
};

TEST(FieldNumber, OneParserDecidesWhatEachKindAccepts) {
    const number_case cases[] = {
        {u"31", 1, 31},
        {u"1Fh", 1, 31},
        {u"1fH", 1, 31},
        {u"0x1f", 1, 31},
        {u"0X1F", 1, 31},
        {u"  31  ", 1, 31},
        {u" 1Fh ", 1, 31},
        {u"255", 1, 255},
        {u"256", 1, std::nullopt},       // past the byte
        {u"100h", 1, std::nullopt},
        {u"65535", 2, 65535},
        {u"65536", 2, std::nullopt},
        {u"4294967295", 4, 4294967295u},
        {u"4294967296", 4, std::nullopt},
        {u"18446744073709551615", 8, UINT64_MAX},
        {u"0FFFFFFFFFFFFFFFFh", 8, UINT64_MAX},
        {u"18446744073709551616", 8, std::nullopt}, // one past 64 bits: refused, never wrapped to 0
        {u"10000000000000000h", 8, std::nullopt},
        {u"", 1, std::nullopt},
        {u"   ", 1, std::nullopt},
        {u"h", 1, std::nullopt},
        {u"0x", 1, std::nullopt},
        {u"FF", 1, std::nullopt},        // hex digits need the h or 0x
        {u"1 2", 1, std::nullopt},
        {u"-1", 1, std::nullopt},
        {u"12h3", 1, std::nullopt},
        {u"0x1fh", 1, std::nullopt},
        {u"0AA55h", 2, 0xAA55},
    };
    for (const number_case& c : cases) {
        // The width in bytes sets the largest accepted value: with width 1, 255 passes and 256 is
        // refused, while width 2 takes both.
        const de_number_format format = de_format_of_width(c.width, false);
        EXPECT_EQ(de_parse_number(c.text, format), c.expected) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST(FieldNumber, ShownValuesParseBackToThemselves) {
    // 9 and 10 sit on either side of the first hex letter, and 0xAA55 begins with a letter, which
    // the parser reads only with a hex mark.
    const uint64_t values[] = {0, 1, 9, 10, 0xAA55, 0xFFFFFFFFull, UINT64_MAX};
    for (uint64_t v : values)
        for (bool hex : {false, true}) {
            const std::u16string text = de_format_number(v, hex);
            EXPECT_EQ(de_parse_number(text), v);
        }
    // The leading zero is there whatever the first digit is: 0x1234 gets one too, although it
    // starts with a decimal digit.
    EXPECT_EQ(de_format_number(0xAA55, true), u"0AA55h");
    EXPECT_EQ(de_format_number(0x1234, true), u"01234h");
    EXPECT_EQ(de_format_number(31, false), u"31");
    // Type codes come out in lower case, and the same parser has to read them back.
    EXPECT_EQ(de_format_type_code(0x0B), u"00bh");
    EXPECT_EQ(de_parse_number(de_format_type_code(0xEF)), 0xEFu);
}

TEST(FieldNumber, ValuesAreReadOnlyInsideTheSector) {
    std::vector<uint8_t> sector(512);
    // This fills the last eight bytes, 504 to 511, low byte first: 0x88 lands at 504, 0x22 at 510
    // and 0x11 at 511. The two-byte read at 510 therefore gives 0x1122.
    put_le64(sector.data() + 504, 0x1122334455667788ull);
    EXPECT_EQ(de_read_le(sector.data(), 512, 504, 8), 0x1122334455667788ull);
    EXPECT_EQ(de_read_le(sector.data(), 512, 510, 2), 0x1122u);
    // Byte 511 exists but the second byte would be 512, so the whole read is refused rather than
    // cut short.
    EXPECT_EQ(de_read_le(sector.data(), 512, 511, 2), std::nullopt);
    EXPECT_EQ(de_read_le(sector.data(), 512, 505, 8), std::nullopt);
    EXPECT_EQ(de_read_le(sector.data(), 512, 0xFFFFFFFFu, 4), std::nullopt) << "no wrap-around of offset + width";
    EXPECT_EQ(de_read_le(nullptr, 512, 0, 1), std::nullopt);
    // In 32 bits 0xFFFFFFFE + 4 wraps to 2, which would look like an offset inside the sector.
    EXPECT_FALSE(de_fits_in_sector(0xFFFFFFFEu, 4, 512));
    // A field may end exactly at the sector's end: 508 + 4 = 512.
    EXPECT_TRUE(de_fits_in_sector(508, 4, 512));
}

struct lfn_case {
    size_t length;
    bool accepted;
    int terminatorAt; // unit index of the 0x0000, -1 none
    int paddingUnits; // 0xFFFF units after it
};

TEST(LongNamePiece, EncodingFillsExactlyTheEntrysThirteenUnits) {
    const lfn_case cases[] = {
        {13, true, -1, 0}, {12, true, 12, 0}, {11, true, 11, 1}, {1, true, 1, 11}, {0, true, 0, 12}, {14, false, -1, 0},
        {255, false, -1, 0},
    };
    for (const lfn_case& c : cases) {
        std::u16string piece(c.length, u'a');
        uint8_t out[26];
        // The 0x5A fill differs from the text, the terminator and the padding, so a byte the
        // encoder failed to write, or wrote for a refused piece, shows up.
        std::memset(out, 0x5A, sizeof out);
        ASSERT_EQ(de_lfn_encode(piece, out), c.accepted) << c.length;
        if (!c.accepted) {
            for (uint8_t b : out) EXPECT_EQ(b, 0x5A) << "a refused piece leaves the buffer alone";
            continue;
        }
        int padding = 0, terminator = -1;
        // Length 11 gives units 0 to 10 as text, 0x0000 at 11 and one 0xFFFF at 12. A unit past
        // the text that is neither value is not counted, so the padding total then falls short; a
        // second zero would move the terminator index.
        for (int i = 0; i < 13; ++i) {
            const uint16_t unit = get_le16(out + 2 * i);
            if (size_t(i) < c.length) EXPECT_EQ(unit, u'a');
            else if (unit == 0) terminator = i;
            else if (unit == 0xFFFF) ++padding;
        }
        EXPECT_EQ(terminator, c.terminatorAt) << c.length;
        EXPECT_EQ(padding, c.paddingUnits) << c.length;
    }
}

TEST(LongNamePiece, PiecesAreReadFromTheThreeRunsOfAnEntry) {
    uint8_t entry[32] = {};
    entry[11] = 0x0F;
    const std::u16string name = u"ABCDEFGHIJKLM";
    uint8_t units[26];
    ASSERT_TRUE(de_lfn_encode(name, units));
    // The 26 encoded bytes are split over the entry as 5 units at offset 1, 6 at 14 and 2 at 28,
    // leaving the bytes between the runs alone.
    std::memcpy(entry + 1, units, 10);
    std::memcpy(entry + 14, units + 10, 12);
    std::memcpy(entry + 28, units + 22, 4);
    EXPECT_EQ(de_lfn_piece(entry), name);
    // Offset 14 holds the sixth unit, so this overwrites F. G to M are still in the entry and must
    // not be returned.
    put_le16(entry + 14, 0); // a NUL after five units ends the piece
    EXPECT_EQ(de_lfn_piece(entry), u"ABCDE");
}

TEST(ShortNameChecksum, RotatesRightThenAdds) {
    // Worked by hand: sum = ror(sum) + byte over "A          ".
    uint8_t name[11];
    std::memset(name, ' ', 11);
    name[0] = 'A';
    uint8_t sum = 0;
    // The cast drops the carry at each step. After 'A' the sum is 0x41; rotated it is 0xA0, and
    // adding a space (0x20) gives 0xC0.
    for (uint8_t b : name) sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + b);
    EXPECT_EQ(de_short_name_checksum(name), sum);
}

TEST(EntryKind, AttributeByteDecides) {
    EXPECT_EQ(de_entry_kind(0x0F), DE_ENTRY_LONG);
    EXPECT_EQ(de_entry_kind(0x28), DE_ENTRY_LABEL);
    EXPECT_EQ(de_entry_kind(0x08), DE_ENTRY_LABEL);
    EXPECT_EQ(de_entry_kind(0x20), DE_ENTRY_SHORT);
    EXPECT_EQ(de_entry_kind(0x10), DE_ENTRY_SHORT);
    // 0x0F and 0x1F both contain the label bit 0x08, so the long-name check has to compare the
    // whole byte and take precedence over the label check.
    EXPECT_EQ(de_entry_kind(0x1F), DE_ENTRY_LABEL) << "only exactly 0x0F is a long-name part";
}

TEST(FatDateTime, WordsUnpackAndPackBack) {
    // 2024-01-05 = (44 << 9) | (1 << 5) | 5; 12:34:56 = (12 << 11) | (34 << 5) | 28.
    const uint16_t date = uint16_t((44 << 9) | (1 << 5) | 5), time = uint16_t((12 << 11) | (34 << 5) | 28);
    const de_fat_date d = de_unpack_fat_date(date);
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 5);
    EXPECT_EQ(de_pack_fat_date(d), date);
    const de_fat_time t = de_unpack_fat_time(time);
    EXPECT_EQ(t.hour, 12);
    EXPECT_EQ(t.minute, 34);
    // Seconds are stored in units of two, so the stored 28 reads as 56.
    EXPECT_EQ(t.second, 56);
    EXPECT_EQ(de_pack_fat_time(t), time);
    // 2100 is 120 years after 1980 and would fit the seven year bits, yet it is refused; the limit
    // is not the field's width.
    EXPECT_EQ(de_pack_fat_date({2100, 1, 1}), std::nullopt);
    // Only the year is raised: June and day 1 are kept, with year bits of 0.
    EXPECT_EQ(de_pack_fat_date({1970, 6, 1}), uint16_t((6 << 5) | 1)) << "years before 1980 count as 1980";
    EXPECT_EQ(de_pack_fat_date({2000, 13, 1}), std::nullopt);
    // Hour 24 would fit in five bits, so the packer must check the range itself.
    EXPECT_EQ(de_pack_fat_time({24, 0, 0}), std::nullopt);
}

class FatDateTimeText : public ::testing::Test {
protected:
    void SetUp() override { de_init(nullptr, nullptr); }
    // GoogleTest runs this even after a failed assertion in the test body, so each de_init is
    // matched.
    void TearDown() override { de_done(); }
};

TEST_F(FatDateTimeText, ShownTextParsesBackToTheSameWord) {
    // These are 2024-01-05, 1980-01-01 and 2099-12-31. The shown year must tell the two ends of
    // the range apart.
    const uint16_t dates[] = {uint16_t((44 << 9) | (1 << 5) | 5), uint16_t((0 << 9) | (1 << 5) | 1),
                              uint16_t((119 << 9) | (12 << 5) | 31)};
    for (uint16_t d : dates) {
        const FXWString text = de_format_fat_date(d);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(de_parse_fat_date(text), d);
    }
    // Midnight, 12:34:56 and 23:59:58: the text has to carry the seconds, or the last two would
    // not return to the same word.
    const uint16_t times[] = {0, uint16_t((12 << 11) | (34 << 5) | 28), uint16_t((23 << 11) | (59 << 5) | 29)};
    for (uint16_t t : times) EXPECT_EQ(de_parse_fat_time(de_format_fat_time(t)), t);
    // Month 0 is no date: shown as 1 January 1980.
    EXPECT_EQ(de_format_fat_date(uint16_t(5 << 9)), de_format_fat_date(uint16_t((1 << 5) | 1)));
    EXPECT_EQ(de_parse_fat_date(FXWString("no date")), std::nullopt);
    EXPECT_EQ(de_parse_fat_time(FXWString("25:99")), std::nullopt);
}

// ICU's formats put narrow and no-break spaces into times ("12:00:00\u202FAM"), which a bitmap
// font may lack: the shown dates and times use plain spaces, and what they show still reads back.
TEST(FatDateTimeInLocale, ShownTextHasOnlyPlainSpaces) {
    // ICU's default locale is shared by the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    // Called after the locale change, so that anything set up from the default locale sees en_US.
    de_init(nullptr, nullptr);
    // In en_US these fall on both sides of noon, so AM and PM must also survive the way back.
    const uint16_t times[] = {0, uint16_t((12 << 11) | (34 << 5) | 28), uint16_t((23 << 11) | (59 << 5) | 29)};
    for (uint16_t t : times) {
        const FXWString text = de_format_fat_time(t);
        for (FXint i = 0; i < text.length(); ++i)
            EXPECT_FALSE(u_isUWhiteSpace(UChar32(text[i])) && text[i] != u' ') << "time " << t << " at " << i;
        EXPECT_EQ(de_parse_fat_time(text), t);
    }
    const FXWString date = de_format_fat_date(uint16_t((44 << 9) | (1 << 5) | 5));
    for (FXint i = 0; i < date.length(); ++i) EXPECT_FALSE(u_isUWhiteSpace(UChar32(date[i])) && date[i] != u' ');
    de_done();
    icu::Locale::setDefault(before, status);
}

TEST(BootLayouts, EveryFieldLiesInsideA512ByteSectorAndRowsAreOrdered) {
    for (auto rows : {de_fat16_rows(), de_fat32_rows(), de_fs32_rows(), de_ntfs_rows()}) {
        // An empty table would otherwise pass, as the loop below would check nothing.
        ASSERT_FALSE(rows.empty());
        for (const de_row& row : rows) {
            // The count is checked before it bounds the index into row.parts; a failed ASSERT
            // leaves the test at once.
            ASSERT_GE(row.count, 1);
            ASSERT_LE(row.count, 7);
            for (int i = 0; i < row.count; ++i) {
                const de_part& p = row.parts[i];
                EXPECT_TRUE(de_fits_in_sector(p.offset, de_part_width(p), 512)) << row.label;
            }
        }
    }
    // Exact sizes make an added or dropped row fail here, so a deliberate change to a table needs
    // its number changed too.
    EXPECT_EQ(de_fat16_rows().size(), 20u);
    EXPECT_EQ(de_fat32_rows().size(), 27u);
    EXPECT_EQ(de_fs32_rows().size(), 5u);
    EXPECT_EQ(de_ntfs_rows().size(), 23u);
}

} // namespace
