// The text widget's bracket commands: selecting the block around the cursor or up to the matching
// bracket, jumping to brackets, and the brief flash of the bracket that matches the one just typed
// or passed over.
#include "toolkit/FXText.h"

#include "toolkit/FXApp.h"
#include "toolkit/fxtextchars.h"

#include <algorithm>

long FXText::onCmdSelectMatching(FXObject*, FXSelector, void*) {
    const FXint m = cursor > 0 ? findMatchingBracket(cursor - 1, 0, text.length(), text.at(cursor - 1), 1) : -1;
    if (m < 0) {
        beep();
        return 1;
    }
    if (cursor < m) {
        setAnchorPos(cursor - 1);
        extendSelection(m + 1, SEL_CHARS, TRUE);
    } else {
        setAnchorPos(m);
        extendSelection(cursor, SEL_CHARS, TRUE);
    }
    return 1;
}

// The innermost block of the pair around the cursor; when that block is selected already, the one
// enclosing it.
long FXText::onCmdSelectBlock(FXObject*, FXSelector sel, void*) {
    const FXint k = FXint(FXSELID(sel)) - ID_SELECT_BRACES;
    if (k < 0 || k > 2) {
        beep();
        return 1;
    }
    for (FXint level = 1;; ++level) {
        const FXint b = matchBackward(cursor - 1, 0, TEXT_OPENERS[k], TEXT_CLOSERS[k], level);
        const FXint e = matchForward(cursor, text.length(), TEXT_OPENERS[k], TEXT_CLOSERS[k], level);
        if (b < 0 || b >= e) {
            beep();
            return 1;
        }
        if (!isPosSelected(b) || !isPosSelected(e + 1)) {
            setAnchorPos(b);
            extendSelection(e + 1, SEL_CHARS, TRUE);
            return 1;
        }
    }
}

// The cursor to pos (no notice) when a bracket was found, else a beep.
long FXText::jumpOrBeep(FXbool found, FXint pos) {
    if (!found) {
        beep();
        return 1;
    }
    setCursorPos(pos);
    makePositionVisible(cursor);
    return 1;
}

long FXText::onCmdGotoMatching(FXObject*, FXSelector, void*) {
    const FXint m = cursor > 0 ? findMatchingBracket(cursor - 1, 0, text.length(), text.at(cursor - 1), 1) : -1;
    return jumpOrBeep(m >= 0, m + 1);
}

// After the unmatched opening bracket before the cursor.
long FXText::onCmdBlockStart(FXObject*, FXSelector sel, void*) {
    const FXint k = FXint(FXSELID(sel)) - ID_GOTO_OPEN_BRACE;
    FXint m = -1;
    if (k >= 0 && k < 3 && cursor >= 2) {
        FXint start = cursor - 1;
        if (text.at(cursor - 1) == TEXT_OPENERS[k]) --start;
        m = matchBackward(start, 0, TEXT_OPENERS[k], TEXT_CLOSERS[k], 1);
    }
    return jumpOrBeep(m >= 0, m + 1);
}

// Onto the unmatched closing bracket after the cursor.
long FXText::onCmdBlockEnd(FXObject*, FXSelector sel, void*) {
    const FXint k = FXint(FXSELID(sel)) - ID_GOTO_CLOSE_BRACE;
    FXint m = -1;
    if (k >= 0 && k < 3 && cursor < text.length()) {
        FXint start = cursor;
        if (text.at(cursor) == TEXT_CLOSERS[k]) ++start;
        m = matchForward(start, text.length(), TEXT_OPENERS[k], TEXT_CLOSERS[k], 1);
    }
    return jumpOrBeep(m >= 0, m);
}

// ---------------------------------------------------------------------------------------------
// The flash: only the caret moves, by a timer, so the GUI thread never waits and the cursor that
// edits act at stays where it is.

void FXText::flashMatching() {
    if (matchTime <= 0 || cursor <= 0) return;
    const FXint m = findMatchingBracket(cursor - 1, visibleRows[0], visibleRows[size_t(visibleRowCount)],
                                        text.at(cursor - 1), 1);
    if (m < 0) return;
    endFlash();
    const FXuint caret = flags & FLAG_CARET;
    if (caret) drawCursor(0);
    flashPos = m + 1;
    if (caret) drawCursor(FLAG_CARET);
    // The timer counts milliseconds; a flash lasts at least one.
    flasher = app->addTimeout(std::max(1, matchTime / 1000), this, ID_FLASH);
}

void FXText::endFlash() {
    if (app && flasher && app->hasTimeout(flasher)) app->removeTimeout(flasher);
    flasher = nullptr;
    if (flashPos < 0) return;
    const FXuint caret = flags & FLAG_CARET;
    if (caret) drawCursor(0);
    flashPos = -1;
    if (caret) drawCursor(FLAG_CARET);
}

long FXText::onFlashEnd(FXObject*, FXSelector, void*) {
    flasher = nullptr;
    endFlash();
    return 1;
}
