/*
 * Measures, draws and streams one header caption: an icon, a label and a sort arrow, laid out from
 * left to right. Font, padding, border and colours come from the FXHeader passed to each call,
 * which must not be null. The stored size is the extent along the header, so one of getWidth and
 * getHeight returns it while the other works out the thickness from the content. FXHeader::paint
 * draws the frame after the item, and draw leaves the border's room free for it.
 */
#include "toolkit/FXDC.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXHeader.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXStream.h"

#include <unicode/utf16.h>

#include <algorithm>

FXIMPLEMENT(FXHeaderItem, FXObject, nullptr, 0)
FXLOADABLE(FXHeaderItem)

namespace {

const UChar DOTS[] = {'.', '.', '.'};
// Room between the icon and the label, and before the sort arrow.
constexpr FXint ICON_GAP = 4;
constexpr FXint ARROW_GAP = 8;

// n counts UTF-16 units from the start of the text; without a font the width is 0.
FXint text_width(const FXFont* font, const FXWString& text, FXint n) {
    return font ? font->getTextWidth(text.getBuffer(), FXuint(n)) : 0;
}

} // namespace

FXHeaderItem::FXHeaderItem(const FXWString& text, FXIcon* ic, FXint s, void* ptr)
    : label(text), icon(ic), size(s), data(ptr) {}

void FXHeaderItem::setText(const FXWString& text) {
    label = text;
}

// Only stores the pointer: the former icon is not deleted and the new one is not created here.
void FXHeaderItem::setIcon(FXIcon* ic) {
    icon = ic;
}

// In a vertical header the width is measured: icon 16, text 50, padding 4 + 4 and border 2 give 16
// + (50 + 4) + 8 + 4 = 82. The gap counts only when icon and text both have a width.
FXint FXHeaderItem::getWidth(const FXHeader* header) const {
    if (!(header->getOptions() & HEADER_VERTICAL)) return std::max(size, 0);
    const FXint iw = icon ? icon->getWidth() : 0;
    FXint tw = label.isEmpty() ? 0 : text_width(header->getFont(), label, label.length());
    if (iw && tw) tw += ICON_GAP;
    return iw + tw + header->getPadLeft() + header->getPadRight() + 2 * header->getBorderWidth();
}

FXint FXHeaderItem::getHeight(const FXHeader* header) const {
    if (header->getOptions() & HEADER_VERTICAL) return std::max(size, 0);
    const FXFont* font = header->getFont();
    // A 48 pixel high ICON_STRIP3 icon counts as 16, the height of one picture.
    const FXint ih = icon ? icon->getFrameHeight() : 0;
    const FXint th = (label.isEmpty() || !font) ? 0 : font->getFontHeight();
    return std::max(ih, th) + header->getPadTop() + header->getPadBottom() + 2 * header->getBorderWidth();
}

void FXHeaderItem::create() {
    if (icon) icon->create();
}

void FXHeaderItem::detach() {
    if (icon) icon->detach();
}

// Unlike create and detach, this is not passed on to the icon, which stays created.
void FXHeaderItem::destroy() {}

void FXHeaderItem::draw(const FXHeader* header, FXDC& dc, FXint x, FXint y, FXint w, FXint h) {
    FXFont* font = header->getFont();
    const FXint B = header->getBorderWidth();
    dc.setClipRectangle(x, y, w, h);
    // From here x, y, w and h describe the free room; each part drawn moves x on and shrinks w by
    // the same amount.
    x += header->getPadLeft() + B;
    y += header->getPadTop() + B;
    w -= header->getPadLeft() + header->getPadRight() + 2 * B;
    h -= header->getPadTop() + header->getPadBottom() + 2 * B;
    if (icon && icon->getWidth() <= w) {
        dc.drawIcon(icon, x, y + (h - icon->getFrameHeight()) / 2);
        x += icon->getWidth();
        w -= icon->getWidth();
    }
    if (!label.isEmpty() && w > 0 && font) {
        dc.setTextFont(font);
        dc.setForeground(header->getTextColor());
        const FXint baseline = y + (h - font->getFontHeight()) / 2 + font->getFontAscent();
        if (icon) {
            x += ICON_GAP;
            w -= ICON_GAP;
        }
        const FXint n = label.length();
        const FXint tw = text_width(font, label, n);
        if (tw <= w) {
            dc.drawText(x, baseline, label.getBuffer(), FXuint(n));
            x += tw;
            w -= tw;
        } else {
            // The longest leading part that leaves room for "..." behind it; never half of a
            // surrogate pair.
            const FXint dw = font->getTextWidth(DOTS, 3);
            FXint shown = 0;
            // The whole label is known not to fit, so the search starts one unit shorter. With 8
            // units of 10 pixels, w = 50 and dots 9 wide, k = 4 is the first to pass (40 <= 41).
            for (FXint k = n - 1; k >= 1; --k) {
                if (U16_IS_LEAD(label[k - 1])) continue;
                if (text_width(font, label, k) <= w - dw) {
                    shown = k;
                    break;
                }
            }
            if (shown > 0) {
                const FXint pw = text_width(font, label, shown);
                dc.drawText(x, baseline, label.getBuffer(), FXuint(shown));
                dc.drawText(x + pw, baseline, DOTS, 3);
                x += pw + dw;
                w -= pw + dw;
            } else {
                // No leading part fits together with the dots: the first character is drawn alone
                // if it fits, as two units when it is a surrogate pair.
                const FXint first = U16_IS_LEAD(label[0]) && n > 1 ? 2 : 1;
                const FXint fw = text_width(font, label, first);
                if (fw <= w) {
                    dc.drawText(x, baseline, label.getBuffer(), FXuint(first));
                    x += fw;
                    w -= fw;
                }
            }
        }
    }
    if ((arrow == HEADER_ARROW_UP || arrow == HEADER_ARROW_DOWN) && font) {
        // Setting the lowest bit makes the size odd, so the tip has a middle column: font height
        // 17 gives 14 | 1 = 15 and a tip at x + 7.
        const FXint a = (font->getFontHeight() - 3) | 1;
        if (icon || !label.isEmpty()) {
            x += ARROW_GAP;
            w -= ARROW_GAP;
        }
        if (a < w) {
            y += (h - a) / 2;
            if (arrow == HEADER_ARROW_UP) {
                dc.setForeground(header->getHiliteColor());
                dc.drawLine(x + a / 2, y, x + a - 1, y + a);
                dc.drawLine(x, y + a, x + a, y + a);
                dc.setForeground(header->getShadowColor());
                dc.drawLine(x + a / 2, y, x, y + a);
            } else {
                dc.setForeground(header->getHiliteColor());
                dc.drawLine(x + a / 2, y + a, x + a - 1, y);
                dc.setForeground(header->getShadowColor());
                dc.drawLine(x + a / 2, y + a, x, y);
                dc.drawLine(x, y, x + a, y);
            }
        }
    }
    dc.clearClipRectangle();
}

void FXHeaderItem::save(FXStream& store) const {
    FXObject::save(store);
    store << label;
    store.saveObject(icon);
    store << size;
    store << arrow;
}

// Must read the fields in the order save writes them; data is not among them.
void FXHeaderItem::load(FXStream& store) {
    FXObject::load(store);
    store >> label;
    store.loadObject(icon);
    store >> size;
    store >> arrow;
}
