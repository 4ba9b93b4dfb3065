/*
 * Lays all children over one another in the padded interior and keeps visible the one whose
 * position matches a stored index. setCurrent, which the command handlers call, changes the index
 * and requests a recalc; the showing and hiding wait for layout. The default size is taken over
 * all children, so it stays the same whichever one is current.
 */
#include "toolkit/FXSwitcher.h"

#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"

#include <algorithm>
#include <cstdint>

FXDEFMAP(FXSwitcher) FXSwitcherMap[] = {
    FXMAPFUNCS(SEL_UPDATE, FXSwitcher::ID_SWITCH_FIRST, FXSwitcher::ID_SWITCH_LAST, FXSwitcher::onUpdOpen),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXSwitcher::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXSwitcher::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXSwitcher::onCmdGetIntValue),
    FXMAPFUNCS(SEL_COMMAND, FXSwitcher::ID_SWITCH_FIRST, FXSwitcher::ID_SWITCH_LAST, FXSwitcher::onCmdOpen),
};
FXIMPLEMENT(FXSwitcher, FXPacker, FXSwitcherMap, ARRAYNUMBER(FXSwitcherMap))

FXSwitcher::FXSwitcher(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr,
                       FXint pt, FXint pb)
    : FXPacker(p, opts, x, y, w, h, pl, pr, pt, pb, 0, 0) {}

// The index is stored before the target is told, so a handler that sets the same index again
// returns at once.
void FXSwitcher::setCurrent(FXint index, FXbool notify) {
    if (index < 0 || index == current) return;
    current = index;
    if (notify && target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(intptr_t(index)));
    recalc();
}

void FXSwitcher::layout() {
    const FXint x = border + padLeft, y = border + padTop;
    const FXint w = width - padLeft - padRight - 2 * border, h = height - padTop - padBottom - 2 * border;
    FXint i = 0;
    // i counts hidden children too, and each child gets its place before it is shown. With three
    // children and current 5 no i matches, so all three are hidden.
    for (FXWindow* child = getFirst(); child; child = child->getNext(), ++i) {
        child->position(x, y, w, h);
        if (i == current)
            child->show();
        else
            child->hide();
    }
    flags &= ~FLAG_DIRTY;
}

FXint FXSwitcher::getDefaultWidth() {
    FXint most = 0;
    for (FXWindow* child = getFirst(); child; child = child->getNext()) most = std::max(most, child->getDefaultWidth());
    return most + padLeft + padRight + 2 * border;
}

FXint FXSwitcher::getDefaultHeight(FXint w) {
    // Children are measured at the width layout gives them: w 100 with paddings of 2 and a border
    // of 1 leaves 94.
    const FXint inner = w - padLeft - padRight - 2 * border;
    FXint most = 0;
    for (FXWindow* child = getFirst(); child; child = child->getNext())
        most = std::max(most, child->getDefaultHeight(inner));
    return most + padTop + padBottom + 2 * border;
}

void FXSwitcher::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    drawFrame(dc, 0, 0, width, height);
}

// The mask is ignored: the current child applies all its bits, which are cleared only afterwards.
void FXSwitcher::applyPendingChanges(FXuint) {
    FXWindow* child = childAtIndex(current);
    if (!child) return;
    child->applyPendingChanges(~0u);
    child->clearPendingChanges(~0u);
}

void FXSwitcher::save(FXStream& store) const {
    FXPacker::save(store);
    store << current;
}

void FXSwitcher::load(FXStream& store) {
    FXPacker::load(store);
    // Set directly, so the target is not told.
    store >> current;
}

long FXSwitcher::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    setCurrent(FXint(reinterpret_cast<intptr_t>(ptr)), FALSE);
    return 1;
}

long FXSwitcher::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) setCurrent(*static_cast<FXint*>(ptr), FALSE);
    return 1;
}

long FXSwitcher::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) *static_cast<FXint*>(ptr) = current;
    return 1;
}

long FXSwitcher::onCmdOpen(FXObject*, FXSelector sel, void*) {
    setCurrent(FXint(FXSELID(sel)) - ID_SWITCH_FIRST, TRUE);
    return 1;
}

// ID_SWITCH_FIRST + 2 stands for index 2, compared with current even before layout has shown that
// child.
long FXSwitcher::onUpdOpen(FXObject* sender, FXSelector sel, void* ptr) {
    const FXuint id = FXint(FXSELID(sel)) - ID_SWITCH_FIRST == current ? ID_CHECK : ID_UNCHECK;
    sender->handle(this, FXSEL(SEL_COMMAND, id), ptr);
    return 1;
}
