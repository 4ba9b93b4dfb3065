// Tabbed panes. FXTabBar is a row (or column) of tabs, one of which is current; FXTabBook is a tab
// bar whose children come in pairs, a tab followed by its page, and shows only the current tab's
// page; FXTabItem is the tab, a label drawn as a tab that makes itself current when pressed or
// when its hot key or the space bar is pressed. The current index (a child index in the bar, a
// pair index in the book) is the widgets' value: messages set it and the target hears of changes
// the user makes.
//
// The next layout brings the current index back to a shown tab: past the last one, or onto a
// hidden one, it becomes the nearest shown tab before it (the first shown one when there is none
// before). A tab removed before the current one leaves the same tab and page current.
//
// Where the bodies live:
//   FXTabBar.cpp    the bar: current index, tab placement, focus moves, messages
//   FXTabBook.cpp   the book: pairs, pages, its focus moves
//   FXTabItem.cpp   the tab item: input and painting
#pragma once

#include "toolkit/FXLabel.h"
#include "toolkit/FXPacker.h"

#include <functional>
#include <vector>

// Where the tabs run (under TABBAR_MASK).
enum : FXuint {
    TABBAR_TOP = 0,
    TABBAR_BOTTOM = 0x20000,
    TABBAR_LEFT = 0x40000,  // down the left edge, sideways
    TABBAR_RIGHT = 0x60000, // down the right edge
    TABBAR_NORMAL = TABBAR_TOP,
    TABBAR_MASK = 0x60000,
};

// The tab item's outline, by the side it is open on (under TAB_MASK).
enum : FXuint {
    TAB_TOP = 0,              // open at the bottom: a tab above its page
    TAB_LEFT = 0x800000,      // open at the right
    TAB_RIGHT = 0x1000000,    // open at the left
    TAB_BOTTOM = 0x1800000,   // open at the top
    TAB_MASK = 0x1800000,
    TAB_TOP_NORMAL = JUSTIFY_NORMAL | ICON_BEFORE_TEXT | TAB_TOP | FRAME_RAISED | FRAME_THICK,
    TAB_BOTTOM_NORMAL = JUSTIFY_NORMAL | ICON_BEFORE_TEXT | TAB_BOTTOM | FRAME_RAISED | FRAME_THICK,
    TAB_LEFT_NORMAL = JUSTIFY_LEFT | JUSTIFY_CENTER_Y | ICON_BEFORE_TEXT | TAB_LEFT | FRAME_RAISED | FRAME_THICK,
    TAB_RIGHT_NORMAL = JUSTIFY_LEFT | JUSTIFY_CENTER_Y | ICON_BEFORE_TEXT | TAB_RIGHT | FRAME_RAISED | FRAME_THICK,
};

class FXTabBar : public FXPacker {
    FXDECLARE(FXTabBar)
public:
    enum {
        ID_TAB_CLICKED = FXPacker::ID_LAST,
        ID_TAB_FIRST,
        ID_TAB_LAST = ID_TAB_FIRST + 100,
        ID_LAST,
    };

    FXTabBar(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = TABBAR_NORMAL, FXint x = 0,
             FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_SPACING, FXint pr = DEFAULT_SPACING,
             FXint pt = DEFAULT_SPACING, FXint pb = DEFAULT_SPACING);

    // Nothing for a negative index or the current one; else it becomes current (an index past the
    // last tab is kept until the next layout), the target is told when notify is set, and the bar
    // lays out again.
    virtual void setCurrent(FXint index, FXbool notify = FALSE);
    FXint getCurrent() const { return current; }
    void setTabStyle(FXuint style);
    FXuint getTabStyle() const { return options & TABBAR_MASK; }

    void save(FXStream& store) const override;
    void load(FXStream& store) override;
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    // The back colour over the exposed area, then the frame.
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    long onFocusNext(FXObject*, FXSelector, void*);
    long onFocusPrev(FXObject*, FXSelector, void*);
    long onFocusUp(FXObject*, FXSelector, void*);
    long onFocusDown(FXObject*, FXSelector, void*);
    long onFocusLeft(FXObject*, FXSelector, void*);
    long onFocusRight(FXObject*, FXSelector, void*);
    long onCmdOpenItem(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onUpdOpen(FXObject*, FXSelector, void*);
    long onCmdOpen(FXObject*, FXSelector, void*);

protected:
    FXTabBar() = default;
    FXbool sideways() const { return (options & TABBAR_LEFT) != 0; }
    // A tab's width: its own when fixed, else its default; its height likewise at width w.
    static FXint tabWidth(FXWindow* tab);
    static FXint tabHeight(FXWindow* tab, FXint w);
    // The shown tabs (every `step`-th child from the first), each with its index among them
    // counted in steps, the widest width and the highest height at the tabs' own widths; and the
    // current index brought back to a shown tab (-1 without any).
    struct TabRow {
        std::vector<FXWindow*> tabs;
        std::vector<FXint> indexes;
        FXint mw = 0, mh = 0;
        FXint current = -1;
        FXWindow* currentTab = nullptr;
    };
    TabRow shownTabs(FXint step);
    // The length of the row of shown tabs (every `step`-th child): the sum of their measures, or
    // as many times the largest with the uniform option, plus 5.
    FXint rowLength(FXint step, FXuint uniformOption, const std::function<FXint(FXWindow*)>& measure);
    // Places the row's tabs along the bar's edge; sideways tabs not of uniform height are asked
    // their height at width heightAt.
    void placeTabs(const TabRow& row, FXint heightAt);
    // Sends focus to the tab at child index i and makes its index current (step 2: a pair).
    long focusTab(FXWindow* tab, FXint index, void* ptr);

    FXint current = 0;
    // The tab current at the last layout; while no setCurrent intervenes, the next layout keeps it
    // current even when tabs before it have gone.
    FXLiveRef<FXWindow> currentTab;
};

class FXTabBook : public FXTabBar {
    FXDECLARE(FXTabBook)
public:
    FXTabBook(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = TABBAR_NORMAL, FXint x = 0,
              FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_SPACING, FXint pr = DEFAULT_SPACING,
              FXint pt = DEFAULT_SPACING, FXint pb = DEFAULT_SPACING);

    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;

    long onCmdOpenItem(FXObject*, FXSelector, void*);
    long onFocusNext(FXObject*, FXSelector, void*);
    long onFocusPrev(FXObject*, FXSelector, void*);
    long onFocusUp(FXObject*, FXSelector, void*);
    long onFocusDown(FXObject*, FXSelector, void*);
    long onFocusLeft(FXObject*, FXSelector, void*);
    long onFocusRight(FXObject*, FXSelector, void*);

protected:
    FXTabBook() = default;
    // The arrow-key moves between a tab and its page: from the focus child to its partner when
    // `fromPage` says which of the two it must be; 0 when there is none to move to.
    long moveToPartner(FXbool fromPage, FXSelector sel, void* ptr);
};

class FXTabItem : public FXLabel {
    FXDECLARE(FXTabItem)
public:
    FXTabItem(FXTabBar* p, const FXWString& text, FXIcon* ic = nullptr, FXuint opts = TAB_TOP_NORMAL, FXint x = 0,
              FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD,
              FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD);

    FXbool canFocus() const override { return TRUE; }
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void setTabOrientation(FXuint style);
    FXuint getTabOrientation() const { return options & TAB_MASK; }

    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);

protected:
    FXTabItem() = default;
    // Tells the bar this tab was chosen.
    void choose(void* ptr);
    void drawOutline(FXDCWindow& dc);
};
