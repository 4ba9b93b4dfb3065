// Lines, polygons and arcs at every depth, checked against properties any rasteriser must give
// (end points, 8-connectedness, pixel counts, convex interiors, bounding boxes) and against the
// documented pixel sets.
#include "tests/gr/canvas.h"

#include <cmath>
#include <map>
#include <random>
#include <set>

namespace {

using Points = std::set<std::pair<int, int>>;

// Collects the non-black pixels as (x, y) pairs. As sets, drawings can be compared whole, whatever
// order the pixels were written in. It relies on a black canvas and a drawing colour that does not
// round to 0.
Points lit(const Canvas& canvas) {
    Points p;
    auto words = canvas.words();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (words[std::size_t(y) * canvas.width() + x]) p.insert({x, y});
    return p;
}

// A black canvas drawing in white.
struct WhiteCanvas : Canvas {
    // The Canvas base is built first, so its context `c` is ready for use here.
    WhiteCanvas(int depth, int w, int h) : Canvas(depth, w, h) { c->setForeground(0xFFFFFF); }
};

// The parameter is the colour depth. Expectations are about which pixels are lit, so they are the
// same for all depths.
class Shape : public ::testing::TestWithParam<int> {};

// Both end points belong to a line, and the direction does not change the pixels. From (0,0) to
// (3,1) the ideal height is 1/3 at x = 1 and 2/3 at x = 2, which round to rows 0 and 1.
TEST_P(Shape, DocumentedLines) {
    struct Case {
        int x0, y0, x1, y1;
        Points expected;
    } cases[] = {
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {5, 5, 5, 5, {{5, 5}}},
        {2, 6, 2, 3, {{2, 3}, {2, 4}, {2, 5}, {2, 6}}},
        {6, 2, 1, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}},
    };
    for (const Case& c : cases) {
        WhiteCanvas cv(GetParam(), 10, 10);
        cv.c->drawLine(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(lit(cv), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST_P(Shape, RandomLinesHaveTheRasterProperties) {
    std::mt19937 rng(GetParam());
    for (int i = 0; i < 150; ++i) {
        WhiteCanvas cv(GetParam(), 40, 40);
        int x0 = int(rng() % 40), y0 = int(rng() % 40), x1 = int(rng() % 40), y1 = int(rng() % 40);
        cv.c->drawLine(x0, y0, x1, y1);
        Points p = lit(cv);
        // Both end points, one pixel per step of the longer axis, 8-connected, inside the box.
        EXPECT_TRUE(p.count({x0, y0}) && p.count({x1, y1}));
        // The longer axis sets the count: (0,0) to (3,1) has max(3, 1) + 1 = 4 pixels, and a
        // single point has 1.
        EXPECT_EQ(p.size(), std::size_t(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1));
        for (auto [x, y] : p) {
            EXPECT_TRUE(x >= std::min(x0, x1) && x <= std::max(x0, x1) && y >= std::min(y0, y1) &&
                        y <= std::max(y0, y1));
            // A line of one pixel has no neighbour to find, so it passes at once.
            bool neighbour = p.size() == 1;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && p.count({x + dx, y + dy})) neighbour = true;
            EXPECT_TRUE(neighbour);
            // Within one pixel of the ideal line.
            double len = std::hypot(x1 - x0, y1 - y0);
            // The cross product divided by the length is the distance to the ideal line. For (0,0)
            // to (3,1), pixel (1,0) gives 1 / sqrt(10), about 0.32. A zero-length line would
            // divide by zero.
            if (len > 0) {
                EXPECT_LE(std::abs(double(x - x0) * (y1 - y0) - double(y - y0) * (x1 - x0)) / len, 1.0);
            }
        }
        // The reverse line covers the same pixels.
        WhiteCanvas back(GetParam(), 40, 40);
        back.c->drawLine(x1, y1, x0, y0);
        EXPECT_EQ(lit(back), p);
        // A clipped line is the same line cut to the clip.
        WhiteCanvas clipped(GetParam(), 40, 40);
        GrRect clip{5, 8, 30, 33};
        clipped.c->setClipRegion(GrRegion(clip));
        clipped.c->drawLine(x0, y0, x1, y1);
        // The expected set is the unclipped line filtered by the half-open clip. Redrawing from
        // cut end points would not do, as the new slope could round to other pixels.
        Points cut;
        for (auto [x, y] : p)
            if (x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1) cut.insert({x, y});
        EXPECT_EQ(lit(clipped), cut);
    }
}

TEST_P(Shape, LineStippleFollowsSurfaceCoordinates) {
    WhiteCanvas cv(GetParam(), 16, 4);
    // 0x55 sets the even bits, so even surface columns are drawn.
    const uint8_t every_other[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    cv.c->setStipple(every_other, 0, 0, true);
    cv.c->setOrigin(1, 0);
    cv.c->drawLine(0, 1, 14, 1); // surface columns 1-15
    // The line covers surface columns 1-15 and lights 2, 4, up to 14. If the pattern followed
    // context coordinates or began with the line, the odd columns would be lit instead.
    Points expected;
    for (int x = 2; x <= 15; x += 2)
        expected.insert({x, 1});
    EXPECT_EQ(lit(cv), expected);
}

TEST_P(Shape, DocumentedPolygons) {
    WhiteCanvas cv(GetParam(), 10, 10);
    // Row y holds columns 0 to 3 - y, so the rows have 4, 3, 2 and 1 pixels. Pixels on the slanted
    // edge and in row 4 stay dark.
    const int16_t triangle[] = {0, 0, 4, 0, 0, 4};
    cv.c->fillPolygon(triangle, 3);
    Points expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x <= 3 - y; ++x)
            expected.insert({x, y});
    EXPECT_EQ(lit(cv), expected);
    WhiteCanvas two(GetParam(), 10, 10);
    // Two points enclose no area, so nothing is drawn.
    two.c->fillPolygon(triangle, 2);
    EXPECT_TRUE(lit(two).empty());
}

TEST_P(Shape, RandomConvexPolygonsFillTheirInterior) {
    std::mt19937 rng(GetParam() * 31);
    for (int i = 0; i < 80; ++i) {
        // Points on a circle in angular order make a convex polygon; either direction.
        const int n = 3 + int(rng() % 6);
        std::vector<double> angles(n);
        for (auto& a : angles)
            a = double(rng() % 3600) / 3600.0 * 2 * M_PI;
        std::sort(angles.begin(), angles.end());
        if (rng() & 1) std::reverse(angles.begin(), angles.end());
        std::vector<int16_t> pts;
        // The centre lies in 20-29 and the radius in 5-18, so coordinates stay within 2-47 and the
        // 50x50 canvas never cuts the polygon.
        const double cx = 20 + rng() % 10, cy = 20 + rng() % 10, radius = 5 + rng() % 14;
        for (double a : angles) {
            pts.push_back(int16_t(std::lround(cx + radius * std::cos(a))));
            pts.push_back(int16_t(std::lround(cy + radius * std::sin(a))));
        }
        WhiteCanvas cv(GetParam(), 50, 50);
        cv.c->fillPolygon(pts.data(), n);
        Points p = lit(cv);
        // The starting values lie outside the possible 2-47, so the first vertex replaces them.
        int xmin = 99, xmax = -1, ymin = 99, ymax = -1;
        for (int k = 0; k < n; ++k) {
            xmin = std::min(xmin, int(pts[2 * k]));
            xmax = std::max(xmax, int(pts[2 * k]));
            ymin = std::min(ymin, int(pts[2 * k + 1]));
            ymax = std::max(ymax, int(pts[2 * k + 1]));
        }
        // Nothing outside the bounding box (the right and bottom edges stay unfilled).
        for (auto [x, y] : p)
            EXPECT_TRUE(x >= xmin && x < xmax && y >= ymin && y < ymax) << x << "," << y;
        // Every pixel well inside the polygon is filled: a point at least 1.5 pixels inside every edge.
        double area2 = 0;
        // The shoelace sum gives twice the signed area. Its sign tells which way round the points
        // run.
        for (int k = 0; k < n; ++k) {
            int j = (k + 1) % n;
            area2 += double(pts[2 * k]) * pts[2 * j + 1] - double(pts[2 * j]) * pts[2 * k + 1];
        }
        // The sum is a whole number, so below 1 means 0: the points enclose no area and there is
        // no inside to test.
        if (std::abs(area2) < 1) continue;
        // Multiplying by the direction makes distances positive on the inner side for either point
        // order.
        const double orient = area2 > 0 ? 1 : -1;
        for (int y = ymin; y <= ymax; ++y)
            for (int x = xmin; x <= xmax; ++x) {
                bool deep = true;
                for (int k = 0; k < n && deep; ++k) {
                    int j = (k + 1) % n;
                    double ex = pts[2 * j] - pts[2 * k], ey = pts[2 * j + 1] - pts[2 * k + 1];
                    double len = std::hypot(ex, ey);
                    // Angles may repeat or round to the same pixel. Such an edge has no direction,
                    // and its zero length would be a divisor below.
                    if (len == 0) continue;
                    // Signed distance from the edge's line. In the triangle (0,0), (4,0), (0,4),
                    // point (1,1) is 4 * 1 / 4 = 1 from the top edge, too close to count as deep.
                    double dist = orient * (ex * (y - pts[2 * k + 1]) - ey * (x - pts[2 * k])) / len;
                    if (dist < 1.5) deep = false;
                }
                if (deep) {
                    EXPECT_TRUE(p.count({x, y})) << "interior " << x << "," << y << " polygon " << i;
                }
            }
        // Each row is one run: a convex fill has no holes.
        std::map<int, std::pair<int, int>> rows;
        for (auto [x, y] : p) {
            // A new row starts as the one-pixel run (x, x); an existing row keeps its run and is
            // widened below.
            auto& r = rows.try_emplace(y, x, x).first->second;
            r.first = std::min(r.first, x);
            r.second = std::max(r.second, x);
        }
        // Each row's run is counted from its first to its last lit column. A gap makes the sum
        // exceed the lit pixels: columns 3, 4 and 6 give 4 against 3.
        std::size_t count = 0;
        for (auto& [y, r] : rows)
            count += std::size_t(r.second - r.first + 1);
        EXPECT_EQ(count, p.size());
    }
}

TEST_P(Shape, PolygonWalkEndsOnAnyPointOrder) {
    // Not convex, repeated and collinear points: the chain walks still end.
    const int16_t star[] = {10, 0, 12, 18, 0, 6, 20, 6, 8, 18, 10, 0, 10, 0, 30, 30, -5, 30};
    WhiteCanvas cv(GetParam(), 32, 32);
    cv.c->fillPolygon(star, 9);
    // All points share row 5, so the polygon has no height.
    const int16_t flat[] = {0, 5, 10, 5, 20, 5, 5, 5};
    cv.c->fillPolygon(flat, 4);
    // No pixels are checked. The test passes by getting here, and fails by hanging or crashing.
    SUCCEED();
}

TEST_P(Shape, DocumentedArcs) {
    WhiteCanvas ring(GetParam(), 4, 4);
    // Angles are in 1/64 degree, so 23040 is a full turn. A width and height of 2 light a ring 3
    // pixels across, as the outline includes both far edges.
    ring.c->drawArc(0, 0, 2, 2, 0, 23040);
    Points expected;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (x != 1 || y != 1) expected.insert({x, y});
    EXPECT_EQ(lit(ring), expected);

    // The box gives an outline over columns 2-20 and rows 2-16, centred on (11,9).
    auto arc = [&](int start, int extent) {
        WhiteCanvas cv(GetParam(), 24, 24);
        cv.c->drawArc(2, 2, 18, 14, start, extent);
        return lit(cv);
    };
    // A negative extent runs backwards: from 90 degrees back by 90 covers the same arc as 0 to 90.
    // Next, a start of -1 degree equals 359, and an extent beyond a full turn in either direction
    // draws one whole outline.
    EXPECT_EQ(arc(5760, -5760), arc(0, 5760));
    EXPECT_EQ(arc(-64, 3000), arc(23040 - 64, 3000));
    Points whole = arc(0, 23040);
    EXPECT_EQ(arc(1234, 23040), whole);
    EXPECT_EQ(arc(777, -30000), whole);
    // The top-right quarter stays in the top-right quadrant.
    for (auto [x, y] : arc(0, 5760))
        EXPECT_TRUE(x >= 11 && y <= 9) << x << "," << y;
    // The whole outline is symmetric and holds the four extreme points.
    for (auto pt : {std::pair{2, 9}, {20, 9}, {11, 2}, {11, 16}})
        EXPECT_TRUE(whole.count(pt)) << pt.first << "," << pt.second;
}

TEST_P(Shape, PieFillStaysInsideTheOutline) {
    WhiteCanvas outline(GetParam(), 12, 12);
    outline.c->drawArc(0, 0, 10, 10, 0, 23040);
    WhiteCanvas fill(GetParam(), 12, 12);
    fill.c->fillArc(0, 0, 10, 10, 0, 23040);
    Points o = lit(outline), f = lit(fill);
    EXPECT_FALSE(f.empty());
    // Outline and fill share no pixel, yet the fill reaches columns 1 and 9, right beside the
    // outline's columns 0 and 10.
    for (auto pt : f)
        EXPECT_FALSE(o.count(pt)) << pt.first << "," << pt.second;
    EXPECT_TRUE(f.count({1, 5}) && f.count({9, 5}) && f.count({5, 5}));
    // A quarter pie: its straight sides are filled, nothing outside its quadrant.
    WhiteCanvas quarter(GetParam(), 24, 24);
    quarter.c->fillArc(0, 0, 20, 20, 0, 5760);
    Points q = lit(quarter);
    EXPECT_TRUE(q.count({10, 9}) && q.count({15, 9}) && q.count({10, 4}));
    for (auto [x, y] : q)
        EXPECT_TRUE(x >= 10 && y <= 10) << x << "," << y;
    // A partial pie within one quadrant fills the area between its rays.
    WhiteCanvas slice(GetParam(), 44, 44);
    // The slice runs from 10 to 50 degrees around (20,20). Point (30,14) lies at about 31 degrees,
    // (35,19) at about 4 and (21,3) at about 87. All three are within the radius of 20, so the
    // rays alone decide.
    slice.c->fillArc(0, 0, 40, 40, 640, 2560);
    Points s = lit(slice);
    EXPECT_TRUE(s.count({30, 14}));
    EXPECT_FALSE(s.count({35, 19}));
    EXPECT_FALSE(s.count({21, 3}));
}

TEST_P(Shape, NarrowAndDegenerateEllipsesEnd) {
    struct Case {
        int w, h, start, extent;
    } cases[] = {{1, 60, 0, 23040},      {2, 60, 0, 23040},  {3, 61, 100, 20000}, {60, 1, 0, 23040},
                 {0, 0, 0, 23040},       {-5, 10, 0, 23040}, {1, 1000, 0, 23040}, {400, 2, 0, 23040},
                 {1 << 20, 3, 0, 23040}, {5, 5, 0, 0}};
    // The sizes include zero, negative, very thin and very large ones, where a walk along the
    // outline has few or no steps on one axis. Returning from the calls is the whole test.
    for (const Case& c : cases) {
        WhiteCanvas cv(GetParam(), 64, 64);
        cv.c->drawArc(2, 2, c.w, c.h, c.start, c.extent);
        cv.c->fillArc(2, 2, c.w, c.h, c.start, c.extent);
        // A partial pie is added for each size, so the straight sides are also exercised where the
        // case itself is a full turn.
        cv.c->fillArc(2, 2, c.w, c.h, c.start + 2000, 3000);
    }
    SUCCEED();
}

INSTANTIATE_TEST_SUITE_P(Depths, Shape, ::testing::ValuesIn(AllDepths), depth_name);

} // namespace
