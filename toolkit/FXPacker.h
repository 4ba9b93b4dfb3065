// FXPacker: the general container. It packs each shown child in turn against a side of the space
// still free (the cavity) by the child's layout hints, inside a frame and four paddings, with
// spacings between neighbours, and draws its frame in one of seven styles. Its rules for the
// layout hints are the reference for every other layout manager of the toolkit; the horizontal
// frame, the matrix and the group box (and the later frames and bars) derive from it.
#pragma once

#include "toolkit/FXComposite.h"
#include "toolkit/fxframedraw.h"
#include "toolkit/fxlayout.h"

// Packing options.
constexpr FXuint PACK_UNIFORM_HEIGHT = 0x8000; // every child not of fixed height as high as the tallest
constexpr FXuint PACK_UNIFORM_WIDTH = 0x10000; // every child not of fixed width as wide as the widest
constexpr FXuint PACK_MASK = 0x18000;

// The spacings and paddings most containers are built with.
constexpr FXint DEFAULT_PAD = 4;
constexpr FXint DEFAULT_SPACING = 4;

class FXPacker : public FXComposite {
    FXDECLARE(FXPacker)
public:
    FXPacker(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
             FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD,
             FXint hs = DEFAULT_SPACING, FXint vs = DEFAULT_SPACING);

    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // Fills the rectangle with the back colour (unless windowless) and draws the frame.
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Replaces the frame-style bits, recomputes the border and always lays out again.
    void setFrameStyle(FXuint style);
    FXuint getFrameStyle() const { return options & FRAME_MASK; }
    void setPackingHints(FXuint hints);
    FXuint getPackingHints() const { return options & PACK_MASK; }
    FXint getBorderWidth() const { return border; }

    // Each lays out again only when the value changes.
    void setPadTop(FXint pt);
    void setPadBottom(FXint pb);
    void setPadLeft(FXint pl);
    void setPadRight(FXint pr);
    void setHSpacing(FXint hs);
    void setVSpacing(FXint vs);
    FXint getPadTop() const { return padTop; }
    FXint getPadBottom() const { return padBottom; }
    FXint getPadLeft() const { return padLeft; }
    FXint getPadRight() const { return padRight; }
    FXint getHSpacing() const { return hSpacing; }
    FXint getVSpacing() const { return vSpacing; }

    // Colours only repaint.
    void setBaseColor(FXColor c);
    void setHiliteColor(FXColor c);
    void setShadowColor(FXColor c);
    void setBorderColor(FXColor c);
    FXColor getBaseColor() const { return baseColor; }
    FXColor getHiliteColor() const { return hiliteColor; }
    FXColor getShadowColor() const { return shadowColor; }
    FXColor getBorderColor() const { return borderColor; }

    // The frame of the options' style into the rectangle; no style draws nothing.
    void drawFrame(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawBorderRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawGrooveRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawRidgeRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawDoubleSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawDoubleRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    // An outline with its four corners cut by c pixels, in the border colour.
    void drawCutCornerRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h, FXint c);

    // Arrow-key focus moves by position: the nearest focusable child above, below, to the left
    // or to the right of the focus child.
    long onFocusUp(FXObject*, FXSelector, void*);
    long onFocusDown(FXObject*, FXSelector, void*);
    long onFocusLeft(FXObject*, FXSelector, void*);
    long onFocusRight(FXObject*, FXSelector, void*);

protected:
    FXPacker();
    // The four colours the frame drawers use.
    FXFrameColors frameColors() const { return {baseColor, hiliteColor, shadowColor, borderColor}; }
    // The container's side of the layout arithmetic.
    FXLayoutBox layoutBox() const;
    // Stores a geometry value and lays out again when it changed.
    void changeSpacing(FXint& field, FXint value);
    void changeColor(FXColor& field, FXColor value);

    FXColor baseColor = 0;
    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;
    FXColor borderColor = 0;
    FXint padTop = 0;
    FXint padBottom = 0;
    FXint padLeft = 0;
    FXint padRight = 0;
    FXint hSpacing = 0;
    FXint vSpacing = 0;
    FXint border = 0;
};
