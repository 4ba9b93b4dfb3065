/*
 * Keeps a label's text, icon, hot key and option bits, and works out how large it wants to be and
 * where its contents go. A setter that affects size calls recalc, which raises FLAG_RECALC; layout
 * then runs placeContents, which measures the text at the current width and stores textRect and
 * iconRect for painting. Measuring also fills the line table that drawing reads, so table and
 * rectangles must come from the same pass. The hot key is entered by create or setText and taken
 * out by setText, destroy or the destructor.
 */
#include "toolkit/FXLabel.h"

#include <algorithm>

#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxlayout.h"
#include "toolkit/fxutils.h"

FXDEFMAP(FXLabel) FXLabelMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXLabel::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXLabel::onHotKeyRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE, FXLabel::onCmdSetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE, FXLabel::onCmdGetStringValue),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXLabel::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXLabel::onQueryHelp),
};

FXIMPLEMENT(FXLabel, FXFrame, FXLabelMap, ARRAYNUMBER(FXLabelMap))

namespace {

constexpr UChar TAB = 0x09;
constexpr UChar AMPERSAND = 0x26;

}  // namespace

FXLabel::FXLabel() {
    flags |= FLAG_ENABLED | FLAG_RECALC;
}

// A text such as "&Name\tA tip\tSome help" is split at the tabs, and the label keeps "Name"
// without the mark. The hot key and its offset are therefore parsed from the raw text, as the
// stripped label no longer holds the '&'.
FXLabel::FXLabel(FXComposite* p, const FXWString& text, FXIcon* ic, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                 FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb),
      label(text.extract(0, TAB, AMPERSAND)),
      icon(ic),
      hotkey(fxparsehotkey(text)),
      hotoff(fxfindhotkey(text)),
      tip(text.extract(1, TAB)),
      help(text.extract(2, TAB)) {
    flags |= FLAG_ENABLED | FLAG_RECALC;
    font = getApp()->getNormalFont();
    textColor = getApp()->getForeColor();
    // Inside the constructor the virtual call reaches FXLabel's own version, not a derived
    // class's. The clamp fits the value into 16 bits. With w = 0 and non-negative padding the hint
    // is zero or less, which wrappedTextWidth ignores.
    textWidthHint = FXshort(std::clamp(getTextSpaceWidth(w), -32768, 32767));
    textHeightHint = FXshort(std::clamp(h, -32768, 32767));
}

FXLabel::~FXLabel() {
    // The accelerator table outlives its window's children, so a key pressed after this never
    // reaches the deleted label.
    removeHotKey();
    icon = nullptr;
    font = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hot key

void FXLabel::enterHotKey() {
    if (hotkey) addHotKey(hotkey);
}

void FXLabel::removeHotKey() {
    if (hotkey) remHotKey(hotkey);
}

void FXLabel::focusFieldAfter(FXWindow* caption, void* ptr) {
    // The hot key names the field after the caption: the first focusable widget from the next
    // sibling on, looking into containers.
    FXWindow* window = caption->getNext();
    // Opens nested containers down to the first plain widget. An empty one leaves window null, and
    // the hot key then moves nothing.
    while (window && window->isComposite())
        window = window->getFirst();
    for (; window; window = window->getNext()) {
        if (window->isEnabled() && window->canFocus()) {
            window->handle(caption, FXSEL(SEL_FOCUS_SELF, 0), ptr);
            break;
        }
    }
}

long FXLabel::onHotKeyPress(FXObject*, FXSelector, void* ptr) {
    focusFieldAfter(this, ptr);
    return 1;
}

long FXLabel::onHotKeyRelease(FXObject*, FXSelector, void*) {
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void FXLabel::create() {
    enterHotKey();
    FXFrame::create();
    if (font) font->create();
    if (icon) icon->create();
}

void FXLabel::detach() {
    FXFrame::detach();
    if (font) font->detach();
    if (icon) icon->detach();
}

void FXLabel::destroy() {
    removeHotKey();
    FXFrame::destroy();
}

void FXLabel::resize(FXint w, FXint h) {
    // The comparison has to come before the base call, while width and height still hold the old
    // size.
    if (w != width || h != height) flags |= FLAG_RECALC;
    FXFrame::resize(w, h);
}

void FXLabel::position(FXint x, FXint y, FXint w, FXint h) {
    if (w != width || h != height) flags |= FLAG_RECALC;
    FXFrame::position(x, y, w, h);
}

void FXLabel::recalc() {
    FXFrame::recalc();
    flags |= FLAG_RECALC;
}

void FXLabel::enable() {
    if (flags & FLAG_ENABLED) return;
    FXFrame::enable();
    update();
}

void FXLabel::disable() {
    if (!(flags & FLAG_ENABLED)) return;
    FXFrame::disable();
    update();
}

// ---------------------------------------------------------------------------------------------
// Sizes and placement

FXint FXLabel::getIconWidth() {
    return icon ? icon->getWidth() : 0;
}

FXint FXLabel::getIconHeight() {
    return icon ? icon->getFrameHeight() : 0;
}

FXint FXLabel::getIndicatorWidth() {
    return getIconWidth();
}

FXint FXLabel::getMaxDefaultWidth() {
    return 0x7FFFFFFF;
}

FXint FXLabel::getMaxDefaultHeight() {
    return 0x7FFFFFFF;
}

// With an icon beside the text, a label 100 wide with padding 2 + 2, no border and a 16-pixel icon
// leaves 100 - 4 - 16 - 4 = 76. The sum is done in 64 bits so that extreme sizes cannot wrap, and
// it may come out negative for a label narrower than its padding.
FXint FXLabel::getTextSpaceWidth(FXint w) {
    if (w < 0) w = width;
    FXlong room = FXlong(w) - padright - padleft - 2 * FXlong(border);
    if (options & (ICON_AFTER_TEXT | ICON_BEFORE_TEXT)) {
        FXint iw = getIconWidth();
        if (iw) room -= FXlong(iw) + 4;
    }
    return FXint(std::clamp<FXlong>(room, INT32_MIN, INT32_MAX));
}

void FXLabel::setTextMode(FXuint mode) {
    if (mode == textMode) return;
    // The exclusive or leaves the bits that change, so it must be tested before textMode is
    // overwritten.
    if ((mode ^ textMode) & LABEL_ELLIPSIS) recalc();
    textMode = mode;
}

FXint FXLabel::getDefaultWidth() {
    FXlong iw = getIconWidth();
    FXlong tw = 0;
    if (!label.isEmpty()) {
        if (textMode & (LABEL_ONELINE | LABEL_ELLIPSIS)) {
            tw = font ? font->getTextWidth(label) : 0;
        } else {
            FXRectangle block;
            // At this width in practice only newlines break, which gives the natural width.
            // measureText overwrites the shared line table here, so placeContents must measure
            // again at the real width before the lines are drawn.
            measureText(getMaxDefaultWidth(), block);
            tw = block.w;
        }
    }
    FXlong gap = (iw && tw) ? 4 : 0;
    // Side by side, a 16-pixel icon and a 50-pixel text want 16 + 50 + 4 = 70 before padding;
    // otherwise they share the width and the wider one, 50, counts.
    FXlong w = (options & (ICON_AFTER_TEXT | ICON_BEFORE_TEXT)) ? iw + tw + gap : std::max(iw, tw);
    w += FXlong(padleft) + padright + 2 * FXlong(border);
    return FXint(std::clamp<FXlong>(w, 0, getMaxDefaultWidth()));
}

FXint FXLabel::getDefaultHeight(FXint w) {
    FXlong ih = getIconHeight();
    FXlong th = 0;
    if (!label.isEmpty()) {
        if (textMode & (LABEL_ONELINE | LABEL_ELLIPSIS)) {
            th = font ? font->getFontHeight() : 0;
        } else {
            FXRectangle block;
            measureText(w, block);
            th = block.h;
        }
    }
    // No gap is added between stacked icon and text, matching the 0 that placeContents passes for
    // the vertical axis.
    FXlong h = (options & (ICON_ABOVE_TEXT | ICON_BELOW_TEXT)) ? ih + th : std::max(ih, th);
    h += FXlong(padtop) + padbottom + 2 * FXlong(border);
    return fxlayoutclamp(h);
}

namespace {

// Positions of icon and text along one axis: lo and hi are the room's edges, the justify bits
// say where the contents go, before/after where the icon goes relative to the text.
void placeAxis(FXint lo, FXint hi, FXbool toLow, FXbool toHigh, FXbool before, FXbool after, FXint tsize,
               FXint isize, FXint gap, FXint& t, FXint& i) {
    const FXint room = hi - lo;
    // Opposite edges: gap is not used, so icon and text may overlap when the room is too small.
    if (toLow && toHigh) {
        if (before) { i = lo; t = hi - tsize; }
        else if (after) { t = lo; i = hi - isize; }
        else { i = lo; t = lo; }
    } else if (toLow) {
        if (before) { i = lo; t = lo + isize + gap; }
        else if (after) { t = lo; i = lo + tsize + gap; }
        else { i = lo; t = lo; }
    } else if (toHigh) {
        if (before) { t = hi - tsize; i = t - isize - gap; }
        else if (after) { i = hi - isize; t = i - tsize - gap; }
        else { i = hi - isize; t = hi - tsize; }
    } else {
        // Icon, gap and text are centred as one block. With lo 2, hi 98, text 50, icon 16 and gap
        // 4 the spare room is 26, so i = 2 + 13 = 15 and t = 15 + 16 + 4 = 35. If they do not fit,
        // the spare room is negative and they stick out on both sides.
        if (before) { i = lo + (room - tsize - isize - gap) / 2; t = i + isize + gap; }
        else if (after) { t = lo + (room - tsize - isize - gap) / 2; i = t + tsize + gap; }
        else { i = lo + (room - isize) / 2; t = lo + (room - tsize) / 2; }
    }
}

}  // namespace

void FXLabel::placeContents() {
    FXRectangle block;
    measureText(width, block);
    const FXint tw = block.w, th = block.h;
    const FXint iw = getIconWidth(), ih = getIconHeight();
    FXint tx = 0, ty = 0, ix = 0, iy = 0;
    // Only the before and after bits matter on this axis. An icon placed just above or below the
    // text has neither, so the two are justified separately here and stacked by the vertical call.
    placeAxis(padleft + border, width - padright - border, (options & JUSTIFY_LEFT) != 0,
              (options & JUSTIFY_RIGHT) != 0, (options & ICON_BEFORE_TEXT) != 0, (options & ICON_AFTER_TEXT) != 0, tw,
              iw, (tw && iw) ? 4 : 0, tx, ix);
    placeAxis(padtop + border, height - padbottom - border, (options & JUSTIFY_TOP) != 0,
              (options & JUSTIFY_BOTTOM) != 0, (options & ICON_ABOVE_TEXT) != 0, (options & ICON_BELOW_TEXT) != 0,
              th, ih, 0, ty, iy);
    textRect = FXRectangle(tx, ty, tw, th);
    iconRect = FXRectangle(ix, iy, iw, ih);
    flags &= ~FLAG_RECALC;
}

void FXLabel::layout() {
    FXFrame::layout();
    placeContents();
    flags &= ~FLAG_DIRTY;
}

// ---------------------------------------------------------------------------------------------
// Accessors

void FXLabel::setText(const FXWString& text) {
    FXWString stripped = text.extract(0, TAB, AMPERSAND);
    if (stripped == label) return;
    // The old key must leave the table before hotkey is overwritten, since removeHotKey looks it
    // up by that field.
    removeHotKey();
    hotkey = fxparsehotkey(text);
    hotoff = fxfindhotkey(text);
    enterHotKey();
    label = stripped;
    // Zero never equals a width that wrappedTextWidth or wrappedTextHeight compares, as those are
    // above 1, so the next call wraps the new text afresh.
    wrapWidth = 0;
    recalc();
    update();
}

void FXLabel::setIcon(FXIcon* ic) {
    if (ic == icon) return;
    icon = ic;
    recalc();
    update();
}

void FXLabel::setFont(FXFont* fnt) {
    // A caller's mistake must not take the program down: the label keeps its font.
    if (!fnt) {
        fxwarning("%s::setFont: NULL font specified.\n", getClassName());
        return;
    }
    if (fnt == font) return;
    font = fnt;
    recalc();
    update();
}

void FXLabel::setTextColor(FXColor clr) {
    if (clr == textColor) return;
    textColor = clr;
    update();
}

void FXLabel::setJustify(FXuint mode) {
    FXuint changed = (options & ~JUSTIFY_MASK) | (mode & JUSTIFY_MASK);
    if (changed == options) return;
    options = changed;
    recalc();
    update();
}

void FXLabel::setIconPosition(FXuint mode) {
    FXuint changed = (options & ~ICON_MASK) | (mode & ICON_MASK);
    if (changed == options) return;
    options = changed;
    recalc();
    update();
}

// ---------------------------------------------------------------------------------------------
// Messages

long FXLabel::onCmdSetStringValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) setText(*static_cast<const FXWString*>(ptr));
    return 1;
}

long FXLabel::onCmdGetStringValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) *static_cast<FXWString*>(ptr) = label;
    return 1;
}

long FXLabel::onQueryTip(FXObject* sender, FXSelector, void*) {
    // Zero tells the asker that there is no tip here. Otherwise the text travels back as a message
    // to sender, carrying the address of the label's own string.
    if (tip.isEmpty() || !(flags & FLAG_TIP) || !sender) return 0;
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &tip);
    return 1;
}

long FXLabel::onQueryHelp(FXObject* sender, FXSelector, void*) {
    if (help.isEmpty() || !(flags & FLAG_HELP) || !sender) return 0;
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &help);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void FXLabel::save(FXStream& store) const {
    FXFrame::save(store);
    // load must read in this exact order. The hot key and its offset are stored as parsed, since
    // the saved label has lost its '&'; the line table and rectangles are not stored and are
    // worked out again by layout.
    store << label;
    store.saveObject(icon);
    store.saveObject(font);
    store << hotkey << hotoff << textColor << tip << help;
}

void FXLabel::load(FXStream& store) {
    FXFrame::load(store);
    store >> label;
    store.loadObject(icon);
    store.loadObject(font);
    store >> hotkey >> hotoff >> textColor >> tip >> help;
}
