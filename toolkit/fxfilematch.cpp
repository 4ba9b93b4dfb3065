/*
 * Decides whether a name fits a shell-style pattern, and keeps sets of 8-bit codes as bit masks.
 * fxfilematch cuts the pattern at its outermost separators and hands each alternative to a
 * matcher, which walks pattern and name together and calls itself for stars and groups. What
 * follows a group is passed along as a chain of frames, so an alternative counts as matched only
 * if the rest of the pattern fits too. The character sets share nothing with the matcher.
 */
#include "toolkit/fxfilematch.h"

#include "toolkit/FXStream.h"

#include <unicode/uchar.h>

#include <vector>

namespace {

// A plain no lets a star further left try again with a longer stretch of the name, while abort_all
// tells it that no longer stretch can help.
enum class outcome { no, yes, abort_all };

// Limit on nested groups and stars in progress; a pattern deeper than this matches nothing
// rather than exhaust the stack.
constexpr int max_depth = 1000;

// The rest of the pattern to match once the current piece is done (what follows a group).
struct frame {
    // Each frame lives in the group() call that made it and is reached only by the match() calls
    // below that one, so the chain needs no heap and no copying.
    int begin;
    int end;
    const frame* next;
};

class matcher {
public:
    // Only pointers into the two strings are kept, so both must outlive the matcher and stay
    // unchanged.
    matcher(const FXWString& pattern, const FXWString& name, FXuint flags)
        : p_(pattern.getBuffer()), n_(name.getBuffer()), nlen_(name.length()), flags_(flags) {}

    outcome match(int pi, int pend, const frame* rest, int ni, int depth) const;

private:
    bool flag(FXuint f) const { return (flags_ & f) != 0; }
    UChar fold(UChar c) const { return flag(MATCH_CASEFOLD) ? UChar(u_tolower(c)) : c; }
    // With MATCH_PATHNAME each part after a '/' has its own leading position, so the dot in "a/.b"
    // counts as leading too.
    bool leading(int ni) const { return ni == 0 || (flag(MATCH_PATHNAME) && n_[ni - 1] == '/'); }
    bool hidden(int ni) const { return flag(MATCH_PERIOD) && ni < nlen_ && n_[ni] == '.' && leading(ni); }
    bool escapes() const { return !flag(MATCH_NOESCAPE); }
    // One unit against the bracket expression at pi; next gets the position after its ']'.
    bool bracket(int pi, int pend, int ni, int& next) const;
    outcome group(int pi, int pend, const frame* rest, int ni, int depth) const;

    // No length is stored for the pattern; each method takes the end of its piece as pend and must
    // not read at or beyond it.
    const UChar* p_;
    const UChar* n_;
    int nlen_;
    FXuint flags_;
};

// A ']' directly after the opening or the negation closes the set, so a literal one has to be
// escaped. The loop goes on after a hit because it must still find the closing ']'.
bool matcher::bracket(int pi, int pend, int ni, int& next) const {
    int i = pi + 1;
    bool negate = i < pend && (p_[i] == '!' || p_[i] == '^');
    if (negate) ++i;
    UChar c = fold(n_[ni]);
    bool found = false;
    for (;;) {
        if (i >= pend) return false; // no closing ']'
        UChar lo = p_[i];
        if (lo == ']') break;
        if (lo == '\\' && escapes() && i + 1 < pend) lo = p_[++i];
        if (flag(MATCH_PATHNAME) && lo == '/') return false;
        ++i;
        UChar hi = lo;
        // A '-' just before the ']' is an ordinary member: "[a-]" holds 'a' and '-', whereas
        // "[a-c]" is a range whose upper end may itself be escaped.
        if (i + 1 < pend && p_[i] == '-' && p_[i + 1] != ']') {
            hi = p_[i + 1];
            i += 2;
            if (hi == '\\' && escapes() && i < pend) hi = p_[i++];
        }
        if (fold(lo) <= c && c <= fold(hi)) found = true;
    }
    next = i + 1;
    return found != negate;
}

// The cuts are the positions of '(', of the separators at this level and of the closing ')'. For
// "(exe|com)" at 0 they are 0, 4 and 8, giving the alternatives 1 to 4 and 5 to 8, ends excluded.
outcome matcher::group(int pi, int pend, const frame* rest, int ni, int depth) const {
    // Find the alternatives and the closing parenthesis (the end of the piece when missing).
    std::vector<int> cuts{pi};
    int level = 0, close = pend;
    for (int i = pi + 1; i < pend; ++i) {
        UChar c = p_[i];
        if (c == '\\' && escapes()) {
            ++i;
        } else if (c == '(') {
            ++level;
        } else if (c == ')') {
            if (level == 0) {
                close = i;
                break;
            }
            --level;
        } else if ((c == ',' || c == '|') && level == 0) {
            cuts.push_back(i);
        }
    }
    cuts.push_back(close);
    frame after{close < pend ? close + 1 : pend, pend, rest};
    bool all_abort = true;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        outcome r = match(cuts[k] + 1, cuts[k + 1], &after, ni, depth + 1);
        if (r == outcome::yes) return r;
        if (r == outcome::no) all_abort = false;
    }
    // One alternative that failed plainly might still fit further along the name, so giving up
    // altogether needs every alternative to say so.
    return all_abort ? outcome::abort_all : outcome::no;
}

outcome matcher::match(int pi, int pend, const frame* rest, int ni, int depth) const {
    if (depth > max_depth) return outcome::no;
    for (;;) {
        // The piece is used up: go on with what follows the enclosing group, and judge the name
        // only when no frame is left.
        if (pi >= pend) {
            if (rest) {
                pi = rest->begin;
                pend = rest->end;
                rest = rest->next;
                continue;
            }
            bool done = ni == nlen_ || (flag(MATCH_LEADINGDIR) && n_[ni] == '/');
            return done ? outcome::yes : outcome::no;
        }
        UChar c = p_[pi];
        switch (c) {
        case '*': {
            // A run of stars means the same as one, and merging it avoids a recursion for each.
            while (pi < pend && p_[pi] == '*')
                ++pi;
            if (hidden(ni)) return outcome::no;
            // The star takes nothing at first, then one unit more each time. For "*.c" against
            // "a.c" the rest ".c" fails at 0 and fits at 1.
            for (int i = ni;; ++i) {
                outcome r = match(pi, pend, rest, i, depth + 1);
                if (r != outcome::no) return r;
                // Nothing matched with the star taking the whole rest: a star further left, which
                // could only leave less of the name, cannot do better.
                if (i == nlen_) return outcome::abort_all;
                // Tested after the attempt at this position, so the rest of the pattern may itself
                // begin with the '/', but the star cannot pass it.
                if (flag(MATCH_PATHNAME) && n_[i] == '/') return outcome::no;
            }
        }
        case '?':
            if (ni == nlen_ || (flag(MATCH_PATHNAME) && n_[ni] == '/') || hidden(ni)) return outcome::no;
            ++pi;
            ++ni;
            continue;
        case '[': {
            if (ni == nlen_ || (flag(MATCH_PATHNAME) && n_[ni] == '/') || hidden(ni)) return outcome::no;
            int next = 0;
            if (!bracket(pi, pend, ni, next)) return outcome::no;
            pi = next;
            ++ni;
            continue;
        }
        case '(':
            return group(pi, pend, rest, ni, depth);
        // A ')' that was not taken as the end of a group uses up nothing of the name.
        case ')':
            ++pi;
            continue;
        case '\\':
            // The escaped unit goes straight to the literal comparison, so "\*" matches only a
            // star. A backslash at the end of the piece stands for itself.
            if (escapes() && pi + 1 < pend) c = p_[++pi];
            [[fallthrough]];
        default:
            if (ni == nlen_ || fold(n_[ni]) != fold(c)) return outcome::no;
            ++pi;
            ++ni;
            continue;
        }
    }
}

} // namespace

FXbool fxfilematch(const FXWString& pattern, const FXWString& name, FXuint flags) {
    matcher m(pattern, name, flags);
    const UChar* p = pattern.getBuffer();
    int length = pattern.length();
    int level = 0, start = 0;
    // Runs one step past the end so that the last alternative is tried like the others. An empty
    // pattern thus gives one empty alternative, which fits an empty name.
    for (int i = 0; i <= length; ++i) {
        UChar c = i < length ? p[i] : 0;
        // Skips the escaped unit, so that "a\,b" is not split at its comma.
        if (i + 1 < length && c == '\\' && !(flags & MATCH_NOESCAPE)) {
            ++i;
            continue;
        }
        if (c == '(') {
            ++level;
        } else if (c == ')') {
            // Alternatives to the left of an unpaired ')' have already had their turn.
            if (level == 0) return FALSE;
            --level;
        } else if (i == length || ((c == ',' || c == '|') && level == 0)) {
            if (m.match(start, i, nullptr, 0, 0) == outcome::yes) return TRUE;
            start = i + 1;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Character sets

FXCharset::FXCharset(const FXWString& characters) {
    *this += characters;
}

FXCharset& FXCharset::operator=(const FXWString& characters) {
    for (FXuint& w : bits_)
        w = 0;
    return *this += characters;
}

// The upper three bits of the low byte choose the word and the lower five the bit: 'A' is 65, so
// word 2, bit 1. A zero unit ends the list.
FXCharset& FXCharset::operator+=(const FXWString& characters) {
    for (FXint i = 0; i < characters.length() && characters[i] != 0; ++i)
        bits_[(characters[i] & 0xFF) >> 5] |= 1u << (characters[i] & 31);
    return *this;
}

FXCharset& FXCharset::operator-=(const FXWString& characters) {
    for (FXint i = 0; i < characters.length() && characters[i] != 0; ++i)
        bits_[(characters[i] & 0xFF) >> 5] &= ~(1u << (characters[i] & 31));
    return *this;
}

// Starts at 1 because a zero unit in the text would end the list when it is read back by += or -=.
FXCharset::operator FXWString() const {
    FXWString out;
    for (UChar c = 1; c < 256; ++c)
        if (has(c)) out.append(c);
    return out;
}

// The set is stored as its eight raw words, so saving and loading must keep the same count.
FXStream& operator<<(FXStream& store, const FXCharset& set) {
    return store.save(set.bits_, 8);
}

FXStream& operator>>(FXStream& store, FXCharset& set) {
    return store.load(set.bits_, 8);
}
