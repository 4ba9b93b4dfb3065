/*
 * Routes a check box's events through a message map to handlers that its own class does not
 * declare, and hands painting straight to paintBox. What the class decides for itself here is
 * small: the width kept free for the indicator, and which option bits count as its style.
 */
#include "toolkit/FXCheckButton.h"

#include "toolkit/FXDCWindow.h"

FXDEFMAP(FXCheckButton) FXCheckButtonMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXCheckButton::onUpdate),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXCheckButton::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXCheckButton::onFocusOut),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXCheckButton::onUngrabbed),
    FXMAPFUNC(SEL_ENTER, 0, FXCheckButton::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXCheckButton::onLeave),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXCheckButton::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXCheckButton::onLeftBtnRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXCheckButton::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXCheckButton::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXCheckButton::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXCheckButton::onHotKeyRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_CHECK, FXCheckButton::onCheck),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNCHECK, FXCheckButton::onUncheck),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNKNOWN, FXCheckButton::onUnknown),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXCheckButton::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXCheckButton::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXCheckButton::onCmdGetIntValue),
};
// The base named here is FXLabel, not FXBoxButton, so a message with no entry in the map is looked
// up in FXLabel next. A handler that comes from FXBoxButton therefore needs its own line in the
// map.
FXIMPLEMENT(FXCheckButton, FXLabel, FXCheckButtonMap, ARRAYNUMBER(FXCheckButtonMap))

FXCheckButton::FXCheckButton(FXComposite* p, const FXWString& text, FXObject* tgt, FXSelector sel, FXuint opts,
                             FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXBoxButton(p, text, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {}

FXint FXCheckButton::getIndicatorWidth() {
    return boxSize(FALSE);
}

// Replaces the two flags as a set: with AUTOHIDE on, passing CHECKBUTTON_AUTOGRAY clears the first
// and sets the second. Other bits of style are dropped, and the frame and justify bits in options
// stay.
void FXCheckButton::setCheckButtonStyle(FXuint style) {
    const FXuint opts = (options & ~CHECKBUTTON_MASK) | (style & CHECKBUTTON_MASK);
    if (opts == options) return;
    options = opts;
    update();
}

void FXCheckButton::paint(FXDCWindow& dc, const FXRectangle& r) {
    paintBox(dc, r);
}
