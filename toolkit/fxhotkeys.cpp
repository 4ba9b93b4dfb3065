// Accelerator texts, label hot keys and the characters that key symbols type.
#include "toolkit/fxutils.h"

#include <unicode/uchar.h>

namespace {

constexpr FXuint KEY_F1 = 0xFFBE;
// Key symbols exist for F1 to F35; a higher number would run into other keys' symbols.
constexpr FXuint LAST_FUNCTION_KEY = 35;
constexpr FXuint KEY_BACKSPACE = 0xFF08;

// A tab or a line break ends an accelerator just as the terminating null does.
bool ends_text(UChar c) {
    return c == 0 || c == u'\t' || c == u'\n';
}

bool is_separator(UChar c) {
    return c == u' ' || c == u'+' || c == u'-';
}

UChar lowered(UChar c) {
    return UChar(u_tolower(c));
}

// True when the lower-cased text at p starts with the word and a separator follows it.
bool modifier_at(const UChar* p, const char* word) {
    // The word must be given in lower case. The terminating null of the text matches no letter, so
    // a short text fails here before p can run past its end.
    for (; *word; ++word, ++p)
        if (lowered(*p) != UChar(*word)) return false;
    return is_separator(*p);
}

size_t word_length(const char* word) {
    size_t n = 0;
    while (word[n])
        ++n;
    return n;
}

bool is_digit(UChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// Takes modifiers off the front in whatever order they come, then reads one key. The result holds
// the modifiers in the upper 16 bits and the key symbol in the lower 16; a text that ends before a
// key gives 0. "Ctrl+Shift+F5" sets both masks and leaves "F5", which gives 0xFFBE + 4 = 0xFFC2.
FXHotKey fxparseaccel(const FXWString& text) {
    static const struct {
        const char* word;
        FXuint mask;
    } modifiers[] = {{"ctl", CONTROLMASK}, {"ctrl", CONTROLMASK}, {"alt", ALTMASK}, {"shift", SHIFTMASK}};
    const UChar* p = text.text();
    FXuint mods = 0;
    for (;;) {
        if (ends_text(*p)) return 0;
        if (is_separator(*p)) ++p;
        bool took_modifier = false;
        for (const auto& m : modifiers) {
            if (modifier_at(p, m.word)) {
                mods |= m.mask;
                // The extra 1 passes the separator that modifier_at has just confirmed.
                p += word_length(m.word) + 1;
                took_modifier = true;
                break;
            }
        }
        if (!took_modifier) break;
    }
    FXuint key = 0;
    // Skipping a separator may have moved p onto the end after the check at the top of the loop.
    if (ends_text(*p)) return 0;
    const bool f = p[0] == u'f' || p[0] == u'F';
    // Each character is read only once the one before it is known to be a digit, so the test stays
    // inside the text. One or two digits are accepted.
    if (f && is_digit(p[1]) && (ends_text(p[2]) || (is_digit(p[2]) && ends_text(p[3])))) {
        FXuint n = FXuint(p[1] - u'0');
        if (is_digit(p[2])) n = n * 10 + FXuint(p[2] - u'0');
        if (n >= 1 && n <= LAST_FUNCTION_KEY) key = KEY_F1 + n - 1;
    } else if (ends_text(p[1])) {
        // Shift decides the case, whatever the text uses: "Ctrl+S" stores 's' and "Shift+a" stores
        // 'A'.
        key = (mods & SHIFTMASK) ? FXuint(u_toupper(p[0])) : FXuint(u_tolower(p[0]));
    } else if (lowered(p[0]) == u'b' && lowered(p[1]) == u'k') {
        // Two letters decide, so "BkSp" and "bksp" both arrive here.
        key = KEY_BACKSPACE;
    }
    return (mods << 16) | (key & 0xFFFF);
}

// The first single '&' before a tab decides, and later ones are not tried: "A && &Quit" skips the
// pair and looks up 'q'.
FXHotKey fxparsehotkey(const FXWString& label) {
    const UChar* p = label.text();
    while (*p && *p != u'\t') {
        if (p[0] == u'&' && p[1] == u'&') {
            p += 2;
            continue;
        }
        if (p[0] == u'&') {
            UChar c = p[1];
            auto lookup = fxdisplayservices().keysym_for_char;
            // An '&' at the very end reads the terminating null here, which is not alphanumeric,
            // and so gives 0.
            if (!u_isalnum(c) || !lookup) return 0;
            // A character the keyboard cannot type gives no hot key rather than Alt alone.
            FXuint keysym = lookup(FXuint(u_tolower(c))) & 0xFFFF;
            return keysym ? keysym | (ALTMASK << 16) : 0;
        }
        ++p;
    }
    return 0;
}

// Returns the index of the '&' itself, not of the letter behind it: 0 for "&File", 5 for "A &&
// &B", -1 for none. An '&' that is the last character does not count.
FXint fxfindhotkey(const FXWString& label) {
    const FXint n = label.length();
    for (FXint i = 0; i + 1 < n; ++i) {
        UChar c = label.charAt(i);
        if (c == u'\t') return -1;
        if (c != u'&') continue;
        if (label.charAt(i + 1) == u'&') {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

FXWString fxstriphotkey(const FXWString& label) {
    FXWString shown;
    const FXint n = label.length();
    for (FXint i = 0; i < n; ++i) {
        UChar c = label.charAt(i);
        if (c == u'&') {
            // "&&" shows one '&'; a single '&' only marks the next character.
            if (i + 1 < n && label.charAt(i + 1) == u'&')
                ++i;
            else
                continue;
        }
        shown.append(c);
    }
    return shown;
}

UChar fxkeysymchar(FXuint keysym, FXuint state) {
    // Control with a letter types its control code: 'a' is 97 and gives 1, 'z' gives 26.
    if ((state & CONTROLMASK) && keysym >= u'a' && keysym <= u'z') return UChar(keysym - 96);
    if (state & MODE_SWITCH_MASK) {
        switch (keysym) {
        case u'7':
            return u'{';
        case u'8':
            return u'[';
        case u'9':
            return u']';
        case u'0':
            return u'}';
        case u'q':
            return u'@';
        case 0xDF:
            return u'\\';
        default:
            break;
        }
    }
    // In this range the low byte is already the control character, such as 0xFF09 for tab (9) and
    // 0xFF0D for return (13).
    if (keysym >= 0xFF08 && keysym <= 0xFF0D) return UChar(keysym & 0xFF);
    if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return UChar(u'0' + (keysym - 0xFFB0));
    switch (keysym) {
    case 0xFF1B:
        return 27;
    case 0xFF80:
        return u' ';
    case 0xFF89:
        return u'\t';
    case 0xFF8D:
        return u'\r';
    case 0xFFAA:
        return u'*';
    case 0xFFAB:
        return u'+';
    case 0xFFAD:
        return u'-';
    case 0xFFAE:
        return u'.';
    case 0xFFAF:
        return u'/';
    case 0xFFBD:
        return u'=';
    default:
        break;
    }
    if (keysym < 32) return 0;
    // What is left with a bit in the second byte, such as F1 at 0xFFBE, types nothing; symbols
    // from 32 to 255 are their own characters.
    if (keysym & 0xFF00) return 0;
    return UChar(keysym);
}
