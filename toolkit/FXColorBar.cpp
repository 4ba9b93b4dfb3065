/*
 * Shows a strip of colours in an image and lets the mouse pick a value along it. The image depends
 * on hue, saturation and size, so setHue, setSat and layout recompute it with drawPicture and then
 * renderPicture. The value only places the marker, which paint draws over the image, so changing
 * it costs no more than a repaint. valueAt turns a mouse position into a value and has to stay the
 * inverse of the marker placement in paint.
 */
#include "toolkit/FXColorBar.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXImage.h"
#include "toolkit/fxcolormodel.h"
#include "toolkit/fxhsvpixel.h"

#include <algorithm>

FXDEFMAP(FXColorBar) FXColorBarMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXColorBar::onLeftBtnPress),
    FXMAPFUNC(SEL_MOTION, 0, FXColorBar::onMotion),
};
FXIMPLEMENT(FXColorBar, FXHSVFrame, FXColorBarMap, ARRAYNUMBER(FXColorBarMap))

FXColorBar::FXColorBar(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                       FXint pl, FXint pr, FXint pt, FXint pb)
    : FXHSVFrame(p, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb, 1, 1) {}

FXint FXColorBar::imageX() const {
    return border + padleft + 2;
}

FXint FXColorBar::imageY() const {
    return border + padtop + 2;
}

// The 4 pixels taken off each dimension are the double sunken edge, 2 on each side, which is also
// why imageX and imageY add 2. With border 0 and pads of 1, a 30 by 104 bar gets a 24 by 98 image.
// The floor of 1 keeps the image size valid when the window is smaller than its edges.
void FXColorBar::layout() {
    const FXint w = std::max(width - padleft - padright - 2 * border - 4, 1);
    const FXint h = std::max(height - padtop - padbottom - 2 * border - 4, 1);
    if (w != picture->getWidth() || h != picture->getHeight()) {
        picture->resize(w, h);
        drawPicture();
        renderPicture();
    }
    FXFrame::layout();
}

FXint FXColorBar::getDefaultWidth() {
    return padleft + padright + 2 * border + (vertical() ? 34 : 5);
}

FXint FXColorBar::getDefaultHeight(FXint) {
    return padtop + padbottom + 2 * border + (vertical() ? 5 : 34);
}

void FXColorBar::drawPicture() {
    const FXint n = vertical() ? picture->getHeight() : picture->getWidth();
    // A strip one pixel long would make the division by n - 1 below a division by zero.
    if (n <= 1 || !picture->getData()) return;
    for (FXint i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the first pixel exactly 0 and the last exactly 1. A vertical
        // strip flips t, so row 0 holds the full value.
        const FXfloat t = FXfloat(i) / FXfloat(n - 1);
        const FXColor c = fxhsvpixel(hsv[0], hsv[1], vertical() ? 1.0f - t : t);
        if (vertical()) {
            for (FXint x = 0; x < picture->getWidth(); ++x) picture->setPixel(x, i, c);
        } else {
            for (FXint y = 0; y < picture->getHeight(); ++y) picture->setPixel(i, y, c);
        }
    }
}

void FXColorBar::updateImageArea() {
    update(imageX(), imageY(), picture->getWidth(), picture->getHeight());
}

void FXColorBar::setHue(FXfloat h) {
    h = fxclamplevel(h, 360.0f);
    if (h == hsv[0]) return;
    hsv[0] = h;
    drawPicture();
    renderPicture();
    updateImageArea();
}

void FXColorBar::setSat(FXfloat s) {
    s = fxclamplevel(s, 1.0f);
    if (s == hsv[1]) return;
    hsv[1] = s;
    drawPicture();
    renderPicture();
    updateImageArea();
}

void FXColorBar::setVal(FXfloat v) {
    v = fxclamplevel(v, 1.0f);
    if (v == hsv[2]) return;
    hsv[2] = v;
    updateImageArea();
}

void FXColorBar::setBarStyle(FXuint style) {
    const FXuint opts = (options & ~BAR_VERTICAL) | (style & BAR_VERTICAL);
    if (opts == options) return;
    options = opts;
    recalc();
    update();
}

// The marker is 4 pixels thick, so its centre can travel the image length less 4, and the 2
// centres it under the pointer. For a vertical image 98 high at imageY 3, y = 52 gives p = 3 + 98
// - 52 - 2 = 47 on a track of 94, so 0.5. Positions beyond the ends clamp to 0 or 1, and an image
// too short for a track keeps the current value.
FXfloat FXColorBar::valueAt(FXint x, FXint y) const {
    const FXint track = (vertical() ? picture->getHeight() : picture->getWidth()) - 4;
    if (track <= 0) return hsv[2];
    const FXint p = vertical() ? imageY() + picture->getHeight() - y - 2 : x - imageX() - 2;
    return FXfloat(std::clamp(p, 0, track)) / FXfloat(track);
}

void FXColorBar::paint(FXDCWindow& dc, const FXRectangle&) {
    dc.setForeground(backColor);
    dc.fillRectangle(border, border, padleft, height - 2 * border);
    dc.fillRectangle(width - padright - border, border, padright, height - 2 * border);
    dc.fillRectangle(padleft + border, border, width - padleft - padright - 2 * border, padtop);
    dc.fillRectangle(padleft + border, height - padbottom - border, width - padleft - padright - 2 * border, padbottom);
    // The image can be drawn only once it has an id.
    if (picture->id()) dc.drawImage(picture, imageX(), imageY());
    drawDoubleSunkenRectangle(dc, border + padleft, border + padtop, width - padleft - padright - 2 * border,
                              height - padtop - padbottom - 2 * border);
    drawFrame(dc, 0, 0, width, height);
    if (vertical()) {
        // Inverse of valueAt: value 0.5 in an image 98 high at 3 puts the marker's top at 3 + 47 =
        // 50, with its centre at 52.
        drawDoubleRaisedRectangle(dc, imageX(), imageY() + FXint((1.0f - hsv[2]) * FXfloat(picture->getHeight() - 4)),
                                  picture->getWidth(), 4);
    } else {
        drawDoubleRaisedRectangle(dc, imageX() + FXint(FXfloat(picture->getWidth() - 4) * hsv[2]), imageY(), 4,
                                  picture->getHeight());
    }
}

// FLAG_CHANGED is set only if the press moves the value. hsv is updated before the notification,
// because the target receives a pointer to the bar's own array.
long FXColorBar::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    if (!pressBegins(ptr)) return 1;
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    const FXfloat v = valueAt(ev->win_x, ev->win_y);
    if (v != hsv[2]) {
        flags |= FLAG_CHANGED;
        hsv[2] = v;
        updateImageArea();
        notify(SEL_CHANGED, hsv);
    }
    pressHolds();
    return 1;
}

long FXColorBar::onMotion(FXObject*, FXSelector, void* ptr) {
    if (!(flags & FLAG_PRESSED)) return 0;
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    const FXfloat v = valueAt(ev->win_x, ev->win_y);
    if (v != hsv[2]) {
        hsv[2] = v;
        updateImageArea();
        notify(SEL_CHANGED, hsv);
    }
    // Set even when the value is the same, so a drag counts as a change wherever it ends.
    flags |= FLAG_CHANGED;
    return 1;
}
