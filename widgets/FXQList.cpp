/*
 * Carries a pointer move over the list to the cell tooltip. A motion asks for an update pass; in
 * that pass the tooltip sends its tip query to the list, which hands it to the target. A yes arms
 * the tooltip and starts a timer, and the timer shows the text. The target must have set text and
 * place by then, since the timer handler sets neither. Reordering the rows is separate from this
 * path.
 */
#include "widgets/FXQList.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"

#include <algorithm>

// ---- the inner list ----

FXDEFMAP(FXQList)
FXQListMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, FXQList::onMotion),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXQList::onQueryTip),
};

FXIMPLEMENT(FXQList, FXList, FXQListMap, ARRAYNUMBER(FXQListMap))

FXQList::FXQList(FXComposite* p, FXint nvis, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                 FXint h)
    : FXList(p, nvis, tgt, sel, opts, x, y, w, h) {}

long FXQList::onMotion(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    // The cell under the pointer may have changed: the cell tooltip looks again in the next
    // update pass, whatever the view answers.
    getApp()->refresh();
    if (!target) return 0;
    return target->handle(this, FXSEL(SEL_COMMAND, ID_LIST_MOTION), ptr);
}

long FXQList::onQueryTip(FXObject* sender, FXSelector, void* ptr) {
    if (!target) return 0;
    if (!target->handle(sender, FXSEL(SEL_COMMAND, ID_QUERY_CELL_TIP), ptr)) return 0;
    flags |= FLAG_TIP;
    return 1;
}

// The three indexes are looked up before the rows are overwritten, as the search needs the item at
// the old place. With rows A, B, C ordered as C, A, B, a current index of 0 becomes 1; -1 stays
// -1. The order must hold exactly the list's items.
void FXQList::orderRowsBy(const std::vector<FXListItem*>& order) {
    auto indexOf = [&](FXint old) -> FXint {
        if (old < 0 || old >= nitems) return old;
        return FXint(std::find(order.begin(), order.end(), items[old]) - order.begin());
    };
    const FXint newCurrent = indexOf(current), newAnchor = indexOf(anchor), newExtent = indexOf(extent);
    std::copy(order.begin(), order.end(), items.begin());
    current = newCurrent;
    anchor = newAnchor;
    extent = newExtent;
    update();
}

// ---- the cell tooltip ----

FXDEFMAP(FXQListTooltip)
FXQListTooltipMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXQListTooltip::onUpdate),
    FXMAPFUNC(SEL_TIMEOUT, FXTooltip::ID_TIPSHOWTIMER, FXQListTooltip::onShowTimer),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXQListTooltip::onQueryTip),
};

FXIMPLEMENT(FXQListTooltip, FXTooltip, FXQListTooltipMap, ARRAYNUMBER(FXQListTooltipMap))

FXQListTooltip::FXQListTooltip(FXQList* lst, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXTooltip(lst->getApp(), opts, x, y, w, h), list(lst) {
    backColor = lst->getBackColor();
}

long FXQListTooltip::onUpdate(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow* under = getApp()->getCursorWindow();
    FXWindow::onUpdate(sender, sel, ptr);
    if (!list || under != list) {
        // Over any other window (the tip itself included) a shown tip stays as it is.
        stopTimer();
        armed = FALSE;
        return 1;
    }
    if (list->handle(this, FXSEL(SEL_UPDATE, ID_QUERY_TIP), ptr)) {
        // The flag stays set while the answer remains yes, so later update passes do not restart
        // the delay.
        if (armed) return 1;
        armed = TRUE;
        if (shown()) return 1;
        stopTimer();
        timer = getApp()->addTimeout(SHOW_DELAY, this, ID_TIPSHOWTIMER);
        return 1;
    }
    hide();
    armed = FALSE;
    return 1;
}

long FXQListTooltip::onShowTimer(FXObject*, FXSelector, void*) {
    // The fired timeout is forgotten first, because the same field may then take the hide timeout.
    timer = nullptr;
    if (text.isEmpty()) return 1;
    show();
    if (!(options & TOOLTIP_NOTIMEOUT)) timer = getApp()->addTimeout(FXint(getApp()->getTipTime()), this, ID_TIPHIDETIMER);
    return 1;
}

long FXQListTooltip::onQueryTip(FXObject* sender, FXSelector sel, void* ptr) {
    return list ? list->handle(sender, sel, ptr) : 0;
}

// On a screen 1080 high, a tip of height 20 for text at y 1070 would end at 1087, so it moves up
// to 1080 - 20 - 20 - 10 = 1030.
void FXQListTooltip::placeAt(FXint x, FXint y) {
    FXint px = x - 5, py = y - 3;
    const FXint w = getDefaultWidth(), h = getDefaultHeight();
    FXWindow* root = getRoot();
    const FXint rw = root ? root->getWidth() : w, rh = root ? root->getHeight() : h;
    if (px + w > rw) px = rw - w;
    if (px < 0) px = 0;
    // Too low for the screen: above the text instead of over it.
    if (py + h > rh) py = rh - h - h - 10;
    if (py < 0) py = 0;
    position(px, py, w, h);
}

void FXQListTooltip::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    dc.setForeground(textColor);
    if (!font) return;
    dc.setTextFont(font);
    dc.drawRectangle(0, 0, width - 1, height - 1);
    // The inset of 5 matches the shift in placeAt, so the text starts at the cell text's own x
    // unless a screen edge moved the tip.
    dc.drawText(5, font->getFontAscent() + (height - font->getFontHeight()) / 2 + 1, text.getBuffer(),
                FXuint(text.length()));
}
