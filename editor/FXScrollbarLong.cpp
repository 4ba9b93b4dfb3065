/*
 * Carries a scroll bar's values as FXlong from end to end. The model holds range, page, line and
 * position; the setters and message handlers pass through to it, and notifyTarget hands the
 * position to the target as a pointer to an FXlong. Senders must use FXlong for the IntValue and
 * IntRange messages too, since the handlers read and write that type through ptr.
 */
#include "editor/FXScrollbarLong.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXStream.h"

FXDEFMAP(FXScrollbarLong) FXScrollbarLongMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXScrollbarLong::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXScrollbarLong::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXScrollbarLong::onCmdGetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTRANGE, FXScrollbarLong::onCmdSetIntRange),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTRANGE, FXScrollbarLong::onCmdGetIntRange),
};

FXIMPLEMENT(FXScrollbarLong, FXScrollbar, FXScrollbarLongMap, ARRAYNUMBER(FXScrollbarLongMap))

FXScrollbarLong::FXScrollbarLong() {
    // Set in both constructors because neither save nor load carries it.
    model.setAltWheelStepsByUnit(true);
}

FXScrollbarLong::FXScrollbarLong(FXWindow* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                                 FXint h)
    : FXScrollbar(p, tgt, sel, opts, x, y, w, h) {
    model.setAltWheelStepsByUnit(true);
}

void FXScrollbarLong::notifyTarget(FXuint type, FXlong position) {
    // The target gets the address of this copy, so writing through it does not move the bar.
    told_ = position;
    if (target) target->handle(this, FXSEL(type, message), &told_);
}

void FXScrollbarLong::setRange(FXlong r) {
    syncSize();
    model.setRange(r);
}

void FXScrollbarLong::setPage(FXint p) {
    syncSize();
    model.setPage(p);
}

void FXScrollbarLong::setLine(FXint l) {
    model.setLine(l);
}

void FXScrollbarLong::setPosition(FXlong p) {
    syncSize();
    model.setPosition(p);
}

void FXScrollbarLong::save(FXStream& store) const {
    FXWindow::save(store);
    // load reads these in the same order and widths, range and position as FXlong, page and line
    // as FXint; change both together.
    store << getHiliteColor() << getShadowColor() << getBorderColor();
    store << getRange() << getPage() << getLine() << getPosition();
}

void FXScrollbarLong::load(FXStream& store) {
    FXWindow::load(store);
    FXColor hilite = 0, shadow = 0, border = 0;
    FXlong range = 0, pos = 0;
    FXint page = 0, line = 0;
    store >> hilite >> shadow >> border;
    store >> range >> page >> line >> pos;
    setHiliteColor(hilite);
    setShadowColor(shadow);
    setBorderColor(border);
    model.setHorizontal(options & SCROLLBAR_HORIZONTAL);
    // Through the setters, so that a damaged stream cannot break the invariants.
    model.setRange(range);
    model.setPage(page);
    model.setLine(line);
    // Last, as range and page bound it: a stored 950 with range 1000 and page 100 becomes 900.
    model.setPosition(pos);
}

long FXScrollbarLong::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) setPosition(*static_cast<FXlong*>(ptr));
    return 1;
}

long FXScrollbarLong::onCmdSetIntValue(FXObject* sender, FXSelector sel, void* ptr) {
    return onCmdSetValue(sender, sel, ptr);
}

long FXScrollbarLong::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) *static_cast<FXlong*>(ptr) = getPosition();
    return 1;
}

long FXScrollbarLong::onCmdSetIntRange(FXObject*, FXSelector, void* ptr) {
    // Takes the second of two FXlong, the upper end; the lower end is ignored, since a range
    // starts at 0.
    if (ptr) setRange(static_cast<FXlong*>(ptr)[1]);
    return 1;
}

long FXScrollbarLong::onCmdGetIntRange(FXObject*, FXSelector, void* ptr) {
    if (!ptr) return 1;
    static_cast<FXlong*>(ptr)[0] = 0;
    static_cast<FXlong*>(ptr)[1] = getRange();
    return 1;
}
