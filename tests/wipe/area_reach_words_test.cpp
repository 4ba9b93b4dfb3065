// The words that say how far the passes of an area's wipe went, for areas of every shape: a pass's
// reach is told within the area's own sectors (the size its name gives), the unused sectors beside
// it that the wipe writes too are told apart where they did not fare as the own sectors' words let
// one think, and every pass and every check that did not begin is named.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/support/text_support.h"
#include "tests/wipe/catalogue_said.h"
#include "wipe/wipe_run_words.h"

namespace area_reach_words_test {

using wipe_catalogue_texts::n;
using wipe_catalogue_texts::said;
using wipe_catalogue_texts::t;

std::string size_of(uint64_t sectors) {
    return utf8(format_size(double(sectors) * 512, SIZE_AUTO));
}
std::string joined(const std::vector<std::string>& parts) {
    std::string text = parts.at(0);
    for (size_t i = 1; i < parts.size(); ++i)
        text = said(1784, {t(text), t(parts[i])});
    return text;
}

// A pass: whether it is a check, and the runs of sectors it went over.
struct pass_went {
    bool verify;
    std::vector<std::pair<uint64_t, uint64_t>> runs;
};

struct reach_case {
    const char* name;
    uint64_t first, count, own_first, own_count;
    std::vector<pass_went> passes;
    bool formatted_over;
    std::string expected;
};

wipe_area_report area_of(const reach_case& c) {
    wipe_area_report area;
    area.first = c.first;
    area.count = c.count;
    area.own_first = c.own_first;
    area.own_count = c.own_count;
    area.formatted_over = c.formatted_over;
    for (const pass_went& p : c.passes) {
        wipe_pass_reach reach;
        reach.verify = p.verify;
        for (const auto& [first, count] : p.runs)
            reach.covered.add(first, count);
        area.passes.push_back(reach);
    }
    return area;
}

const pass_went none{false, {}}, no_check{true, {}};

TEST(area_reach_words, tell_each_pass_within_the_areas_own_sectors_and_name_what_did_not_begin) {
    if (said(1777).empty()) GTEST_SKIP() << "the catalogue was not built";
    // A logical partition of 44 MB from 96256 on, the 496 unused sectors before it written too.
    const uint64_t L = 96256, LC = 90112, LU = 95760;
    // A partition of 8192 sectors from 2048 on, the 29 unused sectors after it written too.
    const uint64_t P = 2048, PC = 8192;
    const reach_case cases[] = {
        {"the first pass stopped in the partition, past the unused sectors before it",
         LU, LC + 496, L, LC, {{false, {{LU, 124048 - LU}}}, none, none, no_check}, false,
         joined({said(1778, {t(size_of(124048 - L)), t(size_of(LC)), n(0)}), said(1782, {n(2), n(2), n(3)}),
                 said(1881, {n(1), n(1), n(1)})})},
        {"the first pass stopped among the unused sectors before the partition",
         LU, LC + 496, L, LC, {{false, {{LU, 200}}}, none, none, no_check}, false,
         joined({said(1777), said(1782, {n(2), n(2), n(3)}),
                 said(1880, {t("part"), n(496), n(200), n(1), n(0), t("write")}), said(1881, {n(1), n(1), n(1)})})},
        {"the first pass failed among the unused sectors before the partition, blocks further on in flight",
         LU, LC + 496, L, LC, {{false, {{LU, 200}, {L + 4096, 2048}}}, none, none, no_check}, false,
         joined({said(1971, {n(2048)}), said(1782, {n(2), n(2), n(3)}),
                 said(1880, {t("part"), n(496), n(200), n(1), n(0), t("write")}), said(1881, {n(1), n(1), n(1)})})},
        {"the first pass went over the partition but not all the unused sectors after it",
         P, PC + 29, P, PC, {{false, {{P, PC + 8}}}, none, no_check}, false,
         joined({said(1779, {n(1)}), said(1782, {n(1), n(2), n(2)}),
                 said(1880, {t("part"), n(29), n(8), n(1), n(0), t("write")}), said(1881, {n(1), n(1), n(1)})})},
        {"the second pass stopped in the partition: the share is of its own size",
         P, PC + 29, P, PC, {{false, {{P, PC + 29}}}, {false, {{P, 4352}}}, no_check}, false,
         joined({said(1779, {n(1)}), said(1781, {n(2), n(2), n(53), t(size_of(4352)), t(size_of(PC))}),
                 said(1881, {n(1), n(1), n(1)})})},
        {"a check after each pass, stopped in the second pass",
         P, PC, P, PC, {{false, {{P, PC}}}, {true, {{P, PC}}}, {false, {{P, 1000}}}, no_check}, false,
         joined({said(1779, {n(1)}), said(1781, {n(2), n(2), n(12), t(size_of(1000)), t(size_of(PC))}),
                 said(1882, {n(1)}), said(1881, {n(1), n(2), n(2)})})},
        {"two checks, the second stopped part way",
         P, PC, P, PC, {{false, {{P, PC}}}, {true, {{P, PC}}}, {true, {{P, 2048}}}}, false,
         joined({said(1780, {n(1)}), said(1882, {n(1)}),
                 said(1783, {t("part"), n(2), n(2), n(25), t(size_of(2048)), t(size_of(PC))})})},
        {"the check stopped among the unused sectors after the partition",
         P, PC + 29, P, PC, {{false, {{P, PC + 29}}}, {true, {{P, PC + 3}}}}, false,
         joined({said(1780, {n(1)}), said(1783, {t("all")}),
                 said(1880, {t("part"), n(29), n(3), n(1), n(0), t("check")})})},
        {"every pass, no check", P, PC, P, PC, {{false, {{P, PC}}}, no_check}, false,
         joined({said(1780, {n(1)}), said(1783, {t("none")})})},
        {"every pass and check, then a format began", P, PC, P, PC, {{false, {{P, PC}}}, {true, {{P, PC}}}}, true,
         joined({said(1780, {n(1)}), said(1884)})},
        {"nothing began", LU, LC + 496, L, LC, {none, none, none, no_check}, false, said(1777)},
    };
    for (const reach_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8(areaReachText(area_of(c))), c.expected);
    }
}

} // namespace area_reach_words_test
