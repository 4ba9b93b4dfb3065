/*
 * Arranges the shown children as a row or column of tabs along one edge and keeps one of them
 * current. setCurrent, which the message handlers call, stores a requested index that may name a
 * hidden or absent tab. The next layout has shownTabs settle it on a shown one, remembers that
 * tab, lets placeTabs position the row with the current tab enlarged, and raises that tab. The
 * walks over the children take a step, so that a subclass can treat them in pairs.
 */
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTabBar.h"

#include <algorithm>
#include <cstdint>
#include <functional>

FXDEFMAP(FXTabBar) FXTabBarMap[] = {
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXTabBar::onFocusNext),
    FXMAPFUNC(SEL_FOCUS_PREV, 0, FXTabBar::onFocusPrev),
    FXMAPFUNC(SEL_FOCUS_UP, 0, FXTabBar::onFocusUp),
    FXMAPFUNC(SEL_FOCUS_DOWN, 0, FXTabBar::onFocusDown),
    FXMAPFUNC(SEL_FOCUS_LEFT, 0, FXTabBar::onFocusLeft),
    FXMAPFUNC(SEL_FOCUS_RIGHT, 0, FXTabBar::onFocusRight),
    FXMAPFUNC(SEL_COMMAND, FXTabBar::ID_TAB_CLICKED, FXTabBar::onCmdOpenItem),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXTabBar::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXTabBar::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXTabBar::onCmdGetIntValue),
    FXMAPFUNCS(SEL_UPDATE, FXTabBar::ID_TAB_FIRST, FXTabBar::ID_TAB_LAST, FXTabBar::onUpdOpen),
    FXMAPFUNCS(SEL_COMMAND, FXTabBar::ID_TAB_FIRST, FXTabBar::ID_TAB_LAST, FXTabBar::onCmdOpen),
};
FXIMPLEMENT(FXTabBar, FXPacker, FXTabBarMap, ARRAYNUMBER(FXTabBarMap))

FXTabBar::FXTabBar(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                   FXint pl, FXint pr, FXint pt, FXint pb)
    : FXPacker(p, opts, x, y, w, h, pl, pr, pt, pb, 0, 0) {
    flags |= FLAG_ENABLED;
    target = tgt;
    message = sel;
}

// The target is told before the recalc is requested, so the index it receives may be one that
// shownTabs will still replace. Because current is already set by then, a handler that sets the
// same index again returns at once.
void FXTabBar::setCurrent(FXint index, FXbool notify) {
    if (index < 0 || index == current) return;
    current = index;
    // An index asked for outright wins over the tab remembered from the last layout.
    currentTab = FXLiveRef<FXWindow>();
    if (notify && target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(intptr_t(index)));
    recalc();
}

void FXTabBar::setTabStyle(FXuint style) {
    // Only the side bits come from style; the packing, frame and layout options in the same word
    // stay as they are.
    const FXuint opts = (style & TABBAR_MASK) | (options & ~TABBAR_MASK);
    if (opts == options) return;
    options = opts;
    recalc();
    update();
}

void FXTabBar::save(FXStream& store) const {
    FXPacker::save(store);
    store << current;
}

void FXTabBar::load(FXStream& store) {
    FXPacker::load(store);
    store >> current;
}

// ------------------------------------------------------------------------------------ layout

FXint FXTabBar::tabWidth(FXWindow* tab) {
    return (tab->getLayoutHints() & LAYOUT_FIX_WIDTH) ? tab->getWidth() : tab->getDefaultWidth();
}

FXint FXTabBar::tabHeight(FXWindow* tab, FXint w) {
    return (tab->getLayoutHints() & LAYOUT_FIX_HEIGHT) ? tab->getHeight() : tab->getDefaultHeight(w);
}

// May write the member current, when the remembered tab now has another index. The settled index
// is only returned in the row; the caller has to store it, as layout does.
FXTabBar::TabRow FXTabBar::shownTabs(FXint step) {
    TabRow row;
    FXint index = 0;
    FXWindow* remembered = currentTab.get();
    // In pairs, a last child without a partner is no tab.
    for (FXWindow* child = getFirst(); child && (step == 1 || child->getNext()); ++index) {
        if (child->shown()) {
            const FXint w = tabWidth(child);
            row.mw = std::max(row.mw, w);
            row.mh = std::max(row.mh, tabHeight(child, w));
            row.tabs.push_back(child);
            row.indexes.push_back(index);
        }
        for (FXint s = 0; s < step && child; ++s) child = child->getNext();
    }
    // The tab current at the last layout stays current while it is shown, wherever it now is.
    for (size_t i = 0; i < row.tabs.size(); ++i)
        if (row.tabs[i] == remembered) current = row.indexes[i];
    // Else the nearest shown tab not after the current index, or the first shown one.
    row.current = row.indexes.empty() ? -1 : row.indexes.front();
    // The indexes ascend, so the last one not above current wins. With shown indexes 1, 3 and 4, a
    // current of 2 gives 1 and a current of 9 gives 4; 0 breaks at once and keeps the front index
    // 1, with the tab filled in below.
    for (size_t i = 0; i < row.indexes.size(); ++i) {
        if (row.indexes[i] > current) break;
        row.current = row.indexes[i];
        row.currentTab = row.tabs[i];
    }
    if (!row.currentTab && !row.tabs.empty()) row.currentTab = row.tabs.front();
    return row;
}

void FXTabBar::placeTabs(const TabRow& row, FXint heightAt) {
    const FXbool uniformW = (options & PACK_UNIFORM_WIDTH) != 0, uniformH = (options & PACK_UNIFORM_HEIGHT) != 0;
    const FXuint side = options & TABBAR_MASK;
    // True for the left and the right side alike, since TABBAR_RIGHT contains the TABBAR_LEFT bit;
    // side tells them apart.
    if (sideways()) {
        const FXbool right = side == TABBAR_RIGHT;
        const FXint x0 = right ? width - padRight - border - row.mw : border + padLeft;
        FXint y = border + padTop;
        for (FXWindow* tab : row.tabs) {
            const FXint h = uniformH ? row.mh : tabHeight(tab, heightAt);
            // On the left with x0 4, mw 50, y 10 and h 20, the current tab covers x 4 to 56 and y
            // 10 to 33; any other tab there would cover x 6 to 56 and y 12 to 32. The inner edges
            // line up at 56, and the current tab overlaps the next one, which starts at 32, by a
            // pixel.
            if (tab == row.currentTab)
                tab->position(right ? x0 - 2 : x0, y, row.mw + 2, h + 3);
            else
                tab->position(right ? x0 - 2 : x0 + 2, y + 2, row.mw, h);
            y += h;
        }
    } else {
        const FXbool bottom = side == TABBAR_BOTTOM;
        const FXint y0 = bottom ? height - padBottom - border - row.mh : border + padTop;
        FXint x = border + padLeft;
        for (FXWindow* tab : row.tabs) {
            const FXint w = uniformW ? row.mw : tabWidth(tab);
            // The same with the axes swapped. At the bottom all top edges lie at y0 - 2, and the
            // current tab reaches 2 further down than the rest.
            if (tab == row.currentTab)
                tab->position(x, bottom ? y0 - 2 : y0, w + 3, row.mh + 2);
            else
                tab->position(x + 2, bottom ? y0 - 2 : y0 + 2, w, row.mh);
            x += w;
        }
    }
    for (FXWindow* tab : row.tabs) tab->update();
}

void FXTabBar::layout() {
    TabRow row = shownTabs(1);
    // Without a shown tab this becomes -1, so a later setCurrent(0) counts as a change.
    current = row.current;
    currentTab = FXLiveRef<FXWindow>(row.current >= 0 ? row.currentTab : nullptr);
    placeTabs(row, 0);
    // The placed tabs overlap, so the current one must be on top for its extra pixels to cover its
    // neighbours.
    if (row.currentTab) row.currentTab->raise();
    flags &= ~FLAG_DIRTY;
}

FXint FXTabBar::rowLength(FXint step, FXuint uniformOption, const std::function<FXint(FXWindow*)>& measure) {
    FXint total = 0, most = 0, count = 0;
    for (FXWindow* child = getFirst(); child && (step == 1 || child->getNext());) {
        if (child->shown()) {
            const FXint m = measure(child);
            total += m;
            most = std::max(most, m);
            ++count;
        }
        for (FXint s = 0; s < step && child; ++s) child = child->getNext();
    }
    // Tabs of 40, 60 and 50 give 150 + 5, or 3 * 60 + 5 with the uniform option. The 5 covers the
    // up to 3 pixels by which placeTabs lets the last tab reach past the sum.
    return ((options & uniformOption) ? count * most : total) + 5;
}

FXint FXTabBar::getDefaultWidth() {
    FXint w;
    if (sideways()) {
        w = 0;
        for (FXWindow* child = getFirst(); child; child = child->getNext())
            if (child->shown()) w = std::max(w, tabWidth(child));
    } else {
        w = rowLength(1, PACK_UNIFORM_WIDTH, tabWidth);
    }
    return w + padLeft + padRight + 2 * border;
}

FXint FXTabBar::getDefaultHeight(FXint) {
    // Width 0 is also what layout passes to placeTabs, so a column without uniform height asks for
    // the same tab heights it later hands out.
    auto heightAtZero = [](FXWindow* tab) { return tabHeight(tab, 0); };
    FXint h;
    if (sideways()) {
        h = rowLength(1, PACK_UNIFORM_HEIGHT, heightAtZero);
    } else {
        h = 0;
        for (FXWindow* child = getFirst(); child; child = child->getNext())
            if (child->shown()) h = std::max(h, heightAtZero(child));
    }
    return h + padTop + padBottom + 2 * border;
}

void FXTabBar::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    drawFrame(dc, 0, 0, width, height);
}

// ------------------------------------------------------------------------------------ messages

long FXTabBar::focusTab(FXWindow* tab, FXint index, void* ptr) {
    // Does nothing when the tab is already current; the focus is sent all the same.
    setCurrent(index, TRUE);
    tab->handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    return 1;
}

// Starts after the focus child, or at the first child without one, and skips hidden children.
// There is no wrapping: past the last child it returns 0.
long FXTabBar::onFocusNext(FXObject*, FXSelector, void* ptr) {
    FXWindow* child = getFocus() ? getFocus()->getNext() : getFirst();
    for (; child; child = child->getNext())
        if (child->shown()) return focusTab(child, indexOfChild(child), ptr);
    return 0;
}

long FXTabBar::onFocusPrev(FXObject*, FXSelector, void* ptr) {
    FXWindow* child = getFocus() ? getFocus()->getPrev() : getLast();
    for (; child; child = child->getPrev())
        if (child->shown()) return focusTab(child, indexOfChild(child), ptr);
    return 0;
}

// An arrow along the row is sent again as a previous or next message, so the handler bound to that
// message does the move; an arrow across the row returns 0.
long FXTabBar::onFocusUp(FXObject* sender, FXSelector, void* ptr) {
    return sideways() ? handle(sender, FXSEL(SEL_FOCUS_PREV, 0), ptr) : 0;
}

long FXTabBar::onFocusDown(FXObject* sender, FXSelector, void* ptr) {
    return sideways() ? handle(sender, FXSEL(SEL_FOCUS_NEXT, 0), ptr) : 0;
}

long FXTabBar::onFocusLeft(FXObject* sender, FXSelector, void* ptr) {
    return sideways() ? 0 : handle(sender, FXSEL(SEL_FOCUS_PREV, 0), ptr);
}

long FXTabBar::onFocusRight(FXObject* sender, FXSelector, void* ptr) {
    return sideways() ? 0 : handle(sender, FXSEL(SEL_FOCUS_NEXT, 0), ptr);
}

// The sender has to be the tab itself. Its index counts hidden children too, as shownTabs does
// with step 1.
long FXTabBar::onCmdOpenItem(FXObject* sender, FXSelector, void*) {
    setCurrent(indexOfChild(dynamic_cast<FXWindow*>(sender)), TRUE);
    return 1;
}

long FXTabBar::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    setCurrent(FXint(reinterpret_cast<intptr_t>(ptr)), FALSE);
    return 1;
}

long FXTabBar::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    setCurrent(*static_cast<const FXint*>(ptr), FALSE);
    return 1;
}

long FXTabBar::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    *static_cast<FXint*>(ptr) = current;
    return 1;
}

// Compares with current as stored, so a newly requested index is reported as checked even before
// layout has settled it on a shown tab.
long FXTabBar::onUpdOpen(FXObject* sender, FXSelector sel, void* ptr) {
    const FXint index = FXint(FXSELID(sel)) - ID_TAB_FIRST;
    sender->handle(this, FXSEL(SEL_COMMAND, index == current ? ID_CHECK : ID_UNCHECK), ptr);
    return 1;
}

long FXTabBar::onCmdOpen(FXObject*, FXSelector sel, void*) {
    setCurrent(FXint(FXSELID(sel)) - ID_TAB_FIRST, TRUE);
    return 1;
}
