// The text widget's character and position operations, the edit core with its notices, indentation
// shifting and case changes.
#include "toolkit/FXText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/uchriter.h>

#include <algorithm>
#include <cstdint>

#include "toolkit/FXFont.h"
#include "toolkit/fxtextchars.h"
#include "toolkit/fxutils.h"

namespace {

constexpr UChar NEWLINE = 0x0A;
constexpr UChar TAB = 0x09;

} // namespace

// ---------------------------------------------------------------------------------------------
// Positions and lines

FXint FXText::clampPos(FXint pos) const {
    return std::clamp(pos, 0, text.length());
}

FXint FXText::lineStart(FXint pos) const {
    pos = clampPos(pos);
    while (pos > 0 && text.at(pos - 1) != NEWLINE)
        --pos;
    return pos;
}

FXint FXText::lineEnd(FXint pos) const {
    const FXint length = text.length();
    pos = clampPos(pos);
    while (pos < length && text.at(pos) != NEWLINE)
        ++pos;
    return pos;
}

FXint FXText::lineFollowing(FXint pos) const {
    const FXint end = lineEnd(pos);
    return end < text.length() ? end + 1 : text.length() + 1;
}

FXint FXText::nextLine(FXint pos, FXint n) const {
    const FXint length = text.length();
    pos = clampPos(pos);
    while (n > 0 && pos < length) {
        if (text.at(pos) == NEWLINE) --n;
        ++pos;
    }
    return pos;
}

FXint FXText::prevLine(FXint pos, FXint n) const {
    pos = clampPos(pos);
    if (n < 1) return pos;
    // The start of pos's line, then one line up n times.
    pos = lineStart(pos);
    while (n > 0 && pos > 0) {
        pos = lineStart(pos - 1);
        --n;
    }
    return pos;
}

FXint FXText::countLines(FXint start, FXint end) const {
    const FXint length = text.length();
    start = clampPos(start);
    FXint n = 0;
    for (FXint p = start; p < end && p < length; ++p)
        if (text.at(p) == NEWLINE) ++n;
    if (end > length) ++n;
    return n;
}

FXint FXText::columnCount(FXint start, FXint end) const {
    start = clampPos(start);
    end = clampPos(end);
    FXint col = 0;
    for (FXint p = start; p < end; ++p) {
        UChar c = UChar(text.at(p));
        if (c == TAB)
            col += tabColumns - col % tabColumns;
        else if (c < 0x20)
            col += 2;
        else
            col += 1;
    }
    return col;
}

FXbool FXText::isCharShown(FXint ch) const {
    if (options & TEXT_SHOWCONTROLS) return TRUE;
    return !fxtextiscontrol(UChar(ch));
}

FXint FXText::charWidth(FXint pos, FXint indent) const {
    const UChar ch = UChar(text.at(pos));
    if (!isCharShown(ch) || !font) return 0;
    if (!fxtextiscontrol(ch)) return font->getTextWidth(&ch, 1);
    if (ch == TAB) return tabWidth > 0 ? tabWidth - indent % tabWidth : 0;
    const UChar caret[2] = {u'^', UChar(ch | 0x40)};
    return font->getTextWidth(caret, 2);
}

FXint FXText::runWidth(FXint pos, FXint n) const {
    pos = clampPos(pos);
    n = std::clamp(n, 0, text.length() - pos);
    FXint w = 0;
    for (FXint i = pos; i < pos + n; ++i)
        w += charWidth(i, w);
    return w;
}

FXbool FXText::isPosVisible(FXint pos) const {
    return visibleRows[0] <= pos && pos <= visibleRows[visibleRowCount];
}

icu::CharacterIterator* FXText::textIterator(FXint pos, FXint n) {
    text.squeezeGap();
    pos = clampPos(pos);
    n = std::clamp(n, 0, text.length() - pos);
    return new icu::UCharCharacterIterator(text.data() + pos, n);
}

// ---------------------------------------------------------------------------------------------
// The edit core

FXint FXText::replace(FXint pos, FXint del, const FXWString& ins) {
    // The flash's caret position would not survive the edit.
    if (flashPos >= 0) endFlash();
    pos = clampPos(pos);
    del = std::clamp(del, 0, text.length() - pos);
    const FXint n = ins.length();
    const FXuint caret = flags & FLAG_CARET;
    if (caret) drawCursor(0);

    const FXint ws = rewrapStart(pos);
    const FXint we = lineFollowing(pos + del);
    FXint wo = 0, ho = 0;
    const FXint ro = measureRange(ws, we, wo, ho);
    if (!text.replace(pos, del, ins.getBuffer(), n)) {
        fxwarning("%s::replace: text too long.\n", getClassName());
        if (caret) drawCursor(FLAG_CARET);
        return 0;
    }
    const FXint d = n - del;
    FXint wn = 0, hn = 0;
    const FXint rn = measureRange(ws, we + d, wn, hn);
    adjustRows(ws, we + d - ws, we - ws, rn, ro);
    textWidth = std::max(textWidth, wn);
    textHeight += hn - ho;

    auto follow = [&](FXint& p) {
        if (p >= pos + del)
            p += d;
        else if (p >= pos)
            p = pos + n;
    };
    follow(selEnd);
    follow(selStart);
    follow(anchor);
    if (cursor >= we) {
        cursor += d;
        cursorRow += rn - ro;
    } else if (cursor >= ws) {
        follow(cursor);
        const FXint cs = rowStart(cursor);
        cursorColumn = cursor - cs;
        cursorRow = cs < topPos ? topRow - countRows(cs, topPos) : topRow + countRows(topPos, cs);
    }
    if (width > 1 && height > 0)
        layout();
    else
        update();
    if (caret) drawCursor(FLAG_CARET);
    preferredColumn = -1;
    return n;
}

FXint FXText::replaceText(FXint pos, FXint del, const FXWString& ins, FXbool notify) {
    pos = clampPos(pos);
    del = std::clamp(del, 0, text.length() - pos);
    if (FXlong(text.length()) - del + ins.length() > FXTextBuffer::MAX_LENGTH) {
        fxwarning("%s::replaceText: text too long.\n", getClassName());
        return 0;
    }
    if (notify) {
        FXint what[3] = {pos, del, ins.length()};
        notifyTarget(SEL_REPLACED, what);
    }
    const FXint n = replace(pos, del, ins);
    if (notify) notifyTarget(SEL_CHANGED, reinterpret_cast<void*>(intptr_t(cursor)));
    return n;
}

FXint FXText::insertText(FXint pos, const FXWString& ins, FXbool notify) {
    return replaceText(pos, 0, ins, notify);
}

FXint FXText::appendText(const FXWString& ins, FXbool notify) {
    return replaceText(text.length(), 0, ins, notify);
}

FXint FXText::removeText(FXint pos, FXint n, FXbool notify) {
    return replaceText(pos, n, FXWString(), notify);
}

// ---------------------------------------------------------------------------------------------
// Indentation and case

FXint FXText::shiftText(FXint start, FXint end, FXint amount, FXbool notify) {
    start = std::max(start, 0);
    end = std::min(end, text.length());
    if (start >= end) return 0;
    FXWString built;
    FXlong indent = 0;
    bool leading = true;
    for (FXint p = start; p < end; ++p) {
        const UChar c = UChar(text.at(p));
        if (leading) {
            if (c == u' ') {
                ++indent;
                continue;
            }
            if (c == TAB) {
                indent += tabColumns - indent % tabColumns;
                continue;
            }
            if (c == NEWLINE) {
                // A line of blanks only loses them.
                built.append(c);
                indent = 0;
                continue;
            }
            FXlong target = std::max<FXlong>(indent + amount, 0);
            if (!(options & TEXT_NO_TABS)) {
                for (FXlong t = target / tabColumns; t > 0; --t)
                    built.append(TAB);
                target %= tabColumns;
            }
            for (; target > 0; --target)
                built.append(u' ');
            leading = false;
        }
        built.append(c);
        if (c == NEWLINE) {
            leading = true;
            indent = 0;
        }
    }
    replaceText(start, end - start, built, notify);
    return built.length();
}

FXbool FXText::changeCaseOfSelection(FXbool upper, FXbool notify) {
    const FXint s = selStart, e = selEnd;
    if (s >= e) return FALSE;
    FXWString changed = text.extract(s, e - s);
    if (upper)
        changed.toUpper(icu::Locale::getDefault());
    else
        changed.toLower(icu::Locale::getDefault());
    replaceText(s, e - s, changed, notify);
    setCursorPos(cursor, notify);
    makePositionVisible(cursor);
    // The changed text may be longer or shorter than the selection was: select all of it.
    setSelection(s, changed.length(), notify);
    return TRUE;
}
