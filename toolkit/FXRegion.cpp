/*
 * Wraps a heap-allocated GrRegion in value semantics. Rectangles are turned into clamped corner
 * pairs on the way in, the compound operators change the region in place, and the two-operand
 * operators run those on a copy of the left side. Equality is built from differences.
 */
#include "toolkit/FXRegion.h"

#include "gr/region.h"

namespace {

GrRect gr_rect(FXint x, FXint y, FXint w, FXint h) {
    // The far corner is summed in long long, since x + w could overflow an int before the clamp
    // sees it.
    return {GrClampCoord(x), GrClampCoord(y), GrClampCoord((long long)x + w), GrClampCoord((long long)y + h)};
}

} // namespace

FXRegion::FXRegion() : region_(new GrRegion) {}

FXRegion::FXRegion(FXint x, FXint y, FXint w, FXint h) : region_(new GrRegion) {
    region_->setRectangle(gr_rect(x, y, w, h));
}

FXRegion::FXRegion(const FXRectangle& rect) : FXRegion(rect.x, rect.y, rect.w, rect.h) {}

FXRegion::FXRegion(const FXRegion& other) : region_(new GrRegion) {
    // Every FXRegion deletes its own GrRegion, so a copy must never take over the other's pointer.
    region_->assign(*other.region_);
}

FXRegion& FXRegion::operator=(const FXRegion& other) {
    if (this != &other) region_->assign(*other.region_);
    return *this;
}

FXRegion::~FXRegion() {
    delete region_;
}

FXbool FXRegion::empty() const {
    return !region_->notEmpty();
}

FXbool FXRegion::contains(FXint x, FXint y) const {
    return region_->contains(x, y);
}

FXbool FXRegion::contains(FXint x, FXint y, FXint w, FXint h) const {
    const long long x1 = (long long)x + w, y1 = (long long)y + h;
    // A far corner beyond the coordinate range cannot lie in any region.
    if (x1 != GrClampCoord(x1) || y1 != GrClampCoord(y1)) return FALSE;
    // Two points are tested, not the area between them. For a region made from 0,0,10,10, a query
    // of 0,0,9,9 succeeds but 0,0,10,10 fails, because pixel (10,10) is outside.
    return region_->contains(x, y) && region_->contains(int(x1), int(y1));
}

void FXRegion::bounds(FXRectangle& rect) const {
    const GrRect b = region_->bounds();
    rect.x = FXRectangle::clamp(b.x0);
    rect.y = FXRectangle::clamp(b.y0);
    // Measured from the clamped x to keep the right edge: a box from -40000 to -30000 gives x
    // -32768 and w 2768.
    rect.w = FXRectangle::clamp((long long)b.x1 - rect.x);
    rect.h = FXRectangle::clamp((long long)b.y1 - rect.y);
}

FXRegion& FXRegion::offset(FXint dx, FXint dy) {
    if (dx == 0 && dy == 0) return *this;
    // Keep only what stays inside the coordinate range after the move, so that no band or span
    // coordinate can leave the range of int on the way.
    const long long limit = 2LL * GrCoordLimit;
    // The window is shifted back by the move: with dx 10 its right edge is limit - 10, which lands
    // on limit. What is cut off here is lost, so the opposite offset does not bring it back.
    region_->intersectRectangle({GrClampCoord(-limit - dx), GrClampCoord(-limit - dy), GrClampCoord(limit - dx),
                                 GrClampCoord(limit - dy)});
    if (!region_->notEmpty())
        region_->clear();
    else
        region_->translate(dx, dy);
    return *this;
}

FXRegion& FXRegion::operator+=(const FXRegion& other) {
    region_->unite(*other.region_);
    return *this;
}

FXRegion& FXRegion::operator*=(const FXRegion& other) {
    region_->intersect(*other.region_);
    return *this;
}

FXRegion& FXRegion::operator-=(const FXRegion& other) {
    region_->subtract(*other.region_);
    return *this;
}

FXRegion& FXRegion::operator^=(const FXRegion& other) {
    // Must be taken before this region changes. With this 0..9 and other 5..14 it holds 10..14;
    // taken after the subtraction it would hold 5..14 and bring the overlap back.
    FXRegion only_other(other);
    only_other -= *this;
    *this -= other;
    return *this += only_other;
}

FXRegion operator+(const FXRegion& a, const FXRegion& b) {
    FXRegion r(a);
    return r += b;
}

FXRegion operator*(const FXRegion& a, const FXRegion& b) {
    FXRegion r(a);
    return r *= b;
}

FXRegion operator-(const FXRegion& a, const FXRegion& b) {
    FXRegion r(a);
    return r -= b;
}

FXRegion operator^(const FXRegion& a, const FXRegion& b) {
    FXRegion r(a);
    return r ^= b;
}

FXbool operator==(const FXRegion& a, const FXRegion& b) {
    // One difference shows no more than a subset: 0..4 less 0..9 is empty, though the two differ.
    return (a - b).empty() && (b - a).empty();
}
