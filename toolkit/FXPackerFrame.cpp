// The packer's painting: the background and the frame, through the shared frame drawers.
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXPacker.h"

// The background goes first because it would otherwise paint over the frame. Only the rectangle r
// is filled, while the frame is given the full window size, so its edges fall in the same place
// whichever part is being repainted. A windowless packer leaves what is already drawn behind it.
void FXPacker::paint(FXDCWindow& dc, const FXRectangle& r) {
    if (!isWindowless()) {
        dc.setForeground(backColor);
        dc.fillRectangle(r.x, r.y, r.w, r.h);
    }
    drawFrame(dc, 0, 0, width, height);
}

// The style comes from the options at the time of the call, and the colours are gathered anew, so
// a setter's change shows at the next paint.
void FXPacker::drawFrame(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawframe(dc, options, frameColors(), x, y, w, h);
}

// This and the drawers below ignore the frame style in the options and draw their one shape.
void FXPacker::drawBorderRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawborderrectangle(dc, frameColors(), x, y, w, h);
}

void FXPacker::drawSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawsunkenrectangle(dc, frameColors(), x, y, w, h);
}

void FXPacker::drawRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawraisedrectangle(dc, frameColors(), x, y, w, h);
}

void FXPacker::drawGrooveRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawgrooverectangle(dc, frameColors(), x, y, w, h);
}

void FXPacker::drawRidgeRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawridgerectangle(dc, frameColors(), x, y, w, h);
}

void FXPacker::drawDoubleSunkenRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawdoublesunkenrectangle(dc, frameColors(), x, y, w, h);
}

void FXPacker::drawDoubleRaisedRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    fxdrawdoubleraisedrectangle(dc, frameColors(), x, y, w, h);
}

void FXPacker::drawCutCornerRectangle(FXDC& dc, FXint x, FXint y, FXint w, FXint h, FXint c) {
    fxdrawcutcornerrectangle(dc, frameColors(), x, y, w, h, c);
}
