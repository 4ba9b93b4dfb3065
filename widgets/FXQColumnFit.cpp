/*
 * Fits a header's stretchable columns to a given width in two steps. The difference is first
 * shared in proportion to the current widths; fitLastStretchableColumn then gives one column the
 * pixels lost to rounding or left unshared. The caller keeps `fitted` between calls, and while the
 * width still equals it only the second step runs.
 */
#include "widgets/FXQColumnFit.h"

#include "widgets/FXQHeader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

bool fitHeaderColumns(FXQHeader* header, FXint avail, FXint& fitted) {
    if (!header) return false;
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
        // The sign holds the state while shrinking: above 0 the column can still give way,
        // otherwise its size is settled at the absolute value.
        v[i] = stretch[i] ? w[i] : -w[i];
    }
    if (!anyStretch) return false;
    bool changed = false;
    auto resize = [&](FXint i, FXint size) {
        if (header->getItemSize(i) == size) return;
        header->setItemSize(i, size);
        changed = true;
    };
    FXint delta = avail - total;
    if (delta != 0 && avail != fitted && stretchSum != 0) {
        if (total < avail) {
            const double ratio = double(delta) / double(stretchSum);
            for (FXint i = 0; i < n; i++)
                if (stretch[i] && header->isItemShown(i)) resize(i, w[i] + FXint(std::trunc(w[i] * ratio)));
        } else {
            // Each pass starts again from the original widths; a column that would fall below its
            // natural width is pinned there and the rest is shared anew. Stretchable 100 and 200
            // (natural 75 and 50) beside a fixed 100, target 250: the first would get 50, so it is
            // pinned at 75, delta goes from -150 to -125, and the second becomes 75.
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
                if (header->isItemShown(i)) resize(i, std::abs(v[i]));
        }
    }
    if (fitLastStretchableColumn(header, avail)) changed = true;
    fitted = avail;
    return changed;
}

bool fitLastStretchableColumn(FXQHeader* header, FXint avail) {
    if (!header) return false;
    FXint rest = avail;
    for (FXint i = 0; i < header->getNumItems(); i++) rest -= header->getColumnSize(i);
    if (rest == 0) return false;
    for (FXint i = header->getNumItems() - 1; i >= 0; i--) {
        const FXQColumnDescriptor* column = header->getColumn(i);
        if (!column || !(column->flags & COLUMN_STRETCH) || !header->isItemShown(i)) continue;
        const FXint w = header->getColumnSize(i);
        // One column must take the whole rest, which may be negative: at rest -30 a column of 40
        // with natural width 20 is passed over.
        if (w + rest > 0 && w + rest >= column->naturalWidth) {
            header->setItemSize(i, w + rest);
            return true;
        }
    }
    return false;
}
