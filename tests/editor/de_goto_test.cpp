// Go-to: one parser for what the sector field accepts and what OK yields (hexadecimal text read
// as hexadecimal, numbers beyond 64 bits refused rather than wrapped), and the sector <-> cylinder,
// head, sector conversions on disks of known geometry, refusing addresses outside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/de_goto.h"

namespace {

TEST(EditorGoTo, OneParserForEveryField) {
    struct {
        std::u16string text;
        uint64_t limit;
        bool ok;
        uint64_t value;
    } cases[] = {
        {u"0", 10, true, 0},
        {u"10", 10, true, 10},
        {u"11", 10, false, 0},
        {u"0x0A", 10, true, 10},
        {u"0Ah", 10, true, 10},
        {u"aH", 10, true, 10},
        {u"  7  ", 10, true, 7},
        {u"", 10, false, 0},
        {u"   ", 10, false, 0},
        {u"1 2", 100, false, 0},
        {u"-1", ~0ull, false, 0},
        {u"12a", ~0ull, false, 0},
        {u"0x", ~0ull, false, 0},
        {u"18446744073709551615", ~0ull, true, ~0ull},
        {u"18446744073709551616", ~0ull, false, 0}, // would wrap to 0
        {u"99999999999999999999", ~0ull, false, 0},
        {u"0xFFFFFFFFFFFFFFFF", ~0ull, true, ~0ull},
        {u"0x10000000000000000", ~0ull, false, 0},
        {u"000000000000000000000000001", ~0ull, true, 1},
    };
    for (auto& c : cases) {
        uint64_t v = 12345;
        EXPECT_EQ(de_parse_number(c.text, c.limit, v), c.ok) << std::string(c.text.begin(), c.text.end());
        if (c.ok) EXPECT_EQ(v, c.value) << std::string(c.text.begin(), c.text.end());
        else EXPECT_EQ(v, 12345u) << "a refused text leaves the value alone";
    }
}

// A small disk: 4 sectors a track, heads 0-1, cylinders 0-9 (80 sectors), and the usual 63/16.
const disk_geometry small{4, 1, 9};
const disk_geometry usual{63, 15, 1000};

TEST(EditorGoTo, SectorToAddress) {
    struct {
        disk_geometry g;
        uint64_t diskLast, first, last;
        std::u16string text;
        std::u16string c, h, s;
        bool accept;
    } cases[] = {
        {small, 79, 0, 79, u"0", u"0", u"0", u"1", true},
        {small, 79, 0, 79, u"3", u"0", u"0", u"4", true},
        {small, 79, 0, 79, u"4", u"0", u"1", u"1", true},
        {small, 79, 0, 79, u"8", u"1", u"0", u"1", true},
        {small, 79, 0, 79, u"79", u"9", u"1", u"4", true},
        {small, 79, 0, 79, u"0x4F", u"9", u"1", u"4", true},
        {small, 79, 0, 79, u"4Fh", u"9", u"1", u"4", true},
        {small, 79, 0, 79, u"80", u"?", u"?", u"?", false},  // beyond the disk
        {small, 79, 10, 20, u"30", u"3", u"1", u"3", false}, // on the disk, outside the range
        {small, 79, 10, 20, u"20", u"2", u"1", u"1", true},
        {small, 79, 0, 79, u"x", u"?", u"?", u"?", false},
        {usual, 1009007, 0, 1009007, u"1009007", u"1000", u"15", u"63", true},
        {usual, 1009007, 0, 1009007, u"1008062", u"1000", u"0", u"63", true},
        {usual, 1009007, 0, 1009007, u"63", u"0", u"1", u"1", true},
        {usual, 1009007, 0, 1009007, u"1008", u"1", u"0", u"1", true},
        // A disk bigger than its geometry says: sectors past the last cylinder have no address.
        {small, 200, 0, 200, u"100", u"?", u"?", u"?", false},
        // High 32 bits set.
        {usual, ~0ull, 0, ~0ull, u"4294967296", u"?", u"?", u"?", false},
    };
    for (auto& c : cases) {
        const de_goto_model model(c.g, c.diskLast, c.first, c.last);
        const auto out = model.fromSector(c.text);
        const std::string trace(c.text.begin(), c.text.end());
        EXPECT_EQ(out.cylinder, c.c) << trace;
        EXPECT_EQ(out.head, c.h) << trace;
        EXPECT_EQ(out.sector, c.s) << trace;
        EXPECT_EQ(out.accept, c.accept) << trace;
        uint64_t sector = 0;
        EXPECT_EQ(model.result(c.text, sector), c.accept) << trace;
    }
}

TEST(EditorGoTo, AddressToSectorRefusesAddressesOutsideTheGeometry) {
    struct {
        std::u16string c, h, s;
        std::u16string sector;
        bool accept;
    } cases[] = {
        {u"0", u"0", u"1", u"0", true},
        {u"0", u"0", u"0", u"?", false}, // sectors count from 1
        {u"0", u"1", u"4", u"7", true},
        {u"9", u"1", u"4", u"79", true},
        {u"10", u"0", u"1", u"?", false}, // past the last cylinder
        {u"0", u"2", u"1", u"?", false},  // past the highest head
        {u"0", u"0", u"5", u"?", false},  // past the sectors of a track
        {u"0x9", u"1h", u"0x4", u"79", true},
        {u"", u"0", u"1", u"?", false},
        {u"2", u"1", u"1", u"20", false}, // outside the editor's range 21..40
    };
    for (auto& c : cases) {
        const de_goto_model model(small, 79, c.sector == u"20" ? 21 : 0, c.sector == u"20" ? 40 : 79);
        bool accept = true;
        EXPECT_EQ(model.fromChs(c.c, c.h, c.s, accept), c.sector);
        EXPECT_EQ(accept, c.accept);
    }
}

TEST(EditorGoTo, WhatOkYieldsIsWhatWasValidated) {
    // Every sector of the small disk, typed in decimal and in both hexadecimal forms, goes to that
    // sector, and its address leads back to it.
    const de_goto_model model(small, 79, 0, 79);
    for (uint64_t lba = 0; lba <= 79; ++lba) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(lba));
        const std::string h = hex;
        const std::string dec = std::to_string(lba);
        for (const std::string& text : {dec, "0x" + h, "0" + h + "h"}) {
            uint64_t sector = 999;
            ASSERT_TRUE(model.result(std::u16string(text.begin(), text.end()), sector)) << text;
            EXPECT_EQ(sector, lba) << text;
        }
        const auto chs = model.fromSector(std::u16string(dec.begin(), dec.end()));
        bool accept = false;
        EXPECT_EQ(model.fromChs(chs.cylinder, chs.head, chs.sector, accept), std::u16string(dec.begin(), dec.end()));
        EXPECT_TRUE(accept);
    }
}

} // namespace
