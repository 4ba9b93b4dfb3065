// What every drawing context keeps whatever it draws on (the screen or an image): the clip and the
// base clip it is cut to, the base offset and the drawing origin, the stipple aligned to surface
// coordinates, and the description of the pixel memory the generic operations write. The screen
// contexts (GrContext) and the image contexts (GrContextI) both sit on it, so the clip and origin
// rules are written once.
#pragma once

#include "gr/context.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

template <class Interface> class GrContextState : public Interface {
public:
    void setClipRegion(const GrRegion& region) override {
        clip_.assign(region);
        clip_.moveInto(origin_x_, origin_y_, base_clip_);
    }
    void getClipRegion(GrRegion& region) const override {
        region.assign(clip_);
        region.translate(-origin_x_, -origin_y_);
    }
    void resetClip() override { clip_.assign(base_clip_); }
    void setOrigin(int x, int y) override {
        origin_x_ = std::clamp<long long>(base_x_ + (long long)x, -GrCoordLimit, GrCoordLimit);
        origin_y_ = std::clamp<long long>(base_y_ + (long long)y, -GrCoordLimit, GrCoordLimit);
    }
    void getOrigin(int& x, int& y) const override {
        x = origin_x_ - base_x_;
        y = origin_y_ - base_y_;
    }
    // Stored row i is pattern row (i - oy - dy) mod 8 rotated left by (ox + dx) mod 8, where
    // (ox, oy) is the surface origin in force on a screen context and (0, 0) on an image context; a
    // later origin does not move the pattern.
    void setStipple(const uint8_t pattern[8], int dx, int dy, bool transparent) override {
        const long long ox = stipple_follows_origin_ ? origin_x_ : 0;
        const long long oy = stipple_follows_origin_ ? origin_y_ : 0;
        const int rot = int((((ox + dx) % 8) + 8) % 8);
        for (int i = 0; i < 8; ++i) {
            unsigned p = pattern[(((i - oy - dy) % 8) + 8) % 8];
            stipple_[i] = uint8_t(rot ? (p << rot) | (p >> (8 - rot)) : p);
        }
        transparent_ = transparent;
    }

protected:
    // A context over `clip` with its point (0, 0) at (x, y) of the surface.
    void initState(const GrRegion& clip, int x, int y) {
        std::fill(std::begin(stipple_), std::end(stipple_), uint8_t(0xFF));
        base_clip_.assign(clip);
        clip_.assign(base_clip_);
        base_x_ = origin_x_ = std::clamp(x, -GrCoordLimit, GrCoordLimit);
        base_y_ = origin_y_ = std::clamp(y, -GrCoordLimit, GrCoordLimit);
    }

    GrRegion clip_;
    GrRegion base_clip_;
    int height_ = 0, width_ = 0; // of the surface
    uint8_t stipple_[8];
    uint32_t options_ = 0;
    bool transparent_ = false;
    bool rgba_storage_ = false;
    bool stipple_follows_origin_ = false;
    int32_t* errors_ = nullptr; // three channel errors a column, for dithering
    int base_x_ = 0, base_y_ = 0;
    int origin_x_ = 0, origin_y_ = 0;
    uint8_t* pixels_ = nullptr;
    uint8_t* alpha_ = nullptr;
    std::size_t stride_ = 0;
};
