// The text widget's search by collation (a Boyer-Moore-Horspool scan over collation elements, so
// that a search can ignore case and accents) and its bracket matching.
#include "toolkit/FXText.h"

#include <unicode/coleitr.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>

#include "toolkit/FXApp.h"
#include "toolkit/fxtextchars.h"
#include "toolkit/fxutils.h"

namespace {


// Without a collator: units compared as they are, or case-folded.
FXint plainSearch(const FXWString& text, const FXWString& pattern, FXint from, FXint last, FXbool fold) {
    const FXint n = text.length(), m = pattern.length();
    // Folding maps one unit to one unit, so a match spans exactly as many units as the pattern;
    // accents still count as differences here.
    auto same = [&](UChar a, UChar b) { return fold ? u_foldCase(a, U_FOLD_CASE_DEFAULT) == u_foldCase(b, U_FOLD_CASE_DEFAULT) : a == b; };
    // A negative last asks for the first match, any other for the last match starting at or before
    // it. For "ab" in "abab", last -1 gives 0, last 1 gives 0 and last 3 gives 2.
    FXint found = -1;
    for (FXint p = std::max(from, 0); p + m <= n; ++p) {
        if (last >= 0 && p > last) break;
        FXint k = 0;
        while (k < m && same(text.charAt(p + k), pattern.charAt(k)))
            ++k;
        if (k == m) {
            found = p;
            if (last < 0) break;
        }
    }
    return found;
}

} // namespace

// Elements that are equal at the collator's strength get the same slot. The unsigned cast keeps
// the index within 0 to 255 even for a negative order.
FXint FXText::patternHash(icu::CollationElementIterator& it, FXint element) {
    return FXint(FXuint(it.strengthOrder(element)) % 256);
}

// The collator's strength must be set before this call, since strengthOrder depends on it. On an
// early return skipTable stays empty, which scanMatches takes as having no pattern.
void FXText::preparePattern(icu::Collator* collator, const FXWString& pattern) {
    releasePattern();
    auto* rules = dynamic_cast<icu::RuleBasedCollator*>(collator);
    if (!rules) return;
    std::unique_ptr<icu::CollationElementIterator> it(rules->createCollationElementIterator(pattern));
    if (!it) return;
    const FXint length = pattern.length();
    skipTable.assign(256, length);
    UErrorCode status = U_ZERO_ERROR;
    for (;;) {
        const FXint e = it->next(status);
        if (U_FAILURE(status) || e == icu::CollationElementIterator::NULLORDER) break;
        // An ignorable element matches nothing and nothing needs to match it.
        if (it->strengthOrder(e) == 0) continue;
        patternElements.push_back(e);
        const FXint k = patternHash(*it, e);
        // The distance from the end of this element to the end of the pattern. With one element
        // per letter, "abc" gives a 2, b 1 and c 0, while slots of absent elements keep 3. The
        // smallest distance wins for a repeated element or a shared slot, so a skip is never too
        // long for either.
        skipTable[size_t(k)] = std::min(skipTable[size_t(k)], length - it->getOffset());
    }
    patternCount = FXint(patternElements.size());
}

void FXText::releasePattern() {
    patternElements.clear();
    skipTable.clear();
    patternCount = 0;
}

FXint FXText::scanMatches(icu::Collator* collator, FXint from, FXint last, FXint patternLength) {
    auto* rules = dynamic_cast<icu::RuleBasedCollator*>(collator);
    if (!rules || skipTable.empty()) return -1;
    const FXint n = text.length() - from;
    std::unique_ptr<icu::CollationElementIterator> it(rules->createCollationElementIterator(text.extract(from, n)));
    if (!it) return -1;
    FXint found = -1;
    // The end of the window being tried, counted from the start of the extract; elements are
    // compared backwards from here.
    FXlong offset = patternLength;
    while (offset <= n) {
        UErrorCode status = U_ZERO_ERROR;
        it->setOffset(FXint(offset), status);
        if (U_FAILURE(status)) break;
        FXint i = patternCount;
        FXint mismatch = 0;
        bool failed = false;
        while (i > 0) {
            const FXint e = it->previous(status);
            // The start of the extract came before the whole pattern was matched. No mismatch is
            // recorded, so the window moves by one.
            if (U_FAILURE(status) || e == icu::CollationElementIterator::NULLORDER) {
                failed = true;
                break;
            }
            const FXint t = it->strengthOrder(e);
            if (t == 0) continue; // ignorable in the text
            if (t != it->strengthOrder(patternElements[size_t(i - 1)])) {
                mismatch = e;
                failed = true;
                break;
            }
            --i;
        }
        if (!failed) {
            // After the backward walk the iterator stands at the first matched element, so the
            // start is right even where the matched text and the pattern differ in length.
            const FXint at = from + it->getOffset();
            if (last < 0) return at;
            if (at > last) break;
            found = at;
            // Moving by one lets overlapping matches count: for "aa" in "aaa" with last 2, the
            // match at 0 is replaced by the one at 1.
            offset += 1;
            continue;
        }
        FXlong next = offset + 1;
        // For "abc" in "xxabc" the window ending at 3 meets a, at offset 2, and moves to 2 + 2 =
        // 4. There b, at offset 3, gives only 3 + 1 = 4, so the minimum of offset + 1 takes over
        // and 5 matches. Without that minimum the loop would stand still.
        if (mismatch) next = std::max<FXlong>(FXlong(it->getOffset()) + skipTable[size_t(patternHash(*it, mismatch))], next);
        offset = next;
    }
    return found;
}

FXint FXText::searchText(const FXWString& pattern, FXint start, FXuint flags) {
    if (pattern.isEmpty()) return -1;
    const FXint length = text.length();
    // Going back from before the text finds nothing short of wrapping round.
    const FXbool nothingBefore = (flags & SEARCH_BACKWARD) && start < 0;
    // The sign of start has to be read before this, because the clamped value no longer shows it.
    start = clampPos(start);
    const FXbool fold = (flags & SEARCH_IGNORECASE) != 0;
    const FXbool backward = (flags & SEARCH_BACKWARD) != 0;
    const FXbool wrap = (flags & SEARCH_WRAP) != 0;

    icu::Collator* collator = app->getCollator();
    FXint found;
    if (!dynamic_cast<icu::RuleBasedCollator*>(collator)) {
        const FXWString all = getText();
        if (backward) {
            found = nothingBefore ? -1 : plainSearch(all, pattern, 0, start, fold);
            if (found < 0 && wrap) found = plainSearch(all, pattern, 0, length, fold);
        } else {
            found = plainSearch(all, pattern, start, -1, fold);
            if (found < 0 && wrap) found = plainSearch(all, pattern, 0, -1, fold);
        }
        return found;
    }
    // Set on each search because the application's collator keeps the strength of the last one.
    // PRIMARY leaves out case and accents, and preparePattern and scanMatches both compare by it.
    collator->setStrength(fold ? icu::Collator::PRIMARY : icu::Collator::IDENTICAL);
    preparePattern(collator, pattern);
    const FXint m = pattern.length();
    if (backward) {
        // The last match that begins at or before start; over the end, the text's last.
        found = nothingBefore ? -1 : scanMatches(collator, 0, start, m);
        if (found < 0 && wrap) found = scanMatches(collator, 0, length, m);
    } else {
        found = scanMatches(collator, start, -1, m);
        // From 0 the first scan has already covered the whole text, so a second would only repeat
        // it.
        if (found < 0 && wrap && start > 0) found = scanMatches(collator, 0, -1, m);
    }
    releasePattern();
    return found;
}

// ---------------------------------------------------------------------------------------------
// Brackets

FXint FXText::matchForward(FXint pos, FXint end, FXint open, FXint close, FXint level) const {
    // level is the number of brackets still open at pos, and end is exclusive. In "(a(b)c)" from 1
    // at level 1, the opener at 2 raises it to 2, the closer at 4 lowers it to 1 and the one at 6
    // is returned.
    pos = std::max(pos, 0);
    end = std::min(end, text.length());
    for (FXint p = pos; p < end; ++p) {
        const FXint c = text.at(p);
        if (c == close) {
            if (level <= 1) return p;
            --level;
        } else if (c == open) {
            ++level;
        }
    }
    return -1;
}

FXint FXText::matchBackward(FXint pos, FXint begin, FXint open, FXint close, FXint level) const {
    // In an empty text this gives -1, so the loop does not run. Unlike the end of matchForward,
    // begin is itself examined.
    pos = std::min(pos, text.length() - 1);
    begin = std::max(begin, 0);
    for (FXint p = pos; p >= begin; --p) {
        const FXint c = text.at(p);
        if (c == open) {
            if (level <= 1) return p;
            --level;
        } else if (c == close) {
            ++level;
        }
    }
    return -1;
}

FXint FXText::findMatchingBracket(FXint pos, FXint begin, FXint end, FXint ch, FXint level) const {
    for (FXint k = 0; k < 3; ++k) {
        // Starts one past the bracket so that it does not count itself. Only brackets of its own
        // kind are counted; other kinds in between are passed over.
        if (ch == TEXT_OPENERS[k]) return matchForward(pos + 1, end, TEXT_OPENERS[k], TEXT_CLOSERS[k], level);
        if (ch == TEXT_CLOSERS[k]) return matchBackward(pos - 1, begin, TEXT_OPENERS[k], TEXT_CLOSERS[k], level);
    }
    return -1;
}
