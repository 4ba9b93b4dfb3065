// Measuring the columns, sharing out the view's width among the stretchable ones, and placing the
// header and the rows.
#include "widgets/FXQListView.h"

#include "toolkit/FXScrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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

// Hidden columns keep their sizes through every sharing, so that they come back as they were.
void FXQListView::distributeColumnWidths() {
    if (!header) return;
    const FXint avail = availableWidth();
    const FXint n = header->getNumItems();
    std::vector<FXint> w(n), v(n);
    std::vector<bool> stretch(n);
    FXint total = 0, stretchSum = 0;
    bool anyStretch = false;
    for (FXint i = 0; i < n; i++) {
        const FXQColumnDescriptor* column = header->getColumn(i);
        w[i] = header->getColumnSize(i);
        stretch[i] = column && (column->flags & COLUMN_STRETCH);
        total += w[i];
        if (stretch[i]) {
            stretchSum += w[i];
            anyStretch = true;
        }
        v[i] = stretch[i] ? w[i] : -w[i];
    }
    if (!anyStretch) return;
    FXint delta = avail - total;
    if (delta != 0 && avail != lastWidth && stretchSum != 0) {
        if (total < avail) {
            const double ratio = double(delta) / double(stretchSum);
            for (FXint i = 0; i < n; i++)
                if (stretch[i] && header->isItemShown(i)) header->setItemSize(i, w[i] + FXint(std::trunc(w[i] * ratio)));
        } else {
            while (stretchSum != 0) {
                const double ratio = double(delta) / double(stretchSum);
                bool pinned = false;
                for (FXint i = 0; i < n; i++) {
                    if (v[i] <= 0) continue;
                    const FXint natural = std::max(header->getColumn(i)->naturalWidth, 0);
                    const FXint d = w[i] + FXint(std::trunc(w[i] * ratio));
                    if (d <= 0 || d < natural) {
                        v[i] = -natural;
                        stretchSum -= w[i];
                        delta -= natural - w[i];
                        pinned = true;
                        break;
                    }
                    v[i] = d;
                }
                if (!pinned) break;
            }
            for (FXint i = 0; i < n; i++)
                if (header->isItemShown(i)) header->setItemSize(i, std::abs(v[i]));
        }
    }
    fitLastStretchableColumn();
    lastWidth = avail;
}

void FXQListView::fitLastStretchableColumn() {
    if (!header) return;
    FXint rest = availableWidth();
    for (FXint i = 0; i < header->getNumItems(); i++) rest -= header->getColumnSize(i);
    if (rest == 0) return;
    for (FXint i = header->getNumItems() - 1; i >= 0; i--) {
        const FXQColumnDescriptor* column = header->getColumn(i);
        if (!column || !(column->flags & COLUMN_STRETCH) || !header->isItemShown(i)) continue;
        const FXint w = header->getColumnSize(i);
        if (w + rest > 0 && w + rest >= column->naturalWidth) {
            header->setItemSize(i, w + rest);
            if (list) list->update();
            return;
        }
    }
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
