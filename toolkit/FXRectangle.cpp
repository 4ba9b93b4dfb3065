/*
 * Rectangle arithmetic done one axis at a time: each operation works out a start and a length in
 * long long and hands them to set_axis, which clamps and stores them. Growing, shrinking, union
 * and intersection differ just in how they derive that pair.
 */
#include "toolkit/FXRectangle.h"

#include "toolkit/FXStream.h"

#include <algorithm>

namespace {

// Stores one axis given in full integers: the start is clamped first, then the extent is taken so
// that the far edge stays where it was asked to be, as far as 16 bits reach.
void set_axis(FXshort& pos, FXshort& extent, long long start, long long length) {
    // The extent is measured from the clamped start. Growing x -32760, w 100 by 20 asks for start
    // -32780 and length 140; x stops at -32768 and w becomes 128, so the far edge is still -32640.
    pos = FXRectangle::clamp(start);
    extent = FXRectangle::clamp(start + length - pos);
}

void unite_axis(FXshort& pos, FXshort& extent, long long b, long long bl) {
    const long long a = pos, al = extent;
    const long long start = std::min(a, b);
    set_axis(pos, extent, start, std::max(a + al, b + bl) - start);
}

// Start 10, length 20 against start 25, length 15 gives start 25, length 5. Axes that do not meet
// give a length of 0 or less, which callers rely on to see emptiness.
void meet_axis(FXshort& pos, FXshort& extent, long long b, long long bl) {
    const long long a = pos, al = extent;
    const long long start = std::max(a, b);
    set_axis(pos, extent, start, std::min(a + al, b + bl) - start);
}

} // namespace

FXRectangle& FXRectangle::grow(FXint b) {
    return grow(b, b, b, b);
}

FXRectangle& FXRectangle::grow(FXint hor, FXint ver) {
    return grow(hor, hor, ver, ver);
}

FXRectangle& FXRectangle::grow(FXint left, FXint right, FXint top, FXint bottom) {
    set_axis(x, w, (long long)x - left, (long long)w + left + right);
    set_axis(y, h, (long long)y - top, (long long)h + top + bottom);
    return *this;
}

FXRectangle& FXRectangle::shrink(FXint b) {
    return shrink(b, b, b, b);
}

FXRectangle& FXRectangle::shrink(FXint hor, FXint ver) {
    return shrink(hor, hor, ver, ver);
}

FXRectangle& FXRectangle::shrink(FXint left, FXint right, FXint top, FXint bottom) {
    // Shrinking by more than the size leaves a negative extent: w 10 less 6 on both sides is -2,
    // which empty() reports.
    set_axis(x, w, (long long)x + left, (long long)w - left - right);
    set_axis(y, h, (long long)y + top, (long long)h - top - bottom);
    return *this;
}

FXRectangle& FXRectangle::operator+=(const FXRectangle& other) {
    // Tested first, so when both are empty this one keeps its fields.
    if (other.empty()) return *this;
    if (empty()) return *this = other;
    unite_axis(x, w, other.x, other.w);
    unite_axis(y, h, other.y, other.h);
    return *this;
}

FXRectangle& FXRectangle::operator*=(const FXRectangle& other) {
    meet_axis(x, w, other.x, other.w);
    meet_axis(y, h, other.y, other.h);
    // Without this, two empty results could hold different leftovers and compare unequal.
    if (empty()) *this = FXRectangle();
    return *this;
}

FXRectangle operator+(const FXRectangle& a, const FXRectangle& b) {
    FXRectangle r = a;
    // Empty operands count here, unlike in +=: 0,0,0,0 with 50,50,10,10 gives 0,0,60,60.
    unite_axis(r.x, r.w, b.x, b.w);
    unite_axis(r.y, r.h, b.y, b.h);
    return r;
}

FXRectangle operator*(const FXRectangle& a, const FXRectangle& b) {
    FXRectangle r = a;
    meet_axis(r.x, r.w, b.x, b.w);
    meet_axis(r.y, r.h, b.y, b.h);
    return r;
}

FXStream& operator<<(FXStream& store, const FXRectangle& r) {
    return store << r.x << r.y << r.w << r.h;
}

// Must read in the order operator<< writes, as nothing else is stored to tell the fields apart.
FXStream& operator>>(FXStream& store, FXRectangle& r) {
    return store >> r.x >> r.y >> r.w >> r.h;
}
