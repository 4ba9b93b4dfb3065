// Clip regions of the graphics layer: a set of pixels kept as horizontal bands of spans.
// Window shapes, visible parts, the painted part of the screen, every drawing context's clip and
// the argument of region fills are all GrRegions. Intervals are half-open: a band covers rows
// [y0, y1), a span columns [x0, x1).
//
// Invariants kept by every operation: bands are sorted and contiguous (a gap inside a region is a
// band without spans); spans of a band are sorted and do not overlap (they may touch); a band may
// have no spans, so "empty" means no band holds a span, not that there are no bands.
#pragma once

#include <cstddef>
#include <vector>

struct GrRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // x1, y1 exclusive
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const GrRect&) const = default;
};

// The intersection of two rectangles (empty when they do not meet).
GrRect GrIntersectRect(const GrRect& a, const GrRect& b);

// Coordinates that reach the pixels of a context stay well inside int: origins are kept within
// +-GrCoordLimit, surfaces are smaller than GrCoordLimit * 2, and sums of a drawing coordinate and an
// origin are formed in 64 bits and clamped with GrClampCoord before they become region coordinates.
constexpr int GrCoordLimit = 1 << 29;
inline int GrClampCoord(long long v) {
    return v < -2LL * GrCoordLimit ? -2 * GrCoordLimit : v > 2LL * GrCoordLimit ? 2 * GrCoordLimit : int(v);
}
// A rectangle moved by (dx, dy), clamped.
inline GrRect GrMoveRect(const GrRect& r, long long dx, long long dy) {
    return {GrClampCoord(r.x0 + dx), GrClampCoord(r.y0 + dy), GrClampCoord(r.x1 + dx),
            GrClampCoord(r.y1 + dy)};
}

struct GrSpan {
    int x0, x1;
    bool operator==(const GrSpan&) const = default;
};

class GrBand {
public:
    int y0 = 0, y1 = 0;
    std::vector<GrSpan> spans;

    GrBand() = default;
    GrBand(int top, int bottom) : y0(top), y1(bottom) {}

    // Adds [a, b) to the spans; overlapping spans are joined, spans that only touch are not.
    void addSpan(int a, int b);
    void uniteSpans(const GrBand& other);
    void subtractSpans(const GrBand& other);
    void intersectSpans(const GrBand& other);

    void copy(const GrBand& other);
    // First span's x0 and last span's x1, or 0 and 0.
    void extent(int& x0, int& x1) const;
    void shift(int dx);
    bool sameSpans(const GrBand& other) const { return spans == other.spans; }

    // The last span with x0 <= x, or -1; `inside` tells whether x < its x1.
    int lastSpanStartingAtOrBefore(int x, bool* inside = nullptr) const;
    // The first span with x1 > x, or the span count.
    int firstSpanEndingAfter(int x) const;
};

class GrRegion {
public:
    std::vector<GrBand> bands;

    GrRegion() = default;
    explicit GrRegion(const GrRect& r) { setRectangle(r); }

    void init() { bands = {}; }
    void clear() { bands = {}; }
    void assign(const GrRegion& other);

    void setRectangle(const GrRect& r);
    void uniteRectangle(const GrRect& r);
    void subtractRectangle(const GrRect& r);
    void intersectRectangle(const GrRect& r);

    void unite(const GrRegion& other);
    void subtract(const GrRegion& other);
    void intersect(const GrRegion& other);
    void translate(int dx, int dy);

    // This region moved by (dx, dy) and cut to `limit` (given after the move), without forming
    // coordinates outside int on the way: the cut is made first, in the region's own coordinates.
    void moveInto(int dx, int dy, const GrRegion& limit);

    // Bounding rectangle of the covered pixels; all four 0 when nothing is covered.
    GrRect bounds() const;
    bool notEmpty() const;
    bool contains(int x, int y) const;
    // The leftmost pixel of the topmost covered row, or (0, 0).
    void firstPoint(int& x, int& y) const;
    // The band holding row y, or none.
    const GrBand* findBand(int y) const;

    // The first band with y1 > y, or the band count.
    std::size_t firstBandEndingAfter(int y) const;
    // The last band with y0 <= y, or -1; `inside` tells whether y < its y1.
    long lastBandStartingAtOrBefore(int y, bool* inside = nullptr) const;

private:
    int firstY() const { return bands.front().y0; }
    int lastY() const { return bands.back().y1; }
};
