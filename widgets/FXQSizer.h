// FXQSizer: a slider whose head runs inside a bar split in two at the head: the part before it in
// one colour, the part after it in another, each labelled with a text formatted from a message
// pattern. The left pattern gets {0} = the percentage of the range before the head and {1} = the
// value; the right one {0} = the rest of the percentage and {1} = the range's maximum less the value.
#pragma once

#include "toolkit/FXSlider.h"

class FXFont;

class FXQSizer : public FXSlider {
    FXDECLARE(FXQSizer)
public:
    // The slider's arguments; the head always runs inside the bar (horizontal).
    FXQSizer(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = SLIDER_NORMAL, FXint x = 0,
             FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = 0, FXint pr = 0, FXint pt = 0, FXint pb = 0);

    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    // The slider's value (clamped, head placed, repainted), then the labels.
    virtual void setValue(FXint value);
    // Formats both labels when the integer percentage of value differs from the last one.
    virtual void updateTexts(FXint value);

    void setLeftPattern(const FXWString& text);
    void setRightPattern(const FXWString& text);
    const FXWString& getLeftText() const { return leftText; }
    const FXWString& getRightText() const { return rightText; }
    FXint getLastPercent() const { return lastPercent; }
    FXint getScale() const { return scale; }
    FXColor getLeftColor() const { return leftColor; }
    FXColor getRightColor() const { return rightColor; }

protected:
    FXQSizer() = default;
    // One label clipped to its part of the slot, centred in it.
    void drawLabel(FXDC& dc, const FXWString& text, FXint x, FXint y, FXint w, FXint h, FXColor colour);

    FXFont* font = nullptr;
    FXint scale = 100;
    FXint lastPercent = -1;
    FXColor leftColor = 0xffff0000;
    FXColor rightColor = 0xffffffff;
    FXWString leftPattern;
    FXWString rightPattern;
    FXWString leftText;
    FXWString rightText;
};
