// Where a top window goes: placing it by a code, its frame's normal placement, and keeping that
// placement in the registry between runs.
#include "toolkit/FXTopWindow.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXTopMDIChild.h"
#include "toolkit/fxutils.h"

#include <algorithm>
#include <climits>

namespace {

FXshort to_short(FXlong value) {
    return FXshort(std::clamp<FXlong>(value, SHRT_MIN, SHRT_MAX));
}

} // namespace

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
    const FXRectangle normal = frame->getNormalPlacement();
    placement.x = normal.x;
    placement.y = normal.y;
    placement.w = normal.w;
    placement.h = normal.h;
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
    frame->setNormalPlacement(placement.x, placement.y, placement.w, placement.h);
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
