// The two helpers of the list view: its inner list, which passes pointer motion and tip queries on
// to the view, and the tooltip that shows the whole text of a shortened cell over the cell.
#pragma once

#include "toolkit/FXList.h"
#include "toolkit/FXTooltip.h"

#include <algorithm>
#include <vector>

// The rows of a list view. Its own pointer-motion handling is replaced by a notice to the view
// (SEL_COMMAND, the view's ID_LIST_MOTION), and tip queries go to the view (ID_QUERY_CELL_TIP)
// with the asking tooltip as sender.
class FXQList : public FXList {
    FXDECLARE(FXQList)
public:
    // The view's message ids this list sends with.
    enum { ID_LIST_MOTION = 57, ID_QUERY_CELL_TIP = 58 };

    FXQList(FXComposite* p, FXint nvis = 0, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = LIST_NORMAL,
            FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);

    // Reorders the rows by the order (a before b when it answers TRUE), stable. The current
    // item, the anchor and the extent stay on their items.
    template <typename Before> void orderRows(Before before);

    long onMotion(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);

protected:
    FXQList() = default;

private:
    void orderRowsBy(const std::vector<FXListItem*>& order);
};

// The cell tooltip: armed while the pointer rests over a shortened cell text of its list, shown
// 300 ms later over that text, hidden as soon as an update pass finds the pointer over the list
// where no shortened text is.
class FXQListTooltip : public FXTooltip {
    FXDECLARE(FXQListTooltip)
public:
    // The delay before a tip shows.
    static constexpr FXint SHOW_DELAY = 300;

    FXQListTooltip(FXQList* lst, FXuint opts = TOOLTIP_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);

    // At the root coordinates of the cell text's top left: 5 pixels left and 3 above it, kept on
    // the screen.
    void placeAt(FXint x, FXint y);
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    FXQList* getList() const { return list; }

    long onUpdate(FXObject*, FXSelector, void*);
    long onShowTimer(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);

protected:
    FXQListTooltip() = default;

    FXQList* list = nullptr;
};

template <typename Before> void FXQList::orderRows(Before before) {
    std::vector<FXListItem*> order(items.begin(), items.end());
    std::stable_sort(order.begin(), order.end(), before);
    orderRowsBy(order);
}
