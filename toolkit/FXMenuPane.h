// FXMenuPane: a drop-down menu, a popup holding a column of menu entries (FXMenuCaption and the
// entries built on it). It always has the one-pixel line frame and a white background, and owns
// an accelerator table in which its entries enter their hot keys: while the pane is open, a plain
// printable key pressed in it works as Alt+key (see FXPopup), so the letter of an entry chooses it.
#pragma once

#include "toolkit/FXPopup.h"

class FXMenuPane : public FXPopup {
    FXDECLARE(FXMenuPane)
public:
    // The options are ORed with FRAME_LINE.
    FXMenuPane(FXWindow* owner, FXuint opts = 0);
    ~FXMenuPane() override;

    FXbool canFocus() const override { return FALSE; }
    // The point (in the parent's coordinates, which are root coordinates for a pane) lies in the
    // pane or in the open submenu chain of its active entry.
    FXbool contains(FXint parentx, FXint parenty) const override;

protected:
    FXMenuPane() = default;
};
