#include "toolkit/FXMenuPane.h"

#include "toolkit/FXAccelTable.h"

FXIMPLEMENT(FXMenuPane, FXPopup, nullptr, 0)

FXMenuPane::FXMenuPane(FXWindow* owner, FXuint opts) : FXPopup(owner, opts | FRAME_LINE) {
    backColor = 0xFFFFFFFF;
    // The entries' hot keys go into the pane's own table (deleted with the window).
    accelTable = new FXAccelTable;
}

FXMenuPane::~FXMenuPane() = default;

FXbool FXMenuPane::contains(FXint parentx, FXint parenty) const {
    if (FXWindow::contains(parentx, parenty)) return TRUE;
    // The open submenu chain of the active entry counts as inside, so the pointer grab is not
    // taken while the pointer moves through it.
    const FXWindow* active = findActiveChild();
    return active && active->contains(parentx - xpos, parenty - ypos);
}
