/*
 * Tells whether a text could still grow into a number, by moving a reader over it from left to
 * right. Each step takes what it can and may take nothing, so no step fails by itself. The verdict
 * is whether the reader has reached the end.
 */
#include "toolkit/fxtextfilter.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

// Reads whole characters of a text, one class of them at a time.
class CharReader {
public:
    // A null text counts as empty and so passes both filters.
    CharReader(const UChar* text, FXint length) : text_(text), length_(text ? length : 0) {}

    bool atEnd() const { return pos_ >= length_; }
    void skipBlanks() {
        while (skip(is_blank)) {}
    }
    void skipDigits() {
        while (skip(is_digit)) {}
    }
    // One character of the set, when the next one is.
    bool skipOne(UChar32 a, UChar32 b) {
        return skip([a, b](UChar32 c) { return c == a || c == b; });
    }

private:
    static bool is_blank(UChar32 c) { return (c >= 0x9 && c <= 0xd) || c == 0x20; }
    static bool is_digit(UChar32 c) {
        int8_t type = u_charType(c);
        return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    }
    template <typename Test> bool skip(Test test) {
        if (atEnd()) return false;
        FXint next = pos_;
        UChar32 c;
        // U16_NEXT moves only the local index; a character that fails the test stays unread for
        // the next step.
        U16_NEXT(text_, next, length_, c);
        if (!test(c)) return false;
        pos_ = next;
        return true;
    }

    const UChar* text_;
    FXint length_;
    FXint pos_ = 0;
};

} // namespace

FXbool fxtextisinteger(const UChar* text, FXint length) {
    CharReader r(text, length);
    r.skipBlanks();
    r.skipOne('+', '-');
    r.skipDigits();
    r.skipBlanks();
    return r.atEnd();
}

FXbool fxtextisreal(const UChar* text, FXint length) {
    CharReader r(text, length);
    r.skipBlanks();
    r.skipOne('+', '-');
    r.skipDigits();
    // "-1.5e" is used up and passes, while "1.2.3" stops at its second point and fails.
    if (r.skipOne('.', '.')) r.skipDigits();
    if (r.skipOne('E', 'e')) {
        r.skipOne('+', '-');
        r.skipDigits();
    }
    r.skipBlanks();
    return r.atEnd();
}
