// Regions: the documented band structures, and thousands of random unions, subtractions and
// intersections of rectangles checked pixel by pixel against a plain bitmap of the same set.
#include "gr/region.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <vector>

namespace {

using Bands = std::vector<std::pair<std::pair<int, int>, std::vector<GrSpan>>>;

// Copies bands and spans into plain pairs and vectors, so one comparison checks the exact
// structure, empty bands included, which contains() cannot reveal.
Bands bands_of(const GrRegion& r) {
    Bands out;
    for (const GrBand& b : r.bands)
        out.push_back({{b.y0, b.y1}, b.spans});
    return out;
}

// Unites the rectangles in list order, starting from an empty region.
GrRegion rects(std::initializer_list<GrRect> list) {
    GrRegion r;
    for (const GrRect& rect : list)
        r.uniteRectangle(rect);
    return r;
}

// Sorted, contiguous bands; sorted, non-overlapping, non-empty spans.
void expect_invariants(const GrRegion& r) {
    for (std::size_t i = 0; i < r.bands.size(); ++i) {
        const GrBand& b = r.bands[i];
        EXPECT_LT(b.y0, b.y1);
        if (i) {
            EXPECT_EQ(r.bands[i - 1].y1, b.y0);
        }
        for (std::size_t k = 0; k < b.spans.size(); ++k) {
            EXPECT_LT(b.spans[k].x0, b.spans[k].x1);
            if (k) {
                // Equality is allowed here: {0, 10} and {10, 20} share no pixel because x1 is
                // exclusive, so they may stay two spans.
                EXPECT_LE(b.spans[k - 1].x1, b.spans[k].x0);
            }
        }
    }
}

TEST(Region, UnitingTwoRowsWithAGapKeepsAnEmptyBand) {
    GrRegion r = rects({{0, 0, 10, 10}, {0, 20, 10, 30}});
    EXPECT_EQ(bands_of(r), (Bands{{{0, 10}, {{0, 10}}}, {{10, 20}, {}}, {{20, 30}, {{0, 10}}}}));
    EXPECT_EQ(r.bounds(), (GrRect{0, 0, 10, 30}));
    EXPECT_FALSE(r.contains(5, 15));
}

TEST(Region, UnitingStackedRectanglesCoversBoth) {
    GrRegion r = rects({{0, 0, 10, 10}, {0, 10, 10, 20}});
    EXPECT_TRUE(r.contains(5, 15));
    EXPECT_EQ(r.bounds(), (GrRect{0, 0, 10, 20}));
}

TEST(Region, TouchingSpansStaySeparate) {
    GrRegion r = rects({{0, 0, 10, 10}, {10, 0, 20, 10}});
    EXPECT_EQ(bands_of(r), (Bands{{{0, 10}, {{0, 10}, {10, 20}}}}));
    // This row covers the same columns as the one above, but as the single span {0, 20} against
    // {0, 10} and {10, 20}, so the two bands stay apart.
    r.uniteRectangle({0, 10, 20, 20});
    EXPECT_EQ(r.bands.size(), 2u);
}

TEST(Region, AddSpanJoinsOverlapsOnly) {
    struct Case {
        std::vector<GrSpan> add;
        std::vector<GrSpan> expected;
    } cases[] = {
        {{{0, 10}, {5, 15}}, {{0, 15}}},
        {{{0, 10}, {20, 30}, {5, 25}}, {{0, 30}}},
        {{{0, 10}, {10, 20}}, {{0, 10}, {10, 20}}},
        {{{5, 10}, {0, 3}}, {{0, 3}, {5, 10}}},
        {{{5, 10}, {0, 7}}, {{0, 10}}},
        {{{0, 2}, {5, 7}, {3, 4}}, {{0, 2}, {3, 4}, {5, 7}}},
        {{{0, 2}, {5, 7}, {3, 6}}, {{0, 2}, {3, 7}}},
        {{{0, 2}, {5, 7}, {9, 12}, {1, 10}}, {{0, 12}}},
        {{{0, 20}, {3, 4}}, {{0, 20}}},
    };
    // Each case starts with a fresh band and adds its spans in the listed order. With {0, 2} and
    // {5, 7} present, adding {3, 6} overlaps only the second, so that one grows to {3, 7} and {0,
    // 2} is untouched.
    for (const Case& c : cases) {
        GrBand band(0, 1);
        for (const GrSpan& s : c.add)
            band.addSpan(s.x0, s.x1);
        EXPECT_EQ(band.spans, c.expected);
    }
}

TEST(Region, SubtractingFromItselfLeavesNoBands) {
    GrRegion r = rects({{0, 0, 10, 10}, {20, 5, 30, 15}});
    // The operand is the region itself, so subtract() must give the right result even while it
    // changes what it reads.
    r.subtract(r);
    EXPECT_TRUE(r.bands.empty());
}

TEST(Region, SubtractingTheMiddleSplitsBandsAndSpans) {
    GrRegion r(GrRect{0, 0, 10, 10});
    r.subtractRectangle({2, 2, 8, 8});
    EXPECT_EQ(bands_of(r), (Bands{{{0, 2}, {{0, 10}}}, {{2, 8}, {{0, 2}, {8, 10}}}, {{8, 10}, {{0, 10}}}}));
}

TEST(Region, SubtractingEverythingLeavesEmptyBands) {
    GrRegion r(GrRect{3, 4, 10, 10});
    r.subtractRectangle({0, 0, 20, 20});
    EXPECT_FALSE(r.notEmpty());
    // Bands remain although no pixel is covered, so emptiness has to be asked of notEmpty(), not
    // of bands.empty().
    EXPECT_NE(r.bands.size(), 0u);
    // Starting from -1 proves that firstPoint() writes 0, 0 for an empty region instead of leaving
    // its arguments alone.
    int x = -1, y = -1;
    r.firstPoint(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(r.bounds(), GrRect{});
    // A region of empty bands is replaced by the next rectangle united into it.
    r.uniteRectangle({1, 2, 3, 4});
    EXPECT_EQ(bands_of(r), (Bands{{{2, 4}, {{1, 3}}}}));
}

TEST(Region, IntersectingWithNothingEmptiesTheRegion) {
    GrRegion r(GrRect{0, 0, 10, 10});
    // x0 equals x1, so this rectangle has rows but no width.
    r.intersectRectangle({5, 5, 5, 9});
    EXPECT_FALSE(r.notEmpty());
    // The region must be filled again, or the next check would pass on what the first intersection
    // left.
    r.setRectangle({0, 0, 10, 10});
    r.intersectRectangle({0, 20, 10, 30});
    EXPECT_FALSE(r.notEmpty());
}

TEST(Region, TranslateMovesBandsAndSpans) {
    GrRegion r = rects({{0, 0, 10, 10}, {0, 20, 10, 30}});
    Bands before = bands_of(r);
    r.translate(0, 0);
    EXPECT_EQ(bands_of(r), before);
    r.translate(-3, 7);
    EXPECT_EQ(r.bounds(), (GrRect{-3, 7, 7, 37}));
    EXPECT_TRUE(r.contains(-3, 7));
    // Point (0, 20) was (3, 13) before the move, inside the gap between the two rows.
    EXPECT_FALSE(r.contains(0, 20));
}

TEST(Region, FirstPointIsTheTopLeftCoveredPixel) {
    // The top band is row 3 with span {5, 9}. The rows below reach further left, to x = 1, but the
    // topmost row decides, so the answer is (5, 3).
    GrRegion r = rects({{5, 3, 9, 4}, {1, 4, 9, 8}});
    int x, y;
    r.firstPoint(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 3);
    EXPECT_NE(r.findBand(3), nullptr);
    EXPECT_EQ(r.findBand(8), nullptr);
    EXPECT_EQ(r.findBand(2), nullptr);
}

// ---- against a brute-force pixel set ----

constexpr int Side = 48;
using Pixels = std::bitset<Side * Side>;

// Also samples a border two pixels wide around the square, where nothing may be covered, to catch
// regions that spill over the edges.
Pixels pixels_of(const GrRegion& r) {
    Pixels p;
    for (int y = -2; y < Side + 2; ++y)
        for (int x = -2; x < Side + 2; ++x) {
            bool in = r.contains(x, y);
            if (x < 0 || y < 0 || x >= Side || y >= Side)
                EXPECT_FALSE(in) << x << "," << y;
            else
                p[std::size_t(y * Side + x)] = in;
        }
    return p;
}

// An empty or inverted rectangle runs no loop iteration and gives the empty set.
Pixels pixels_of(const GrRect& r) {
    Pixels p;
    for (int y = std::max(r.y0, 0); y < std::min(r.y1, Side); ++y)
        for (int x = std::max(r.x0, 0); x < std::min(r.x1, Side); ++x)
            p[std::size_t(y * Side + x)] = true;
    return p;
}

GrRect bounds_of(const Pixels& p) {
    // Starts inside out so that the first pixel found sets all four edges: a lone pixel at (3, 4)
    // gives {3, 4, 4, 5}. With no pixel the zero rectangle is returned instead, as bounds() does
    // for an empty region.
    GrRect b{Side, Side, 0, 0};
    bool any = false;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            if (p[std::size_t(y * Side + x)]) {
                any = true;
                b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
            }
    return any ? b : GrRect{};
}

GrRect random_rect(std::mt19937& rng) {
    // Both ranges include their ends, so x = 48 or a size of 0 gives an empty rectangle.
    // Coordinates stay within 0 to Side, which the border check in pixels_of relies on.
    std::uniform_int_distribution<int> coord(0, Side), size(0, Side / 2);
    int x = coord(rng), y = coord(rng);
    // Now and then an empty or inverted rectangle.
    return {x, y, std::min(Side, x + size(rng)), std::min(Side, y + size(rng))};
}

class RegionRandom : public ::testing::TestWithParam<unsigned> {};

// Every operation is applied to a region and to its bitmap alike; the two finished regions are
// then combined in three ways and compared with the same bit operations.
TEST_P(RegionRandom, MatchesBruteForce) {
    std::mt19937 rng(GetParam());
    for (int round = 0; round < 60; ++round) {
        GrRegion a, b;
        Pixels pa, pb;
        std::uniform_int_distribution<int> count(0, 6), which(0, 2);
        // Two regions built by mixed operations, so they hold empty bands and split spans.
        for (GrRegion* r : {&a, &b}) {
            Pixels& p = r == &a ? pa : pb;
            // Counts down to and including 0, so each region gets one to seven operations.
            for (int k = count(rng); k >= 0; --k) {
                GrRect rect = random_rect(rng);
                switch (which(rng)) {
                case 0:
                    r->uniteRectangle(rect), p |= pixels_of(rect);
                    break;
                case 1:
                    r->subtractRectangle(rect), p &= ~pixels_of(rect);
                    break;
                default:
                    // Only k = 0, 3 or 6 intersects, since an intersection can wipe out most of
                    // what was built; the other values unite. The comma keeps region and bitmap
                    // updates in one statement under the unbraced if.
                    if (k % 3 == 0)
                        r->intersectRectangle(rect), p &= pixels_of(rect);
                    else
                        r->uniteRectangle(rect), p |= pixels_of(rect);
                }
                // Checked after each operation, so a failure stops at the first one that went
                // wrong.
                ASSERT_EQ(pixels_of(*r), p);
            }
        }
        GrRegion u, s, i;
        // The results are built in copies because a and b are needed unchanged as operands for all
        // three.
        u.assign(a);
        u.unite(b);
        s.assign(a);
        s.subtract(b);
        i.assign(a);
        i.intersect(b);
        for (const auto& [region, expected] :
             {std::pair<GrRegion*, Pixels>{&u, pa | pb}, {&s, pa & ~pb}, {&i, pa & pb}}) {
            expect_invariants(*region);
            ASSERT_EQ(pixels_of(*region), expected) << "seed " << GetParam() << " round " << round;
            EXPECT_EQ(region->notEmpty(), expected.any());
            // Bounds must fit the covered pixels tightly, so empty bands at the top or bottom must
            // not widen them.
            EXPECT_EQ(region->bounds(), bounds_of(expected));
            // An intersection writes every band it keeps, so no two neighbours hold the same spans.
            if (region == &i) {
                for (std::size_t k = 1; k < region->bands.size(); ++k)
                    EXPECT_FALSE(region->bands[k - 1].sameSpans(region->bands[k]));
            }
        }
        GrRegion moved;
        moved.assign(u);
        // Takes the region partly outside the square, to y = -2 at the lowest, so it is compared
        // only after moving back.
        moved.translate(3, -2);
        moved.translate(-3, 2);
        EXPECT_EQ(pixels_of(moved), pa | pb);
    }
}

// The end of the range is exclusive: seeds 1 to 40, with 60 rounds each.
INSTANTIATE_TEST_SUITE_P(Seeds, RegionRandom, ::testing::Range(1u, 41u));

} // namespace
