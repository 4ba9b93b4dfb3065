// Where a top window goes: the placement codes of its first show, its frame's normal placement,
// and keeping that placement in the registry between runs.
#include "toolkit/FXTopWindow.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXTopMDIChild.h"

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
    // A size that wrapped to zero or below, or one larger than the screen, is cut to the screen;
    // then the whole window is put on the screen, so its title bar can always be reached.
    const FXint w = std::clamp<FXint>(p.w, 1, std::max(screenW, 1));
    const FXint h = std::clamp<FXint>(p.h, 1, std::max(screenH, 1));
    p.w = to_short(w);
    p.h = to_short(h);
    p.x = to_short(std::clamp<FXint>(p.x, 0, std::max(screenW - w, 0)));
    p.y = to_short(std::clamp<FXint>(p.y, 0, std::max(screenH - h, 0)));
    return p;
}

void FXTopWindow::place(FXuint code) {
    FXWindow* root = getRoot();
    FXPlacementInput in;
    in.x = xpos;
    in.y = ypos;
    in.w = width;
    in.h = height;
    in.screenW = root->getDefaultWidth();
    in.screenH = root->getDefaultHeight();
    in.ownerW = in.screenW;
    in.ownerH = in.screenH;
    if (owner && owner != root) {
        owner->translateCoordinatesTo(in.ownerX, in.ownerY, root, 0, 0);
        in.ownerW = owner->getWidth();
        in.ownerH = owner->getHeight();
    }
    if (code == PLACEMENT_CURSOR) {
        if (id()) translateCoordinatesTo(in.x, in.y, root, 0, 0);
        FXuint buttons = 0;
        root->getCursorPosition(in.pointerX, in.pointerY, buttons);
    }
    FXPlacementRect r = fxplacewindow(code, in);
    position(r.x, r.y, r.w, r.h);
}

void FXTopWindow::getNormalPlacement(FXWindowPlacement& placement) {
    if (!frame) fxerror("%s::getNormalPlacement: window has no frame.\n", getClassName());
    FXint x = 0, y = 0, w = 0, h = 0;
    frame->getNormalRectangle(x, y, w, h);
    placement.x = to_short(x);
    placement.y = to_short(y);
    placement.w = to_short(w);
    placement.h = to_short(h);
    if (frame->isTopMaximized())
        placement.state = FXWindowPlacement::MAXIMIZED;
    else if (frame->isMinimized())
        placement.state = FXWindowPlacement::MINIMIZED;
    else
        placement.state = FXWindowPlacement::NORMAL;
}

void FXTopWindow::setNormalPlacement(const FXWindowPlacement& placement, FXbool showIt) {
    if (!shown() && !showIt) {
        savedPlacement = placement;
        return;
    }
    if (!frame) return;
    switch (placement.state) {
    case FXWindowPlacement::MAXIMIZED:
        frame->maximize(FALSE);
        break;
    case FXWindowPlacement::MINIMIZED:
        frame->minimize(FALSE);
        break;
    default:
        frame->position(placement.x, placement.y, placement.w, placement.h);
        break;
    }
    frame->setNormalRectangle(placement.x, placement.y, placement.w, placement.h);
    if (showIt) FXComposite::show();
}

void FXTopWindow::saveGeometry() {
    if (registrySection.isEmpty() || !frame) return;
    FXRegistry* registry = getApp()->getRegistry();
    if (!registry) return;
    FXWindowPlacement p;
    getNormalPlacement(p);
    registry->writeIntEntry(registrySection, FXWString("Xnormal"), p.x);
    registry->writeIntEntry(registrySection, FXWString("Ynormal"), p.y);
    registry->writeIntEntry(registrySection, FXWString("Widthnormal"), p.w);
    registry->writeIntEntry(registrySection, FXWString("Heightnormal"), p.h);
    // A minimised window comes back normal.
    registry->writeIntEntry(registrySection, FXWString("TopState"),
                            p.state == FXWindowPlacement::MINIMIZED ? FXWindowPlacement::NORMAL : p.state);
}

void FXTopWindow::restoreGeometry() {
    if (registrySection.isEmpty()) return;
    FXRegistry* registry = getApp()->getRegistry();
    if (!registry) return;
    FXWindowPlacement p;
    p.state = registry->readIntEntry(registrySection, FXWString("TopState"), FXWindowPlacement::NONE);
    // Values out of the 16-bit range are held at its ends instead of wrapping round.
    p.x = to_short(registry->readIntEntry(registrySection, FXWString("Xnormal"), xpos));
    p.y = to_short(registry->readIntEntry(registrySection, FXWString("Ynormal"), ypos));
    p.w = to_short(registry->readIntEntry(registrySection, FXWString("Widthnormal"), width));
    p.h = to_short(registry->readIntEntry(registrySection, FXWString("Heightnormal"), height));
    // Another screen size, a hand-edited file or a value that wrapped on its way must not put the
    // window where the user cannot reach it.
    FXWindow* root = getRoot();
    savedPlacement = fxvalidplacement(p, root->getDefaultWidth(), root->getDefaultHeight());
}
