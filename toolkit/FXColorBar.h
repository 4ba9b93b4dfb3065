// FXColorBar: a strip of one hue and saturation from value 0 to 1 with a raised marker at the
// chosen value. Pressing and dragging along the strip chooses the value; the target hears
// SEL_CHANGED while it moves and SEL_COMMAND on release after a drag or a changing press, both
// with a pointer to the bar's hue, saturation and value (three floats, in that order).
// Horizontal by default (value 0 at the left); BAR_VERTICAL puts value 0 at the bottom.
#pragma once

#include "toolkit/FXHSVFrame.h"

enum : FXuint {
    BAR_VERTICAL = 0x8000,
};

class FXColorBar : public FXHSVFrame {
    FXDECLARE(FXColorBar)
public:
    FXColorBar(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = 0,
               FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD,
               FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);

    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    // Clamped to 0..360; a change recomputes the strip.
    void setHue(FXfloat h);
    FXfloat getHue() const { return hsv[0]; }
    // Clamped to 0..1; a change recomputes the strip.
    void setSat(FXfloat s);
    FXfloat getSat() const { return hsv[1]; }
    // Clamped to 0..1; moves the marker only.
    void setVal(FXfloat v);
    FXfloat getVal() const { return hsv[2]; }
    // Only BAR_VERTICAL is taken.
    void setBarStyle(FXuint style);
    FXuint getBarStyle() const { return options & BAR_VERTICAL; }

    // The strip image's place in the window, and the value at a window position.
    FXint imageX() const;
    FXint imageY() const;
    const FXImage* getImage() const { return picture; }
    FXfloat valueAt(FXint x, FXint y) const;

    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);

protected:
    FXColorBar() = default;
    FXbool vertical() const { return (options & BAR_VERTICAL) != 0; }
    // The strip for the current hue and saturation.
    void drawPicture() override;
    void updateImageArea();
};
