// FXVerticalFrame: a packer that stacks its children in one column, from the top down or, child by
// child, from the bottom up (LAYOUT_BOTTOM), and shares the height left over among the children
// that fill (LAYOUT_FILL_Y) or centre (LAYOUT_CENTER_Y) vertically, in proportion to the heights
// they ask for. Its default height is asked for a width, so that wrapping texts in it can grow
// downwards. Tab and Shift+Tab move the focus down and up by position.
#pragma once

#include "toolkit/FXPacker.h"

class FXVerticalFrame : public FXPacker {
    FXDECLARE(FXVerticalFrame)
public:
    FXVerticalFrame(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
                    FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD,
                    FXint hs = DEFAULT_SPACING, FXint vs = DEFAULT_SPACING);

    void layout() override;
    FXint getDefaultWidth() override;
    // 0 at a width of 1 or less: a frame not laid out yet claims no height.
    FXint getDefaultHeight(FXint w = -1) override;

protected:
    FXVerticalFrame() = default;
};
