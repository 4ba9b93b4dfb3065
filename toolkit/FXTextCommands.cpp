// The text widget's keyboard and its cursor, selection and edit commands: every key goes through
// the same command messages that menus and buttons send, so a key and its menu entry cannot differ.
#include "toolkit/FXText.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXEvent.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace {

// Each code lies above 0x1000, the limit onKeyPress uses to keep special keys it has no case for
// from being typed as text.
enum : FXint {
    KEY_BACKSPACE = 0xff08,
    KEY_TAB = 0xff09,
    KEY_RETURN = 0xff0d,
    KEY_DELETE = 0xff1c,
    KEY_HOME = 0xff50,
    KEY_LEFT = 0xff51,
    KEY_UP = 0xff52,
    KEY_RIGHT = 0xff53,
    KEY_DOWN = 0xff54,
    KEY_PAGE_UP = 0xff55,
    KEY_PAGE_DOWN = 0xff56,
    KEY_END = 0xff57,
    KEY_INSERT = 0xff63,
    KEY_KP_TAB = 0xff89,
    KEY_KP_ENTER = 0xff8d,
    KEY_KP_HOME = 0xff95,
    KEY_KP_LEFT = 0xff96,
    KEY_KP_UP = 0xff97,
    KEY_KP_RIGHT = 0xff98,
    KEY_KP_DOWN = 0xff99,
    KEY_KP_PAGE_UP = 0xff9a,
    KEY_KP_PAGE_DOWN = 0xff9b,
    KEY_KP_END = 0xff9c,
    KEY_KP_INSERT = 0xff9e,
    KEY_KP_DELETE = 0xff9f,
    KEY_SHIFT_L = 0xffe1,
    KEY_SHIFT_R = 0xffe2,
    KEY_CONTROL_L = 0xffe3,
    KEY_CONTROL_R = 0xffe4,
};

} // namespace

// Silent without an application or an open display, so commands can report failure without
// checking for either.
void FXText::beep() const {
    if (app && app->isDisplayOpen()) app->beep();
}

// Commands call this after the text has changed; paths that stop early with a beep return before
// it and leave both marks alone.
void FXText::edited() {
    flags |= FLAG_CHANGED;
    modified = TRUE;
}

// Turns a key into command messages to the widget itself. It returns 1 when the key is used up,
// even if the command then did nothing, and 0 when the key is left for others to handle.
long FXText::onKeyPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    // The target sees the key before any command runs, and a nonzero answer from it ends the
    // handling here.
    if (target && target->handle(this, FXSEL(SEL_KEYPRESS, message), ptr)) return 1;
    const FXbool shifted = (event->state & SHIFTMASK) != 0;
    const FXbool control = (event->state & CONTROLMASK) != 0;
    const FXbool alt = (event->state & ALTMASK) != 0;
    auto command = [this](FXuint id, void* data = nullptr) { handle(this, FXSEL(SEL_COMMAND, id), data); };
    // The order matters, since both closing commands read the cursor after it has moved. A plain
    // move drops the selection and marks the new place as anchor; a shifted move leaves the anchor
    // and extends to the cursor. With the anchor at 5, Shift+Right from 5 selects 5 to 6, and a
    // second one 5 to 7.
    auto move = [&](FXuint id) {
        if (!shifted) command(ID_DESELECT_ALL);
        command(id);
        command(shifted ? ID_EXTEND : ID_MARK);
    };
    // Typing over a selection the cursor is in replaces it; elsewhere the selection is dropped.
    auto clearSelection = [&] { command(isPosSelected(cursor) ? ID_DELETE_SEL : ID_DESELECT_ALL); };
    auto editableOrBeep = [&] {
        if (isEditable()) return true;
        beep();
        return false;
    };
    switch (event->code) {
    case 'a':
        // Without Control the letter leaves the switch and is typed as ordinary text further down;
        // the other letter cases work alike.
        if (!control) break;
        command(ID_SELECT_ALL);
        return 1;
    case 'c':
        if (!control) break;
        command(ID_COPY_SEL);
        return 1;
    case 'v':
        if (!control) break;
        if (editableOrBeep()) command(ID_PASTE_SEL);
        return 1;
    case 'x':
        if (!control) break;
        if (editableOrBeep()) command(ID_CUT_SEL);
        return 1;
    case KEY_BACKSPACE:
        if (!editableOrBeep()) return 1;
        // A selection holding the cursor is all that goes, whatever the modifiers. Otherwise the
        // selection is dropped untouched and the removal is measured from the cursor, with Control
        // taking precedence over Shift.
        if (isPosSelected(cursor)) {
            command(ID_DELETE_SEL);
            return 1;
        }
        command(ID_DESELECT_ALL);
        command(control ? ID_BACKSPACE_WORD : shifted ? ID_BACKSPACE_TO_ROW_START : ID_BACKSPACE);
        return 1;
    case KEY_DELETE:
    case KEY_KP_DELETE:
        if (!editableOrBeep()) return 1;
        if (isPosSelected(cursor)) {
            command(ID_DELETE_SEL);
            return 1;
        }
        command(ID_DESELECT_ALL);
        command(control ? ID_DELETE_WORD : shifted ? ID_DELETE_TO_ROW_END : ID_DELETE_CHAR);
        return 1;
    case KEY_TAB:
    case KEY_KP_TAB:
        if (!editableOrBeep()) return 1;
        clearSelection();
        if (control) {
            // Sent as a string, the tab stays a tab even when TEXT_NO_TABS would turn
            // ID_INSERT_TAB into blanks. The handler reads up to a zero unit, hence the second
            // element.
            UChar tab[2] = {u'\t', 0};
            command(ID_INSERT_STRING, tab);
        } else {
            command(ID_INSERT_TAB);
        }
        return 1;
    case KEY_RETURN:
    case KEY_KP_ENTER:
        if (!editableOrBeep()) return 1;
        clearSelection();
        command(ID_INSERT_NEWLINE);
        return 1;
    case KEY_HOME:
    case KEY_KP_HOME:
        move(control ? ID_CURSOR_TEXT_START : ID_CURSOR_ROW_START);
        return 1;
    case KEY_END:
    case KEY_KP_END:
        move(control ? ID_CURSOR_TEXT_END : ID_CURSOR_ROW_END);
        return 1;
    case KEY_LEFT:
    case KEY_KP_LEFT:
        move(control ? ID_CURSOR_WORD_LEFT : ID_CURSOR_LEFT);
        return 1;
    case KEY_RIGHT:
    case KEY_KP_RIGHT:
        move(control ? ID_CURSOR_WORD_RIGHT : ID_CURSOR_RIGHT);
        return 1;
    case KEY_UP:
    case KEY_KP_UP:
        // With Control only the view scrolls: the cursor, anchor and selection stay, which is why
        // this does not go through move.
        if (control)
            command(ID_SCROLL_UP);
        else
            move(ID_CURSOR_UP);
        return 1;
    case KEY_DOWN:
    case KEY_KP_DOWN:
        if (control)
            command(ID_SCROLL_DOWN);
        else
            move(ID_CURSOR_DOWN);
        return 1;
    case KEY_PAGE_UP:
    case KEY_KP_PAGE_UP:
        move(ID_CURSOR_PAGE_UP);
        return 1;
    case KEY_PAGE_DOWN:
    case KEY_KP_PAGE_DOWN:
        move(ID_CURSOR_PAGE_DOWN);
        return 1;
    case KEY_SHIFT_L:
    case KEY_SHIFT_R:
    case KEY_CONTROL_L:
    case KEY_CONTROL_R:
        // The drag's action follows the modifiers.
        if (mouseMode == MOUSE_DRAG) handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    case KEY_INSERT:
    case KEY_KP_INSERT:
        // Control is tested first, so Control+Shift+Insert copies. Only the paste needs an
        // editable text; copying and switching overstrike work without one.
        if (control)
            command(ID_COPY_SEL);
        else if (!shifted)
            command(ID_TOGGLE_OVERSTRIKE);
        else if (editableOrBeep())
            command(ID_PASTE_SEL);
        return 1;
    default:
        break;
    }
    // From here on the key can only be typed text, which a key held with Control or Alt is not.
    if (control || alt) return 0;
    if (event->code >= 0 && (event->code & 0xffff) >= 0x1000) return 0;
    // Units below 0x20, such as escape at 0x1b, are control codes and are left unhandled instead
    // of being inserted.
    if (!event->text.isEmpty() && event->text.charAt(0) < 0x20) return 0;
    if (!editableOrBeep()) return 1;
    // This has to come before clearSelection, or a key that carries no text would delete the
    // selection.
    if (event->text.isEmpty()) return 1;
    clearSelection();
    // The handler receives only a pointer, so this copy has to live until the command returns.
    FXWString typed(event->text);
    command((options & TEXT_OVERSTRIKE) ? ID_OVERST_STRING : ID_INSERT_STRING, const_cast<UChar*>(typed.text()));
    return 1;
}

// Cursor motion; every move shows the cursor, most flash the bracket it lands after.
long FXText::onCmdCursor(FXObject*, FXSelector sel, void*) {
    const FXint length = text.length();
    FXint to = cursor;
    FXbool flash = TRUE;
    // Stays -1 for moves that are not vertical, which then leave preferredColumn alone at the end.
    FXint column = -1;
    switch (FXSELID(sel)) {
    case ID_CURSOR_TEXT_START:
        to = 0;
        break;
    case ID_CURSOR_TEXT_END:
        to = length;
        break;
    case ID_CURSOR_ROW_START:
        to = rowStart(cursor);
        break;
    case ID_CURSOR_ROW_END:
        to = rowEnd(cursor);
        break;
    case ID_CURSOR_RIGHT:
        if (cursor < length) to = cursor + 1;
        break;
    case ID_CURSOR_LEFT:
        if (cursor > 0) to = cursor - 1;
        break;
    case ID_CURSOR_UP:
    case ID_CURSOR_DOWN: {
        column = preferredColumn < 0 ? cursorColumn : preferredColumn;
        const FXint p = FXSELID(sel) == ID_CURSOR_UP ? prevRow(cursor, 1) : nextRow(cursor, 1);
        // The wanted column is cut to the row's end but remembered uncut. With column 12, a row
        // from 100 to 107 puts the cursor at 107, and the next row, from 108 to 130, puts it back
        // at column 12, position 120.
        to = std::min(rowEnd(p), p + column);
        break;
    }
    case ID_CURSOR_WORD_LEFT:
        to = leftWordPos(cursor);
        break;
    case ID_CURSOR_WORD_RIGHT:
        to = rightWordPos(cursor);
        break;
    case ID_CURSOR_PAGE_UP:
    case ID_CURSOR_PAGE_DOWN: {
        const FXint h = fontHeight();
        // A page is the number of whole rows that fit, at least one: a height of 100 with rows of
        // 16 gives 6. The test on h avoids dividing by zero.
        const FXint n = h > 0 ? std::max(1, getViewportHeight() / h) : 1;
        column = preferredColumn < 0 ? cursorColumn : preferredColumn;
        const FXbool down = FXSELID(sel) == ID_CURSOR_PAGE_DOWN;
        const FXint p = down ? nextRow(cursor, n) : prevRow(cursor, n);
        // The view moves by as many rows as the cursor, so the cursor keeps its height in the
        // window except near the ends of the text.
        setTopLine(down ? nextRow(topPos, n) : prevRow(topPos, n));
        to = std::min(rowEnd(p), p + column);
        flash = FALSE;
        break;
    }
    case ID_CURSOR_LINE_START:
        to = lineStart(cursor);
        flash = FALSE;
        break;
    case ID_CURSOR_LINE_END:
        to = lineEnd(cursor);
        flash = FALSE;
        break;
    default:
        return 0;
    }
    setCursorPos(to, TRUE);
    // This must precede the flash, because flashMatching looks for the bracket only within the
    // visible rows and starts from the unit before the new cursor.
    makePositionVisible(cursor);
    if (flash) flashMatching();
    // Vertical moves keep the column they started from across short rows.
    if (column >= 0) preferredColumn = column;
    return 1;
}

// Moves the view and leaves the cursor where it is. The view's top is held as a text position, not
// a row number, so a scroll by one row has to find the neighbouring row's position with prevRow or
// nextRow.
long FXText::onCmdScroll(FXObject*, FXSelector sel, void*) {
    switch (FXSELID(sel)) {
    case ID_CURSOR_ROW_TO_TOP:
        setTopLine(cursor);
        break;
    case ID_CURSOR_ROW_TO_BOTTOM:
        setBottomLine(cursor);
        break;
    case ID_CURSOR_ROW_TO_CENTER:
        setCenterLine(cursor);
        break;
    case ID_SCROLL_UP:
        setTopLine(prevRow(topPos, 1));
        break;
    case ID_SCROLL_DOWN:
        setTopLine(nextRow(topPos, 1));
        break;
    default:
        return 0;
    }
    return 1;
}

// A selection runs from the anchor to the position given to extendSelection, so the anchor is set
// first. ID_EXTEND alone sets none and relies on the one an earlier ID_MARK or selection left.
long FXText::onCmdSelect(FXObject*, FXSelector sel, void*) {
    switch (FXSELID(sel)) {
    case ID_MARK:
        setAnchorPos(cursor);
        break;
    case ID_EXTEND:
        extendSelection(cursor, SEL_CHARS, TRUE);
        break;
    case ID_SELECT_CHAR:
        setAnchorPos(cursor);
        extendSelection(cursor + 1, SEL_CHARS, TRUE);
        break;
    case ID_SELECT_WORD:
        setAnchorPos(cursor);
        // Anchor and end are both the cursor; the SEL_WORDS mode is what widens this empty range
        // to the word, as SEL_LINES does for the row.
        extendSelection(cursor, SEL_WORDS, TRUE);
        break;
    case ID_SELECT_ROW:
        setAnchorPos(cursor);
        extendSelection(cursor, SEL_LINES, TRUE);
        break;
    case ID_SELECT_ALL:
        setAnchorPos(0);
        extendSelection(text.length(), SEL_CHARS, TRUE);
        break;
    case ID_DESELECT_ALL:
        killSelection(TRUE);
        break;
    default:
        return 0;
    }
    return 1;
}

// Inserting a text at the cursor (typed, pasted or dropped).
long FXText::onCmdInsertString(FXObject*, FXSelector, void* ptr) {
    // Keys and pasting check this and beep beforehand; the quiet test here covers commands sent
    // directly, as by a menu or button.
    if (!isEditable()) return 1;
    const FXWString ins(ptr ? static_cast<const UChar*>(ptr) : u"");
    // The edit moves the cursor past what it inserts.
    insertText(cursor, ins, TRUE);
    setCursorPos(cursor, TRUE);
    makePositionVisible(cursor);
    flashMatching();
    edited();
    return 1;
}

// With TEXT_AUTOINDENT the new line starts with the blanks that open the current one.
long FXText::onCmdInsertNewline(FXObject*, FXSelector, void*) {
    if (!isEditable()) return 1;
    FXWString ins(u"\n");
    if (options & TEXT_AUTOINDENT) {
        const FXint start = lineStart(cursor);
        FXint end = start;
        // Stopping at the cursor keeps the indent from doubling: with the cursor after two of a
        // line's four blanks, two are copied, and the two behind the cursor follow them to make
        // four again. The newline needs its own test because it counts as white space too.
        while (end < cursor && u_isUWhiteSpace(text.at(end)) && text.at(end) != u'\n')
            ++end;
        FXWString blanks;
        extractText(blanks, start, end - start);
        ins.append(blanks);
    }
    // The edit moves the cursor past what it inserts.
    insertText(cursor, ins, TRUE);
    setCursorPos(cursor, TRUE);
    makePositionVisible(cursor);
    edited();
    return 1;
}

// Inserts a tab, or with TEXT_NO_TABS the blanks that reach the next tab stop. Columns are counted
// from the start of the line, not of the wrapped row.
long FXText::onCmdInsertTab(FXObject*, FXSelector, void*) {
    if (!isEditable()) return 1;
    FXWString ins(u"\t");
    if (options & TEXT_NO_TABS) {
        // At least 1, since the column arithmetic divides by it.
        const FXint tabs = std::max(1, tabColumns);
        FXint col = 0;
        for (FXint p = lineStart(cursor); p < cursor; ++p)
            col = text.at(p) == u'\t' ? (col / tabs + 1) * tabs : col + 1;
        ins.remove();
        // At least one blank goes in: with tabs of 8, column 5 gets three blanks and column 8,
        // already on a stop, gets eight.
        for (FXint i = tabs - col % tabs; i > 0; --i)
            ins.append(UChar(u' '));
    }
    // The edit moves the cursor past what it inserts.
    insertText(cursor, ins, TRUE);
    setCursorPos(cursor, TRUE);
    makePositionVisible(cursor);
    edited();
    return 1;
}

long FXText::onCmdDeleteSel(FXObject*, FXSelector, void*) {
    if (!isEditable() || selStart >= selEnd) return 1;
    // The start is copied because it is still needed as the cursor's place after killSelection has
    // dropped the selection.
    const FXint start = selStart;
    removeText(start, selEnd - start, TRUE);
    killSelection(TRUE);
    setCursorPos(start, TRUE);
    makePositionVisible(cursor);
    edited();
    return 1;
}

// The backspace and delete family: each removes from..to around the cursor.
long FXText::onCmdDelete(FXObject*, FXSelector sel, void*) {
    if (!isEditable()) return 1;
    FXint from = cursor;
    FXint to = cursor;
    switch (FXSELID(sel)) {
    case ID_BACKSPACE:
        // Leaving here skips edited(), so a backspace with nothing before it does not mark the
        // text as changed.
        if (cursor <= 0) {
            beep();
            return 1;
        }
        from = cursor - 1;
        break;
    case ID_BACKSPACE_WORD:
        from = leftWordPos(cursor);
        break;
    case ID_BACKSPACE_TO_ROW_START:
        from = rowStart(cursor);
        break;
    case ID_DELETE_CHAR:
        if (cursor >= text.length()) {
            beep();
            return 1;
        }
        to = cursor + 1;
        break;
    case ID_DELETE_WORD:
        to = rightWordPos(cursor);
        break;
    case ID_DELETE_TO_ROW_END:
        to = rowEnd(cursor);
        break;
    case ID_DELETE_ROW:
        from = rowStart(cursor);
        // Ending at the start of the next row takes the newline along: for a row from 20 whose
        // newline is at 29, units 20 to 29 go and the cursor lands at 20.
        to = nextRow(cursor, 1);
        break;
    default:
        return 0;
    }
    removeText(from, to - from, TRUE);
    // One rule serves both directions: after a backspace the cursor moves back to where the
    // removal began, and after a forward delete from already is the cursor.
    setCursorPos(from, TRUE);
    makePositionVisible(cursor);
    edited();
    return 1;
}

// The option bits are only flipped here; the typing, tab and newline commands read them when they
// next run.
long FXText::onCmdToggle(FXObject*, FXSelector sel, void*) {
    switch (FXSELID(sel)) {
    case ID_TOGGLE_EDITABLE:
        setEditable(!isEditable());
        break;
    case ID_TOGGLE_OVERSTRIKE:
        // onKeyPress reads this bit to choose between ID_OVERST_STRING and ID_INSERT_STRING for
        // typed text.
        options ^= TEXT_OVERSTRIKE;
        break;
    case ID_TOGGLE_HARD_TABS:
        options ^= TEXT_NO_TABS;
        break;
    case ID_TOGGLE_AUTOINDENT:
        options ^= TEXT_AUTOINDENT;
        break;
    default:
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Clipboard and primary selection

long FXText::onCmdCutSel(FXObject*, FXSelector, void*) {
    if (selStart >= selEnd) return 1;
    if (!isEditable()) {
        beep();
        return 1;
    }
    // Without ownership of the clipboard nothing is removed, so the text is never cut without a
    // copy being kept.
    if (!acquireClipboard(&stringType, 1)) return 1;
    // The copy has to be taken before the delete command, which removes the very range it reads.
    extractText(clipboardText, selStart, selEnd - selStart);
    handle(this, FXSEL(SEL_COMMAND, ID_DELETE_SEL), nullptr);
    return 1;
}

// Only takes a private copy of the text; it is handed over when onClipboardRequest is asked for
// it, so later edits do not change what gets pasted.
long FXText::onCmdCopySel(FXObject*, FXSelector, void*) {
    if (selStart >= selEnd) return 1;
    if (acquireClipboard(&stringType, 1)) extractText(clipboardText, selStart, selEnd - selStart);
    return 1;
}

long FXText::onCmdPasteSel(FXObject*, FXSelector, void*) {
    if (!isEditable()) {
        beep();
        return 1;
    }
    // Unlike typing, pasting replaces the selection even when the cursor is outside it. Deleting
    // it also puts the cursor at its start, which is where the pasted text then goes.
    if (selStart < selEnd) handle(this, FXSEL(SEL_COMMAND, ID_DELETE_SEL), nullptr);
    FXWString pasted;
    if (getDNDData(FROM_CLIPBOARD, stringType, pasted))
        handle(this, FXSEL(SEL_COMMAND, ID_INSERT_STRING), const_cast<UChar*>(pasted.text()));
    return 1;
}

long FXText::onClipboardLost(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onClipboardLost(sender, sel, ptr);
    // Nobody can ask for the copy once another owner has the clipboard, so its memory is given
    // back.
    clipboardText.remove();
    return 1;
}

// The base class answers first; only a request it leaves open, and only for stringType, is served
// from clipboardText.
long FXText::onClipboardRequest(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXScrollArea::onClipboardRequest(sender, sel, ptr)) return 1;
    auto* event = static_cast<FXEvent*>(ptr);
    if (!event || event->target != stringType) return 0;
    setDNDData(FROM_CLIPBOARD, stringType, clipboardText);
    return 1;
}

long FXText::onSelectionRequest(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXScrollArea::onSelectionRequest(sender, sel, ptr)) return 1;
    auto* event = static_cast<FXEvent*>(ptr);
    if (!event || event->target != stringType) return 0;
    FXWString selected;
    // Read at the moment of the request, so the receiver gets the selection as it is now, whereas
    // the clipboard gives the text as it was when copied.
    extractText(selected, selStart, selEnd - selStart);
    setDNDData(FROM_SELECTION, stringType, selected);
    return 1;
}

// Typing in overstrike mode: the new text covers as many columns of the line as it takes (a tab it
// would only partly cover stays), never the newline.
long FXText::onCmdOverstString(FXObject*, FXSelector, void* ptr) {
    if (!isEditable()) return 1;
    const FXWString ins(ptr ? static_cast<const UChar*>(ptr) : u"");
    const FXint tabs = std::max(1, tabColumns);
    // Gives the column after c when c starts at col. With tabs of 8, a tab at column 2 leads to 8,
    // and any other unit to 3.
    auto advance = [tabs](FXint col, UChar c) { return c == u'\t' ? (col / tabs + 1) * tabs : col + 1; };
    FXint c0 = 0;
    for (FXint p = lineStart(cursor); p < cursor; ++p)
        c0 = advance(c0, text.at(p));
    FXint c1 = c0;
    for (FXint i = 0; i < ins.length(); ++i)
        c1 = advance(c1, ins.charAt(i));
    FXint j = cursor;
    FXint col = c0;
    const FXint length = text.length();
    // Finds j, the end of the units to be covered. With tabs of 8, an x typed on a tab at column 2
    // needs only column 3, so the tab stays and the x goes in before it. A tab typed there reaches
    // column 8 and covers six plain units. At a newline j stays at the cursor and the text is
    // simply inserted.
    while (j < length && c0 < c1) {
        const UChar c = text.at(j);
        if (c == u'\n') break;
        col = advance(col, c);
        if (col > c1 && c == u'\t') break;
        ++j;
        if (col >= c1) break;
    }
    replaceText(cursor, j - cursor, ins, TRUE);
    setCursorPos(cursor, TRUE);
    makePositionVisible(cursor);
    flashMatching();
    edited();
    return 1;
}
