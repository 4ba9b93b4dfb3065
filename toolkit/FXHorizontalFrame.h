// FXHorizontalFrame: a packer that puts its children in one row, left to right, or from the right
// edge for children with LAYOUT_RIGHT, and shares the width left over among its stretchable
// children (LAYOUT_FILL_X, LAYOUT_CENTER_X) in proportion to the widths they ask for. Tab moves
// the focus to the right, Shift+Tab to the left.
#pragma once

#include "toolkit/FXPacker.h"

class FXHorizontalFrame : public FXPacker {
    FXDECLARE(FXHorizontalFrame)
public:
    FXHorizontalFrame(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
                      FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD,
                      FXint pb = DEFAULT_PAD, FXint hs = DEFAULT_SPACING, FXint vs = DEFAULT_SPACING);

    void layout() override;
    FXint getDefaultWidth() override;
    // A frame still waiting for its layout first shares out the width asked, so that each child
    // is asked its height at the width it would get.
    FXint getDefaultHeight(FXint w = -1) override;

protected:
    FXHorizontalFrame() = default;
};
