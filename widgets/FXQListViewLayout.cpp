// Measuring the columns, sharing out the view's width among the stretchable ones, and placing the
// header and the rows.
#include "widgets/FXQListView.h"

#include "toolkit/FXScrollbar.h"
#include "widgets/FXQColumnFit.h"

#include <algorithm>

// Columns added after creation are measured at the next layout, against the rows present then.
void FXQListView::measureColumns() {
    if (!header || !list) return;
    const FXint ih = getRowHeight();
    for (FXint i = 0; i < header->getNumItems(); i++) {
        FXQColumnDescriptor* column = header->getColumn(i);
        if (!column || column->naturalWidth != -1) continue;
        FXint natural = header->getItemNaturalWidth(i);
        for (FXint r = 0; r < list->getNumItems(); r++) {
            auto* row = dynamic_cast<FXQListViewItem*>(list->retrieveItem(r));
            if (!row) continue;
            FXQCellLayout cell;
            row->layoutCell(cell, *column, list, 0, 0, natural, ih);
            natural = std::max(natural, cell.contentWidth);
        }
        column->naturalWidth = natural;
        if (column->width == -1) header->setItemSize(i, natural);
    }
}

FXint FXQListView::availableWidth() const {
    FXint avail = const_cast<FXQListView*>(this)->getViewportWidth();
    if (vertical && vertical->shown()) avail -= vertical->getDefaultWidth();
    return avail;
}

void FXQListView::distributeColumnWidths() {
    if (fitHeaderColumns(header, availableWidth(), lastWidth) && list) list->update();
}

void FXQListView::fitLastStretchableColumn() {
    if (::fitLastStretchableColumn(header, availableWidth()) && list) list->update();
}

void FXQListView::layoutParts() {
    if (!header || !list) return;
    if (options & LISTVIEW_NOHEADER) {
        header->hide();
        headerHeight = 0;
    } else {
        header->show();
        headerHeight = header->getDefaultHeight(0);
    }
    measureColumns();
    distributeColumnWidths();
    const FXint columnsWidth = header->getDefaultWidth();
    header->resize(columnsWidth, headerHeight);
    // The rows fill the room below the header even when they are fewer.
    const FXint rowsHeight = std::max(list->getContentHeight(), getViewportHeight() - headerHeight);
    list->position(posX, headerHeight + posY, columnsWidth, rowsHeight);
    vertical->setLine(getRowHeight());
}

void FXQListView::layout() {
    // A view made by the class factory has no parts (nor bars) until it is loaded.
    if (!list || !header || !vertical) {
        flags &= ~FLAG_DIRTY;
        return;
    }
    layoutParts();
    const FXbool hadBar = vertical->shown();
    FXScrollArea::layout();
    if (vertical->shown() != hadBar) {
        // The bar took or gave back room: share the width again and let the bars follow it.
        layoutParts();
        FXScrollArea::layout();
    }
    flags &= ~FLAG_DIRTY;
    if (pendingVisible >= 0 && getViewportHeight() - headerHeight >= getRowHeight()) {
        const FXint row = pendingVisible;
        pendingVisible = -1;
        makeItemVisible(row);
    }
}

FXint FXQListView::getContentWidth() {
    return header ? header->getDefaultWidth() : 1;
}

FXint FXQListView::getContentHeight() {
    return (list ? list->getContentHeight() : 0) + headerHeight;
}

void FXQListView::moveContents(FXint x, FXint y) {
    const FXint dx = x - posX, dy = y - posY;
    posX = x;
    posY = y;
    if (header) header->move(x, 0);
    if (list) list->move(x, headerHeight + y);
    scroll(0, headerHeight, viewportWidth, viewportHeight, dx, dy);
}
