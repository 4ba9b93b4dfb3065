#include "toolkit/FXPicker.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXEvent.h"

FXDEFMAP(FXPicker) FXPickerMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXPicker::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXPicker::onLeftBtnRelease),
    FXMAPFUNC(SEL_MOTION, 0, FXPicker::onMotion),
    FXMAPFUNC(SEL_ENTER, 0, FXPicker::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXPicker::onLeave),
};
FXIMPLEMENT(FXPicker, FXButton, FXPickerMap, ARRAYNUMBER(FXPickerMap))

namespace {
// The root position as the target receives it: truncated to 16 bits each.
struct RootPoint {
    FXshort xy[2];
    explicit RootPoint(const FXEvent* ev) : xy{FXshort(ev->root_x), FXshort(ev->root_y)} {}
};
} // namespace

FXPicker::FXPicker(FXComposite* p, const FXWString& text, FXIcon* ic, FXObject* tgt, FXSelector sel, FXuint opts,
                   FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXButton(p, text, ic, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {
    setDragCursor(getApp()->getDefaultCursor(DEF_CROSSHAIR_CURSOR));
}

long FXPicker::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    if (state == STATE_DOWN) {
        ungrab();
        flags |= FLAG_UPDATE;
        setState(STATE_UP);
        RootPoint at(static_cast<const FXEvent*>(ptr));
        notify(SEL_COMMAND, at.xy);
    } else {
        grab();
        setState(STATE_DOWN);
        flags &= ~FLAG_UPDATE;
    }
    return 1;
}

long FXPicker::onLeftBtnRelease(FXObject*, FXSelector, void*) {
    return 0;
}

long FXPicker::onMotion(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (state != STATE_DOWN) return 0;
    RootPoint at(static_cast<const FXEvent*>(ptr));
    notify(SEL_CHANGED, at.xy);
    return 1;
}

long FXPicker::onEnter(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onEnter(sender, sel, ptr);
    if (isEnabled() && (options & BUTTON_TOOLBAR)) update();
    return 1;
}

long FXPicker::onLeave(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow::onLeave(sender, sel, ptr);
    if (isEnabled() && (options & BUTTON_TOOLBAR)) update();
    return 1;
}
