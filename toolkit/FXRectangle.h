// FXRectangle: an area of the screen as four signed 16-bit values x, y, w, h, covering columns
// x .. x+w-1 and rows y .. y+h-1; empty when w < 1 or h < 1.
//
// Every result is formed in full integers and then clamped to the 16-bit range, so a rectangle that
// grows past the edge of the coordinate space stops at the edge instead of wrapping round to the
// other side (a wrapped width would turn a huge area into a negative, empty one).
#pragma once

#include "toolkit/fxtypes.h"

class FXStream;

class FXRectangle {
public:
    FXshort x = 0;
    FXshort y = 0;
    FXshort w = 0;
    FXshort h = 0;

    constexpr FXRectangle() = default;
    // Values outside the 16-bit range are clamped.
    constexpr FXRectangle(FXint xx, FXint yy, FXint ww, FXint hh)
        : x(clamp(xx)), y(clamp(yy)), w(clamp(ww)), h(clamp(hh)) {}

    constexpr bool empty() const { return w < 1 || h < 1; }
    constexpr bool operator==(const FXRectangle&) const = default;

    FXRectangle& grow(FXint b);
    FXRectangle& grow(FXint hor, FXint ver);
    FXRectangle& grow(FXint left, FXint right, FXint top, FXint bottom);
    FXRectangle& shrink(FXint b);
    FXRectangle& shrink(FXint hor, FXint ver);
    FXRectangle& shrink(FXint left, FXint right, FXint top, FXint bottom);

    // Union in place: an empty other changes nothing; an empty this becomes other; otherwise the
    // bounding box of both.
    FXRectangle& operator+=(const FXRectangle& other);
    // Intersection in place; all four fields 0 when the rectangles do not meet.
    FXRectangle& operator*=(const FXRectangle& other);
    FXRectangle& intersect(const FXRectangle& other) { return *this *= other; }

    // The nearest 16-bit value.
    static constexpr FXshort clamp(long long v) {
        return FXshort(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
    }
};

// The bounding box of a and b, without an emptiness test.
FXRectangle operator+(const FXRectangle& a, const FXRectangle& b);
// x = the larger x, w = the smaller right edge - x (the same for y, h); not cleared when empty, so
// w or h may be 0 or negative.
FXRectangle operator*(const FXRectangle& a, const FXRectangle& b);

// The four fields as 2-byte values in the order x, y, w, h.
FXStream& operator<<(FXStream& store, const FXRectangle& r);
FXStream& operator>>(FXStream& store, FXRectangle& r);
