/*
 * Places the items of one icon list group below its optional heading and paints the group's
 * ground, heading and underline. Mode, item size and colours are asked of the list whenever they
 * are needed, while the heading font is taken once, at construction. getHeadingHeight serves both
 * the height estimate and layout, so the two start the items at the same y. They count the items
 * per row separately and must agree, or the last row would fall outside the group.
 */
#include "widgets/FXQIconItem.h"

#include "toolkit/FXDC.h"
#include "toolkit/FXFont.h"
#include "widgets/FXQIconList.h"

#include <algorithm>

// The group's record names FXObject as its base (it has no messages of its own to chain).
FXIMPLEMENT(FXQIconGroup, FXObject, nullptr, 0)

FXQIconGroup::FXQIconGroup(FXQIconList* list, FXint id)
    : FXQBrowserViewGroup(list, id), font(list ? list->getHeadingFont() : nullptr) {}

FXQIconList* FXQIconGroup::getIconList() const {
    return dynamic_cast<FXQIconList*>(getView());
}

FXQTerminal* FXQIconGroup::childAt(FXint px, FXint py) {
    for (FXQTerminal* child : children)
        if (child->contains(px, py)) return child;
    return nullptr;
}

void FXQIconGroup::create() {
    FXQContainer::create();
    if (font) font->create();
}

void FXQIconGroup::recalc() {
    for (FXQTerminal* child : children)
        if (auto* item = dynamic_cast<FXQIconItem*>(child)) item->markDirty();
    FXQContainer::recalc();
}

// Leaves room for what drawBackground paints: with a font 16 high the heading takes 28, its
// underline lies at y 20 and the first item starts at 28.
FXint FXQIconGroup::getHeadingHeight() const {
    return text.isEmpty() || !font ? 0 : font->getFontHeight() + 12;
}

FXint FXQIconGroup::getDefaultHeightFor(FXint w) {
    FXQIconList* list = getIconList();
    if (!list) return 0;
    const FXint H = getHeadingHeight();
    const FXint iw = list->getItemWidth(), ih = list->getItemHeight();
    const FXint n = FXint(children.size());
    FXint h = 0;
    switch (list->getMode()) {
    case ICONLIST_MODE_BIGICONS:
    case ICONLIST_MODE_ICONTEXT: {
        // A row of k items needs ROW_LEFT + k * iw + (k - 1) * ITEM_GAP, which is k * (iw + 16) +
        // 4, hence w - 4. With iw 100, a width of 352 gives 348 / 116 = 3 per row and 351 gives 2,
        // just where layout wraps.
        const FXint perRow = iw + ITEM_GAP < w - 4 ? std::max(1, (w - 4) / (iw + ITEM_GAP)) : 1;
        h = H + (ih + ITEM_GAP) * ((n + perRow - 1) / perRow);
        break;
    }
    case ICONLIST_MODE_LIST:
    case ICONLIST_MODE_DETAILS:
        h = H + ih * n;
        break;
    default:
        return 0;
    }
    return text.isEmpty() ? h : h + 4;
}

void FXQIconGroup::layout() {
    FXQIconList* list = getIconList();
    if (list) {
        const FXint H = getHeadingHeight();
        const FXint iw = list->getItemWidth(), ih = list->getItemHeight();
        FXint x = 0, y = H;
        switch (list->getMode()) {
        case ICONLIST_MODE_BIGICONS:
        case ICONLIST_MODE_ICONTEXT:
            x = ROW_LEFT;
            for (FXQTerminal* item : children) {
                item->position(x, y, iw, ih);
                // The next item would end at x + 2 * iw + ITEM_GAP; the row ends when that passes
                // the group's width. Each row gets at least one item, however narrow the group.
                if (width < x + 2 * iw + ITEM_GAP) {
                    y += ih + ITEM_GAP;
                    x = ROW_LEFT;
                } else {
                    x += iw + ITEM_GAP;
                }
            }
            break;
        case ICONLIST_MODE_LIST:
            for (FXQTerminal* item : children) {
                item->position(x, y, item->getDefaultWidth(), ih);
                y += ih;
                if (y > height) {
                    x += iw + ITEM_GAP;
                    y = H;
                }
            }
            break;
        case ICONLIST_MODE_DETAILS:
            for (FXQTerminal* item : children) {
                item->position(0, y, iw, ih);
                y += ih;
            }
            break;
        default:
            break;
        }
    }
    flags &= ~ITEM_DIRTY;
}

void FXQIconGroup::setText(const FXWString& heading) {
    if (heading == text) return;
    text = heading;
    update();
}

// Blends from (0, 0, 200) at x 0 towards the back colour at UNDERLINE_LENGTH. Over white, x 150
// gives (127, 127, 227), as the division drops fractions.
FXColor FXQIconGroup::underlineColor(FXint x, FXColor back) {
    const FXint r = FXint(FXREDVAL(back)), g = FXint(FXGREENVAL(back)), b = FXint(FXBLUEVAL(back));
    return FXRGB(FXuint(r * x / UNDERLINE_LENGTH), FXuint(g * x / UNDERLINE_LENGTH),
                 FXuint(200 + (b - 200) * x / UNDERLINE_LENGTH));
}

void FXQIconGroup::drawBackground(FXDC& dc, const FXRectangle& area) {
    FXQIconList* list = getIconList();
    if (!list) return;
    const FXColor back = list->getColor(FXQIconList::COLOR_BACK);
    const bool opaque = !list->paintsBackground();
    if (opaque) {
        dc.setForeground(back);
        dc.fillRectangle(area.x, area.y, area.w, area.h);
    } else {
        FXQContainer::drawBackground(dc, area);
    }
    if (text.isEmpty() || !font) return;
    dc.setTextFont(font);
    dc.setForeground(list->getColor(FXQIconList::COLOR_HEADING));
    dc.setBackground(back);
    const FXint baseline = font->getFontAscent() + 2;
    // drawImageText also fills the box behind the glyphs, which would cover the list's own
    // picture.
    if (opaque)
        dc.drawImageText(ROW_LEFT, baseline, text.getBuffer(), FXuint(text.length()));
    else
        dc.drawText(ROW_LEFT, baseline, text.getBuffer(), FXuint(text.length()));
    const FXint y = font->getFontHeight() + 4;
    const FXint length = std::min<FXint>(UNDERLINE_LENGTH, width);
    for (FXint x = 0; x < length; ++x) {
        dc.setForeground(underlineColor(x, back));
        dc.drawPoint(x, y);
    }
}
