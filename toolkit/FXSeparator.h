// FXHorizontalSeparator and FXVerticalSeparator: the dividing line between sets of controls and
// above the button rows of dialogs. A frame (its pads, border and colours) with a groove, a ridge
// or a plain line across its middle.
#pragma once

#include "toolkit/FXFrame.h"

// Separator styles; the first one set in this order wins.
constexpr FXuint SEPARATOR_NONE = 0;
constexpr FXuint SEPARATOR_GROOVE = 0x8000; // shadow line with a hilite line below (or right of) it
constexpr FXuint SEPARATOR_RIDGE = 0x10000; // hilite line with a shadow line below (or right of) it
constexpr FXuint SEPARATOR_LINE = 0x20000;  // one line in the frame's border colour

// The line runs across the width; the default height is the line's thickness.
class FXHorizontalSeparator : public FXFrame {
    FXDECLARE(FXHorizontalSeparator)
public:
    // With SEPARATOR_LINE the line takes the application's shadow colour.
    FXHorizontalSeparator(FXComposite* p, FXuint opts = SEPARATOR_GROOVE | LAYOUT_FILL_X, FXint x = 0,
                          FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 0, FXint pr = 0, FXint pt = 0,
                          FXint pb = 0);

    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

protected:
    FXHorizontalSeparator() = default;
};

// The line runs down the height; the default width is the line's thickness.
class FXVerticalSeparator : public FXFrame {
    FXDECLARE(FXVerticalSeparator)
public:
    // The line keeps the frame's border colour.
    FXVerticalSeparator(FXComposite* p, FXuint opts = SEPARATOR_GROOVE | LAYOUT_FILL_Y, FXint x = 0,
                        FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 0, FXint pr = 0, FXint pt = 0,
                        FXint pb = 0);

    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

protected:
    FXVerticalSeparator() = default;
};
