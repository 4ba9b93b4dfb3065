// The text widget's commands that ask or search: go to a line (a prompt) or to the line number
// selected anywhere, search for the selected text, and the search and replace dialogs, whose
// Replace All replaces every match round the text from the cursor in the chosen direction.
#include "toolkit/FXText.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXInputDialog.h"
#include "toolkit/FXReplaceDialog.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

constexpr FXuint NEAR_POINTER = 3; // the placement of the dialogs

} // namespace

// Cuts the text at its first zero unit, so that a terminator sent along does not become part of a
// search pattern or number. FALSE means that no data came, and the callers then beep.
FXbool FXText::receivedText(FXDNDOrigin origin, FXDragType type, FXWString& out) {
    if (!getDNDData(origin, type, out)) return FALSE;
    const FXint end = out.indexOf(UChar(0));
    if (end >= 0) out.truncate(end);
    return TRUE;
}

// Starts beyond the selection when the cursor is in it, so that repeating a search moves on from
// the last match. For a selection from 10 to 14 that is 14 forward and 9 backward; a selection at
// 0 gives -1 backward.
FXint FXText::searchStart(FXuint flags) const {
    if (!isPosSelected(cursor)) return cursor;
    return (flags & SEARCH_BACKWARD) ? selStart - 1 : selEnd;
}

// Leaves the match selected with the cursor at its end, the state from which searchStart finds the
// next place. The end is shown last, so it is the part brought into view when both ends do not
// fit.
void FXText::selectMatch(FXint p, FXint n) {
    setAnchorPos(p);
    extendSelection(p + n, SEL_CHARS, TRUE);
    setCursorPos(p + n, TRUE);
    makePositionVisible(p);
    makePositionVisible(p + n);
}

long FXText::onCmdGotoSelected(FXObject*, FXSelector, void*) {
    FXWString selected;
    if (!receivedText(FROM_SELECTION, stringType, selected)) {
        beep();
        return 1;
    }
    // Rows count from 0 and the selected number from 1, so 12 goes to row 11.
    setCursorRow(FXIntVal(selected, 10) - 1, TRUE);
    makePositionVisible(cursor);
    return 1;
}

long FXText::onCmdGotoLine(FXObject*, FXSelector, void*) {
    FXint line = cursorRow + 1;
    // The prompt opens with the current line, counted from 1, and accepts nothing below 1, so line
    // - 1 cannot be negative.
    if (FXInputDialog::getInteger(line, this, FXWString(u"Goto Line"), FXWString(u"&Goto line number:"), nullptr, 1,
                                  INT_MAX)) {
        update();
        setCursorRow(line - 1, TRUE);
        makePositionVisible(cursor);
    }
    return 1;
}

long FXText::onCmdSearchSel(FXObject*, FXSelector sel, void*) {
    FXWString selected;
    if (!receivedText(FROM_SELECTION, stringType, selected) || selected.isEmpty()) {
        beep();
        return 1;
    }
    // With wrapping on, the search can come round to the selection it started from, which the test
    // below treats as nothing found.
    const FXuint flags =
        SEARCH_WRAP | (FXSELID(sel) == ID_SEARCH_BACKWARD_SEL ? FXuint(SEARCH_BACKWARD) : 0u);
    const FXint p = searchText(selected, searchStart(flags), flags);
    // Finding only the selection itself is no further match.
    if (p < 0 || (hasSelection() && p == selStart && p + selected.length() == selEnd)) {
        beep();
        return 1;
    }
    // These are the steps of selectMatch, except that the cursor is set without a notice.
    setAnchorPos(p);
    extendSelection(p + selected.length(), SEL_CHARS, TRUE);
    setCursorPos(p + selected.length());
    makePositionVisible(p);
    makePositionVisible(p + selected.length());
    return 1;
}

// RESULT_SEARCH_NEXT searches and shows the dialog again, RESULT_ACCEPTED searches once and ends,
// and any other result ends without searching. Mode and pattern are read anew in each round, as
// the user may have changed them.
long FXText::onCmdSearch(FXObject*, FXSelector, void*) {
    auto dialog = std::make_unique<FXSearchDialog>(this, FXWString(u"Search"));
    for (;;) {
        const FXuint code = dialog->execute(NEAR_POINTER);
        if (code != FXReplaceDialog::RESULT_SEARCH_NEXT && code != FXReplaceDialog::RESULT_ACCEPTED) break;
        if (code == FXReplaceDialog::RESULT_ACCEPTED) update();
        const FXuint mode = dialog->getSearchMode() | SEARCH_WRAP;
        const FXWString pattern = dialog->getSearchText();
        const FXint p = searchText(pattern, searchStart(mode), mode);
        if (p < 0)
            beep();
        else
            selectMatch(p, pattern.length());
        if (code == FXReplaceDialog::RESULT_ACCEPTED) break;
    }
    return 1;
}

// RESULT_SEARCH_NEXT replaces one match and asks again; other results except RESULT_DONE do their
// work once and end the loop.
long FXText::onCmdReplace(FXObject*, FXSelector, void*) {
    auto dialog = std::make_unique<FXReplaceDialog>(this, FXWString(u"Replace"));
    for (;;) {
        const FXuint code = dialog->execute(NEAR_POINTER);
        if (code == FXReplaceDialog::RESULT_DONE) break;
        if (code != FXReplaceDialog::RESULT_SEARCH_NEXT) update();
        const FXuint mode = dialog->getSearchMode() | SEARCH_WRAP;
        const FXWString pattern = dialog->getSearchText();
        const FXWString replacement = dialog->getReplaceText();
        if (!isEditable()) {
            beep();
        } else if (code == FXReplaceDialog::RESULT_REPLACE_ALL) {
            if (replaceAll(pattern, replacement, searchStart(mode), mode, TRUE) == 0) beep();
        } else {
            const FXint p = searchText(pattern, searchStart(mode), mode);
            if (p < 0) {
                beep();
            } else {
                replaceText(p, pattern.length(), replacement, TRUE);
                // Standing behind the replacement, the cursor makes a following forward round
                // start after it, so a replacement that contains the pattern is not matched again.
                setCursorPos(p + replacement.length(), TRUE);
                makePositionVisible(cursor);
                modified = TRUE;
            }
        }
        if (code != FXReplaceDialog::RESULT_SEARCH_NEXT) break;
    }
    return 1;
}

// Collects the matches in the unchanged text first and replaces them afterwards, so inserted text
// is never searched. Returns the number of matches, 0 with nothing changed when the pattern is
// empty, longer than the text or not found.
FXint FXText::replaceAll(const FXWString& pattern, const FXWString& replacement, FXint start, FXuint flags,
                         FXbool notify) {
    const FXint m = pattern.length();
    const FXint length = text.length();
    if (m == 0 || m > length) return 0;
    // Both flags are removed because the two passes below do the wrapping, and each pass sets its
    // own direction.
    const FXuint plain = flags & ~(SEARCH_WRAP | SEARCH_BACKWARD);
    std::vector<FXint> found; // in the order found
    if (!(flags & SEARCH_BACKWARD)) {
        start = std::clamp(start, 0, length);
        // From start to the end, then from the beginning up to the first match (matches may
        // run over start, never over each other).
        for (FXint from = start;;) {
            const FXint p = searchText(pattern, from, plain);
            if (p < 0 || p + m > length) break;
            found.push_back(p);
            from = p + m;
        }
        // In five a's with the pattern aa and start 1, the first pass finds 1 and 3. The second
        // finds 0, but that match would end at 2, past the limit of 1, and is left out.
        const FXint limit = found.empty() ? length : found.front();
        for (FXint from = 0;;) {
            const FXint p = searchText(pattern, from, plain);
            if (p < 0 || p >= start || p + m > limit) break;
            found.push_back(p);
            from = p + m;
        }
    } else {
        start = std::min(start, length);
        // Back from start to the beginning, then back from the end down to past start.
        for (FXint from = start; from >= 0;) {
            const FXint p = searchText(pattern, from, plain | SEARCH_BACKWARD);
            if (p < 0) break;
            found.push_back(p);
            from = p - m;
        }
        // The end of the first match found, which matches from the second pass may touch but not
        // overlap. In five a's with aa and start 1, the first pass finds 1, the limit is 3, and
        // the match at 3 is still taken.
        const FXint limit = found.empty() ? -1 : found.front() + m;
        for (FXint from = length;;) {
            const FXint p = searchText(pattern, from, plain | SEARCH_BACKWARD);
            if (p < 0 || p <= start || p < limit) break;
            found.push_back(p);
            from = p - m;
            if (from < 0) break;
        }
    }
    if (found.empty()) return 0;
    // A sorted copy, because found must keep its search order: its last entry decides where the
    // cursor ends up.
    std::vector<FXint> order(found);
    std::sort(order.begin(), order.end());
    // From the last position back, so the positions still to come stay as they were found.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        replaceText(*it, m, replacement, notify);
    const FXint last = found.back();
    // Counts the matches before the last one found, each of which shifts it by grow. With matches
    // at 2, 10 and 20, two units replaced by four and 20 found last, the cursor goes to 20 + 2 * 2
    // + 4 = 28. The sum is done in 64 bits because the product may exceed an FXint.
    const FXint before = FXint(std::lower_bound(order.begin(), order.end(), last) - order.begin());
    const FXint grow = replacement.length() - m;
    setCursorPos(FXint(std::clamp<FXlong>(FXlong(last) + FXlong(before) * grow + replacement.length(), 0,
                                          text.length())),
                 notify);
    makePositionVisible(cursor);
    edited();
    return FXint(found.size());
}
