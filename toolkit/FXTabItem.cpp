/*
 * Implements one tab: it turns mouse presses, the space bar and its hot key into a command to its
 * parent, and paints itself with the edge towards the page left open. The tab doesn't make itself
 * current; choose sends the command with the tab as sender, and the parent decides. Press, release
 * and ungrab share the pressed and update flags, which must be switched back together. Painting
 * fills the background first, then adds the outline, the icon and the label, so later parts cover
 * earlier ones.
 */
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXTabBar.h"

FXDEFMAP(FXTabItem) FXTabItemMap[] = {
    FXMAPFUNC(SEL_FOCUSIN, 0, FXTabItem::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXTabItem::onFocusOut),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXTabItem::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXTabItem::onLeftBtnRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXTabItem::onUngrabbed),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXTabItem::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXTabItem::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXTabItem::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXTabItem::onHotKeyRelease),
};
FXIMPLEMENT(FXTabItem, FXLabel, FXTabItemMap, ARRAYNUMBER(FXTabItemMap))

namespace {
constexpr FXint KEY_space = 0x20;
constexpr FXint KEY_KP_Space = 0xFF80;

// The pointer must be that of a key event; it is read without a null test.
FXbool is_space(const void* ptr) {
    const FXint code = static_cast<const FXEvent*>(ptr)->code;
    return code == KEY_space || code == KEY_KP_Space;
}
} // namespace

FXTabItem::FXTabItem(FXTabBar* p, const FXWString& text, FXIcon* ic, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                     FXint pl, FXint pr, FXint pt, FXint pb)
    : FXLabel(p, text, ic, opts, x, y, w, h, pl, pr, pt, pb) {
    border = 2;
}

void FXTabItem::setTabOrientation(FXuint style) {
    // Only the orientation bits are taken from style, and an unchanged value returns before any
    // layout or repaint is asked for.
    const FXuint opts = (options & ~TAB_MASK) | (style & TAB_MASK);
    if (opts == options) return;
    options = opts;
    recalc();
    update();
}

void FXTabItem::choose(void* ptr) {
    // The parent identifies the tab by the sender, so this must stay the first argument.
    if (getParent()) getParent()->handle(this, FXSEL(SEL_COMMAND, FXTabBar::ID_TAB_CLICKED), ptr);
}

// ------------------------------------------------------------------------------------ messages

long FXTabItem::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onFocusIn(sender, sel, ptr);
    // Focus shows only in the rectangle drawn inside the border, so the outline needs no repaint.
    update(border, border, width - 2 * border, height - 2 * border);
    return 1;
}

long FXTabItem::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onFocusOut(sender, sel, ptr);
    update(border, border, width - 2 * border, height - 2 * border);
    return 1;
}

long FXTabItem::onLeftBtnPress(FXObject* sender, FXSelector sel, void* ptr) {
    // A tab becomes current on the press.
    if (FXLabel::onLeftBtnPress(sender, sel, ptr) || !isEnabled()) return 0;
    choose(ptr);
    flags |= FLAG_PRESSED;
    // The update flag stays off while the button is down; release and ungrab turn it on again.
    flags &= ~FLAG_UPDATE;
    return 1;
}

long FXTabItem::onLeftBtnRelease(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXLabel::onLeftBtnRelease(sender, sel, ptr) || !isEnabled()) return 0;
    flags &= ~FLAG_PRESSED;
    flags |= FLAG_UPDATE;
    return 1;
}

long FXTabItem::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXLabel::onUngrabbed(sender, sel, ptr);
    // Losing the grab ends the press even without a button release, and here the enabled state
    // doesn't matter.
    flags &= ~FLAG_PRESSED;
    flags |= FLAG_UPDATE;
    return 1;
}

long FXTabItem::onKeyPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    // The target sees the key first; if it handles it, a space no longer chooses the tab.
    if (notify(SEL_KEYPRESS, ptr)) return 1;
    if (!is_space(ptr)) return 0;
    choose(ptr);
    return 1;
}

long FXTabItem::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    if (notify(SEL_KEYRELEASE, ptr)) return 1;
    // The choice was made on the press, so the release of a space is just reported as handled.
    return is_space(ptr) ? 1 : 0;
}

long FXTabItem::onHotKeyPress(FXObject*, FXSelector, void* ptr) {
    // Focus is requested before the tab is chosen, and the key counts as handled even if the tab
    // is disabled.
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    flags &= ~FLAG_TIP;
    if (isEnabled()) choose(ptr);
    return 1;
}

long FXTabItem::onHotKeyRelease(FXObject*, FXSelector, void*) {
    return 1;
}

// ------------------------------------------------------------------------------------ painting

void FXTabItem::drawOutline(FXDCWindow& dc) {
    const FXint W = width, H = height;
    // Each case leaves the side facing the page without an edge. For TAB_LEFT with W 60 and H 20,
    // lines run along y 0, 18 and 19 and down x 0, but none runs down x 59.
    switch (options & TAB_MASK) {
        case TAB_LEFT:
            dc.setForeground(hiliteColor);
            dc.drawLine(2, 0, W - 1, 0);
            dc.drawLine(0, 2, 1, 1);
            dc.drawLine(0, H - 2, 0, 2);
            dc.setForeground(shadowColor);
            dc.drawLine(2, H - 2, W - 1, H - 2);
            dc.setForeground(borderColor);
            dc.drawLine(3, H - 1, W - 1, H - 1);
            break;
        case TAB_RIGHT:
            dc.setForeground(hiliteColor);
            dc.drawLine(0, 0, W - 3, 0);
            // The corner is cut by a slant from (W - 3, 0) to (W - 1, 3), which is why the dark
            // right edge starts at y 3.
            dc.drawLine(W - 3, 0, W - 1, 3);
            dc.setForeground(shadowColor);
            dc.drawLine(W - 2, 2, W - 2, H - 2);
            dc.drawLine(0, H - 2, W - 2, H - 2);
            dc.setForeground(borderColor);
            dc.drawLine(0, H - 1, W - 3, H - 1);
            dc.drawLine(W - 1, 3, W - 1, H - 4);
            dc.drawLine(W - 3, H - 1, W - 1, H - 4);
            break;
        case TAB_BOTTOM:
            dc.setForeground(hiliteColor);
            dc.drawLine(0, 0, 0, H - 4);
            dc.drawLine(0, H - 4, 1, H - 2);
            dc.setForeground(shadowColor);
            // The rectangle is one pixel high and spans x 2 to W - 3, so at W 60 it ends at x 57.
            dc.fillRectangle(2, H - 2, W - 4, 1);
            dc.drawLine(W - 2, 0, W - 2, H - 3);
            dc.fillRectangle(W - 2, 0, 2, 1);
            dc.setForeground(borderColor);
            dc.drawLine(3, H - 1, W - 4, H - 1);
            dc.drawLine(W - 4, H - 1, W - 1, H - 4);
            dc.fillRectangle(W - 1, 1, 1, H - 4);
            break;
        default:
            dc.setForeground(hiliteColor);
            dc.fillRectangle(0, 2, 1, H - 2);
            dc.drawLine(0, 2, 2, 0);
            dc.fillRectangle(2, 0, W - 4, 1);
            dc.setForeground(shadowColor);
            dc.drawLine(W - 2, 1, W - 2, H - 1);
            dc.setForeground(borderColor);
            dc.drawLine(W - 2, 1, W - 1, 2);
            dc.drawLine(W - 1, 2, W - 1, H - 2);
            dc.setForeground(hiliteColor);
            // The right edge stops at H - 2, leaving this last pixel to the highlight colour.
            dc.drawPoint(W - 1, H - 1);
            break;
    }
}

void FXTabItem::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    drawOutline(dc);
    if (icon) {
        if (isEnabled())
            dc.drawIcon(icon, iconRect.x, iconRect.y);
        else
            dc.drawIconSunken(icon, iconRect.x, iconRect.y);
    }
    // Without a label there is no focus rectangle either, as that is drawn with the text.
    if (label.isEmpty()) return;
    dc.setTextFont(font);
    const FXRectangle& t = textRect;
    if (isEnabled()) {
        dc.setForeground(textColor);
        drawLabel(dc, r, label, hotoff, t.x, t.y, t.w, t.h, TRUE);
        // With border 2 the rectangle sits 4 pixels in from each side: a width of 60 leaves 52.
        if (hasFocus()) drawFocusRectangle(dc, border + 2, border + 2, width - 2 * border - 4, height - 2 * border - 4);
    } else {
        // Disabled text looks engraved: the highlight copy goes one pixel down and right, and the
        // shadow copy must follow so that it lies on top.
        dc.setForeground(hiliteColor);
        drawLabel(dc, r, label, hotoff, t.x + 1, t.y + 1, t.w, t.h, TRUE);
        dc.setForeground(shadowColor);
        drawLabel(dc, r, label, hotoff, t.x, t.y, t.w, t.h, TRUE);
    }
}
