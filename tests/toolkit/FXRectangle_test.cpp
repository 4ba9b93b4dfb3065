// Rectangles and regions: the in-place and new-value set operations, the stream form, and geometry
// that crosses the 16-bit range, which is clamped instead of wrapping round.
#include "tests/toolkit/png_bytes.h"
#include "toolkit/FXRectangle.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXStream.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it must stay in the global namespace
// beside FXRectangle, outside the unnamed one below. Failed comparisons then show the four fields
// instead of raw bytes.
void PrintTo(const FXRectangle& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

namespace {

// Both operations change r and return it, so each line starts from the previous result and each
// shrink must undo the grow before it. The four-value form takes left, right, top, bottom: grow(1,
// 2, 3, 4) moves x by 1 and widens by 1 + 2, moves y by 3 and heightens by 3 + 4.
TEST(FXRectangle, GrowAndShrink) {
    FXRectangle r(10, 20, 30, 40);
    EXPECT_EQ(r.grow(2), FXRectangle(8, 18, 34, 44));
    EXPECT_EQ(r.shrink(2), FXRectangle(10, 20, 30, 40));
    EXPECT_EQ(r.grow(1, 3), FXRectangle(9, 17, 32, 46));
    EXPECT_EQ(r.shrink(1, 3), FXRectangle(10, 20, 30, 40));
    EXPECT_EQ(r.grow(1, 2, 3, 4), FXRectangle(9, 17, 33, 47));
    EXPECT_EQ(r.shrink(1, 2, 3, 4), FXRectangle(10, 20, 30, 40));
}

TEST(FXRectangle, IntersectInPlaceClearsWhenApart) {
    FXRectangle a(0, 0, 10, 10);
    a *= FXRectangle(20, 20, 5, 5);
    EXPECT_EQ(a, FXRectangle(0, 0, 0, 0));
    FXRectangle b(0, 0, 10, 10);
    EXPECT_EQ(b.intersect(FXRectangle(5, 6, 10, 10)), FXRectangle(5, 6, 5, 4));
}

// Unlike *=, the operator returns the raw difference of the edges: the larger left edge is 20, the
// smaller right edge 10, so the width is -10. Callers have to treat a negative size as no overlap.
TEST(FXRectangle, IntersectionValueIsNotCleared) {
    EXPECT_EQ(FXRectangle(0, 0, 10, 10) * FXRectangle(20, 20, 5, 5), FXRectangle(20, 20, -10, -10));
}

TEST(FXRectangle, Union) {
    FXRectangle empty;
    empty += FXRectangle(5, 5, 2, 2);
    EXPECT_EQ(empty, FXRectangle(5, 5, 2, 2));
    FXRectangle a(5, 5, 2, 2);
    a += FXRectangle(0, 0, 0, 3); // empty: no change
    EXPECT_EQ(a, FXRectangle(5, 5, 2, 2));
    a += FXRectangle(-1, 8, 1, 1);
    EXPECT_EQ(a, FXRectangle(-1, 5, 8, 4));
    // The + operator has no special case for an empty operand, so the point (0, 0) stretches the
    // result, whereas += above ignored it.
    EXPECT_EQ(FXRectangle(0, 0, 0, 0) + FXRectangle(5, 5, 2, 2), FXRectangle(0, 0, 7, 7));
}

// Geometry past the 16-bit fields stops at their edge instead of wrapping to the other side.
TEST(FXRectangle, ClampedAtTheSixteenBitEdges) {
    // The operation receives a copy, so the in-place ones leave start untouched.
    struct Case {
        const char* what;
        FXRectangle start;
        FXRectangle (*op)(FXRectangle);
        FXRectangle expected;
    };
    // The position is clamped first and the size is then measured from it, which keeps the far
    // edge in place. Growing {-32000, 0, 100, 10} by 1000 puts the left edge at -33000, cut to
    // -32768; the right edge is -30900, so the width is 1868 and not 2100.
    const Case cases[] = {
        {"grow wide", {0, 0, 30000, 10}, [](FXRectangle r) { return r.grow(5000); }, {-5000, -5000, 32767, 10010}},
        {"grow past the left edge", {-32000, 0, 100, 10}, [](FXRectangle r) { return r.grow(1000); },
         {-32768, -1000, 1868, 2010}},
        {"shrink past the right edge", {32000, 0, 100, 10}, [](FXRectangle r) { return r.shrink(2000, 0); },
         {32767, 0, -2667, 10}},
        {"union spanning the range", {-30000, 0, 10, 10},
         [](FXRectangle r) { return r += FXRectangle(30000, 0, 10, 10); }, {-30000, 0, 32767, 10}},
        {"union value spanning the range", {-30000, 0, 10, 10},
         [](FXRectangle r) { return r + FXRectangle(30000, 0, 2767, 10); }, {-30000, 0, 32767, 10}},
        {"intersection far apart", {-32768, -32768, 10, 10},
         [](FXRectangle r) { return r * FXRectangle(32000, 32000, 767, 767); }, {32000, 32000, -32768, -32768}},
        {"constructed out of range", {}, [](FXRectangle) { return FXRectangle(-70000, 70000, 40000, -40000); },
         {-32768, 32767, 32767, -32768}},
        {"grow by a huge amount", {0, 0, 1, 1}, [](FXRectangle r) { return r.grow(0x7FFFFFFF); },
         {-32768, -32768, 32767, 32767}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.op(c.start), c.expected) << c.what;
}

TEST(FXRectangle, StreamsFourTwoByteValues) {
    FXMemoryStream out;
    out.open(FXStreamSave);
    out << FXRectangle(-1, 2, 300, 4);
    // Four fields of two bytes each; the -1 also checks that the sign survives the round trip.
    EXPECT_EQ(out.position(), 8);
    std::string saved = saved_bytes(out);
    FXMemoryStream in;
    in.open(FXStreamLoad, reinterpret_cast<FXuchar*>(saved.data()), saved.size());
    FXRectangle r;
    in >> r;
    EXPECT_EQ(r, FXRectangle(-1, 2, 300, 4));
    in.close();
}

TEST(FXRegion, RectangleContainment) {
    FXRegion r(0, 0, 10, 10);
    EXPECT_FALSE(r.contains(0, 0, 10, 10)); // (10, 10) lies outside
    // The rectangle form tests the far corner (x + w, y + h) as a point that must lie inside, so 9
    // is the largest size that fits a region of 10.
    EXPECT_TRUE(r.contains(0, 0, 9, 9));
    EXPECT_TRUE(r.contains(9, 9));
    EXPECT_FALSE(r.contains(10, 5));
    EXPECT_TRUE(FXRegion(5, 5, 0, 3).empty());
    EXPECT_TRUE(FXRegion().empty());
}

TEST(FXRegion, OrderOfBuildingDoesNotMatter) {
    FXRegion a, b;
    a += FXRegion(0, 0, 5, 5);
    a += FXRegion(3, 3, 5, 5);
    b += FXRegion(3, 3, 5, 5);
    b += FXRegion(0, 0, 5, 5);
    EXPECT_TRUE(a == b);
    // Both have the same bounding box, but the two squares leave corners such as (7, 0) uncovered,
    // so equality has to compare the shape and not only the bounds.
    EXPECT_FALSE(a == FXRegion(0, 0, 8, 8));
}

TEST(FXRegion, SetOperations) {
    const FXRegion a(0, 0, 4, 4), b(2, 2, 4, 4);
    FXRectangle box;
    (a + b).bounds(box);
    EXPECT_EQ(box, FXRectangle(0, 0, 6, 6));
    (a * b).bounds(box);
    EXPECT_EQ(box, FXRectangle(2, 2, 2, 2));
    const FXRegion diff = a - b;
    EXPECT_TRUE(diff.contains(0, 0));
    EXPECT_FALSE(diff.contains(2, 2));
    const FXRegion sym = a ^ b;
    EXPECT_TRUE(sym.contains(0, 0));
    EXPECT_TRUE(sym.contains(5, 5));
    EXPECT_FALSE(sym.contains(3, 3));
    EXPECT_TRUE(sym == (a - b) + (b - a));
    FXRegion c(a);
    // The operand is also the target, so the result must not be built over bands that are still
    // being read.
    c ^= c;
    EXPECT_TRUE(c.empty());
    // box still holds the intersection's bounds, so the zeros prove that an empty region writes
    // its result.
    FXRegion().bounds(box);
    EXPECT_EQ(box, FXRectangle(0, 0, 0, 0));
}

TEST(FXRegion, CopiesOwnTheirBands) {
    FXRegion a(0, 0, 4, 4);
    FXRegion b(a);
    FXRegion c;
    c = a;
    a.offset(10, 10);
    EXPECT_TRUE(b.contains(0, 0));
    EXPECT_TRUE(c.contains(0, 0));
    EXPECT_FALSE(a.contains(0, 0));
    EXPECT_TRUE(a.contains(10, 10));
    // Self-assignment must not release the bands before copying them.
    c = c;
    EXPECT_TRUE(c.contains(3, 3));
}

// Offsets and sizes near the end of int never wrap: what would leave the coordinate range is cut.
TEST(FXRegion, HugeGeometryIsClamped) {
    // In wrapping 32-bit arithmetic the right edge would come out negative, and a region with its
    // edges swapped would then cover (0, 0).
    FXRegion wide(0x7FFFFF00, 0, 0x7FFFFFFF, 1);
    EXPECT_FALSE(wide.contains(0, 0));
    FXRegion r(0, 0, 10, 10);
    // Two wrapped moves would add up to -2 and bring the region back almost to where it began; cut
    // at the edge, nothing of it is left.
    r.offset(0x7FFFFFFF, 0);
    r.offset(0x7FFFFFFF, 0);
    EXPECT_TRUE(r.empty());
    FXRegion s(0, 0, 10, 10);
    s.offset(-100, -100);
    s.offset(100, 100);
    EXPECT_TRUE(s == FXRegion(0, 0, 10, 10));
    // 5 + 0x7FFFFFFF does not fit an int; a wrapped, negative corner must not make the answer
    // true.
    EXPECT_FALSE(FXRegion(0, 0, 10, 10).contains(5, 5, 0x7FFFFFFF, 0x7FFFFFFF));
}

} // namespace
