// The multi-line text widget without a display: an application, a shell and a text widget that
// measures with a font of fixed metrics (6 pixels a unit, 10 high), a target that records what the
// widget tells it, and the rows of a text worked out from scratch for comparison with the widget's
// own bookkeeping.
#pragma once

#include "tests/toolkit/fixed_font.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXShell.h"
#include "toolkit/FXText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A toolkit text of UTF-16 units, as the tests spell their texts.
inline FXWString w(const std::u16string& s) {
    return FXWString(reinterpret_cast<const UChar*>(s.data()), FXint(s.size()));
}

// The rows of a text of letters, spaces and newlines, 6 pixels a unit, worked out without the
// widget and without ICU: without wrap a row starts at 0 and after every newline; with wrap a line
// breaks after a run of spaces that a letter follows, a row keeps its first piece however wide,
// and a piece goes to the next row when the row with it (less one trailing space) is wider than
// wrapWidth. The empty text and a text ending with a newline have an empty last row at the end.
inline std::vector<FXint> reference_rows(const std::u16string& t, bool wrap, FXint wrapWidth) {
    const FXint n = FXint(t.size());
    std::vector<FXint> rows{0};
    auto pieceEnd = [&](FXint p) {
        FXint q = p;
        while (q < n && t[size_t(q)] != u'\n' && t[size_t(q)] != u' ')
            ++q;
        while (q < n && t[size_t(q)] == u' ')
            ++q;
        if (q < n && t[size_t(q)] == u'\n') ++q;
        return q;
    };
    auto nextRow = [&](FXint s) {
        if (!wrap) {
            FXint q = s;
            while (q < n && t[size_t(q)] != u'\n')
                ++q;
            return q < n ? q + 1 : n;
        }
        FXlong w = 0;
        for (FXint p = s; p < n;) {
            const FXint q = pieceEnd(p);
            if (t[size_t(q - 1)] == u'\n') {
                if (p > s && w + 6 * (q - p - 1) > wrapWidth) return p;
                return q;
            }
            w += 6 * (q - p);
            const FXlong tested = t[size_t(q - 1)] == u' ' ? w - 6 : w;
            if (p > s && tested > wrapWidth) return p;
            p = q;
        }
        return n;
    };
    for (FXint p = 0; p < n;) {
        const FXint q = nextRow(p);
        if (q >= n) break;
        rows.push_back(q);
        p = q;
    }
    if ((n == 0 || t[size_t(n - 1)] == u'\n') && rows.back() != n) rows.push_back(n);
    return rows;
}

// The row holding pos: the last row starting at or before it.
inline FXint reference_row_of(const std::vector<FXint>& rows, FXint pos) {
    FXint k = 0;
    while (k + 1 < FXint(rows.size()) && rows[size_t(k + 1)] <= pos)
        ++k;
    return k;
}

struct TextNotice {
    FXuint type;
    std::vector<FXint> data; // SEL_REPLACED: pos, del, ins; selections: start, length; SEL_CHANGED: cursor
    bool operator==(const TextNotice&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TextNotice& n) {
    out << n.type << "{";
    for (FXint v : n.data)
        out << v << ",";
    return out << "}";
}

class TextNoticeRecorder : public FXObject {
public:
    std::vector<TextNotice> notices;
    long handle(FXObject*, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        const auto* ints = static_cast<const FXint*>(data);
        switch (type) {
        case SEL_REPLACED:
            notices.push_back({type, {ints[0], ints[1], ints[2]}});
            break;
        case SEL_SELECTED:
        case SEL_DESELECTED:
            notices.push_back({type, {ints[0], ints[1]}});
            break;
        case SEL_CHANGED:
            notices.push_back({type, {FXint(reinterpret_cast<intptr_t>(data))}});
            break;
        default:
            return 0;
        }
        return 1;
    }
};

class TextWidget : public ::testing::Test {
protected:
    // A widget of the size (0 × 0: never laid out) with the fixed font; wrapColumns > 0 wraps at
    // that many space widths.
    FXText* make(FXuint opts = 0, FXint w = 200, FXint h = 100, FXint wrapColumns = 0) {
        if (wrapColumns > 0) opts |= TEXT_WORDWRAP | TEXT_FIXEDWRAP;
        auto* t = new FXText(shell, &recorder, 1, opts);
        t->setFont(&font);
        if (wrapColumns > 0) t->setWrapColumns(wrapColumns);
        if (w > 0 && h > 0) {
            t->position(0, 0, w, h);
            t->layout();
        }
        return t;
    }
public:
    static std::u16string text_of(FXText* t) {
        FXWString all = t->getText();
        return std::u16string(all.getBuffer(), size_t(all.length()));
    }

    // The widget's rows, top row, cursor row and visible-row table agree with rows worked out
    // from scratch.
    static ::testing::AssertionResult rows_agree(FXText* t) {
        const std::u16string s = text_of(t);
        const bool wrap = t->getTextStyle() & TEXT_WORDWRAP;
        const std::vector<FXint> rows = reference_rows(s, wrap, t->getWrapWidth());
        const FXint count = FXint(rows.size());
        if (t->getNumRows() != count)
            return ::testing::AssertionFailure() << "rows " << t->getNumRows() << ", expected " << count;
        const FXint cursorRow = reference_row_of(rows, t->getCursorPos());
        if (t->getCursorRow() != cursorRow)
            return ::testing::AssertionFailure() << "cursor row " << t->getCursorRow() << ", expected " << cursorRow;
        if (t->getCursorColumn() != t->getCursorPos() - rows[size_t(cursorRow)])
            return ::testing::AssertionFailure() << "cursor column " << t->getCursorColumn();
        const FXint top = t->getTopRow();
        if (top < 0 || top >= count || rows[size_t(top)] != t->getTopPos()) {
            auto failure = ::testing::AssertionFailure() << "top row " << top << " at " << t->getTopPos() << "; rows";
            for (FXint r : rows)
                failure << " " << r;
            return failure;
        }
        for (FXint i = 0; i <= t->getVisibleRowCount(); ++i) {
            const FXint want = top + i < count ? rows[size_t(top + i)] : FXint(s.size());
            if (t->getVisibleRowStart(i) != want)
                return ::testing::AssertionFailure()
                       << "visible row " << i << " starts at " << t->getVisibleRowStart(i) << ", expected " << want;
        }
        if (t->getTextHeight() != count * 10)
            return ::testing::AssertionFailure() << "text height " << t->getTextHeight();
        return ::testing::AssertionSuccess();
    }

protected:
    FXApp app;
    FixedFont font{&app};
    FXShell* shell = new FXShell(&app, 0, 0, 0, 300, 200);
    TextNoticeRecorder recorder;
};
