// FXMenuSeparator: the thin dividing line between groups of entries in a menu pane: a shadow line
// over a hilite line, 38 x 2 by default; the column at x = 0 keeps the back colour.
#pragma once

#include "toolkit/FXWindow.h"

class FXComposite;

class FXMenuSeparator : public FXWindow {
    FXDECLARE(FXMenuSeparator)
public:
    FXMenuSeparator(FXComposite* p, FXuint opts = 0);

    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    // Each repaints only on a change.
    void setHiliteColor(FXColor clr);
    FXColor getHiliteColor() const { return hiliteColor; }
    void setShadowColor(FXColor clr);
    FXColor getShadowColor() const { return shadowColor; }

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

protected:
    FXMenuSeparator() = default;

    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;
};
