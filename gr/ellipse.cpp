#include "gr/ellipse.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int FullCircle = 23040; // 360 degrees in 64ths
constexpr int Quarter = 5760;

struct Point {
    int x, y;
};

// The pixel of angle t on the ellipse, the nearest one with halves going up.
Point angle_point(int x, int y, int a, int b, int t) {
    long double theta = (long double)t * 3.14159265358979323846264338327950288L / 11520.0L;
    long double px = ((a - 1) * (std::cos(theta) + 1.0L) + 1.0L) / 2.0L;
    long double py = ((b - 1) * (1.0L - std::sin(theta)) + 1.0L) / 2.0L;
    return {x + int(px), y + int(py)};
}

} // namespace

GrEllipseIterator::GrEllipseIterator(int x, int y, int a, int b, int start, int extent,
                                     const GrRegion& clip) {
    if (a < 1 || b < 1 || a > MaxSize || b > MaxSize) return;
    valid_ = true;
    firstRow = y;

    int end;
    if (extent > -FullCircle && extent < FullCircle) {
        start %= FullCircle; // first, so that adding the extent cannot overflow
        if (extent < 0) {
            start += extent;
            extent = -extent;
        }
        start %= FullCircle;
        if (start < 0) start += FullCircle;
        end = start + extent;
    } else {
        start = 0;
        end = FullCircle;
    }

    // Quadrant q: 0 top right, 1 top left, 2 bottom left, 3 bottom right. With odd sizes the
    // halves share the middle column or row.
    auto quadrant = [&](int q) {
        bool right_half = q == 0 || q == 3, top_half = q < 2;
        GrRect r;
        r.x0 = right_half ? x + a / 2 : x;
        r.x1 = right_half ? x + a : x + (a + 1) / 2;
        r.y0 = top_half ? y : y + b / 2;
        r.y1 = top_half ? y + (b + 1) / 2 : y + b;
        return r;
    };
    auto centre = [&](int q) {
        GrRect r = quadrant(q);
        bool right_half = q == 0 || q == 3, top_half = q < 2;
        return Point{right_half ? r.x0 : r.x1 - 1, top_half ? r.y1 - 1 : r.y0};
    };
    // The part of a quadrant that the arc crosses after (from_start) or before a point.
    auto cut = [](GrRect& r, int q, Point p, bool from_start) {
        bool up_to_x, up_to_y;
        if (from_start) {
            up_to_x = q == 0 || q == 1;
            up_to_y = q == 0 || q == 3;
        } else {
            up_to_x = q == 2 || q == 3;
            up_to_y = q == 1 || q == 2;
        }
        if (up_to_x)
            r.x1 = std::min(r.x1, p.x + 1);
        else
            r.x0 = std::max(r.x0, p.x);
        if (up_to_y)
            r.y1 = std::min(r.y1, p.y + 1);
        else
            r.y0 = std::max(r.y0, p.y);
    };

    const bool start_cut = start % Quarter != 0, end_cut = end % Quarter != 0;
    const int first = start / Quarter;
    const int last = end_cut ? end / Quarter : end / Quarter - 1;
    const Point ps = angle_point(x, y, a, b, start), pe = angle_point(x, y, a, b, end);
    for (int q = first; q <= last; ++q) {
        GrRect r = quadrant(q % 4);
        if (q == first && start_cut) cut(r, q % 4, ps, true);
        if (q == last && end_cut) cut(r, q % 4, pe, false);
        sector.uniteRectangle(r);
    }
    if (first == last && start_cut && end_cut) {
        Point c = centre(first % 4);
        triangles[triangleCount++] = {{c.x, ps.x, pe.x}, {c.y, ps.y, pe.y}};
    } else {
        if (start_cut) {
            int q = first % 4;
            Point c = centre(q);
            Point f = (q == 0 || q == 2) ? Point{c.x, ps.y} : Point{ps.x, c.y};
            triangles[triangleCount++] = {{c.x, ps.x, f.x}, {c.y, ps.y, f.y}};
        }
        if (end_cut && last >= first) {
            int q = last % 4;
            Point c = centre(q);
            Point f = (q == 0 || q == 2) ? Point{pe.x, c.y} : Point{c.x, pe.y};
            triangles[triangleCount++] = {{c.x, pe.x, f.x}, {c.y, pe.y, f.y}};
        }
    }
    sector.intersect(clip);

    // Midpoint set-up: the middle row (two rows when b is even), full width.
    const int64_t A = a, B = b;
    left = x;
    right = x + a - 1;
    top = bottom = y + b / 2;
    if (b % 2 == 0) --top;
    two_a2_ = 2 * A * A;
    two_b2_ = 2 * B * B;
    y_term_ = (b % 2) ? A * A : 2 * A * A;
    x_term_ = A * B * B;
    int64_t d = B * B * (2 * A - 1);
    if (b % 2 == 0) d -= A * A;
    decision_ = (d >= 0 ? d / 4 : -((-d + 3) / 4)) - y_term_;
}

void GrEllipseIterator::inward() {
    ++left;
    --right;
    x_term_ -= two_b2_;
    decision_ += x_term_;
}

void GrEllipseIterator::outward() {
    --top;
    ++bottom;
    y_term_ += two_a2_;
    decision_ -= y_term_;
}

bool GrEllipseIterator::step() {
    if (right - left <= 1) return false;
    if (decision_ < 0) {
        inward();
        if (decision_ < 0) return true;
    }
    outward();
    return true;
}

bool GrEllipseIterator::stepRow() {
    if (top <= firstRow) return false;
    // Bounded: once the ends meet the decision no longer moves them, however negative it is.
    while (decision_ < 0 && right - left > 1)
        inward();
    outward();
    return true;
}
