// The text widget's search by collation against a plain search over the same text (forward and
// backward, with and without wrapping over the ends, exact and ignoring case), its edge cases, and
// bracket matching across lines.
#include "tests/toolkit/text_widget_fixture.h"

#include <random>

namespace {

char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// Where the pattern begins in the text, compared unit by unit (letters of either case alike when
// folding).
std::vector<FXint> plain_matches(const std::u16string& text, const std::u16string& pattern, bool fold) {
    std::vector<FXint> at;
    for (size_t p = 0; p + pattern.size() <= text.size(); ++p) {
        size_t k = 0;
        while (k < pattern.size() &&
               (fold ? lower(text[p + k]) == lower(pattern[k]) : text[p + k] == pattern[k]))
            ++k;
        if (k == pattern.size()) at.push_back(FXint(p));
    }
    return at;
}

FXint expected_match(const std::vector<FXint>& at, FXint start, FXuint flags) {
    if (at.empty()) return -1;
    if (flags & SEARCH_BACKWARD) {
        FXint found = -1;
        for (FXint p : at)
            if (p <= start) found = p;
        if (found < 0 && (flags & SEARCH_WRAP)) found = at.back();
        return found;
    }
    for (FXint p : at)
        if (p >= start) return p;
    return (flags & SEARCH_WRAP) ? at.front() : -1;
}

TEST_F(TextWidget, SearchAgreesWithAPlainSearch) {
    static const char16_t letters[] = u"aAbBc \n";
    static const char16_t patternLetters[] = u"aAbB";
    for (unsigned seed : {31u, 32u, 33u, 34u}) {
        std::mt19937 rng(seed);
        std::u16string text(size_t(std::uniform_int_distribution<int>(0, 60)(rng)), u'a');
        for (char16_t& c : text)
            c = letters[std::uniform_int_distribution<int>(0, 6)(rng)];
        FXText* t = make();
        t->setText(w(text));
        for (int round = 0; round < 60; ++round) {
            std::u16string pattern(size_t(std::uniform_int_distribution<int>(1, 3)(rng)), u'a');
            for (char16_t& c : pattern)
                c = patternLetters[std::uniform_int_distribution<int>(0, 3)(rng)];
            const FXint start = std::uniform_int_distribution<FXint>(0, FXint(text.size()))(rng);
            for (FXuint flags = 0; flags < 8; ++flags) {
                const auto at = plain_matches(text, pattern, flags & SEARCH_IGNORECASE);
                EXPECT_EQ(t->searchText(w(pattern), start, flags), expected_match(at, start, flags))
                    << "seed " << seed << " pattern length " << pattern.size() << " start " << start << " flags "
                    << flags;
            }
        }
    }
}

TEST_F(TextWidget, SearchEdgeCases) {
    struct Case {
        const char16_t* text;
        const char16_t* pattern;
        FXint start;
        FXuint flags;
        FXint found;
    } cases[] = {
        // Capitals without accents find small letters with accents only when ignoring case.
        {u"un \u00E9t\u00E9 chaud", u"ETE", 0, SEARCH_IGNORECASE, 3},
        {u"un \u00E9t\u00E9 chaud", u"ETE", 0, 0, -1},
        {u"un \u00E9t\u00E9 chaud", u"\u00E9t\u00E9", 0, 0, 3},
        {u"abc", u"", 0, SEARCH_WRAP, -1},
        {u"abc", u"abcd", 0, SEARCH_WRAP, -1},
        {u"abcabc", u"bc", 3, 0, 4},
        {u"abcabc", u"bc", 5, 0, -1},
        {u"abcabc", u"bc", 5, SEARCH_WRAP, 1},
        {u"abcabc", u"bc", 3, SEARCH_BACKWARD, 1},
        {u"abcabc", u"bc", 0, SEARCH_BACKWARD, -1},
        {u"abcabc", u"bc", 0, SEARCH_BACKWARD | SEARCH_WRAP, 4},
        {u"abc", u"c", 100, SEARCH_BACKWARD, 2},
        {u"abc", u"a", -7, 0, 0},
        // A pattern of ignorable characters only has nothing to compare: it matches at once.
        {u"abcdef", u"\u0001", 3, 0, 4},
    };
    for (const Case& c : cases) {
        FXText* t = make();
        t->setText(w(c.text));
        EXPECT_EQ(t->searchText(w(c.pattern), c.start, c.flags), c.found)
            << std::u16string(c.pattern).size() << " from " << c.start << " flags " << c.flags;
    }
}

TEST_F(TextWidget, BracketsMatchAcrossLines) {
    FXText* t = make();
    t->setText(w(u"f(a,\n (b)\n)[{x}\n]"));
    struct Case {
        FXint pos;
        FXint found;
    } cases[] = {
        {1, 10},  // the enclosed pair is skipped
        {10, 1},  {6, 8},  {8, 6},   {11, 16}, {16, 11}, {12, 14}, {14, 12},
        {0, -1},  // no bracket
        {3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t->findMatchingBracket(c.pos, 0, t->getLength(), t->getChar(c.pos), 1), c.found) << c.pos;
    // Limits: nothing outside begin..end counts.
    EXPECT_EQ(t->findMatchingBracket(1, 0, 10, '(', 1), -1);
    EXPECT_EQ(t->findMatchingBracket(10, 2, 11, ')', 1), -1);
    // A deeper level looks further out.
    EXPECT_EQ(t->matchForward(7, t->getLength(), '(', ')', 2), 10);
    EXPECT_EQ(t->matchBackward(7, 0, '(', ')', 2), 1);
    // Unbalanced: no match.
    t->setText(w(u"((a)"));
    EXPECT_EQ(t->findMatchingBracket(0, 0, 4, '(', 1), -1);
}

TEST_F(TextWidget, FlashingIsOffByDefault) {
    FXText* t = make();
    t->setText(w(u"(ab)"));
    t->setCursorPos(4);
    t->flashMatching();
    EXPECT_EQ(t->getCursorPos(), 4);
    EXPECT_EQ(t->getMatchTime(), 0);
}

} // namespace
