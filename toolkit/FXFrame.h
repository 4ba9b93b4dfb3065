// FXFrame: the window with a border, the base of the bordered controls (labels, buttons, text
// fields, ...). It keeps four border colours, four paddings and the border width its frame style
// gives, draws its border, and offers the border and focus-rectangle drawers to the controls built
// on it. It has no message map of its own.
#pragma once

#include "toolkit/FXWindow.h"
#include "toolkit/fxframedraw.h"

class FXComposite;
class FXDC;

class FXFrame : public FXWindow {
    FXDECLARE(FXFrame)
public:
    FXFrame(FXComposite* p, FXuint opts = FRAME_SUNKEN | FRAME_THICK, FXint x = 0, FXint y = 0, FXint w = 0,
            FXint h = 0, FXint pl = 1, FXint pr = 1, FXint pt = 1, FXint pb = 1);

    // Paddings and border.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // Fills the inside of the border with the back colour, then draws the border.
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Each does nothing when the value does not change. A new border width lays out again.
    void setFrameStyle(FXuint style);
    FXuint getFrameStyle() const { return options & FRAME_MASK; }
    FXint getBorderWidth() const { return border; }
    void setPadTop(FXint pt);
    void setPadBottom(FXint pb);
    void setPadLeft(FXint pl);
    void setPadRight(FXint pr);
    FXint getPadTop() const { return padtop; }
    FXint getPadBottom() const { return padbottom; }
    FXint getPadLeft() const { return padleft; }
    FXint getPadRight() const { return padright; }
    void setBaseColor(FXColor c);
    void setHiliteColor(FXColor c);
    void setShadowColor(FXColor c);
    void setBorderColor(FXColor c);
    FXColor getBaseColor() const { return baseColor; }
    FXColor getHiliteColor() const { return hiliteColor; }
    FXColor getShadowColor() const { return shadowColor; }
    FXColor getBorderColor() const { return borderColor; }

    // The border of the options' style into the rectangle.
    void drawFrame(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawBorderRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawGrooveRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawRidgeRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawDoubleSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    void drawDoubleRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);
    // The dotted focus outline, in the border colour.
    void drawFocusRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h);

protected:
    // Class factories, before load: colours and border 0.
    FXFrame();
    FXFrameColors frameColors() const { return {baseColor, hiliteColor, shadowColor, borderColor}; }
    void change(FXColor& field, FXColor value);
    void changePadding(FXint& field, FXint value);

    FXColor baseColor = 0;
    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;
    FXColor borderColor = 0;
    FXint padtop = 0;
    FXint padbottom = 0;
    FXint padleft = 0;
    FXint padright = 0;
    FXint border = 0;
};
