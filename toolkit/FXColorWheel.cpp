/*
 * Shows a disc for choosing hue and saturation, and turns pointer positions into colours and back.
 * hueSatAt maps a point to hue and saturation and spotOf does the reverse; both measure from the
 * picture's width, so the marker must be placed anew after a resize. layout sizes and centres the
 * disc, and drawPicture fills it for the current value. Presses and motions go through moveSpot,
 * which changes the shared hsv array before the target is told.
 */
#include "toolkit/FXColorWheel.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXImage.h"
#include "toolkit/fxcolormodel.h"
#include "toolkit/fxhsvpixel.h"

#include <algorithm>
#include <cmath>

FXDEFMAP(FXColorWheel) FXColorWheelMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXColorWheel::onLeftBtnPress),
    FXMAPFUNC(SEL_MOTION, 0, FXColorWheel::onMotion),
};
FXIMPLEMENT(FXColorWheel, FXHSVFrame, FXColorWheelMap, ARRAYNUMBER(FXColorWheelMap))

namespace {
constexpr FXint DISC_DEFAULT = 60;
constexpr double DEG_TO_RAD = 0.017453292519943295;
constexpr double RAD_TO_DEG = 57.29577951308232;
// The repaint box for the marker: the marker is 7 pixels wide and the box leaves one more on each
// side.
constexpr FXint SPOT_BOX = 9;
} // namespace

FXColorWheel::FXColorWheel(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                           FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXHSVFrame(p, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb, DISC_DEFAULT, DISC_DEFAULT) {}

FXint FXColorWheel::getDefaultWidth() {
    return padleft + padright + 2 * border + DISC_DEFAULT;
}

FXint FXColorWheel::getDefaultHeight(FXint) {
    return padtop + padbottom + 2 * border + DISC_DEFAULT;
}

// Both results are written on every path, so moveSpot can ignore the return value. With a 60 pixel
// disc, (45, 30) gives hue 180 and saturation 0.5; (30, 15) gives hue 90, because y grows
// downwards.
FXbool FXColorWheel::hueSatAt(FXfloat& h, FXfloat& s, FXint x, FXint y) const {
    const double r = 0.5 * picture->getWidth();
    const double dx = x - r, dy = y - r;
    const double d = std::sqrt(dx * dx + dy * dy);
    h = 0.0f;
    s = 0.0f;
    if (!(d > 0.0)) return FALSE;
    h = FXfloat(std::atan2(dy, dx) * RAD_TO_DEG + 180.0);
    if (d < r) {
        s = FXfloat(d / r);
        return TRUE;
    }
    // Past the rim the direction still gives the hue, so a drag outside the disc slides the marker
    // along the rim.
    s = 1.0f;
    return FALSE;
}

void FXColorWheel::spotOf(FXint& x, FXint& y, FXfloat h, FXfloat s) const {
    const double r = 0.5 * picture->getWidth();
    const double a = (double(h) - 180.0) * DEG_TO_RAD;
    // Adding 0.5 before the cut rounds to the nearest pixel. Hue 90 and saturation 0.5 on a 60
    // pixel disc give (30, 15), the reverse of hueSatAt.
    x = FXint(r + r * s * std::cos(a) + 0.5);
    y = FXint(r + r * s * std::sin(a) + 0.5);
}

void FXColorWheel::drawPicture() {
    if (!picture->getData()) return;
    for (FXint y = 0; y < picture->getHeight(); ++y) {
        for (FXint x = 0; x < picture->getWidth(); ++x) {
            FXfloat h, s;
            const FXbool inside = hueSatAt(h, s, x, y);
            picture->setPixel(x, y, inside ? fxhsvpixel(h, s, hsv[2]) : backColor);
        }
    }
}

void FXColorWheel::layout() {
    const FXint aw = width - padleft - padright - 2 * border;
    const FXint ah = height - padtop - padbottom - 2 * border;
    // At least 3 pixels, so the picture keeps a positive size even when padding uses up the
    // window. A space of 100 by 80 gives an 80 pixel disc, set 10 pixels in from the left.
    const FXint c = std::max(std::min(aw, ah), 3);
    // Recomputing each pixel is costly, so a layout that only moves the disc skips it.
    if (c != picture->getWidth()) {
        picture->resize(c, c);
        drawPicture();
        renderPicture();
    }
    dialx = border + padleft + (aw - c) / 2;
    dialy = border + padtop + (ah - c) / 2;
    spotOf(spotx, spoty, hsv[0], hsv[1]);
    FXFrame::layout();
}

void FXColorWheel::updateSpotArea() {
    update(spotx + dialx - (SPOT_BOX - 1) / 2, spoty + dialy - (SPOT_BOX - 1) / 2, SPOT_BOX, SPOT_BOX);
}

void FXColorWheel::setHue(FXfloat h) {
    h = fxclamplevel(h, 360.0f);
    if (h == hsv[0]) return;
    hsv[0] = h;
    // Called before and after the move, so that the old place is repainted as well as the new one.
    updateSpotArea();
    spotOf(spotx, spoty, hsv[0], hsv[1]);
    updateSpotArea();
}

void FXColorWheel::setSat(FXfloat s) {
    s = fxclamplevel(s, 1.0f);
    if (s == hsv[1]) return;
    hsv[1] = s;
    updateSpotArea();
    spotOf(spotx, spoty, hsv[0], hsv[1]);
    updateSpotArea();
}

void FXColorWheel::setVal(FXfloat v) {
    v = fxclamplevel(v, 1.0f);
    if (v == hsv[2]) return;
    hsv[2] = v;
    // The marker's place does not depend on the value, so only the disc is redone.
    drawPicture();
    renderPicture();
    update(dialx, dialy, picture->getWidth(), picture->getHeight());
}

void FXColorWheel::moveSpot(FXint x, FXint y) {
    // A press exactly on the marker keeps the current hue and saturation instead of replacing them
    // with values rounded to a pixel.
    if (x == spotx && y == spoty) return;
    updateSpotArea();
    hueSatAt(hsv[0], hsv[1], x, y);
    // Computed back from the colour, not copied from the pointer: on a 60 pixel disc a pointer at
    // (90, 30) puts the marker at (60, 30).
    spotOf(spotx, spoty, hsv[0], hsv[1]);
    updateSpotArea();
}

void FXColorWheel::paint(FXDCWindow& dc, const FXRectangle&) {
    const FXint d = picture->getWidth(), dh = picture->getHeight();
    dc.setForeground(backColor);
    // Four strips fill the space around the picture's square without touching the picture itself.
    dc.fillRectangle(border, border, dialx - border, height - 2 * border);
    dc.fillRectangle(dialx + d, border, width - border - dialx - d, height - 2 * border);
    dc.fillRectangle(dialx, border, d, dialy - border);
    dc.fillRectangle(dialx, dialy + dh, d, height - border - dialy - dh);
    if (picture->id()) dc.drawImage(picture, dialx, dialy);
    // The rim's bevel; the DC takes angles in 64ths of a degree.
    dc.setForeground(borderColor);
    dc.drawArc(dialx + 1, dialy, d, d, 90 * 64, 45 * 64);
    dc.drawArc(dialx, dialy + 1, d, d, 135 * 64, 45 * 64);
    dc.setForeground(baseColor);
    dc.drawArc(dialx - 1, dialy, d, d, 270 * 64, 45 * 64);
    dc.drawArc(dialx, dialy - 1, d, d, 315 * 64, 45 * 64);
    dc.setForeground(shadowColor);
    dc.drawArc(dialx, dialy, d, d, 45 * 64, 180 * 64);
    dc.setForeground(hiliteColor);
    dc.drawArc(dialx, dialy, d, d, 225 * 64, 180 * 64);
    dc.setForeground(0xFFFFFFFFu);
    // A white dot under a smaller black one leaves a white ring, so the marker shows on light and
    // dark colours.
    dc.fillArc(spotx + dialx - 3, spoty + dialy - 3, 7, 7, 0, 360 * 64);
    dc.setForeground(0xFF000000u);
    dc.fillArc(spotx + dialx - 2, spoty + dialy - 2, 5, 5, 0, 360 * 64);
    drawFrame(dc, 0, 0, width, height);
}

long FXColorWheel::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    if (!pressBegins(ptr)) return 1;
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    // Window coordinates become disc coordinates, which is what moveSpot and the marker use.
    moveSpot(ev->win_x - dialx, ev->win_y - dialy);
    notify(SEL_CHANGED, hsv);
    pressHolds();
    flags |= FLAG_CHANGED;
    return 1;
}

long FXColorWheel::onMotion(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!(flags & FLAG_PRESSED)) return 0;
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    moveSpot(ev->win_x - dialx, ev->win_y - dialy);
    notify(SEL_CHANGED, hsv);
    flags |= FLAG_CHANGED;
    return 1;
}
