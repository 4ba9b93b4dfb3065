// FXQTextView: construction, sizes, the hit test and the user's input (links, keys, hot key).
#include "widgets/FXQTextView.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXScrollbar.h"
#include "widgets/FXQTagTable.h"

#include <cstdint>

namespace {

constexpr FXint KEY_Left = 0xff51, KEY_Up = 0xff52, KEY_Right = 0xff53, KEY_Down = 0xff54;
constexpr FXint KEY_Page_Up = 0xff55, KEY_Page_Down = 0xff56;
constexpr FXint KEY_KP_Left = 0xff96, KEY_KP_Up = 0xff97, KEY_KP_Right = 0xff98, KEY_KP_Down = 0xff99;

// The application's stock cursor 1: the hand shown over links.
constexpr FXuint HAND_CURSOR = 1;

enum class Move { None, Left, Right, Up, Down, PageUp, PageDown };

// Folds the keypad's arrows into the main ones, so that the press and release handlers judge a key
// by the same rule.
Move moveOf(FXint code) {
    switch (code) {
    case KEY_Left:
    case KEY_KP_Left:
        return Move::Left;
    case KEY_Right:
    case KEY_KP_Right:
        return Move::Right;
    case KEY_Up:
    case KEY_KP_Up:
        return Move::Up;
    case KEY_Down:
    case KEY_KP_Down:
        return Move::Down;
    case KEY_Page_Up:
        return Move::PageUp;
    case KEY_Page_Down:
        return Move::PageDown;
    default:
        return Move::None;
    }
}

}  // namespace

FXDEFMAP(FXQTextView) FXQTextViewMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, FXQTextView::onMotion),
    FXMAPFUNC(SEL_UPDATE, 0, FXQTextView::onUpdate),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXQTextView::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXQTextView::onFocusOut),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXQTextView::onLeftBtnPress),
    FXMAPFUNC(SEL_COMMAND, FXQTextView::ID_OPEN_LINK, FXQTextView::onCmdOpenLink),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXQTextView::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXQTextView::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXQTextView::onHotKey),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXQTextView::onHotKeyRelease),
};

FXIMPLEMENT(FXQTextView, FXScrollArea, FXQTextViewMap, ARRAYNUMBER(FXQTextViewMap))

namespace {
// The tag table is filled before main runs, beside the class record.
[[maybe_unused]] const bool tag_table_filled = !markupTagTable().empty();
}  // namespace

FXQTextView::FXQTextView() {
    // Keeps the rule that attributes has a run at position 0. The lookups step back from
    // upper_bound and dereference the result, which needs a run at or before every position.
    attributes[0] = style;
}

FXQTextView::FXQTextView(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                         FXint h)
    : FXScrollArea(p, opts, x, y, w, h) {
    target = tgt;
    message = sel;
    backColor = (opts & TEXTVIEW_BASECOLOR) ? app->getBaseColor() : app->getBackColor();
    font = app->getNormalFont();
    boldFont = app->getBoldFont();
    textColor = app->getForeColor();
    linkColor = 0xffff0000;
    style = defaultStyle();
    attributes[0] = style;
    // FLAG_RECALC makes the first size query lay the text out, since no line exists yet.
    flags |= FLAG_ENABLED | FLAG_RECALC;
}

FXQTextView::~FXQTextView() {
    if (hotKey) remHotKey(hotKey);
    // The constructor took these fonts from the application, so the pointers are dropped and
    // nothing is deleted.
    font = boldFont = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Measures

FXFont* FXQTextView::fontOf(const TextAttr& run) const {
    // A bold run falls back to the normal font when there is no bold one.
    return (run.flags & TEXTATTR_BOLD) && boldFont ? boldFont : font;
}

FXColor FXQTextView::foregroundOf(const TextAttr& run) const {
    // -1 means that the run has no colour of its own. It is resolved at each call, so such runs
    // follow a change of textColor.
    return run.color == -1 ? textColor : FXColor(run.color);
}

FXColor FXQTextView::backgroundOf(const TextAttr& run) const {
    return run.backColor == -1 ? backColor : FXColor(run.backColor);
}

// Measures the units from up to but not including to, all in the font of one run; a piece that
// crosses runs has to be split by the caller, as runAtPoint does. An empty piece or a missing font
// gives 0.
FXint FXQTextView::measure(FXint from, FXint to, const TextAttr& run) const {
    FXFont* f = fontOf(run);
    if (!f || to <= from) return 0;
    return f->getTextWidth(text.getBuffer() + from, FXuint(to - from));
}

FXint FXQTextView::unitWidth() const {
    static const UChar x[] = {'x'};
    return font ? font->getTextWidth(x, 1) : 0;
}

FXint FXQTextView::blankWidth() const {
    static const UChar blank[] = {' '};
    return font ? font->getTextWidth(blank, 1) : 0;
}

FXint FXQTextView::lineHeight() const {
    return font ? font->getFontHeight() : 1;
}

const TextAttr& FXQTextView::runAt(FXint position) const {
    // Each key is the position where a run starts, and the run lasts until the next key. With keys
    // 0, 5 and 9, position 7 finds 9 and steps back to 5.
    auto it = attributes.upper_bound(position);
    if (it != attributes.begin()) --it;
    return it->second;
}

FXint FXQTextView::segmentAt(FXint px, FXint py) const {
    const FXint h = lineHeight();
    // posY shifts the content, so it is taken off to get from window to text coordinates. With py
    // 45, marginTop 2, posY -20 and a line height of 15, yy is 63 and the line is 4.
    const FXint yy = py - marginTop - posY;
    if (yy <= 0 || h <= 0) return -1;
    const size_t line = size_t(yy / h);
    if (line >= lines.size()) return -1;
    // No left margin is taken off here, so the x of a segment counts from the left edge of the
    // content, margin included.
    const FXint xx = px - posX;
    for (FXint k = lines[line].first; k <= lines[line].last; ++k) {
        const TextSegment& s = segments[size_t(k)];
        // Both comparisons are strict: a point exactly on a segment's edge belongs to no segment,
        // and neither does one in a gap between two.
        if (s.x < xx && xx < s.x + s.width) return k;
    }
    return -1;
}

const TextAttr* FXQTextView::runAtPoint(FXint px, FXint py) const {
    const FXint k = segmentAt(px, py);
    if (k < 0) return nullptr;
    // The run of the character under the pointer: a link may begin or end inside a segment, as
    // in "(here)".
    const TextSegment& s = segments[size_t(k)];
    const FXint xx = px - posX;
    FXint x = s.x;
    // Finds the run in force at the segment's start; the step back relies on the run at position
    // 0.
    auto it = attributes.upper_bound(s.start);
    --it;
    for (FXint from = s.start; from < s.end;) {
        auto next = std::next(it);
        // Cuts the segment at the next run start. For a segment from 10 to 20 at x 5 with a run
        // starting at 14, and pieces 24 and 36 wide, the first ends at x 29 and the second at 65,
        // so xx 40 lies in the second.
        const FXint to = (next != attributes.end() && next->first < s.end) ? next->first : s.end;
        x += measure(from, to, it->second);
        if (xx < x || to == s.end) return &it->second;
        from = to;
        it = next;
    }
    // Reached only for a segment without characters, where the loop never runs.
    return &it->second;
}

// ---------------------------------------------------------------------------------------------
// Sizes

void FXQTextView::resize(FXint w, FXint h) {
    // Compared before the base class stores the new size, after which the difference could no
    // longer be seen.
    if (w != width || h != height) flags |= FLAG_RECALC;
    FXScrollArea::resize(w, h);
}

void FXQTextView::position(FXint x, FXint y, FXint w, FXint h) {
    if (w != width || h != height) flags |= FLAG_RECALC;
    FXScrollArea::position(x, y, w, h);
}

FXint FXQTextView::getDefaultWidth() {
    // The widest wrap width whose sum with both margins still fits an FXint, so the text is
    // measured practically unwrapped. This replaces wrapWidth; layout notices the difference later
    // and wraps to the real width again.
    const FXint w = 0x7fffffff - marginLeft - marginRight;
    if (w != wrapWidth || (flags & FLAG_RECALC)) {
        wrapWidth = w;
        relayout();
    }
    return marginLeft + textWidth + marginRight;
}

FXint FXQTextView::getDefaultHeight(FXint w) {
    // Without a width the text is asked for unwrapped.
    const FXint ww = w < 0 ? 0x7fffffff - marginLeft - marginRight : w - marginLeft - marginRight;
    // Lines are broken again only if the width differs from the last one used or a recalc is
    // pending. A w of 200 with side margins of 3 wraps at 194, and that width stays in wrapWidth
    // until another method changes it.
    if (ww != wrapWidth || (flags & FLAG_RECALC)) {
        wrapWidth = ww;
        relayout();
    }
    return lineHeight() * numLines + marginTop + marginBottom;
}

FXint FXQTextView::getContentWidth() {
    if (flags & FLAG_RECALC) relayout();
    return marginLeft + textWidth + marginRight;
}

FXint FXQTextView::getContentHeight() {
    // Too narrow to wrap in any useful way, so each paragraph counts as one line and no layout is
    // made.
    if (width < 2) return lineHeight() * numParagraphs + marginTop + marginBottom;
    if (flags & FLAG_RECALC) relayout();
    return lineHeight() * numLines + marginTop + marginBottom;
}

FXbool FXQTextView::canFocus() const {
    // The keys handled here only scroll, so focus is of use only while a bar is shown.
    return horizontal->shown() || vertical->shown();
}

void FXQTextView::layout() {
    // The first layout starts from the whole width; then, as in every later one, showing or
    // hiding the vertical bar changes the room for the text, and so maybe the need for the bars:
    // twice at most, so that no text is left under a bar that the first pass brought.
    if (wrapWidth == 0) {
        wrapWidth = width - marginLeft - marginRight;
        flags |= FLAG_RECALC;
    }
    for (int pass = 0; pass < 2; ++pass) {
        // With a width of 300, side margins of 5 and a bar 15 wide, the first pass wraps at 290;
        // if the base layout then shows the bar, the second pass wraps at 275.
        FXint w = width - marginLeft - marginRight;
        if (vertical->shown()) w -= vertical->getDefaultWidth();
        if (w != wrapWidth) {
            wrapWidth = w;
            relayout();
        }
        const bool h0 = horizontal->shown(), v0 = vertical->shown();
        FXScrollArea::layout();
        // Unchanged bars mean that the room for the text is unchanged too, so another pass would
        // give the same result.
        if (h0 == bool(horizontal->shown()) && v0 == bool(vertical->shown())) break;
    }
    // The step is at least 1 even without a font, so that an arrow key still moves the view.
    vertical->setLine(lineHeight() > 0 ? lineHeight() : 1);
    horizontal->setLine(blankWidth() > 0 ? blankWidth() : 1);
    flags &= ~FLAG_DIRTY;
}

// ---------------------------------------------------------------------------------------------
// Messages

long FXQTextView::onMotion(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    const TextAttr* run = event ? runAtPoint(event->win_x, event->win_y) : nullptr;
    // A disabled view shows the arrow even over a link, in line with onLeftBtnPress, which ignores
    // links then.
    const bool overLink = run && (run->flags & TEXTATTR_LINK) && isEnabled();
    FXCursor* cursor = app->getDefaultCursor(overLink ? HAND_CURSOR : DEF_ARROW_CURSOR);
    if (cursor) {
        // The drag cursor is set as well, so the shape stays the same while a button is held down.
        setDefaultCursor(cursor);
        setDragCursor(cursor);
    }
    return overLink ? 1 : 0;
}

long FXQTextView::onUpdate(FXObject* sender, FXSelector sel, void* ptr) {
    return FXScrollArea::onUpdate(sender, sel, ptr);
}

long FXQTextView::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    // Set before the bars are marked for repainting, so that they are painted with the new state
    // in place.
    flags |= FLAG_ACTIVE;
    if (horizontal->shown()) horizontal->update();
    if (vertical->shown()) vertical->update();
    return FXScrollArea::onFocusIn(sender, sel, ptr);
}

long FXQTextView::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    flags &= ~FLAG_ACTIVE;
    if (horizontal->shown()) horizontal->update();
    if (vertical->shown()) vertical->update();
    return FXScrollArea::onFocusOut(sender, sel, ptr);
}

long FXQTextView::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    // Asks for the focus before looking for a link, so a press anywhere in the text does so, also
    // in a disabled view.
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    const TextAttr* run = event ? runAtPoint(event->win_x, event->win_y) : nullptr;
    if (!run || !(run->flags & TEXTATTR_LINK) || !isEnabled()) return 0;
    // The index comes from the run and is checked against the list, so a run with a stale or
    // negative index is treated as plain text.
    if (run->link < 0 || size_t(run->link) >= links.size()) return 0;
    // The view only reports the link: what it leads to is for its owner to decide.
    FXWString url = links[size_t(run->link)];
    // Points into the local copy, which outlives both messages even if a handler replaces the text
    // and its links. The pointer ends with this method, so a receiver that wants to keep the
    // address must copy it.
    const UChar* chars = url.getTerminatedBuffer();
    // The target is asked first, and a non-zero answer ends the matter. Otherwise the view sends
    // itself ID_OPEN_LINK, which a derived class can map to a handler of its own.
    if (target && target->handle(this, FXSEL(SEL_COMMAND, message), const_cast<UChar*>(chars))) return 1;
    handle(this, FXSEL(SEL_COMMAND, ID_OPEN_LINK), const_cast<UChar*>(chars));
    return 0;
}

long FXQTextView::onCmdOpenLink(FXObject*, FXSelector, void*) {
    // Deliberately nothing: a link never starts a program or opens a file by itself.
    return 1;
}

long FXQTextView::onKeyPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    // The target sees every key before the view does and can keep it from scrolling by answering
    // non-zero.
    if (target && target->handle(this, FXSEL(SEL_KEYPRESS, message), ptr)) return 1;
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    if (!event) return 0;
    const Move move = moveOf(event->code);
    const bool sideways = move == Move::Left || move == Move::Right;
    FXScrollbar* bar = sideways ? horizontal : vertical;
    // A move along an axis whose bar is hidden is left unhandled, so the key stays free for
    // others. Move::None picks the vertical bar above but ends here as well.
    if (move == Move::None || !bar->shown()) return 0;
    // The position is the content's offset, so moving on through the text makes it smaller: with
    // posY -30 and a line of 15, Down gives -45 and Up gives -15.
    FXint x = posX, y = posY;
    switch (move) {
    case Move::Left:
        x += horizontal->getLine();
        break;
    case Move::Right:
        x -= horizontal->getLine();
        break;
    case Move::Up:
        y += vertical->getLine();
        break;
    case Move::Down:
        y -= vertical->getLine();
        break;
    case Move::PageUp:
        y += vertical->getPage();
        break;
    case Move::PageDown:
        y -= vertical->getPage();
        break;
    case Move::None:
        break;
    }
    setPosition(x, y);
    // The key counts as used whenever its bar is shown, even if the view was already at the end.
    return 1;
}

// Repeats the decisions of onKeyPress without scrolling, so that a key whose press was used here
// has its release used too.
long FXQTextView::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYRELEASE, message), ptr)) return 1;
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    if (!event) return 0;
    const Move move = moveOf(event->code);
    if (move == Move::None) return 0;
    FXScrollbar* bar = (move == Move::Left || move == Move::Right) ? horizontal : vertical;
    return bar->shown() ? 1 : 0;
}

long FXQTextView::onHotKey(FXObject*, FXSelector, void* ptr) {
    // As a label's: the view is the caption of the field after it.
    FXLabel::focusFieldAfter(this, ptr);
    return 1;
}

long FXQTextView::onHotKeyRelease(FXObject*, FXSelector, void*) {
    // The press did all the work; the release is only reported as handled.
    return 1;
}
