#include "toolkit/fxplacement.h"

#include <algorithm>
#include <climits>

namespace {

// Negative coordinates become 10; a window that runs over the right or bottom edge is moved to
// end 10 pixels inside it.
void keep_inside(FXPlacementRect& r, FXint screenW, FXint screenH) {
    if (r.x < 0) r.x = 10;
    if (r.y < 0) r.y = 10;
    if (r.x + r.w > screenW) r.x = screenW - r.w - 10;
    if (r.y + r.h > screenH) r.y = screenH - r.h - 10;
}

void centre_on_owner(FXPlacementRect& r, const FXPlacementInput& in) {
    r.x = in.ownerX + (in.ownerW - r.w) / 2;
    r.y = in.ownerY + (in.ownerH - r.h) / 2;
}

FXshort to_short(FXlong value) {
    return FXshort(std::clamp<FXlong>(value, SHRT_MIN, SHRT_MAX));
}

} // namespace

FXPlacementRect fxplacewindow(FXuint code, const FXPlacementInput& in) {
    FXPlacementRect r{in.x, in.y, in.w, in.h};
    switch (code) {
    case PLACEMENT_VISIBLE:
        keep_inside(r, in.screenW, in.screenH);
        break;
    case PLACEMENT_CURSOR: {
        const FXint px = in.pointerX, py = in.pointerY;
        const FXbool placed = r.x != 0 || r.y != 0;
        const FXbool inside = px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
        if (!placed || !inside) {
            centre_on_owner(r, in);
            // The pointer ends 20 pixels inside the window.
            if (px < r.x)
                r.x = px - 20;
            else if (px >= r.x + r.w)
                r.x = px - r.w + 20;
            if (py < r.y)
                r.y = py - 20;
            else if (py >= r.y + r.h)
                r.y = py - r.h + 20;
        }
        keep_inside(r, in.screenW, in.screenH);
        break;
    }
    case PLACEMENT_OWNER:
        centre_on_owner(r, in);
        keep_inside(r, in.screenW, in.screenH);
        break;
    case PLACEMENT_SCREEN:
        r.x = (in.screenW - r.w) / 2;
        r.y = (in.screenH - r.h) / 2;
        break;
    case PLACEMENT_MAXIMIZED:
        r = {0, 0, in.screenW, in.screenH};
        break;
    default:
        break;
    }
    return r;
}

FXWindowPlacement fxvalidplacement(const FXWindowPlacement& saved, FXint screenW, FXint screenH) {
    FXWindowPlacement p = saved;
    if (p.state == FXWindowPlacement::NONE) return p;
    if (p.state != FXWindowPlacement::MAXIMIZED && p.state != FXWindowPlacement::MINIMIZED)
        p.state = FXWindowPlacement::NORMAL;
    // A size that wrapped to zero or below is taken as the smallest a frame can be dragged to, and
    // one larger than the screen is cut to the screen; then the whole window is put on the
    // screen, so its title bar can always be reached.
    const FXint w = std::clamp<FXint>(p.w, std::min(FRAME_MIN_WIDTH, screenW), std::max(screenW, 1));
    const FXint h = std::clamp<FXint>(p.h, std::min(FRAME_MIN_HEIGHT, screenH), std::max(screenH, 1));
    p.w = to_short(w);
    p.h = to_short(h);
    p.x = to_short(std::clamp<FXint>(p.x, 0, std::max(screenW - w, 0)));
    p.y = to_short(std::clamp<FXint>(p.y, 0, std::max(screenH - h, 0)));
    return p;
}

