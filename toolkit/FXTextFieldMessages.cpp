// The text field's messages: keys, mouse, timers, the selection and clipboard exchange, the value
// messages and the editing commands.
#include "toolkit/FXApp.h"
#include "toolkit/FXTextField.h"
#include "toolkit/fxutils.h"

#include <algorithm>
#include <cstdint>

// Turns key, mouse, timer, focus and clipboard messages into changes of one text, contents, with a
// caret at cursor and the other end of the selection at anchor. Key handling mostly sends
// SEL_COMMAND messages back to the field itself, so typing, menus and other senders share the same
// command handlers. An edit builds a complete new text, swaps it in, then lays out, places the
// caret and calls changed(), which tells the target. Inserted text must first pass SEL_VERIFY;
// removals do not ask. Autoscroll and blinking run on timers that each handler starts again for as
// long as they are needed.
FXDEFMAP(FXTextField) FXTextFieldMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, FXTextField::onMotion),
    FXMAPFUNC(SEL_TIMEOUT, FXWindow::ID_AUTOSCROLL, FXTextField::onAutoScroll),
    FXMAPFUNC(SEL_TIMEOUT, FXTextField::ID_BLINK, FXTextField::onBlink),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXTextField::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXTextField::onLeftBtnRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXTextField::onMiddleBtnPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXTextField::onMiddleBtnRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXTextField::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXTextField::onKeyRelease),
    FXMAPFUNC(SEL_VERIFY, 0, FXTextField::onVerify),
    FXMAPFUNC(SEL_SELECTION_LOST, 0, FXTextField::onSelectionLost),
    FXMAPFUNC(SEL_SELECTION_GAINED, 0, FXTextField::onSelectionGained),
    FXMAPFUNC(SEL_SELECTION_REQUEST, 0, FXTextField::onSelectionRequest),
    FXMAPFUNC(SEL_CLIPBOARD_LOST, 0, FXTextField::onClipboardLost),
    FXMAPFUNC(SEL_CLIPBOARD_GAINED, 0, FXTextField::onClipboardGained),
    FXMAPFUNC(SEL_CLIPBOARD_REQUEST, 0, FXTextField::onClipboardRequest),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXTextField::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXTextField::onFocusOut),
    FXMAPFUNC(SEL_FOCUS_SELF, 0, FXTextField::onFocusSelf),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXTextField::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXTextField::onQueryHelp),
    FXMAPFUNC(SEL_UPDATE, FXTextField::ID_TOGGLE_EDITABLE, FXTextField::onUpdToggleEditable),
    FXMAPFUNC(SEL_UPDATE, FXTextField::ID_TOGGLE_OVERSTRIKE, FXTextField::onUpdToggleOverstrike),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXTextField::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXTextField::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETREALVALUE, FXTextField::onCmdSetRealValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE, FXTextField::onCmdSetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXTextField::onCmdGetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETREALVALUE, FXTextField::onCmdGetRealValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE, FXTextField::onCmdGetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_CURSOR_HOME, FXTextField::onCmdCursorHome),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_CURSOR_END, FXTextField::onCmdCursorEnd),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_CURSOR_RIGHT, FXTextField::onCmdCursorRight),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_CURSOR_LEFT, FXTextField::onCmdCursorLeft),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_MARK, FXTextField::onCmdMark),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_EXTEND, FXTextField::onCmdExtend),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_SELECT_ALL, FXTextField::onCmdSelectAll),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_DESELECT_ALL, FXTextField::onCmdDeselectAll),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_CUT_SEL, FXTextField::onCmdCutSel),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_COPY_SEL, FXTextField::onCmdCopySel),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_PASTE_SEL, FXTextField::onCmdPasteSel),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_DELETE_SEL, FXTextField::onCmdDeleteSel),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_OVERST_STRING, FXTextField::onCmdOverstString),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_INSERT_STRING, FXTextField::onCmdInsertString),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_BACKSPACE, FXTextField::onCmdBackspace),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_DELETE_CHAR, FXTextField::onCmdDelete),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_TOGGLE_EDITABLE, FXTextField::onCmdToggleEditable),
    FXMAPFUNC(SEL_COMMAND, FXTextField::ID_TOGGLE_OVERSTRIKE, FXTextField::onCmdToggleOverstrike),
};

// Links the table to the class with FXFrame as base, so a message without an entry above falls
// through to FXFrame's handlers.
FXIMPLEMENT(FXTextField, FXFrame, FXTextFieldMap, ARRAYNUMBER(FXTextFieldMap))

namespace {

// Key symbols the field reads.
enum : FXint {
    // The main block and the keypad send different codes for the same action, so onKeyPress lists
    // both, and three codes for delete.
    KEY_BACKSPACE = 0xff08,
    KEY_RETURN = 0xff0d,
    KEY_DELETE_OLD = 0xff1c,
    KEY_HOME = 0xff50,
    KEY_LEFT = 0xff51,
    KEY_RIGHT = 0xff53,
    KEY_END = 0xff57,
    KEY_INSERT = 0xff63,
    KEY_KP_ENTER = 0xff8d,
    KEY_KP_HOME = 0xff95,
    KEY_KP_LEFT = 0xff96,
    KEY_KP_RIGHT = 0xff98,
    KEY_KP_END = 0xff9c,
    KEY_KP_INSERT = 0xff9e,
    KEY_KP_DELETE = 0xff9f,
    KEY_DELETE = 0xffff,
};

// The last Return was used by the target's command: the field holds FLAG_ENTER as well until the
// next key or the loss of the focus, so that the shell's default button does not act on the same
// Return (press or release) too.
constexpr FXuint FLAG_TOOK_RETURN = 0x40000000;

// Clears FLAG_ENTER only when the field itself set it, which FLAG_TOOK_RETURN records. A
// FLAG_ENTER that came from elsewhere stays as it is.
void forget_return(FXuint& flags) {
    if (flags & FLAG_TOOK_RETURN) flags &= ~(FLAG_TOOK_RETURN | FLAG_ENTER);
}

// The length of a terminated UTF-16 text; 0 for null.
FXint terminated_length(const UChar* text) {
    if (!text) return 0;
    FXint n = 0;
    while (text[n] && n < INT32_MAX) ++n;
    return n;
}

// Tells focus that arrives by keyboard from focus that arrives by mouse; a null event counts as
// neither.
FXbool is_key_event(const void* ptr) {
    auto* event = static_cast<const FXEvent*>(ptr);
    return event && (event->type == SEL_KEYPRESS || event->type == SEL_KEYRELEASE);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Helpers of the handlers

void FXTextField::beep() const {
    // Stays silent while there is no application object or its display is not open, so callers
    // need no check of their own.
    if (app && app->isDisplayOpen()) app->beep();
}

// Gate for everything the user does to the text: FALSE means the field is read-only and the beep
// has been requested, so the caller just leaves.
FXbool FXTextField::editableOrBeep() {
    if (isEditable()) return TRUE;
    beep();
    return FALSE;
}

// Sends a copy because the target may set a new text while it handles the message, which would
// change contents under the pointer it was given. That pointer is good only for the duration of
// the call. The result is the target's answer, or 0 when there is no target.
long FXTextField::notifyText(FXuint type) {
    if (!target) return 0;
    FXSecretString copy(contents);
    return target->handle(this, FXSEL(type, message), const_cast<UChar*>(copy.terminated()));
}

// Runs the target's code before it returns, so the editing methods call it last, when text,
// layout, caret and anchor agree again.
void FXTextField::changed() {
    flags |= FLAG_CHANGED;
    // While the user edits (the field holds its parent's focus) the update pass must not put the
    // target's value over what is being typed; Return or the loss of the focus commits and lets
    // the target show its value again.
    if (!parent || parent->getFocus() != this) flags |= FLAG_UPDATE;
    notifyText(SEL_CHANGED);
}

// Keeps at most one blink timer. A non-null blinker may name a timer that has already fired, hence
// the question to the application before it is reused.
void FXTextField::startBlinking() {
    if (!blinker || !app->hasTimeout(blinker)) blinker = app->addTimeout(FXint(app->getBlinkSpeed()), this, ID_BLINK);
}

// Removes the timer only if it is still pending, and forgets the pointer in either case so that a
// later startBlinking() begins afresh.
void FXTextField::stopBlinking() {
    if (app && blinker && app->hasTimeout(blinker)) app->removeTimeout(blinker);
    blinker = nullptr;
}

// Asks through the field's own message handling, so onVerify and a subclass's handler both get
// their say. The sense is inverted: an answer of 0 accepts the text, and anything else refuses it.
FXbool FXTextField::verify(FXSecretString& proposed) {
    return handle(this, FXSEL(SEL_VERIFY, 0), const_cast<UChar*>(proposed.terminated())) == 0;
}

// Puts n units at the caret, and with overstrike replaces as many old units as exist there. With
// "abcd", cursor 1 and "XY", overstrike gives "aXYd" and insertion "aXYbcd"; with cursor 3,
// overstrike finds only one unit to replace and gives "abcXY". The result is built aside and
// verified first, so a refusal leaves text, caret and selection untouched. Needs cursor between 0
// and the length.
void FXTextField::putString(const UChar* units, FXint n, FXbool overstrike) {
    FXint len = contents.length();
    FXint replaced = overstrike ? std::min(n, len - cursor) : 0;
    FXSecretString proposed;
    // One unit more than the new text needs: length 4 with 2 replaced and 2 put in asks for 5. If
    // no buffer comes back, the field stays as it was.
    UChar* buffer = proposed.getBuffer(len - replaced + n + 1);
    if (!buffer) return;
    const UChar* old = contents.getBuffer();
    std::copy(old, old + cursor, buffer);
    std::copy(units, units + n, buffer + cursor);
    std::copy(old + cursor + replaced, old + len, buffer + cursor + n);
    proposed.releaseBuffer(len - replaced + n);
    if (!verify(proposed)) {
        beep();
        return;
    }
    replaceContents(proposed.getBuffer(), proposed.length());
    layout();
    // The caret can move only once the new text is in place, since cursor + n may lie past the end
    // of the old one: one unit added to "ab" at 2 puts it at 3. The anchor then follows, so no
    // range is left between them.
    setCursorPos(cursor + n);
    setAnchorPos(cursor);
    makePositionVisible(cursor);
    updateInside();
    changed();
}

// Cuts st up to but not including en: 1 to 3 on "abcde" leaves "ade". Both ends are forced into
// the text and en to at least st, so a reversed range removes nothing. It neither verifies, lays
// out, moves the caret nor notifies; the calling command must do what is needed of that.
void FXTextField::removeRange(FXint st, FXint en) {
    FXint len = contents.length();
    st = std::clamp(st, 0, len);
    en = std::clamp(en, st, len);
    FXSecretString rest;
    UChar* buffer = rest.getBuffer(len - (en - st) + 1);
    if (!buffer) return;
    const UChar* old = contents.getBuffer();
    std::copy(old, old + st, buffer);
    std::copy(old + en, old + len, buffer + st);
    rest.releaseBuffer(len - (en - st));
    replaceContents(rest.getBuffer(), rest.length());
}

// ---------------------------------------------------------------------------------------------
// Mouse and timers

long FXTextField::onMotion(FXObject*, FXSelector, void* ptr) {
    // FLAG_PRESSED is set by a single click only, so moving the mouse after a double click leaves
    // the full selection alone.
    if (!(flags & FLAG_PRESSED)) return 0;
    auto* event = static_cast<FXEvent*>(ptr);
    // Outside the text area the timer takes over, because a pointer held still sends no more
    // motion. The check for a pending timer keeps further motion from starting a second one.
    if (event->win_x < textLeft() || event->win_x > textRight()) {
        if (!scroller || !app->hasTimeout(scroller))
            scroller = app->addTimeout(FXint(app->getScrollSpeed()), this, ID_AUTOSCROLL);
        return 1;
    }
    FXint pos = positionAt(event->win_x);
    if (pos != cursor) {
        // The caret has to be hidden while cursor still holds its old place; after the assignment
        // it would be erased at the wrong spot.
        drawCursor(0);
        cursor = pos;
        extendSelection(pos);
    }
    return 1;
}

// Scrolls one step while the button is held and the pointer is beyond an edge, then drags the
// selection along. A new timer is started only if there is more text to uncover, so scrolling ends
// by itself at the limit, on release, or when the pointer returns inside and onMotion takes over.
long FXTextField::onAutoScroll(FXObject*, FXSelector, void*) {
    if (!(flags & FLAG_PRESSED)) return 1;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    // A timer message brings no mouse event, so the pointer is asked for its present position.
    getCursorPosition(x, y, buttons);
    FXint left = textLeft(), right = textRight();
    FXint ww = right - left, tw = textWidth(0, contents.length());
    FXint newpos = cursor;
    auto again = [this] { scroller = app->addTimeout(FXint(app->getScrollSpeed()), this, ID_AUTOSCROLL); };
    if (options & JUSTIFY_RIGHT) {
        // Right-justified text has shift between 0 and d, the part that does not fit. With text
        // 160 wide in 100, d is 60; a pointer 8 left of the edge raises shift from 56 to 64, which
        // is cut to 60 and ends the scrolling. The step equals the pointer's distance from the
        // edge, so farther out means faster.
        FXint d = tw - ww;
        if (x < left) {
            if (d > 0) {
                shift += left - x;
                if (shift < d)
                    again();
                else
                    shift = d;
            }
            newpos = positionAt(left);
        } else if (x > right) {
            if (d > 0) {
                shift += right - x;
                if (shift > 0)
                    again();
                else
                    shift = 0;
            }
            newpos = positionAt(right);
        }
    } else {
        // Otherwise shift runs from d up to 0, and d is negative when the text is too wide. With
        // text 160 wide in 100, d is -60; a pointer 8 right of the edge takes shift from -56 to
        // -64, which is cut to -60.
        FXint d = ww - tw;
        if (x < left) {
            if (d < 0) {
                shift += left - x;
                if (shift < 0)
                    again();
                else
                    shift = 0;
            }
            newpos = positionAt(left);
        } else if (x > right) {
            if (d < 0) {
                shift += right - x;
                if (shift > d)
                    again();
                else
                    shift = d;
            }
            newpos = positionAt(right);
        }
    }
    // Comes after shift has changed. newpos was also read after that change, so it is the position
    // now at the edge, not the one that was there before the step.
    updateInside();
    if (newpos != cursor) {
        drawCursor(0);
        cursor = newpos;
        extendSelection(newpos);
    }
    return 1;
}

long FXTextField::onBlink(FXObject*, FXSelector, void*) {
    // The exclusive-or turns a visible caret into 0 and a hidden one into FLAG_CARET, which are
    // the two values drawCursor takes.
    drawCursor((flags & FLAG_CARET) ^ FLAG_CARET);
    blinker = app->addTimeout(FXint(app->getBlinkSpeed()), this, ID_BLINK);
    return 0;
}

// Shared start of both button presses. An answer of 0 or 1 is final and the caller returns it; -1
// means the field should go on with its own action. The grab is taken before the target is asked,
// and the release handlers give it back.
long FXTextField::beginPress(FXuint type, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!(options & TEXTFIELD_NOFOCUS)) handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!isEnabled()) return 0;
    grab();
    if (target && target->handle(this, FXSEL(type, message), ptr)) return 1;
    return -1;
}

long FXTextField::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (long answer = beginPress(SEL_LEFTBUTTONPRESS, ptr); answer >= 0) return answer;
    if (options & TEXTFIELD_STATIC) return 0;
    // A shifted click keeps the anchor and stretches the selection to the pointer, while a plain
    // click drops the selection and starts a new one there.
    if (event->click_count <= 1) {
        FXint pos = positionAt(event->win_x);
        setCursorPos(pos);
        if (event->state & SHIFTMASK) {
            extendSelection(pos);
        } else {
            killSelection();
            setAnchorPos(pos);
        }
        makePositionVisible(pos);
        flags |= FLAG_PRESSED;
        // Keeps the update pass from replacing the text while the user is working in it.
        flags &= ~FLAG_UPDATE;
    } else {
        // A double click selects everything. The anchor goes to 0 first because extendSelection is
        // given only the moving end.
        setAnchorPos(0);
        setCursorPos(contents.length());
        extendSelection(contents.length());
        makePositionVisible(cursor);
    }
    return 1;
}

long FXTextField::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    // Also stops autoscrolling: a timer still pending finds the flag gone and does not start
    // another.
    flags &= ~FLAG_PRESSED;
    if (target) target->handle(this, FXSEL(SEL_LEFTBUTTONRELEASE, message), ptr);
    return 1;
}

// Only fixes the insertion point; the selection's text is fetched and put in on release.
long FXTextField::onMiddleBtnPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    if (long answer = beginPress(SEL_MIDDLEBUTTONPRESS, ptr); answer >= 0) return answer;
    FXint pos = positionAt(event->win_x);
    setCursorPos(pos);
    setAnchorPos(pos);
    makePositionVisible(pos);
    updateInside();
    flags &= ~FLAG_UPDATE;
    return 1;
}

long FXTextField::onMiddleBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    if (target && target->handle(this, FXSEL(SEL_MIDDLEBUTTONRELEASE, message), ptr)) return 1;
    // Checked before the selection is requested, so a read-only field beeps without fetching
    // anything.
    if (!editableOrBeep()) return 0;
    FXSecretString text;
    if (!getDNDData(FROM_SELECTION, stringType, text) || text.isEmpty()) return 0;
    // Goes through the insert command, so the text is verified and reported like typed text.
    handle(this, FXSEL(SEL_COMMAND, ID_INSERT_STRING), const_cast<UChar*>(text.terminated()));
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Keys

long FXTextField::onKeyPress(FXObject*, FXSelector, void* ptr) {
    auto* event = static_cast<FXEvent*>(ptr);
    flags &= ~FLAG_TIP;
    // Done before the enabled check and before the target sees the key, so that any new key press
    // ends the claim on the previous Return.
    forget_return(flags);
    if (!isEnabled()) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYPRESS, message), ptr)) return 1;
    flags &= ~FLAG_UPDATE;
    const FXbool shifted = (event->state & SHIFTMASK) != 0;
    const FXbool control = (event->state & CONTROLMASK) != 0;
    const FXbool alt = (event->state & ALTMASK) != 0;
    auto command = [this](FXuint id, void* data = nullptr) { handle(this, FXSEL(SEL_COMMAND, id), data); };
    // Unshifted, the anchor follows the caret: from 5, Left gives cursor 4 and anchor 4. Shifted,
    // the anchor stays: cursor 4 and anchor 5, and the unit between them is selected.
    auto move = [&](FXuint id) {
        if (!shifted) command(ID_DESELECT_ALL);
        command(id);
        command(shifted ? ID_EXTEND : ID_MARK);
    };
    switch (event->code) {
    case KEY_LEFT:
    case KEY_KP_LEFT:
        move(ID_CURSOR_LEFT);
        return 1;
    case KEY_RIGHT:
    case KEY_KP_RIGHT:
        move(ID_CURSOR_RIGHT);
        return 1;
    case KEY_HOME:
    case KEY_KP_HOME:
        move(ID_CURSOR_HOME);
        return 1;
    case KEY_END:
    case KEY_KP_END:
        move(ID_CURSOR_END);
        return 1;
    case KEY_DELETE:
    case KEY_DELETE_OLD:
    case KEY_KP_DELETE:
        if (editableOrBeep()) command(hasSelection() ? ID_DELETE_SEL : ID_DELETE_CHAR);
        return 1;
    case KEY_BACKSPACE:
        if (editableOrBeep()) command(hasSelection() ? ID_DELETE_SEL : ID_BACKSPACE);
        return 1;
    case KEY_RETURN:
    case KEY_KP_ENTER: {
        if (!editableOrBeep()) return 1;
        // Both flags change before the target is told, because the command may destroy the field.
        flags |= FLAG_UPDATE;
        flags &= ~FLAG_CHANGED;
        // One Return, one action: when the target acts on the field's command, the shell's default
        // button does not act as well; when nobody does, Return is left to the default button.
        const FXLiveRef<FXTextField> self(this);
        const long taken = notifyText(SEL_COMMAND);
        // If the target's command deleted the field, no member may be touched any more, not even
        // flags.
        if (!self.get()) return 1;
        if (!taken) return 0;
        flags |= FLAG_ENTER | FLAG_TOOK_RETURN;
        return 1;
    }
    case KEY_INSERT:
    case KEY_KP_INSERT:
        if (control)
            command(ID_COPY_SEL);
        else if (shifted) {
            if (editableOrBeep()) command(ID_PASTE_SEL);
        } else
            command(ID_TOGGLE_OVERSTRIKE);
        return 1;
    case 'a':
        // Without Control the letter leaves the switch and is handled as typed text below; the
        // same goes for c, v and x.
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
    default:
        break;
    }
    if (control || alt) return 0;
    // Drops function-type keys the switch did not use: 0x61 & 0xf000 is 0 and goes on, while
    // 0xff08 & 0xf000 is not. The answer 0 leaves the key to others.
    if (event->code >= 0 && (event->code & 0xf000)) return 0;
    // Control characters such as tab (0x09) or escape (0x1b) are not inserted either.
    if (!event->text.isEmpty() && event->text.charAt(0) < 0x20) return 0;
    // Stands after the filters so that shortcuts and unused keys do not beep in a read-only field.
    if (!editableOrBeep()) return 1;
    if (event->text.isEmpty()) return 1;
    // Typing replaces the selection in two commands, so the target can receive two SEL_CHANGED
    // messages for one key.
    if (hasSelection()) command(ID_DELETE_SEL);
    FXSecretString typed(event->text);
    command((options & TEXTFIELD_OVERSTRIKE) ? ID_OVERST_STRING : ID_INSERT_STRING,
            const_cast<UChar*>(typed.terminated()));
    return 1;
}

long FXTextField::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYRELEASE, message), ptr)) return 1;
    // The release of a Return the field used is the field's too.
    const auto* event = static_cast<const FXEvent*>(ptr);
    return (flags & FLAG_TOOK_RETURN) && event && (event->code == KEY_RETURN || event->code == KEY_KP_ENTER) ? 1 : 0;
}

// Answers 1 to refuse and 0 to accept. The field's own rule comes first, so the target is never
// asked about text the field would refuse anyway.
long FXTextField::onVerify(FXObject*, FXSelector, void* ptr) {
    auto* text = static_cast<const UChar*>(ptr);
    if (!acceptsText(text, terminated_length(text))) return 1;
    return target && target->handle(this, FXSEL(SEL_VERIFY, message), ptr) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Focus, tips and help

long FXTextField::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onFocusIn(sender, sel, ptr);
    // A read-only field shows no caret and needs no timer.
    if (isEditable()) {
        startBlinking();
        drawCursor(FLAG_CARET);
    }
    if (hasSelection()) updateInside();
    return 1;
}

long FXTextField::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onFocusOut(sender, sel, ptr);
    forget_return(flags);
    // The timer goes before the caret is hidden, since a later blink would draw it again.
    stopBlinking();
    drawCursor(0);
    if (hasSelection()) updateInside();
    return 1;
}

long FXTextField::onFocusSelf(FXObject* sender, FXSelector sel, void* ptr) {
    if (!FXFrame::onFocusSelf(sender, sel, ptr)) return 0;
    // Arriving by key selects the whole text, ready to be typed over. A mouse press must not,
    // because it goes on to place the caret itself.
    if (is_key_event(ptr)) handle(this, FXSEL(SEL_COMMAND, ID_SELECT_ALL), nullptr);
    return 1;
}

long FXTextField::onQueryTip(FXObject* sender, FXSelector, void*) {
    // A key or button press clears FLAG_TIP, so no tip is offered after one. The answer 0 means
    // there is nothing to show.
    if (tipText.isEmpty() || !(flags & FLAG_TIP) || !sender) return 0;
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &tipText);
    return 1;
}

long FXTextField::onQueryHelp(FXObject* sender, FXSelector, void*) {
    if (helpText.isEmpty() || !(flags & FLAG_HELP) || !sender) return 0;
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &helpText);
    return 1;
}

long FXTextField::onUpdToggleEditable(FXObject* sender, FXSelector, void*) {
    // Sets the sender's check mark to match the field, then shows and enables it, as the toggle is
    // always available.
    sender->handle(this, FXSEL(SEL_COMMAND, isEditable() ? ID_CHECK : ID_UNCHECK), nullptr);
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SHOW), nullptr);
    sender->handle(this, FXSEL(SEL_COMMAND, ID_ENABLE), nullptr);
    return 1;
}

long FXTextField::onUpdToggleOverstrike(FXObject* sender, FXSelector, void*) {
    sender->handle(this, FXSEL(SEL_COMMAND, (options & TEXTFIELD_OVERSTRIKE) ? ID_CHECK : ID_UNCHECK), nullptr);
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SHOW), nullptr);
    sender->handle(this, FXSEL(SEL_COMMAND, ID_ENABLE), nullptr);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Selection and clipboard

long FXTextField::onSelectionLost(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onSelectionLost(sender, sel, ptr);
    update();
    return 1;
}

long FXTextField::onSelectionGained(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onSelectionGained(sender, sel, ptr);
    update();
    return 1;
}

long FXTextField::onSelectionRequest(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXFrame::onSelectionRequest(sender, sel, ptr)) return 1;
    auto* event = static_cast<FXEvent*>(ptr);
    if (!event || event->target != stringType) return 0;
    // The caret may stand on either side of the anchor: anchor 7 and cursor 3 give 3 to 7, four
    // units.
    FXint st = std::min(anchor, cursor), en = std::max(anchor, cursor);
    if (isPassword()) {
        // The secret never leaves the field: the selection carries glyphs only.
        FXWString glyphs;
        for (FXint i = st; i < en; ++i)
            glyphs += passwordGlyph();
        setDNDData(FROM_SELECTION, stringType, glyphs);
        return 1;
    }
    FXSecretString selected(contents.getBuffer() + st, en - st);
    setDNDData(FROM_SELECTION, stringType, selected);
    return 1;
}

long FXTextField::onClipboardLost(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onClipboardLost(sender, sel, ptr);
    // The copy is needed only while the field owns the clipboard, so it is wiped once ownership
    // goes.
    fxwipe(clipboardText);
    return 1;
}

long FXTextField::onClipboardGained(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onClipboardGained(sender, sel, ptr);
    return 1;
}

long FXTextField::onClipboardRequest(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXFrame::onClipboardRequest(sender, sel, ptr)) return 1;
    auto* event = static_cast<FXEvent*>(ptr);
    if (!event || event->target != stringType) return 0;
    // A password field never puts its text on the clipboard (cut and copy refuse), so what is
    // offered here is only ever text of a plain field.
    setDNDData(FROM_CLIPBOARD, stringType, clipboardText);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Values

long FXTextField::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    auto* text = static_cast<const UChar*>(ptr);
    // Takes bare terminated UTF-16 here, unlike onCmdSetStringValue, which takes an FXWString. A
    // null pointer counts as length 0.
    FXSecretString value(text, terminated_length(text));
    setText(value);
    return 1;
}

// The message id alone fixes the type behind ptr: FXint here, FXdouble and FXWString in the
// handlers that follow. A null pointer is ignored.
long FXTextField::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) setText(FXWStringVal(*static_cast<FXint*>(ptr)));
    return 1;
}

long FXTextField::onCmdSetRealValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) setText(FXWStringVal(*static_cast<FXdouble*>(ptr), 6, 2));
    return 1;
}

long FXTextField::onCmdSetStringValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) setText(*static_cast<FXWString*>(ptr));
    return 1;
}

long FXTextField::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) *static_cast<FXint*>(ptr) = FXIntVal(contents);
    return 1;
}

long FXTextField::onCmdGetRealValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) *static_cast<FXdouble*>(ptr) = FXDoubleVal(contents);
    return 1;
}

long FXTextField::onCmdGetStringValue(FXObject*, FXSelector, void* ptr) {
    // Hands out the real text, for a password field too, so the receiver's string then holds it.
    if (ptr) fxsetsecret(*static_cast<FXWString*>(ptr), contents.getBuffer(), contents.length());
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Caret and selection commands

long FXTextField::onCmdCursorHome(FXObject*, FXSelector, void*) {
    setCursorPos(0);
    makePositionVisible(0);
    return 1;
}

long FXTextField::onCmdCursorEnd(FXObject*, FXSelector, void*) {
    setCursorPos(contents.length());
    makePositionVisible(cursor);
    return 1;
}

long FXTextField::onCmdCursorRight(FXObject*, FXSelector, void*) {
    // No range check here: at the end of the text this passes length + 1, and onCmdCursorLeft
    // passes -1 at the start. Keeping the caret inside the text is left to setCursorPos.
    setCursorPos(cursor + 1);
    makePositionVisible(cursor);
    return 1;
}

long FXTextField::onCmdCursorLeft(FXObject*, FXSelector, void*) {
    setCursorPos(cursor - 1);
    makePositionVisible(cursor);
    return 1;
}

long FXTextField::onCmdMark(FXObject*, FXSelector, void*) {
    // Last step of an unshifted caret move, so that the next shifted move selects from here.
    setAnchorPos(cursor);
    return 1;
}

long FXTextField::onCmdExtend(FXObject*, FXSelector, void*) {
    extendSelection(cursor);
    return 1;
}

long FXTextField::onCmdSelectAll(FXObject*, FXSelector, void*) {
    selectAll();
    makePositionVisible(cursor);
    return 1;
}

long FXTextField::onCmdDeselectAll(FXObject*, FXSelector, void*) {
    killSelection();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Editing commands: every one refuses a read-only field, whoever sends it.

long FXTextField::onCmdCutSel(FXObject*, FXSelector, void*) {
    if (!hasSelection()) return 1;
    if (!editableOrBeep()) return 1;
    if (isPassword()) {
        beep();
        return 1;
    }
    // Ownership comes before the copy and the removal, so a failed claim leaves the text in place.
    // The copy must precede ID_DELETE_SEL, which moves cursor and anchor together and removes the
    // units.
    if (!acquireClipboard(&stringType, 1)) return 1;
    FXint st = std::min(anchor, cursor), en = std::max(anchor, cursor);
    fxsetsecret(clipboardText, contents.getBuffer() + st, en - st);
    handle(this, FXSEL(SEL_COMMAND, ID_DELETE_SEL), nullptr);
    return 1;
}

// Works on a read-only field, as it changes nothing; only a password field refuses.
long FXTextField::onCmdCopySel(FXObject*, FXSelector, void*) {
    if (!hasSelection()) return 1;
    if (isPassword()) {
        beep();
        return 1;
    }
    if (!acquireClipboard(&stringType, 1)) return 1;
    FXint st = std::min(anchor, cursor), en = std::max(anchor, cursor);
    fxsetsecret(clipboardText, contents.getBuffer() + st, en - st);
    return 1;
}

long FXTextField::onCmdPasteSel(FXObject*, FXSelector, void*) {
    if (!editableOrBeep()) return 1;
    // The editable check above comes first, so a read-only field keeps its selected text. Pasting
    // always inserts, whatever the overstrike option says.
    if (hasSelection()) handle(this, FXSEL(SEL_COMMAND, ID_DELETE_SEL), nullptr);
    FXSecretString text;
    if (getDNDData(FROM_CLIPBOARD, stringType, text) && !text.isEmpty())
        handle(this, FXSEL(SEL_COMMAND, ID_INSERT_STRING), const_cast<UChar*>(text.terminated()));
    return 1;
}

long FXTextField::onCmdDeleteSel(FXObject*, FXSelector, void*) {
    if (!hasSelection()) return 1;
    if (!editableOrBeep()) return 1;
    // The range is saved before the next lines bring cursor and anchor together. With anchor 6 and
    // cursor 2 it is 2 to 6, and the caret goes to 2, which remains valid in the shorter text.
    FXint st = std::min(anchor, cursor), en = std::max(anchor, cursor);
    setCursorPos(st);
    setAnchorPos(cursor);
    removeRange(st, en);
    layout();
    makePositionVisible(st);
    killSelection();
    changed();
    return 1;
}

long FXTextField::onCmdOverstString(FXObject*, FXSelector, void* ptr) {
    if (!editableOrBeep()) return 1;
    auto* text = static_cast<const UChar*>(ptr);
    // A null pointer gives length 0, so putString is called with nothing to copy.
    putString(text, terminated_length(text), TRUE);
    return 1;
}

long FXTextField::onCmdInsertString(FXObject*, FXSelector, void* ptr) {
    if (!editableOrBeep()) return 1;
    auto* text = static_cast<const UChar*>(ptr);
    putString(text, terminated_length(text), FALSE);
    return 1;
}

long FXTextField::onCmdBackspace(FXObject*, FXSelector, void*) {
    if (!editableOrBeep()) return 1;
    if (cursor <= 0) {
        beep();
        return 1;
    }
    // The caret steps back first and then marks the unit to remove: "abc" with cursor 2 becomes
    // cursor 1, 1 to 2 is cut, and "ac" remains. With the caret at the end, this also keeps it
    // from standing past the shortened text.
    setCursorPos(cursor - 1);
    setAnchorPos(cursor);
    removeRange(cursor, cursor + 1);
    layout();
    makePositionVisible(cursor);
    updateInside();
    changed();
    return 1;
}

long FXTextField::onCmdDelete(FXObject*, FXSelector, void*) {
    if (!editableOrBeep()) return 1;
    if (cursor >= contents.length()) {
        beep();
        return 1;
    }
    // Removes the unit after the caret, which keeps its place: "abc" with cursor 1 becomes "ac",
    // still 1. The check above guarantees there is such a unit.
    removeRange(cursor, cursor + 1);
    layout();
    setCursorPos(cursor);
    setAnchorPos(cursor);
    makePositionVisible(cursor);
    updateInside();
    changed();
    return 1;
}

long FXTextField::onCmdToggleEditable(FXObject*, FXSelector, void*) {
    options ^= TEXTFIELD_READONLY;
    return 1;
}

long FXTextField::onCmdToggleOverstrike(FXObject*, FXSelector, void*) {
    // Takes effect with the next typed key, since onKeyPress reads the option each time it chooses
    // between overwriting and inserting.
    options ^= TEXTFIELD_OVERSTRIKE;
    return 1;
}
