// The state a table of edits starts a text widget in and expects it to be left in: the text, the
// cursor and the selection.
#pragma once

#include "toolkit/FXText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

inline std::u16string text_state_of(const FXText* t) {
    FXWString all = t->getText();
    return std::u16string(all.getBuffer(), size_t(all.length()));
}

// The text with the cursor at cursor and, for selFrom >= 0, a selection from selFrom to it.
inline void start_text_state(FXText* t, const std::u16string& text, FXint cursor, FXint selFrom) {
    t->setText(FXWString(text.c_str(), FXint(text.size())));
    t->setCursorPos(cursor);
    t->setAnchorPos(selFrom >= 0 ? selFrom : cursor);
    if (selFrom >= 0) t->extendSelection(cursor);
}

// The text, cursor and selection (selStart == selEnd: none) are as expected.
inline void expect_text_state(const FXText* t, const std::u16string& text, FXint cursor, FXint selStart,
                              FXint selEnd) {
    EXPECT_EQ(text_state_of(t), text);
    EXPECT_EQ(t->getCursorPos(), cursor);
    const FXint s = t->getSelStartPos(), e = t->getSelEndPos();
    if (selStart == selEnd)
        EXPECT_EQ(s, e) << "selection " << s << ".." << e;
    else
        EXPECT_EQ(std::make_pair(s, e), std::make_pair(selStart, selEnd));
}
