/*
 * Keeps a window's border and paddings and draws the border from them. The border width is derived
 * from the frame style in the options and cached, so sizing and painting read the cached value,
 * and whatever changes the style has to refresh it. Setters pass through two helpers that skip
 * unchanged values and ask for a repaint, plus a new layout where the size is affected. The
 * drawing methods hand the four current colours to shared drawing functions, and the groove is
 * first offered to the theme.
 */
#include "toolkit/FXFrame.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxlayout.h"

FXIMPLEMENT(FXFrame, FXWindow, nullptr, 0)

FXFrame::FXFrame() {
    flags |= FLAG_SHOWN;
}

// Colours start as the application's current ones and are copied, so a later change there does not
// reach this frame by itself. The base constructor has to run first because getApp() is asked for
// them.
FXFrame::FXFrame(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt,
                 FXint pb)
    : FXWindow(p, opts, x, y, w, h), padtop(pt), padbottom(pb), padleft(pl), padright(pr) {
    flags |= FLAG_SHOWN;
    FXApp* a = getApp();
    backColor = a->getBaseColor();
    baseColor = a->getBaseColor();
    hiliteColor = a->getHiliteColor();
    shadowColor = a->getShadowColor();
    borderColor = a->getBorderColor();
    border = fxframeborder(opts);
}

FXint FXFrame::getDefaultWidth() {
    // The sum is made in 64 bits and then clamped, so large paddings cannot overflow FXint on the
    // way. Paddings of 1 and 1 with a border of 2 give 6.
    return fxlayoutclamp(FXlong(padleft) + padright + 2 * FXlong(border));
}

FXint FXFrame::getDefaultHeight(FXint) {
    return fxlayoutclamp(FXlong(padtop) + padbottom + 2 * FXlong(border));
}

void FXFrame::paint(FXDCWindow& dc, const FXRectangle&) {
    // The context is already clipped to the exposed area.
    dc.setForeground(backColor);
    // Only the inside is filled, as the border drawing covers the rest: a 100 by 40 window with
    // border 2 fills 96 by 36 from (2, 2).
    dc.fillRectangle(border, border, width - 2 * border, height - 2 * border);
    drawFrame(dc, 0, 0, width, height);
}

void FXFrame::save(FXStream& store) const {
    FXWindow::save(store);
    store << baseColor << hiliteColor << shadowColor << borderColor;
    // The border width is stored as a value of its own and not derived again on loading. The order
    // of the fields is the stream format, so load() must read them in exactly this order.
    store << padtop << padbottom << padleft << padright << border;
}

void FXFrame::load(FXStream& store) {
    FXWindow::load(store);
    store >> baseColor >> hiliteColor >> shadowColor >> borderColor;
    store >> padtop >> padbottom >> padleft >> padright >> border;
}

void FXFrame::setFrameStyle(FXuint style) {
    // Only the frame bits are taken from the argument; all other option bits, such as those for
    // layout, survive whatever the caller passes.
    FXuint changed = (options & ~FRAME_MASK) | (style & FRAME_MASK);
    if (changed == options) return;
    options = changed;
    FXint b = fxframeborder(options);
    // Two styles of equal width differ only in looks, so a new layout is requested only when the
    // width differs, while the repaint is needed in both cases.
    if (b != border) {
        border = b;
        recalc();
    }
    update();
}

// The field is a reference to one of the frame's own colours, so the assignment changes the member
// directly. Colours do not affect the size, hence a repaint without a new layout.
void FXFrame::change(FXColor& field, FXColor value) {
    if (field == value) return;
    field = value;
    update();
}

// Paddings enter the default size, so unlike a colour change this also asks for a new layout.
void FXFrame::changePadding(FXint& field, FXint value) {
    if (field == value) return;
    field = value;
    recalc();
    update();
}

void FXFrame::setPadTop(FXint pt) {
    changePadding(padtop, pt);
}
void FXFrame::setPadBottom(FXint pb) {
    changePadding(padbottom, pb);
}
void FXFrame::setPadLeft(FXint pl) {
    changePadding(padleft, pl);
}
void FXFrame::setPadRight(FXint pr) {
    changePadding(padright, pr);
}
void FXFrame::setBaseColor(FXColor c) {
    change(baseColor, c);
}
void FXFrame::setHiliteColor(FXColor c) {
    change(hiliteColor, c);
}
void FXFrame::setShadowColor(FXColor c) {
    change(shadowColor, c);
}
void FXFrame::setBorderColor(FXColor c) {
    change(borderColor, c);
}

void FXFrame::drawFrame(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    // The groove alone is offered to the theme first.
    if ((options & FRAME_MASK) == FRAME_THICK)
        drawGrooveRectangle(dc, x, y, w, h);
    else
        fxdrawframe(dc, options, frameColors(), x, y, w, h);
}
void FXFrame::drawBorderRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawborderrectangle(dc, frameColors(), x, y, w, h);
}
void FXFrame::drawSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawsunkenrectangle(dc, frameColors(), x, y, w, h);
}
void FXFrame::drawRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawraisedrectangle(dc, frameColors(), x, y, w, h);
}
void FXFrame::drawGrooveRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    // A theme that draws grooves in its own look answers TRUE; both looks of this system leave
    // it to the classic drawing.
    FXTheme* theme = getApp() ? getApp()->getTheme() : nullptr;
    // A true answer means the theme has drawn the groove, and the classic drawing must not go over
    // it.
    if (theme && theme->drawFrame(dc, x, y, w, h)) return;
    fxdrawgrooverectangle(dc, frameColors(), x, y, w, h);
}
void FXFrame::drawRidgeRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawridgerectangle(dc, frameColors(), x, y, w, h);
}
void FXFrame::drawDoubleSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawdoublesunkenrectangle(dc, frameColors(), x, y, w, h);
}
void FXFrame::drawDoubleRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawdoubleraisedrectangle(dc, frameColors(), x, y, w, h);
}
void FXFrame::drawFocusRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    // This method leaves the context's foreground changed, so a caller that goes on drawing should
    // set its own colour again.
    dc.setForeground(borderColor);
    dc.drawFocusRectangle(x, y, w, h);
}
