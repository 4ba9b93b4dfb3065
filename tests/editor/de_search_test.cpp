// The range search over disks in memory: patterns the test places across sector boundaries and
// across the 128-sector reads, text in several encodings (encoded by ICU here, not by the search),
// hex bytes, case folding by the collator, matches at a fixed offset, search again, progress,
// cancel, unreadable sectors, and cached changes. The scan itself is checked against std::search.
#include <gtest/gtest.h>

#include <unicode/coll.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/de_encodings.h"
#include "editor/de_init.h"
#include "editor/de_search.h"
#include "editor/de_sector.h"
#include "editor/sector_cache.h"
#include "files/catalogue.h"
#include "tests/disks/memory_disk.h"
#include "tests/editor/editor_doubles.h"

namespace {

constexpr uint32_t SS = 512;

std::vector<uint8_t> encode(const char* converterName, const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* c = ucnv_open(converterName, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << converterName;
    std::vector<char> out(text.size() * 4 + 4);
    const int32_t n = ucnv_fromUChars(c, out.data(), int32_t(out.size()), text.data(), int32_t(text.size()), &status);
    ucnv_close(c);
    EXPECT_TRUE(U_SUCCESS(status));
    return std::vector<uint8_t>(out.begin(), out.begin() + n);
}

std::unique_ptr<icu::Collator> root_collator() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    EXPECT_TRUE(U_SUCCESS(status));
    return c;
}

// The editor's converters, opened on the first need and closed again as the program ends (as the
// wiper does with de_done), so that the leak checker of the sanitizer build finds none left open.
struct search_editor_state {
    search_editor_state() {
        EXPECT_EQ(load_message_catalogue(), catalogue_status::ok);
        de_init(nullptr, nullptr);
    }
    ~search_editor_state() { de_done(); }
};

int32_t encoding_index(const std::string& name) {
    static const search_editor_state opened;
    return name.empty() ? -1 : de_encoding_by_name(name);
}

// A disk filled with '~' (no letter, no digit), with the bytes placed at (sector, offset).
struct placed {
    uint64_t sector;
    uint32_t offset;
    std::vector<uint8_t> bytes;
};

std::unique_ptr<memory_disk> disk_with(uint64_t sectors, const std::vector<placed>& places) {
    auto disk = std::make_unique<memory_disk>(sectors, SS);
    std::fill(disk->data.begin(), disk->data.end(), uint8_t('~'));
    for (auto& p : places) std::copy(p.bytes.begin(), p.bytes.end(), disk->data.begin() + p.sector * SS + p.offset);
    return disk;
}

struct where {
    uint64_t sector;
    uint32_t offset;
};

struct SearchCase {
    const char* name;
    uint64_t sectors;
    const char* encoding;     // converter the text is placed and searched in
    std::u16string placedText; // placed at `at`
    std::u16string searched;   // the pattern, in the same encoding
    bool ignoreCase;
    where at;
    where from;
    bool found;
};

TEST(EditorSearch, FindsTextPlacedAcrossBoundariesInEachEncoding) {
    auto collator = root_collator();
    const SearchCase cases[] = {
        {"inside one sector", 4, "windows-1252", u"Wiper", u"Wiper", false, {2, 100}, {0, 0}, true},
        {"across a sector boundary", 4, "windows-1252", u"Wiper", u"Wiper", false, {2, 509}, {0, 0}, true},
        {"case differs, case-sensitive", 4, "windows-1252", u"WIPER", u"wiper", false, {2, 509}, {0, 0}, false},
        {"case folded", 4, "windows-1252", u"WIPER", u"wiper", true, {2, 509}, {0, 0}, true},
        {"accents fold at primary strength", 4, "windows-1252", u"CAF\u00c9", u"cafe", true, {1, 510}, {0, 0}, true},
        {"ibm-850 accents fold", 4, "ibm-850", u"\u00c9T\u00c9", u"\u00e9t\u00e9", true, {2, 511}, {0, 0}, true},
        {"koi8-r cyrillic folds", 4, "koi8-r", u"\u0414\u0418\u0421\u041a", u"\u0434\u0438\u0441\u043a", true, {1, 508},
         {0, 0}, true},
        {"utf-16 at an odd offset across sectors", 4, "UTF-16LE", u"Gr\u00fcn", u"gr\u00fcn", true, {2, 507}, {0, 0}, true},
        {"utf-16 at an even offset", 4, "UTF-16LE", u"GR\u00dcN", u"gr\u00fcn", true, {1, 500}, {0, 0}, true},
        {"utf-16 case-sensitive misses", 4, "UTF-16LE", u"GRUN", u"grun", false, {2, 507}, {0, 0}, false},
        {"across the 128-sector reads", 300, "windows-1252", u"boundary", u"boundary", false, {127, 506}, {0, 0}, true},
        {"across the second chunk's end", 300, "windows-1252", u"boundary", u"boundary", false, {254, 508}, {3, 7}, true},
        {"in the last bytes of the range", 300, "windows-1252", u"end!", u"end!", false, {299, 508}, {0, 0}, true},
        {"the last bytes of a 128-sector range", 128, "windows-1252", u"end!", u"end!", false, {127, 508}, {0, 0},
         true},
        {"at the cursor itself", 4, "windows-1252", u"here", u"here", false, {1, 3}, {1, 3}, true},
        {"before the cursor is not searched", 4, "windows-1252", u"here", u"here", false, {1, 3}, {1, 4}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string enc = c.encoding;
        const int32_t index = enc == "UTF-16LE" ? -1 : encoding_index(enc);
        ASSERT_TRUE(enc == "UTF-16LE" || index >= 0) << enc;
        auto disk = disk_with(c.sectors, {{c.at.sector, c.at.offset, encode(c.encoding, c.placedText)}});
        sector_cache cache;
        recording_feedback feedback;
        cache.setFeedback(&feedback);
        de_search_params params;
        params.pattern = encode(c.encoding, c.searched);
        params.ignoreCase = c.ignoreCase;
        params.encoding = index;
        de_cursor result;
        const bool found = de_search_range_in(cache, result, de_cursor(disk.get(), c.from.sector, c.from.offset),
                                              c.sectors - 1, params, enc == "UTF-16LE", collator.get());
        EXPECT_EQ(found, c.found);
        if (c.found) {
            EXPECT_EQ(result.sector, c.at.sector);
            EXPECT_EQ(result.offset, c.at.offset);
        } else {
            EXPECT_EQ(result.sector, c.sectors - 1) << "a search that finds nothing ends on the last byte";
            EXPECT_EQ(result.offset, SS - 1);
        }
        EXPECT_TRUE(disk->written.empty());
    }
}

TEST(EditorSearch, HexPatternsAndSearchAgainFindEveryMatchOnce) {
    // Overlapping matches across a sector boundary and across the 128-sector reads: searching again
    // from one byte after each match finds each start exactly once, in order.
    const std::vector<uint8_t> pattern = {0x55, 0xAA, 0x55, 0xAA};
    auto disk = disk_with(260, {{0, 0, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
                                {5, 510, {0x55, 0xAA, 0x55, 0xAA}},
                                {127, 509, {0x55, 0xAA, 0x55, 0xAA}},
                                {255, 511, {0x55, 0xAA, 0x55, 0xAA}}});
    sector_cache cache;
    de_search_params params;
    params.pattern = pattern;
    params.ignoreCase = false;
    std::vector<std::pair<uint64_t, uint32_t>> starts;
    de_cursor at(disk.get(), 0, 0);
    for (int guard = 0; guard < 20; ++guard) {
        de_cursor result;
        if (!de_search_range_in(cache, result, at, 259, params, false, nullptr)) break;
        starts.emplace_back(result.sector, result.offset);
        at = result;
        if (!at.forward(1, 259)) break;
    }
    const std::vector<std::pair<uint64_t, uint32_t>> expected = {{0, 0}, {0, 2}, {5, 510}, {127, 509}, {255, 511}};
    EXPECT_EQ(starts, expected);
}

TEST(EditorSearch, AtOffsetTriesOnlyThatOffsetAndSkipsTheCursorsSectorBehindIt) {
    const std::vector<uint8_t> id = {'I', 'D'};
    auto disk = disk_with(300, {{2, 99, id}, {5, 100, id}, {200, 100, id}});
    sector_cache cache;
    de_search_params params;
    params.pattern = id;
    params.ignoreCase = false;
    params.atOffset = true;
    params.offset = 100;
    struct {
        where from;
        where at;
    } cases[] = {
        {{0, 0}, {5, 100}},
        {{5, 100}, {5, 100}},   // the cursor on the offset: its sector is searched
        {{5, 101}, {200, 100}}, // the offset lies behind the cursor: the next sector on
        {{6, 0}, {200, 100}},   // across the 128-sector reads
    };
    for (auto& c : cases) {
        de_cursor result;
        ASSERT_TRUE(de_search_range_in(cache, result, de_cursor(disk.get(), c.from.sector, c.from.offset), 299, params,
                                       false, nullptr));
        EXPECT_EQ(result.sector, c.at.sector);
        EXPECT_EQ(result.offset, c.at.offset);
    }
}

// A search for "needle" over 400 sectors from sector 0 with its own cache and recorded feedback;
// prepare may change the disk first (the feedback is ready by then).
struct needle_run {
    recording_feedback feedback;
    de_cursor result;
    bool found = false;
    needle_run(memory_disk& disk, const std::vector<uint8_t>& needle,
               const std::function<void(memory_disk&, recording_feedback&)>& prepare = {}) {
        if (prepare) prepare(disk, feedback);
        sector_cache cache;
        cache.setFeedback(&feedback);
        de_search_params params;
        params.pattern = needle;
        found = de_search_range_in(cache, result, de_cursor(&disk, 0, 0), 399, params, false, nullptr);
    }
};

TEST(EditorSearch, ProgressCancelAndUnreadableSectors) {
    const std::vector<uint8_t> needle = {'n', 'e', 'e', 'd', 'l', 'e'};
    {
        // Nothing found over 400 sectors: the dialog opens with the remaining count, steps once
        // per 4 sectors searched, and closes.
        auto disk = disk_with(400, {});
        needle_run run(*disk, needle);
        EXPECT_FALSE(run.found);
        EXPECT_EQ(run.feedback.titles, std::vector<int>{1297});
        ASSERT_FALSE(run.feedback.left.empty());
        EXPECT_EQ(run.feedback.left.front(), 400u);
        EXPECT_EQ(run.feedback.steps, 100);
        EXPECT_EQ(run.feedback.stops, 1);
        EXPECT_EQ(run.result.sector, 399u);
    }
    {
        // Cancelled during the first read: the search stops on the chunk it was at, before a needle
        // that lies further on.
        auto disk = disk_with(400, {{350, 0, needle}});
        needle_run run(*disk, needle, [](memory_disk& d, recording_feedback& feedback) {
            d.after_io = [&feedback](int, uint64_t, uint64_t) {
                if (feedback.cancelFlag) *feedback.cancelFlag = true;
            };
        });
        EXPECT_FALSE(run.found);
        EXPECT_EQ(run.result.sector, 0u);
        EXPECT_EQ(run.feedback.stops, 1);
    }
    {
        // An unreadable sector ends the search without a match, after the sector error.
        auto disk = disk_with(400, {{350, 0, needle}});
        needle_run run(*disk, needle, [](memory_disk& d, recording_feedback&) { d.fail_read(200); });
        EXPECT_FALSE(run.found);
        EXPECT_EQ(run.feedback.sectorErrors, std::vector<uint64_t>{200});
    }
}

TEST(EditorSearch, CachedChangesAreSearched) {
    fixed_policy open(true);
    editor_scope scope(&open);
    auto disk = disk_with(8, {});
    de_cursor at(disk.get(), 6, 0);
    de_sector* s = scope.cache->create(at, true);
    const std::string word = "edit";
    for (uint32_t i = 0; i < word.size(); ++i) s->setByte(at, 40 + i, uint8_t(word[i]));
    de_search_params params;
    params.pattern.assign(word.begin(), word.end());
    de_cursor result;
    ASSERT_TRUE(de_search_range_in(*scope.cache, result, de_cursor(disk.get(), 0, 0), 7, params, false, nullptr));
    EXPECT_EQ(result.sector, 6u);
    EXPECT_EQ(result.offset, 40u);
    EXPECT_EQ(disk->sector(6)[40], '~') << "the disk itself is unchanged";
    scope.cache->release(at, true);
}

TEST(EditorSearch, TheScanAgreesWithStdSearchOnRandomData) {
    // Byte mode, with and without folding ASCII case, over a small alphabet so matches and near
    // matches are common; the table comes from the same code the range search uses.
    auto collator = root_collator();
    std::mt19937 random(61);
    const std::string alphabet = "abcABC";
    auto fold = [](uint8_t a, uint8_t b) { return std::tolower(a) == std::tolower(b); };
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> data(random() % 200);
        for (auto& b : data) b = uint8_t(alphabet[random() % alphabet.size()]);
        de_search_params params;
        params.pattern.resize(1 + random() % 6);
        for (auto& b : params.pattern) b = uint8_t(alphabet[random() % alphabet.size()]);
        params.ignoreCase = round % 2;
        de_build_skip_table(params, false, collator.get());
        const int64_t got = de_find_pattern(data.data(), data.size(), params.pattern.data(),
                                            uint32_t(params.pattern.size()), params.skipTable.data(), false);
        auto it = params.ignoreCase
                      ? std::search(data.begin(), data.end(), params.pattern.begin(), params.pattern.end(), fold)
                      : std::search(data.begin(), data.end(), params.pattern.begin(), params.pattern.end());
        const int64_t want = it == data.end() ? -1 : int64_t(it - data.begin());
        ASSERT_EQ(got, want) << "round " << round;
    }
}

TEST(EditorSearch, TheTableIsBuiltOnceUntilReset) {
    de_search_params params;
    params.pattern = {'a', 'b', 'a'};
    params.ignoreCase = false;
    de_build_skip_table(params, false, nullptr);
    ASSERT_EQ(params.skipTable.size(), 256u);
    EXPECT_EQ(params.skipTable['a'], 0);
    EXPECT_EQ(params.skipTable['b'], 1);
    EXPECT_EQ(params.skipTable['c'], 3);
    params.pattern = {'x'};
    de_build_skip_table(params, false, nullptr);
    EXPECT_EQ(params.skipTable['a'], 0) << "kept until reset";
    de_reset_skip_table(params);
    de_build_skip_table(params, false, nullptr);
    EXPECT_EQ(params.skipTable['x'], 0);
    EXPECT_EQ(params.skipTable['a'], 1);
}

} // namespace
