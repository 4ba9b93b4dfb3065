/*
 * Hands the frame's children, seen through an FXWindowLayoutView, and its layoutBox to shared
 * column-layout functions, which do the arithmetic. Placing the children clears FLAG_DIRTY as its
 * last step, whereas the two size queries leave the flags alone. The message map ties next and
 * previous focus to moves down and up.
 */
#include "toolkit/FXVerticalFrame.h"

#include "toolkit/fxlayoutwindows.h"

FXDEFMAP(FXVerticalFrame) FXVerticalFrameMap[] = {
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXVerticalFrame::onFocusDown),
    FXMAPFUNC(SEL_FOCUS_PREV, 0, FXVerticalFrame::onFocusUp),
};
FXIMPLEMENT(FXVerticalFrame, FXPacker, FXVerticalFrameMap, ARRAYNUMBER(FXVerticalFrameMap))

FXVerticalFrame::FXVerticalFrame(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl,
                                 FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXPacker(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {}

void FXVerticalFrame::layout() {
    FXWindowLayoutView view(this);
    fxvframelayout(view.children(), layoutBox());
    flags &= ~FLAG_DIRTY;
}

FXint FXVerticalFrame::getDefaultWidth() {
    FXWindowLayoutView view(this);
    return fxvframedefaultwidth(view.children(), layoutBox());
}

FXint FXVerticalFrame::getDefaultHeight(FXint w) {
    FXWindowLayoutView view(this);
    return fxvframedefaultheight(view.children(), layoutBox(), w);
}
