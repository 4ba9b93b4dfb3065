/*
 * Connects the frame to the free row-layout functions: each method wraps the window in a view of
 * its children and passes that on with the layout box, so no geometry is worked out here.
 */
#include "toolkit/FXHorizontalFrame.h"

#include "toolkit/fxlayoutwindows.h"

FXDEFMAP(FXHorizontalFrame) FXHorizontalFrameMap[] = {
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXHorizontalFrame::onFocusRight),
    FXMAPFUNC(SEL_FOCUS_PREV, 0, FXHorizontalFrame::onFocusLeft),
};
FXIMPLEMENT(FXHorizontalFrame, FXPacker, FXHorizontalFrameMap, ARRAYNUMBER(FXHorizontalFrameMap))

FXHorizontalFrame::FXHorizontalFrame(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl,
                                     FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXPacker(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {}

void FXHorizontalFrame::layout() {
    FXWindowLayoutView view(this);
    fxhframelayout(view.children(), layoutBox());
    // Unlike the packer, the paint buffer is kept.
    flags &= ~FLAG_DIRTY;
}

FXint FXHorizontalFrame::getDefaultWidth() {
    FXWindowLayoutView view(this);
    return fxhframedefaultwidth(view.children(), layoutBox());
}

FXint FXHorizontalFrame::getDefaultHeight(FXint w) {
    FXWindowLayoutView view(this);
    // The last argument is true until layout has cleared FLAG_DIRTY; after that the width is no
    // longer shared out first.
    return fxhframedefaultheight(view.children(), layoutBox(), w, (flags & FLAG_DIRTY) != 0);
}
