// The ellipse iterator behind arc outlines and pie fills: a midpoint walk from the ellipse's middle
// rows outwards, giving at each step up to four symmetric points, and the region of the angular
// sector (quadrant rectangles, cut at the arc's ends and to the clip) that limits them.
#pragma once

#include "gr/region.h"

#include <cstdint>

class GrEllipseIterator {
public:
    // Boxes wider or taller than this draw nothing: the toolkit's coordinates are 16-bit, and the
    // walk's terms must stay inside 64 bits.
    static constexpr int MaxSize = 1 << 17;

    struct Triangle {
        int x[3], y[3];
    };

    // The ellipse inscribed in (x, y) and a x b pixels; angles in 64ths of a degree.
    GrEllipseIterator(int x, int y, int a, int b, int start, int extent, const GrRegion& clip);

    // False when there is nothing to draw (a or b below 1 or too large).
    bool valid() const { return valid_; }
    // One step of the outline walk; false when the rows are done.
    bool step();
    // One row of the fill walk: moves the ends inwards while the midpoint decision asks for it (at
    // most until they meet), then one row outwards; false once the top row has been reached.
    bool stepRow();

    int left = 0, right = 0, top = 0, bottom = 0;
    int firstRow = 0;
    GrRegion sector;
    Triangle triangles[2]{};
    int triangleCount = 0;

private:
    void inward();
    void outward();

    bool valid_ = false;
    int64_t two_a2_ = 0, two_b2_ = 0, x_term_ = 0, y_term_ = 0, decision_ = 0;
};
