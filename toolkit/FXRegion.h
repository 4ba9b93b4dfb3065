// FXRegion: an arbitrary area (a set of pixels made of rectangles) that owns one GrRegion of the
// graphics layer; device contexts clip to it and fill it through its GrRegion.
//
// A rectangle x, y, w, h enters a region as the pixels (x, y) up to but excluding (x+w, y+h).
// Coordinates stay inside the graphics layer's coordinate limit: sums are formed in full integers
// and clamped, and an offset that would push part of the region past the limit cuts that part off.
#pragma once

#include "toolkit/FXRectangle.h"
#include "toolkit/fxtypes.h"

class GrRegion;

class FXRegion {
public:
    FXRegion();
    FXRegion(FXint x, FXint y, FXint w, FXint h);
    explicit FXRegion(const FXRectangle& rect);
    FXRegion(const FXRegion& other);
    FXRegion& operator=(const FXRegion& other);
    ~FXRegion();

    // True when no pixel is covered.
    FXbool empty() const;
    FXbool contains(FXint x, FXint y) const;
    // True when both (x, y) and (x+w, y+h) lie in the region.
    FXbool contains(FXint x, FXint y, FXint w, FXint h) const;
    // The bounding box of the covered pixels; all 0 for an empty region.
    void bounds(FXRectangle& rect) const;
    FXRegion& offset(FXint dx, FXint dy);

    FXRegion& operator+=(const FXRegion& other); // union
    FXRegion& operator*=(const FXRegion& other); // intersection
    FXRegion& operator-=(const FXRegion& other); // difference
    FXRegion& operator^=(const FXRegion& other); // symmetric difference

    // The graphics layer's region, for the drawing contexts.
    GrRegion& grRegion() { return *region_; }
    const GrRegion& grRegion() const { return *region_; }

private:
    GrRegion* region_;
};

FXRegion operator+(const FXRegion& a, const FXRegion& b);
FXRegion operator*(const FXRegion& a, const FXRegion& b);
FXRegion operator-(const FXRegion& a, const FXRegion& b);
FXRegion operator^(const FXRegion& a, const FXRegion& b);
// True when both cover the same pixels, however they were built.
FXbool operator==(const FXRegion& a, const FXRegion& b);
inline FXbool operator!=(const FXRegion& a, const FXRegion& b) {
    return !(a == b);
}
