// FXMDIChild's drawing: the classic frame and title, the drag outline and the state-change
// animation. Both of the last two invert on the client, over the child windows, so drawing the
// same rectangle twice leaves the screen as it was.
#include <algorithm>

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXMDIButton.h"
#include "toolkit/FXMDIChild.h"
#include "toolkit/FXMDIChildGeometry.h"
#include "toolkit/FXTheme.h"

namespace {

// The classic title: the text shortened one character at a time until it and "..." fit; when not
// even one character fits, the first character alone.
struct FittedTitle {
    FXWString text;
    bool dots;
};
FittedTitle fitTitle(const FXWString& title, const FXFont* font, FXint room) {
    if (font->getTextWidth(title) <= room) return {title, false};
    const FXint dots = font->getTextWidth(FXWString("..."));
    FXint n = title.length();
    while (n > 0) {
        n = title.moveIndex32(n, -1);
        if (n > 0 && font->getTextWidth(title.getBuffer(), n) <= room - dots) return {FXWString(title.tempSubString(0, n)), true};
    }
    return {FXWString(title.tempSubString(0, title.moveIndex32(0, 1))), false};
}

}  // namespace

void FXMDIChild::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = app->getTheme();
    if (theme && theme->drawMDITitle(dc, this)) return;
    dc.setForeground(baseColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    if (isMaximized()) return;
    const FXint W = width, H = height;
    dc.setForeground(baseColor);
    dc.drawLine(0, 0, W - 2, 0);
    dc.drawLine(0, 0, 0, H - 2);
    dc.setForeground(hiliteColor);
    dc.drawLine(1, 1, W - 3, 1);
    dc.drawLine(1, 1, 1, H - 3);
    dc.setForeground(shadowColor);
    dc.drawLine(1, H - 2, W - 2, H - 2);
    dc.drawLine(W - 2, H - 2, W - 2, 1);
    dc.setForeground(borderColor);
    dc.drawLine(0, H - 1, W - 1, H - 1);
    dc.drawLine(W - 1, 0, W - 1, H - 1);
    if (!(options & DECOR_TITLE)) return;
    const FXint t = getTitleHeight();
    const FXint b = isTopMaximized() ? 0 : border;
    // The bar and the text cells share one colour, so the text never stands in a patch of its own.
    const FXColor bar = (isActive() && hasFocus()) ? titleBackColor : shadowColor;
    dc.setForeground(bar);
    dc.fillRectangle(b, b, W - 2 * b, t);
    if (title.isEmpty() || !font) return;
    const FXThemeTitleText place = fxMDIClassicTitleText(options, W, border, windowButton->getDefaultWidth());
    const FXint y = b + font->getFontAscent() + (t - font->getFontHeight()) / 2;
    const FittedTitle fitted = fitTitle(title, font, place.room);
    dc.setTextFont(font);
    dc.setForeground(titleColor);
    dc.setBackground(bar);
    dc.drawImageText(place.x, y, fitted.text.getBuffer(), fitted.text.length());
    if (fitted.dots) {
        const FXint after = place.x + font->getTextWidth(fitted.text);
        const FXWString dots("...");
        dc.drawImageText(after, y, dots.getBuffer(), dots.length());
    }
}

void FXMDIChild::paintThemed(FXDCWindow& dc, const FXRectangle& r) {
    paint(dc, r);
}

void FXMDIChild::repaintTitle() {
    if (app->getTheme() && app->getTheme()->isThemed()) {
        for (FXWindow* button : {static_cast<FXWindow*>(minimizeButton), static_cast<FXWindow*>(restoreButton),
                                 static_cast<FXWindow*>(maximizeButton), static_cast<FXWindow*>(deleteButton)})
            button->update();
    }
    update(border, border, width - 2 * border, getTitleHeight());
}

// ---------------------------------------------------------------------------------------------
// The outline and the animation

void FXMDIChild::drawRubberBox(FXint x, FXint y, FXint w, FXint h) {
    FXWindow* c = client();
    if (!c || !c->id()) return;
    const std::vector<FXRectangle> lines = fxMDIOutlineRects(x, y, w, h, border);
    if (lines.empty()) return;
    FXint cx = 0, cy = 0;
    c->translateCoordinatesFrom(cx, cy, this, 0, 0);
    FXDCWindow dc(c);
    dc.clipChildren(FALSE);
    dc.setFunction(BLT_SRC_XOR_DST);
    dc.setForeground(c->getBackColor());
    // The device context draws one-pixel lines; border lines one inside the other make the thick
    // outline, each pixel inverted once.
    for (const FXRectangle& line : lines) dc.drawRectangle(cx + line.x, cy + line.y, line.w, line.h);
}

void FXMDIChild::eraseRubberBox() {
    if (!(action & DRAG_INVERTED)) return;
    drawRubberBox(newX, newY, newWidth, newHeight);
    action &= ~DRAG_INVERTED;
}

void FXMDIChild::cancelDrag() {
    eraseRubberBox();
    action = DRAG_NONE;
    dragOffsetX = dragOffsetY = 0;
    newX = newY = newWidth = newHeight = 0;
    flags &= ~FLAG_PRESSED;
}

void FXMDIChild::animateRectangles(FXint ox, FXint oy, FXint ow, FXint oh, FXint nx, FXint ny, FXint nw, FXint nh) {
    FXWindow* c = client();
    if (!id() || !c || !c->id() || app->getAnimSpeed() == 0) return;
    FXDCWindow dc(c);
    dc.clipChildren(FALSE);
    dc.setFunction(BLT_SRC_XOR_DST);
    dc.setForeground(c->getBackColor());
    for (const FXRectangle& s : fxMDIAnimationSteps({fxclamp16(ox), fxclamp16(oy), fxclamp16(ow), fxclamp16(oh)},
                                                    {fxclamp16(nx), fxclamp16(ny), fxclamp16(nw), fxclamp16(nh)})) {
        if (2 * border >= s.w || 2 * border >= s.h) continue;
        dc.drawHashBox(s.x, s.y, s.w, s.h, border);
        app->flush();
        dc.drawHashBox(s.x, s.y, s.w, s.h, border);
        app->flush();
    }
}
