// The number filters of the text field: a table of edge cases, and random texts over an alphabet
// of signs, points, exponents, blanks, letters and digits of several scripts (one outside the
// basic plane) checked against a regular expression over the texts with every digit written 'd'
// and every blank ' '.
#include "toolkit/fxtextfilter.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

bool integer(const std::u16string& s) {
    return fxtextisinteger(reinterpret_cast<const UChar*>(s.data()), FXint(s.size()));
}
bool real(const std::u16string& s) {
    return fxtextisreal(reinterpret_cast<const UChar*>(s.data()), FXint(s.size()));
}

// The alphabet of the random texts, one whole character per entry, with its class for the
// oracle: 'd' a digit, ' ' a blank, else the character itself (or 'x' for anything else).
struct Symbol {
    std::u16string units;
    char oracle;
};
const std::vector<Symbol> alphabet = {
    {u"0", 'd'},      {u"7", 'd'},     {u"\u0663", 'd'}, // ARABIC-INDIC DIGIT THREE
    {u"\u2167", 'd'},                                     // ROMAN NUMERAL EIGHT (letter number)
    {u"\u00BD", 'd'},                                     // VULGAR FRACTION ONE HALF (other number)
    {u"\U0001D7CE", 'd'},                                 // MATHEMATICAL BOLD DIGIT ZERO
    {u" ", ' '},      {u"\t", ' '},    {u"\r", ' '},     {u"+", '+'}, {u"-", '-'}, {u".", '.'},
    {u"e", 'e'},      {u"E", 'E'},     {u"a", 'x'},      {u",", 'x'}, {u"\u00A0", 'x'}, // no-break space is no blank
    {u"\U0001F600", 'x'},
};

const std::regex integer_syntax(R"(^ *[+-]?d* *$)");
const std::regex real_syntax(R"(^ *[+-]?d*\.?d*([eE][+-]?d*)? *$)");

} // namespace

TEST(TextFilters, EdgeCases) {
    struct Case {
        const char16_t* text;
        bool integer, real;
    } cases[] = {
        {u"", true, true},        {u"-", true, true},         {u"+12", true, true},    {u" 7 ", true, true},
        {u"1-2", false, false},   {u"1.5", false, true},      {u"12a", false, false},  {u"-1.5e+3", false, true},
        {u".", false, true},      {u"1.", false, true},       {u"e5", false, true},    {u"1.2.3", false, false},
        {u"1e5e", false, false},  {u"+-1", false, false},     {u"1 2", false, false},  {u"\t\n", true, true},
        {u"1e", false, true},     {u"E", false, true},        {u"1e+-", false, false}, {u"-.e-", false, true},
        {u" - ", true, true},     {u"\u0663\u0664", true, true},
    };
    for (const Case& c : cases) {
        std::u16string s(c.text);
        EXPECT_EQ(integer(s), c.integer) << std::string(s.begin(), s.end());
        EXPECT_EQ(real(s), c.real) << std::string(s.begin(), s.end());
    }
    // A lone surrogate is no digit, and null texts are empty.
    EXPECT_FALSE(integer(u"\xD835"));
    EXPECT_TRUE(fxtextisinteger(nullptr, 5));
}

TEST(TextFilters, RandomTextsAgreeWithTheRegularExpressions) {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 9);
    for (int round = 0; round < 5000; ++round) {
        std::u16string text;
        std::string classes;
        for (int n = length(random); n > 0; --n) {
            const Symbol& s = alphabet[pick(random)];
            text += s.units;
            classes += s.oracle;
        }
        ASSERT_EQ(integer(text), std::regex_match(classes, integer_syntax)) << classes;
        ASSERT_EQ(real(text), std::regex_match(classes, real_syntax)) << classes;
    }
}
