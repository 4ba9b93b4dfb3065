// The text widget's construction, settings, cursor and selection, words, streaming and messages.
#include "toolkit/FXText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxtextchars.h"
#include "toolkit/fxutils.h"

// The FXMAPFUNCS entries cover whole id ranges, both ends included, so they depend on the order of
// the ids in the class. An id inserted inside a range goes to that range's handler. Cut, copy,
// delete and the case commands share one update handler that follows the selection, while paste
// stays enabled.
FXDEFMAP(FXText) FXTextMap[] = {
    FXMAPFUNC(SEL_FOCUSIN, 0, FXText::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXText::onFocusOut),
    FXMAPFUNC(SEL_TIMEOUT, FXText::ID_BLINK, FXText::onBlink),
    FXMAPFUNC(SEL_SELECTION_LOST, 0, FXText::onSelectionLost),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE, FXText::onCmdSetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE, FXText::onCmdGetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_UPPER_CASE, FXText::onCmdChangeCase),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_LOWER_CASE, FXText::onCmdChangeCase),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_UPPER_CASE, FXText::onUpdHaveSelection),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_LOWER_CASE, FXText::onUpdHaveSelection),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXText::onKeyPress),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_CURSOR_TEXT_START, FXText::ID_CURSOR_LINE_END, FXText::onCmdCursor),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_CURSOR_ROW_TO_TOP, FXText::ID_SCROLL_DOWN, FXText::onCmdScroll),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_MARK, FXText::onCmdSelect),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_EXTEND, FXText::onCmdSelect),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_SELECT_CHAR, FXText::ID_SELECT_ALL, FXText::onCmdSelect),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_DESELECT_ALL, FXText::onCmdSelect),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_INSERT_STRING, FXText::onCmdInsertString),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_OVERST_STRING, FXText::onCmdOverstString),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_INSERT_NEWLINE, FXText::onCmdInsertNewline),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_INSERT_TAB, FXText::onCmdInsertTab),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_DELETE_SEL, FXText::onCmdDeleteSel),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_CUT_SEL, FXText::onCmdCutSel),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_COPY_SEL, FXText::onCmdCopySel),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_PASTE_SEL, FXText::onCmdPasteSel),
    FXMAPFUNC(SEL_CLIPBOARD_LOST, 0, FXText::onClipboardLost),
    FXMAPFUNC(SEL_CLIPBOARD_REQUEST, 0, FXText::onClipboardRequest),
    FXMAPFUNC(SEL_SELECTION_REQUEST, 0, FXText::onSelectionRequest),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_BACKSPACE, FXText::ID_DELETE_ROW, FXText::onCmdDelete),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_TOGGLE_EDITABLE, FXText::ID_TOGGLE_OVERSTRIKE, FXText::onCmdToggle),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_TOGGLE_HARD_TABS, FXText::ID_TOGGLE_AUTOINDENT, FXText::onCmdToggle),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_CUT_SEL, FXText::onUpdHaveSelection),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_COPY_SEL, FXText::onUpdHaveSelection),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_DELETE_SEL, FXText::onUpdHaveSelection),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_PASTE_SEL, FXWindow::onUpdYes),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_TOGGLE_EDITABLE, FXText::onUpdToggleEditable),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_TOGGLE_OVERSTRIKE, FXText::onUpdToggleOverstrike),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_TOGGLE_HARD_TABS, FXText::onUpdToggleHardTabs),
    FXMAPFUNC(SEL_UPDATE, FXText::ID_TOGGLE_AUTOINDENT, FXText::onUpdToggleAutoIndent),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_CURSOR_ROW, FXText::ID_TAB_COLUMNS, FXText::onCmdIntValue),
    FXMAPFUNCS(SEL_UPDATE, FXText::ID_CURSOR_ROW, FXText::ID_TAB_COLUMNS, FXText::onUpdIntValue),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_TEXT_COLOR, FXText::ID_CURSOR_COLOR, FXText::onCmdColor),
    FXMAPFUNCS(SEL_UPDATE, FXText::ID_TEXT_COLOR, FXText::ID_CURSOR_COLOR, FXText::onUpdColor),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_REINDENT, FXText::ID_SHIFT_TAB_RIGHT, FXText::onCmdShiftText),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_SELECT_MATCHING, FXText::onCmdSelectMatching),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_SELECT_BRACES, FXText::ID_SELECT_UNPAIRED, FXText::onCmdSelectBlock),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_GOTO_MATCHING, FXText::onCmdGotoMatching),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_GOTO_OPEN_BRACE, FXText::ID_GOTO_OPEN_UNPAIRED, FXText::onCmdBlockStart),
    FXMAPFUNCS(SEL_COMMAND, FXText::ID_GOTO_CLOSE_BRACE, FXText::ID_GOTO_CLOSE_UNPAIRED, FXText::onCmdBlockEnd),
    FXMAPFUNC(SEL_TIMEOUT, FXText::ID_FLASH, FXText::onFlashEnd),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_GOTO_SELECTED, FXText::onCmdGotoSelected),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_GOTO_LINE, FXText::onCmdGotoLine),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_SEARCH_FORWARD_SEL, FXText::onCmdSearchSel),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_SEARCH_BACKWARD_SEL, FXText::onCmdSearchSel),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_SEARCH, FXText::onCmdSearch),
    FXMAPFUNC(SEL_COMMAND, FXText::ID_REPLACE, FXText::onCmdReplace),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXText::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXText::onQueryHelp),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXText::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXText::onLeftBtnRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXText::onMiddleBtnPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXText::onMiddleBtnRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXText::onRightBtnPress),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXText::onRightBtnRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXText::onUngrabbed),
    FXMAPFUNC(SEL_MOTION, 0, FXText::onMotion),
    FXMAPFUNC(SEL_TIMEOUT, FXWindow::ID_AUTOSCROLL, FXText::onAutoScroll),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXText::onKeyRelease),
    FXMAPFUNC(SEL_BEGINDRAG, 0, FXText::onBeginDrag),
    FXMAPFUNC(SEL_DRAGGED, 0, FXText::onDragged),
    FXMAPFUNC(SEL_ENDDRAG, 0, FXText::onEndDrag),
    FXMAPFUNC(SEL_DND_ENTER, 0, FXText::onDNDEnter),
    FXMAPFUNC(SEL_DND_LEAVE, 0, FXText::onDNDLeave),
    FXMAPFUNC(SEL_DND_MOTION, 0, FXText::onDNDMotion),
    FXMAPFUNC(SEL_DND_DROP, 0, FXText::onDNDDrop),
    FXMAPFUNC(SEL_DND_REQUEST, 0, FXText::onDNDRequest),
};

FXIMPLEMENT(FXText, FXScrollArea, FXTextMap, ARRAYNUMBER(FXTextMap))

FXDragType FXText::deleteType = 0;
FXDragType FXText::textType = 0;

namespace {

// The word delimiters the widget keeps (and streams).
const FXWString& defaultDelimiters() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The word methods below go by the break iterator and don't read these delimiters.
    static const FXWString chars(u"~.,/\\`'!@#$%^&*()-=+{}|[]\":;<>?");
    return chars;
}

} // namespace

FXText::FXText() {
    // The array holds one entry more than there are visible rows, the same rule that save and load
    // follow.
    visibleRows.assign(21, 0);
}

FXText::FXText(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h)
    : FXScrollArea(p, opts, x, y, w, h) {
    flags |= FLAG_ENABLED | FLAG_DROPTARGET | FLAG_ENTER;
    target = tgt;
    message = sel;
    visibleRows.assign(21, 0);
    // Without a text cursor from the application, the cursors set by the base class stay in place.
    if (FXCursor* c = app->getDefaultCursor(DEF_TEXT_CURSOR)) {
        setDefaultCursor(c);
        setDragCursor(c);
    }
    font = app->getNormalFont();
    textColor = app->getForeColor();
    selbackColor = app->getSelbackColor();
    seltextColor = app->getSelforeColor();
    delimiters = defaultDelimiters();
    // The option has a meaning only for read-only text, so it is dropped here for an editable
    // widget; a later setEditable(FALSE) doesn't bring it back.
    if (!(options & TEXT_READONLY)) options &= ~TEXT_CARET_IF_SCROLLABLE;
}

FXText::~FXText() {
    // Pending timeouts name this object as their target and must be gone before it is. The tests
    // for app cover a widget made by the default constructor.
    stopBlinking();
    if (app && flasher && app->hasTimeout(flasher)) app->removeTimeout(flasher);
    releasePattern();
}

// ---------------------------------------------------------------------------------------------
// Text as a whole

FXint FXText::setText(const FXWString& t) {
    // On failure the cursor, selection and scroll position stay as they are, and the returned
    // length is that of the buffer, not of the argument.
    if (!text.assign(t.getBuffer(), t.length())) {
        fxwarning("%s::setText: text too long.\n", getClassName());
        return text.length();
    }
    // Old positions may lie past the end of the new text, so all of them go back to the start
    // before anything is measured. The target isn't notified from here.
    topPos = keepPos = topRow = 0;
    selStart = selEnd = anchor = 0;
    cursor = cursorRow = cursorColumn = 0;
    preferredColumn = -1;
    posX = posY = 0;
    recalc();
    // A widget that has no real size yet skips the immediate layout; recalc has already asked for
    // one.
    if (width > 1 && height > 0) layout();
    update();
    return text.length();
}

FXWString FXText::getText() const {
    return text.extract(0, text.length());
}

void FXText::extractText(FXWString& out, FXint pos, FXint n) const {
    out = text.extract(pos, n);
}

// ---------------------------------------------------------------------------------------------
// Cursor and selection

void FXText::notifyTarget(FXuint type, void* data) {
    if (target) target->handle(this, FXSEL(type, message), data);
}

void FXText::setCursorPos(FXint pos, FXbool notify) {
    // A running flash is ended first, even if the cursor then turns out not to move.
    if (flashPos >= 0) endFlash();
    pos = clampPos(pos);
    if (pos == cursor) return;
    const FXuint caret = flags & FLAG_CARET;
    // The caret must be erased while cursor still holds the old position, and is drawn again once
    // position, row and column agree.
    if (caret) drawCursor(0);
    const FXint cs = rowStart(pos);
    const FXint os = cursor - cursorColumn;
    cursor = pos;
    cursorColumn = pos - cs;
    // Only the rows between the old and the new row start are counted, not those from the top.
    // With rows starting at 0, 10 and 20, a move from 25 to 7 counts two rows back, giving row 0
    // and column 7.
    if (cs < os)
        cursorRow -= countRows(cs, os);
    else
        cursorRow += countRows(os, cs);
    if (caret) drawCursor(FLAG_CARET);
    // Any real move forgets the remembered column; setCursorRow puts it back afterwards.
    preferredColumn = -1;
    // The position itself travels in the pointer argument, so a handler must convert the pointer
    // and not follow it.
    if (notify) notifyTarget(SEL_CHANGED, reinterpret_cast<void*>(intptr_t(cursor)));
}

void FXText::setCursorRow(FXint row, FXbool notify) {
    if (row == cursorRow) return;
    // The inner maximum keeps the upper bound from falling below 0 when there are no rows.
    row = std::clamp(row, 0, std::max(rowCount - 1, 0));
    // The column remembered from earlier vertical moves wins over the present one. Starting at
    // column 12 and passing through a row of 4 characters, the cursor stops at that row's end but
    // returns to column 12 on a longer row.
    const FXint col = preferredColumn >= 0 ? preferredColumn : cursorColumn;
    const FXint p = row > cursorRow ? nextRow(cursor, row - cursorRow) : prevRow(cursor, cursorRow - row);
    setCursorPos(FXint(std::min<FXlong>(rowEnd(p), FXlong(p) + col)), notify);
    // This has to come after setCursorPos, which resets the remembered column.
    preferredColumn = col;
}

void FXText::setCursorColumn(FXint col, FXbool notify) {
    if (col == cursorColumn) return;
    const FXint s = cursor - cursorColumn;
    // A negative column ends at the row start and one too large at the row end; the sum is made in
    // 64 bits so that it can't overflow. With the row at 20 to 23, column 5 gives 23.
    const FXlong p = std::max<FXlong>(FXlong(s) + col, s);
    setCursorPos(FXint(std::min<FXlong>(rowEnd(cursor), p)), notify);
}

void FXText::setAnchorPos(FXint pos) {
    // Moves the fixed end alone; the selected range changes when extendSelection is called next.
    anchor = clampPos(pos);
}

FXbool FXText::extendSelection(FXint pos, FXint mode, FXbool notify) {
    if (options & TEXT_NOSELECT) return FALSE;
    pos = clampPos(pos);
    FXint s, e;
    switch (mode) {
    case SEL_WORDS:
        // The anchor's word stays selected whichever way the range grows. In "one two three" with
        // the anchor at 5, position 9 gives 4 to 13 and position 1 gives 0 to 7.
        if (anchor < pos) {
            s = wordStartOf(anchor);
            e = wordEndOf(pos);
        } else {
            s = wordStartOf(pos);
            e = wordEndOf(anchor);
        }
        break;
    case SEL_LINES:
        if (anchor < pos) {
            s = rowStart(anchor);
            // The range runs up to the start of the following row, so the last row is included
            // with its line end. Rows are meant here, so a wrapped line is taken row by row.
            e = nextRow(pos, 1);
        } else {
            s = rowStart(pos);
            e = nextRow(anchor, 1);
        }
        break;
    default:
        s = std::min(anchor, pos);
        e = std::max(anchor, pos);
        break;
    }
    FXbool changed = FALSE;
    if (s == e) {
        if (notify) {
            // Sent before the ends change, so the target gets the old start and length. The array
            // lives on the stack and is valid only during the call.
            FXint what[2] = {selStart, selEnd - selStart};
            notifyTarget(SEL_DESELECTED, what);
        }
        releaseSelection();
    }
    if (s != selStart) {
        // Just the part that differs is repainted: growing from 4 to 7 into 4 to 13 touches only 7
        // to 13. The two positions may come in either order.
        updateRange(s, selStart);
        selStart = s;
        changed = TRUE;
    }
    if (e != selEnd) {
        updateRange(selEnd, e);
        selEnd = e;
        changed = TRUE;
    }
    if (s != e) {
        // Ownership is taken after both ends are set, and not again if the widget already has it.
        if (!hasSelection()) acquireSelection(&stringType, 1);
        if (notify) {
            FXint what[2] = {selStart, selEnd - selStart};
            notifyTarget(SEL_SELECTED, what);
        }
    }
    return changed;
}

FXbool FXText::killSelection(FXbool notify) {
    if (!hasSelection()) return FALSE;
    if (notify) {
        FXint what[2] = {selStart, selEnd - selStart};
        notifyTarget(SEL_DESELECTED, what);
    }
    releaseSelection();
    // The repaint needs the old range, so it comes before the ends collapse onto the anchor.
    updateRange(selStart, selEnd);
    selStart = selEnd = anchor;
    return TRUE;
}

void FXText::selectAll(FXbool notify) {
    setAnchorPos(0);
    // The cursor ends up behind the last character. The notify argument applies to the selection
    // message and isn't passed to this call.
    setCursorPos(text.length());
    extendSelection(cursor, SEL_CHARS, notify);
}

void FXText::setSelection(FXint pos, FXint n, FXbool notify) {
    setAnchorPos(pos);
    // A negative count selects backwards: position 10 with -4 covers 6 to 10 and leaves the cursor
    // at 6.
    setCursorPos(FXint(std::clamp<FXlong>(FXlong(anchor) + n, 0, text.length())));
    extendSelection(cursor, SEL_CHARS, notify);
}

FXbool FXText::isPosSelected(FXint pos) const {
    // Both ends count, so the position just behind the last selected character is reported as
    // selected too.
    return hasSelection() && selStart <= pos && pos <= selEnd;
}

// ---------------------------------------------------------------------------------------------
// Words

icu::BreakIterator* FXText::wordBreaker() {
    icu::BreakIterator* breaker = app->getWordBreakIterator();
    // The iterator belongs to the application and is shared, so it is bound to this text again on
    // each call; don't keep it across other work. adoptText takes ownership of the text iterator
    // passed in. Callers must cope with a null result.
    if (breaker) breaker->adoptText(textIterator(0, text.length()));
    return breaker;
}

FXint FXText::leftWordPos(FXint pos) {
    const FXint length = text.length();
    if (pos > length) pos = length - 1;
    if (pos <= 0) return 0;
    icu::BreakIterator* breaker = wordBreaker();
    if (!breaker) return pos;
    FXint p = breaker->preceding(pos);
    if (p == icu::BreakIterator::DONE) return 0;
    // Looks at the character before the boundary, so the result is the end of a previous word. In
    // "one two" from 7, boundary 4 follows a space and is passed over, and 3 is returned.
    while (p > 0 && !fxtextisword(text.at(p - 1))) {
        FXint q = breaker->previous();
        // A boundary that fails to move left would loop forever, so it ends the search at the
        // start of the text.
        if (q == icu::BreakIterator::DONE || q >= p) return 0;
        p = q;
    }
    return p;
}

FXint FXText::rightWordPos(FXint pos) {
    const FXint length = text.length();
    if (pos < 0) pos = 0;
    if (pos >= length) return length;
    icu::BreakIterator* breaker = wordBreaker();
    if (!breaker) return pos;
    FXint p = breaker->following(pos);
    if (p == icu::BreakIterator::DONE) return length;
    // Looks at the character after the boundary, so the result is the start of a following word:
    // in "one two" from 0, boundary 3 is passed over and 4 is returned.
    while (p < length && !fxtextisword(text.at(p))) {
        FXint q = breaker->next();
        if (q == icu::BreakIterator::DONE || q <= p) return length;
        p = q;
    }
    return p;
}

FXint FXText::wordStartOf(FXint pos) {
    if (pos < 1) return 0;
    // The end of the text is a boundary of its own.
    if (pos >= text.length()) return text.length();
    icu::BreakIterator* breaker = wordBreaker();
    if (!breaker) return pos;
    // preceding looks strictly before its argument; the added 1 lets a position already on a
    // boundary return itself. In "one two", 4 stays 4 instead of becoming 3.
    FXint p = breaker->preceding(pos + 1);
    return p == icu::BreakIterator::DONE ? text.length() : p;
}

FXint FXText::wordEndOf(FXint pos) {
    if (pos >= text.length()) return text.length();
    pos = std::max(pos, 0);
    icu::BreakIterator* breaker = wordBreaker();
    // Together with wordStartOf, which returns the position unchanged here, this makes a range of
    // one unit rather than an empty one.
    if (!breaker) return pos + 1;
    FXint p = breaker->following(pos);
    return p == icu::BreakIterator::DONE ? text.length() : p;
}

// ---------------------------------------------------------------------------------------------
// Settings

void FXText::setMarginTop(FXint n) {
    // An unchanged margin costs nothing; a new one affects both layout and painting, so the margin
    // setters ask for both.
    if (n == marginTop) return;
    marginTop = n;
    recalc();
    update();
}

void FXText::setMarginBottom(FXint n) {
    if (n == marginBottom) return;
    marginBottom = n;
    recalc();
    update();
}

void FXText::setMarginLeft(FXint n) {
    if (n == marginLeft) return;
    marginLeft = n;
    recalc();
    update();
}

void FXText::setMarginRight(FXint n) {
    if (n == marginRight) return;
    marginRight = n;
    recalc();
    update();
}

void FXText::setWrapColumns(FXint n) {
    n = std::max(n, 1);
    if (n == wrapColumns) return;
    wrapColumns = n;
    // The pixel width is needed only for fixed wrapping; setTextStyle works it out when that
    // option is in force later. At 8 pixels a space, 80 columns give 640, and the 64-bit product
    // is capped to fit.
    if (options & TEXT_FIXEDWRAP) wrapWidth = FXint(std::min<FXlong>(FXlong(spaceWidth()) * n, INT32_MAX));
    recalc();
    update();
}

void FXText::setTabColumns(FXint n) {
    n = std::max(n, 1);
    if (n == tabColumns) return;
    tabColumns = n;
    // Kept in pixels as well as columns, so it must be worked out again whenever the font changes,
    // as setFont does.
    tabWidth = FXint(std::min<FXlong>(FXlong(spaceWidth()) * n, INT32_MAX));
    recalc();
    update();
}

void FXText::setFont(FXFont* fnt) {
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (fnt == font) return;
    // The new font must be in place before the tab and wrap widths below are computed, since both
    // come from the width of its space.
    font = fnt;
    recalc();
    tabWidth = FXint(std::min<FXlong>(FXlong(spaceWidth()) * tabColumns, INT32_MAX));
    if (options & TEXT_FIXEDWRAP) wrapWidth = FXint(std::min<FXlong>(FXlong(spaceWidth()) * wrapColumns, INT32_MAX));
    layout();
    update();
}

void FXText::setTextColor(FXColor clr) {
    if (clr == textColor) return;
    textColor = clr;
    update();
}

void FXText::setSelBackColor(FXColor clr) {
    if (clr == selbackColor) return;
    selbackColor = clr;
    update();
}

void FXText::setSelTextColor(FXColor clr) {
    if (clr == seltextColor) return;
    seltextColor = clr;
    update();
}

void FXText::setCursorColor(FXColor clr) {
    if (clr == cursorColor) return;
    const FXuint caret = flags & FLAG_CARET;
    // The caret is erased in its old colour before the change and redrawn in the new one, so no
    // wider repaint is needed.
    if (caret) drawCursor(0);
    cursorColor = clr;
    if (caret) drawCursor(FLAG_CARET);
}

void FXText::setTextStyle(FXuint style) {
    // Bits outside the style mask are ignored, so read-only and other options can't be changed by
    // accident.
    FXuint opts = (options & ~TEXT_STYLE_MASK) | (style & TEXT_STYLE_MASK);
    if (opts == options) return;
    options = opts;
    // setWrapColumns leaves the pixel width alone while fixed wrapping is off, so it is brought up
    // to date here.
    if (options & TEXT_FIXEDWRAP) wrapWidth = FXint(std::min<FXlong>(FXlong(spaceWidth()) * wrapColumns, INT32_MAX));
    recalc();
    update();
}

void FXText::setEditable(FXbool edit) {
    if (edit)
        options &= ~TEXT_READONLY;
    else
        options |= TEXT_READONLY;
}

void FXText::setVisibleRows(FXint n) {
    // This is the number of rows asked for by default, separate from visibleRowCount, which save
    // writes out.
    n = std::max(n, 0);
    if (n == defaultRows) return;
    defaultRows = n;
    recalc();
}

void FXText::setVisibleColumns(FXint n) {
    n = std::max(n, 0);
    if (n == defaultColumns) return;
    defaultColumns = n;
    recalc();
}

// ---------------------------------------------------------------------------------------------
// Streaming

void FXText::save(FXStream& store) const {
    // The order of the items is the stream format: load reads them in exactly this sequence, so
    // both must change together. Cursor and selection aren't written here.
    FXScrollArea::save(store);
    const FXWString all = getText();
    store << text.length();
    store.save(reinterpret_cast<const FXushort*>(all.getBuffer()), FXuint(all.length()));
    store << visibleRowCount;
    // One entry more than the row count is written, and load reads the same number.
    store.save(visibleRows.data(), FXuint(visibleRowCount + 1));
    store << wrapColumns << tabColumns << marginTop << marginBottom << marginLeft << marginRight;
    store << delimiters;
    store.saveObject(font);
    store << textColor << selbackColor << seltextColor << cursorColor;
    store << helpText << tipText << matchTime;
}

void FXText::load(FXStream& store) {
    FXScrollArea::load(store);
    FXint n = 0;
    store >> n;
    // Sizes read from the stream are checked before they size anything.
    if (n < 0 || n > FXTextBuffer::MAX_LENGTH || !store.loadable(FXulong(n), sizeof(UChar))) {
        store.setError(FXStreamFormat);
        return;
    }
    // The extra unit keeps the array from being empty, so data() is usable even for a text of
    // length 0.
    std::vector<FXushort> units(size_t(n) + 1);
    store.load(units.data(), FXuint(n));
    text.assign(reinterpret_cast<const UChar*>(units.data()), n);
    FXint rows = 0;
    store >> rows;
    // The extra entry is added in the wider type, so the largest possible row count doesn't
    // overflow in this test.
    if (rows < 1 || !store.loadable(FXulong(rows) + 1, sizeof(FXint))) {
        store.setError(FXStreamFormat);
        return;
    }
    visibleRowCount = rows;
    visibleRows.assign(size_t(rows) + 1, 0);
    store.load(visibleRows.data(), FXuint(rows + 1));
    // The entries are positions in the text, so they are clamped against it, which is why the text
    // has to be loaded first.
    for (FXint& entry : visibleRows)
        entry = clampPos(entry);
    store >> wrapColumns >> tabColumns >> marginTop >> marginBottom >> marginLeft >> marginRight;
    // Applies the same lower limit of 1 that the setters enforce.
    wrapColumns = std::max(wrapColumns, 1);
    tabColumns = std::max(tabColumns, 1);
    store >> delimiters;
    store.loadObject(font);
    // A stream may hold no font, but measuring text needs one.
    if (!font) font = app->getNormalFont();
    store >> textColor >> selbackColor >> seltextColor >> cursorColor;
    store >> helpText >> tipText >> matchTime;
    matchTime = std::max(matchTime, 0);
}

// ---------------------------------------------------------------------------------------------
// Messages

void FXText::startBlinking() {
    // A timer that is still pending is kept, so repeated calls don't leave two running.
    if (!blinker || !app->hasTimeout(blinker)) blinker = app->addTimeout(FXint(app->getBlinkSpeed()), this, ID_BLINK);
}

void FXText::stopBlinking() {
    if (app && blinker && app->hasTimeout(blinker)) app->removeTimeout(blinker);
    // Clearing the handle makes the next startBlinking create a new timer.
    blinker = nullptr;
}

long FXText::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onFocusIn(sender, sel, ptr);
    // The caret is shown at once after this rather than at the first tick.
    startBlinking();
    setCursorState(FLAG_CARET);
    return 1;
}

long FXText::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onFocusOut(sender, sel, ptr);
    // The timer goes before the caret is hidden; a later tick would otherwise switch it on again.
    stopBlinking();
    setCursorState(0);
    flags |= FLAG_UPDATE;
    return 1;
}

long FXText::onBlink(FXObject*, FXSelector, void*) {
    // The timeout that brought us here is spent, so its handle is dropped before a new one is
    // requested. The caret then flips, and the cycle continues until stopBlinking.
    blinker = nullptr;
    setCursorState((flags & FLAG_CARET) ? 0u : FXuint(FLAG_CARET));
    blinker = app->addTimeout(FXint(app->getBlinkSpeed()), this, ID_BLINK);
    return 0;
}

long FXText::onSelectionLost(FXObject* sender, FXSelector sel, void* ptr) {
    // Read before the base class handles the message, because ownership may be gone afterwards.
    // The range itself is kept and only repainted.
    const FXbool owned = hasSelection();
    FXScrollArea::onSelectionLost(sender, sel, ptr);
    if (owned || selStart < selEnd) updateRange(selStart, selEnd);
    return 1;
}

long FXText::onCmdSetStringValue(FXObject*, FXSelector, void* ptr) {
    if (!ptr) fxerror("%s::onCmdSetStringValue: NULL pointer.\n", getClassName());
    // The argument must point to an FXWString; setText then resets the cursor, selection and
    // scroll position as well.
    setText(*static_cast<FXWString*>(ptr));
    return 1;
}

long FXText::onCmdGetStringValue(FXObject*, FXSelector, void* ptr) {
    if (!ptr) fxerror("%s::onCmdGetStringValue: NULL pointer.\n", getClassName());
    *static_cast<FXWString*>(ptr) = getText();
    return 1;
}

long FXText::onCmdChangeCase(FXObject*, FXSelector sel, void*) {
    if (!isEditable()) return 1;
    // Any id other than ID_UPPER_CASE means lower case. The text is marked as modified only if the
    // call reports a change.
    if (changeCaseOfSelection(FXSELID(sel) == ID_UPPER_CASE, TRUE)) {
        flags |= FLAG_CHANGED;
        modified = TRUE;
    }
    return 1;
}

long FXText::onUpdHaveSelection(FXObject* sender, FXSelector, void*) {
    if (sender)
        sender->handle(this, FXSEL(SEL_COMMAND, hasSelection() ? FXWindow::ID_ENABLE : FXWindow::ID_DISABLE), nullptr);
    return 1;
}
