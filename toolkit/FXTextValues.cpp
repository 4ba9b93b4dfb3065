// The text widget's settings commands (cursor row and column, wrap and tab columns, colours, the
// toggles), the state it answers menus and buttons with, shifting lines, and its tip and help.
#include "toolkit/FXText.h"

#include <cstdint>

namespace {

// The colour travels in the pointer's own bits, not at an address, so a receiver must convert it
// with the like of data_color and never dereference it.
void* color_data(FXColor clr) {
    return reinterpret_cast<void*>(uintptr_t(clr));
}

FXColor data_color(const void* ptr) {
    return FXColor(reinterpret_cast<uintptr_t>(ptr));
}

// A null sender is simply not answered, so the handlers that reply through here need no check of
// their own.
void answer(FXObject* sender, FXObject* from, FXuint id, void* data = nullptr) {
    if (sender) sender->handle(from, FXSEL(SEL_COMMAND, id), data);
}

// A toggle's state: shown, enabled and checked by the flag.
void answerToggle(FXObject* sender, FXObject* from, FXbool on) {
    answer(sender, from, FXWindow::ID_SHOW);
    answer(sender, from, FXWindow::ID_ENABLE);
    answer(sender, from, on ? FXWindow::ID_CHECK : FXWindow::ID_UNCHECK);
}

// The integer the sender holds, starting from v.
FXint askInteger(FXObject* sender, FXObject* from, FXint v) {
    // The sender writes through the address of v. If it does not, or is null, v comes back
    // unchanged and the caller's setter is given the current value again.
    answer(sender, from, FXWindow::ID_GETINTVALUE, &v);
    return v;
}

} // namespace

long FXText::onUpdToggleEditable(FXObject* sender, FXSelector, void*) {
    answerToggle(sender, this, isEditable());
    return 1;
}

long FXText::onUpdToggleOverstrike(FXObject* sender, FXSelector, void*) {
    answerToggle(sender, this, (options & TEXT_OVERSTRIKE) != 0);
    return 1;
}

// Checked while tabs are inserted as tabs.
long FXText::onUpdToggleHardTabs(FXObject* sender, FXSelector, void*) {
    // The option is stored in the negative, so the set bit means unchecked. Only the check mark is
    // sent here, without the show and enable messages of answerToggle.
    answer(sender, this, (options & TEXT_NO_TABS) ? ID_UNCHECK : ID_CHECK);
    return 1;
}

long FXText::onUpdToggleAutoIndent(FXObject* sender, FXSelector, void*) {
    answer(sender, this, (options & TEXT_AUTOINDENT) ? ID_CHECK : ID_UNCHECK);
    return 1;
}

// The integer settings: the cursor row (counted from 1 for the user), its column, the wrap and
// tab columns. The sender holds the new value.
long FXText::onCmdIntValue(FXObject* sender, FXSelector sel, void*) {
    switch (FXSELID(sel)) {
    case ID_CURSOR_ROW:
        // With cursorRow 4 the sender starts from 5; if it answers 10, the cursor goes to row 9.
        // The column below is passed unshifted.
        setCursorRow(askInteger(sender, this, cursorRow + 1) - 1, TRUE);
        makePositionVisible(cursor);
        break;
    case ID_CURSOR_COLUMN:
        setCursorColumn(askInteger(sender, this, cursorColumn), TRUE);
        makePositionVisible(cursor);
        break;
    case ID_WRAP_COLUMNS:
        setWrapColumns(askInteger(sender, this, wrapColumns));
        break;
    case ID_TAB_COLUMNS:
        setTabColumns(askInteger(sender, this, tabColumns));
        break;
    default:
        // An id outside the four is reported as not handled, and the sender is not asked for
        // anything.
        return 0;
    }
    return 1;
}

long FXText::onUpdIntValue(FXObject* sender, FXSelector sel, void*) {
    FXint v = 0;
    switch (FXSELID(sel)) {
    case ID_CURSOR_ROW:
        // Adds the 1 that onCmdIntValue takes off, so a value shown and sent back unchanged names
        // the same row.
        v = cursorRow + 1;
        break;
    case ID_CURSOR_COLUMN:
        v = cursorColumn;
        break;
    case ID_WRAP_COLUMNS:
        v = wrapColumns;
        break;
    case ID_TAB_COLUMNS:
        v = tabColumns;
        break;
    default:
        return 0;
    }
    // v is a local, so its address is good only during this call and the sender has to copy the
    // number.
    answer(sender, this, ID_SETINTVALUE, &v);
    return 1;
}

long FXText::onCmdColor(FXObject*, FXSelector sel, void* ptr) {
    // The new colour arrives in ptr itself; unlike in onCmdIntValue, the sender is not asked for
    // it.
    const FXColor clr = data_color(ptr);
    switch (FXSELID(sel)) {
    case ID_TEXT_COLOR:
        setTextColor(clr);
        break;
    case ID_BACK_COLOR:
        setBackColor(clr);
        break;
    case ID_SELTEXT_COLOR:
        setSelTextColor(clr);
        break;
    case ID_SELBACK_COLOR:
        setSelBackColor(clr);
        break;
    case ID_CURSOR_COLOR:
        setCursorColor(clr);
        break;
    default:
        return 0;
    }
    return 1;
}

long FXText::onUpdColor(FXObject* sender, FXSelector sel, void*) {
    FXColor clr = 0;
    switch (FXSELID(sel)) {
    case ID_TEXT_COLOR:
        clr = textColor;
        break;
    case ID_BACK_COLOR:
        clr = backColor;
        break;
    case ID_SELTEXT_COLOR:
        clr = seltextColor;
        break;
    case ID_SELBACK_COLOR:
        clr = selbackColor;
        break;
    case ID_CURSOR_COLOR:
        clr = cursorColor;
        break;
    default:
        return 0;
    }
    // The same packing onCmdColor unpacks, so a sender can hand this value back as it is.
    answer(sender, this, ID_SETVALUE, color_data(clr));
    return 1;
}

// Re-indents the selected lines (or the cursor's line) and leaves them selected.
long FXText::onCmdShiftText(FXObject*, FXSelector sel, void*) {
    if (!isEditable()) return 1;
    // The sign gives the direction: with tabColumns 8 the tab commands pass -8 or 8, the plain
    // shifts -1 or 1.
    FXint amount = 0;
    switch (FXSELID(sel)) {
    case ID_REINDENT:
        amount = 0;
        break;
    case ID_SHIFT_LEFT:
        amount = -1;
        break;
    case ID_SHIFT_RIGHT:
        amount = 1;
        break;
    case ID_SHIFT_TAB_LEFT:
        amount = -tabColumns;
        break;
    case ID_SHIFT_TAB_RIGHT:
        amount = tabColumns;
        break;
    default:
        return 0;
    }
    FXint s, e;
    if (selStart < selEnd && hasSelection()) {
        s = lineStart(selStart);
        e = selEnd;
        // An end just after a newline stays, so the next line is left alone. In "ab\ncd\nef" a
        // selection of 1 to 3 covers 0 to 3, while 1 to 4 reaches into the second line and covers
        // 0 to 6.
        if (e > 0 && text.at(e - 1) != u'\n') e = nextLine(e, 1);
    } else {
        s = lineStart(cursor);
        e = lineEnd(cursor);
        // Takes in the line's newline; the last line may have none, and then e stays at the end of
        // the text.
        if (e < text.length()) ++e;
    }
    // Shifting can change the length, so the old e no longer holds; n is used as the new length of
    // the span, and s + n as its end.
    const FXint n = shiftText(s, e, amount, TRUE);
    setAnchorPos(s);
    extendSelection(s + n, SEL_CHARS, TRUE);
    setCursorPos(s, TRUE);
    // Called once the text, the selection and the cursor are all in their final state.
    edited();
    return 1;
}

long FXText::onQueryTip(FXObject* sender, FXSelector, void*) {
    // startPress clears FLAG_TIP, so after a button press the query goes unanswered until the flag
    // is set again.
    if (tipText.isEmpty() || !(flags & FLAG_TIP) || !sender) return 0;
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &tipText);
    return 1;
}

long FXText::onQueryHelp(FXObject* sender, FXSelector, void*) {
    // Returning 0 leaves the query unhandled when there is no help text, the flag is clear or
    // there is nobody to answer.
    if (helpText.isEmpty() || !(flags & FLAG_HELP) || !sender) return 0;
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &helpText);
    return 1;
}
