// FXColorWheel: a disc of every hue and saturation at one value, with a marker that the user
// presses and drags to choose hue and saturation. Hue 180 lies right of the centre, 90 above it,
// 0 (and 360) left and 270 below; saturation grows from the centre to the rim. The target hears
// SEL_CHANGED on the press and every motion while pressed, SEL_COMMAND on release, both with a
// pointer to the wheel's hue, saturation and value (three floats, in that order).
#pragma once

#include "toolkit/FXHSVFrame.h"

class FXColorWheel : public FXHSVFrame {
    FXDECLARE(FXColorWheel)
public:
    FXColorWheel(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = 0, FXint x = 0,
                 FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD,
                 FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);

    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    // Clamped to 0..360; moves the marker.
    void setHue(FXfloat h);
    FXfloat getHue() const { return hsv[0]; }
    // Clamped to 0..1; moves the marker.
    void setSat(FXfloat s);
    FXfloat getSat() const { return hsv[1]; }
    // Clamped to 0..1; a change recomputes the disc.
    void setVal(FXfloat v);
    FXfloat getVal() const { return hsv[2]; }

    // The marker's centre relative to the disc, and the disc's place in the window.
    FXint getSpotX() const { return spotx; }
    FXint getSpotY() const { return spoty; }
    FXint getDialX() const { return dialx; }
    FXint getDialY() const { return dialy; }
    const FXImage* getImage() const { return picture; }

    // Hue and saturation of a point relative to the disc; false when it lies on the centre or
    // on or beyond the rim (saturation 1 there, the hue of its direction).
    FXbool hueSatAt(FXfloat& h, FXfloat& s, FXint x, FXint y) const;
    // The marker's place for a hue and saturation.
    void spotOf(FXint& x, FXint& y, FXfloat h, FXfloat s) const;

    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);

protected:
    FXColorWheel() = default;
    // The disc at the current value; the back colour around it.
    void drawPicture() override;
    void updateSpotArea();
    void moveSpot(FXint x, FXint y);

    FXint spotx = 30;
    FXint spoty = 30;
    FXint dialx = 0;
    FXint dialy = 0;
};
