/*
 * Manages children that alternate between tabs and pages: child 2k is a tab and child 2k + 1 its
 * page, a pairing that rests on child order alone. Layout gets the row of shown tabs from the base
 * class, gives the pages the space the tabs leave, then places the tabs and raises the current
 * pair. A clicked tab arrives as a command whose sender tells which pair to open. Focus messages
 * either step from pair to pair or cross between a tab and its page, depending on the side the
 * tabs are on.
 */
#include "toolkit/FXTabBar.h"

#include <algorithm>

FXDEFMAP(FXTabBook) FXTabBookMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXTabBar::ID_TAB_CLICKED, FXTabBook::onCmdOpenItem),
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXTabBook::onFocusNext),
    FXMAPFUNC(SEL_FOCUS_PREV, 0, FXTabBook::onFocusPrev),
    FXMAPFUNC(SEL_FOCUS_UP, 0, FXTabBook::onFocusUp),
    FXMAPFUNC(SEL_FOCUS_DOWN, 0, FXTabBook::onFocusDown),
    FXMAPFUNC(SEL_FOCUS_LEFT, 0, FXTabBook::onFocusLeft),
    FXMAPFUNC(SEL_FOCUS_RIGHT, 0, FXTabBook::onFocusRight),
};
FXIMPLEMENT(FXTabBook, FXTabBar, FXTabBookMap, ARRAYNUMBER(FXTabBookMap))

FXTabBook::FXTabBook(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                     FXint pl, FXint pr, FXint pt, FXint pb)
    : FXTabBar(p, tgt, sel, opts, x, y, w, h, pl, pr, pt, pb) {}

namespace {
// The tab of the next pair and of the one before (children 2k and 2k + 1 are a pair).
FXWindow* next_tab(FXWindow* tab) {
    // Null both for the last full pair and for a last tab without a page, so loops built on it end
    // cleanly in either case.
    return tab->getNext() ? tab->getNext()->getNext() : nullptr;
}
FXWindow* prev_tab(FXWindow* tab) {
    return tab->getPrev() ? tab->getPrev()->getPrev() : nullptr;
}
} // namespace

void FXTabBook::layout() {
    TabRow row = shownTabs(2);
    current = row.current;
    currentTab = FXLiveRef<FXWindow>(row.current >= 0 ? row.currentTab : nullptr);
    const FXint inW = width - padLeft - padRight - 2 * border, inH = height - padTop - padBottom - 2 * border;
    const FXuint side = options & TABBAR_MASK;
    FXint px = border + padLeft, py = border + padTop, pw = inW, ph = inH;
    if (sideways()) {
        // Tabs on the left push the page right; tabs on the right only narrow it. With width 200,
        // border 2, no padding and row.mw 40, the page is 156 wide and starts at x 42 or x 2.
        if (side != TABBAR_RIGHT) px += row.mw;
        pw -= row.mw;
    } else {
        if (side != TABBAR_BOTTOM) py += row.mh;
        ph -= row.mh;
    }
    // Only the current pair's page shows; every page is hidden with its tab.
    FXWindow* currentPage = nullptr;
    for (FXWindow* tab = getFirst(); tab; tab = next_tab(tab)) {
        FXWindow* page = tab->getNext();
        if (!page) {
            // A last tab without a page takes no room.
            tab->resize(0, 0);
            break;
        }
        if (tab->shown()) page->position(px, py, pw, ph);
        if (tab->shown() && tab == row.currentTab) {
            page->show();
            currentPage = page;
        } else {
            page->hide();
        }
    }
    placeTabs(row, pw);
    // The tab is raised after its page so that it ends up on top where the two overlap.
    if (currentPage) currentPage->raise();
    if (row.currentTab) row.currentTab->raise();
    flags &= ~FLAG_DIRTY;
}

FXint FXTabBook::getDefaultWidth() {
    FXint widestTab = 0, widestPage = 0;
    // A last tab without a page ends the loop uncounted, and hidden tabs are skipped together with
    // their pages.
    for (FXWindow* tab = getFirst(); tab && tab->getNext(); tab = next_tab(tab)) {
        if (!tab->shown()) continue;
        widestTab = std::max(widestTab, tabWidth(tab));
        widestPage = std::max(widestPage, tabWidth(tab->getNext()));
    }
    FXint w;
    // Beside each other, widths add up: tabs of 40 and 60 with pages of 200 and 150 need 260.
    // Stacked, the wider of page and tab row decides.
    if (sideways())
        w = widestTab + widestPage;
    else
        w = std::max(widestPage, rowLength(2, PACK_UNIFORM_WIDTH, tabWidth));
    return w + padLeft + padRight + 2 * border;
}

FXint FXTabBook::getDefaultHeight(FXint width) {
    const FXint cw = width - padLeft - padRight - 2 * border;
    FXint highestTab = 0, highestPage = 0;
    for (FXWindow* tab = getFirst(); tab && tab->getNext(); tab = next_tab(tab)) {
        if (!tab->shown()) continue;
        highestTab = std::max(highestTab, tabHeight(tab, cw));
        highestPage = std::max(highestPage, tabHeight(tab->getNext(), cw));
    }
    FXint h;
    if (sideways())
        h = std::max(highestPage, rowLength(2, PACK_UNIFORM_HEIGHT, [cw](FXWindow* tab) { return tabHeight(tab, cw); }));
    else
        h = highestTab + highestPage;
    return h + padTop + padBottom + 2 * border;
}

// ------------------------------------------------------------------------------------ messages

long FXTabBook::onCmdOpenItem(FXObject* sender, FXSelector, void*) {
    // Halving maps both members of a pair to its number: child 4 and child 5 both give pair 2.
    const FXint index = indexOfChild(dynamic_cast<FXWindow*>(sender));
    if (index >= 0) setCurrent(index / 2, TRUE);
    return 1;
}

long FXTabBook::onFocusNext(FXObject*, FXSelector, void* ptr) {
    // With the focus on child 2 the search begins at 3, which is a page, and moves to 4; from
    // child 3 it begins at 4 directly.
    FXWindow* tab = getFocus() ? getFocus()->getNext() : getFirst();
    // From a page on, the search starts at the next pair's tab.
    if (tab && (indexOfChild(tab) & 1)) tab = tab->getNext();
    for (; tab; tab = next_tab(tab))
        if (tab->shown()) return focusTab(tab, indexOfChild(tab) / 2, ptr);
    return 0;
}

long FXTabBook::onFocusPrev(FXObject*, FXSelector, void* ptr) {
    // Going back from a page finds its own tab first: child 3 leads to 2. From tab 2 the step
    // lands on page 1 and moves on to tab 0.
    FXWindow* tab = getFocus() ? getFocus()->getPrev() : getLast();
    if (tab && (indexOfChild(tab) & 1)) tab = tab->getPrev();
    for (; tab; tab = prev_tab(tab))
        if (tab->shown()) return focusTab(tab, indexOfChild(tab) / 2, ptr);
    return 0;
}

// Moves the focus between the two halves of a pair, but only if it is now on the half named by
// fromPage; otherwise returns 0 and changes nothing.
long FXTabBook::moveToPartner(FXbool fromPage, FXSelector sel, void* ptr) {
    FXWindow* from = getFocus();
    if (!from) return 0;
    const FXbool isPage = (indexOfChild(from) & 1) != 0;
    if (isPage != fromPage) return 0;
    FXWindow* to = isPage ? from->getPrev() : from->getNext();
    if (!to) return 0;
    if (to->isEnabled() && to->canFocus()) {
        to->handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
        return 1;
    }
    // A partner that can't take the focus itself may still hold children that can, so the original
    // direction message is passed on to it.
    return (to->isComposite() && to->handle(this, sel, ptr)) ? 1 : 0;
}

long FXTabBook::onFocusUp(FXObject* sender, FXSelector sel, void* ptr) {
    if (sideways()) return handle(sender, FXSEL(SEL_FOCUS_PREV, 0), ptr);
    // Tabs on top: up from a page to its tab; at the bottom: up from a tab to its page.
    return moveToPartner((options & TABBAR_MASK) == TABBAR_TOP, sel, ptr);
}

long FXTabBook::onFocusDown(FXObject* sender, FXSelector sel, void* ptr) {
    if (sideways()) return handle(sender, FXSEL(SEL_FOCUS_NEXT, 0), ptr);
    // With tabs at the bottom, down leads from a page to its tab; with tabs on top, from a tab to
    // its page.
    return moveToPartner((options & TABBAR_MASK) == TABBAR_BOTTOM, sel, ptr);
}

long FXTabBook::onFocusLeft(FXObject* sender, FXSelector sel, void* ptr) {
    if (!sideways()) return handle(sender, FXSEL(SEL_FOCUS_PREV, 0), ptr);
    return moveToPartner((options & TABBAR_MASK) == TABBAR_LEFT, sel, ptr);
}

long FXTabBook::onFocusRight(FXObject* sender, FXSelector sel, void* ptr) {
    if (!sideways()) return handle(sender, FXSEL(SEL_FOCUS_NEXT, 0), ptr);
    return moveToPartner((options & TABBAR_MASK) == TABBAR_RIGHT, sel, ptr);
}
