// The mark-up tag table: its words, in order, and what the text view makes of bracketed words in
// and out of it (a view on the memory display, its plain text read back).
#include "tests/widgets/app_fixture.h"

#include "toolkit/FXShell.h"
#include "widgets/FXQTagTable.h"
#include "widgets/FXQTextView.h"

#include <string>
#include <vector>

namespace {

// The tag words as the mark-up language defines them, typed here independently of the table.
const std::vector<std::u16string> TAG_WORDS = {
    u"left",   u"l",       u"/left",  u"/l",      u"center",   u"c",         u"/center", u"/c",
    u"width",  u"w",       u"/width", u"/w",      u"right",    u"r",         u"/right",  u"/r",
    u"bold",   u"b",       u"/bold",  u"/b",      u"indent",   u"/indent",   u"link",    u"/link",
    u"nowrap", u"/nowrap", u"hotkey", u"/hotkey", u"tabpoint", u"/tabpoint", u"tab",
};

TEST(TagTable, TheListHoldsTheThirtyOneWordsInOrder) {
    std::vector<std::u16string> listed;
    for (const char* const* word = markupTagWords; *word; ++word)
        listed.emplace_back(std::u16string(*word, *word + std::char_traits<char>::length(*word)));
    EXPECT_EQ(listed, TAG_WORDS);
    EXPECT_EQ(int(listed.size()), MARKUP_TAG_WORD_COUNT);
}

TEST(TagTable, InitEmptiesTheSetThenHoldsExactlyTheWords) {
    FXQTagTable table{u"junk", u"left"};
    initTagTable(table);
    EXPECT_EQ(table, FXQTagTable(TAG_WORDS.begin(), TAG_WORDS.end()));
    // Every word but "tab" has its closing form.
    for (const std::u16string& word : TAG_WORDS)
        if (word[0] != u'/') {
            EXPECT_EQ(table.count(u"/" + word), word == u"tab" ? 0u : 1u) << utf8(FXWString(word.c_str()));
        }
}

TEST(TagTable, TheViewsTableAddsOnlyTheEscapeWord) {
    FXQTagTable expected(TAG_WORDS.begin(), TAG_WORDS.end());
    expected.insert(u"lt");
    EXPECT_EQ(markupTagTable(), expected);
    EXPECT_TRUE(isMarkupTag(u"bold", 4));
    EXPECT_FALSE(isMarkupTag(u"bol", 3));
    EXPECT_FALSE(isMarkupTag(u"", 0));
}

class TagWords : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        shell = new FXShell(app.get(), 0, 0, 0, 300, 100);
        view = new FXQTextView(shell, nullptr, 0, LAYOUT_FILL_X | LAYOUT_FILL_Y);
        app->create();
    }
    std::string plain(const std::u16string& markup) {
        view->setText(FXWString(markup.c_str()));
        return utf8(view->getText());
    }
    FXShell* shell = nullptr;
    FXQTextView* view = nullptr;
};

TEST_F(TagWords, EveryWordOfTheTableIsATag) {
    for (const std::u16string& word : TAG_WORDS) {
        const std::u16string attribute = word == u"link" ? u" url=x" : u"";
        const std::string text = plain(u"a<" + word + attribute + u">z");
        EXPECT_EQ(text.find('<'), std::string::npos)
            << "word " << utf8(FXWString(word.c_str())) << ": " << text;
        EXPECT_EQ(text.back(), 'z');
    }
}

TEST_F(TagWords, OtherBracketedWordsStayText) {
    struct Case {
        const char16_t* markup;
        const char* shown;
    } cases[] = {
        {u"<Left>x", "<Left>x"},            // a capital letter
        {u"<lefty>x", "<lefty>x"},          // a table word with a letter more
        {u"a</tab>b", "a</tab>b"},          // "tab" has no closing form
        {u"<boldly b>x", "<boldly b>x"},    // the name ends at the blank, and is no word
        {u"<link url=a b>go</link>", "go"}, // the name before the blank is "link"
        {u"<b >x</b>", "x"},                // a blank after the name
        {u"<lt>b>", "<b>"},                 // the escape word writes '<'
        {u"<>x", "<>x"},
        {u"<1>x", "<1>x"},
        {u"a<tab>b", "a\tb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(c.markup), c.shown) << utf8(FXWString(c.markup));
}

TEST_F(TagWords, EscapedOutsideTextsShowAsTyped) {
    // A volume label or file name that looks like mark-up.
    for (const char16_t* outside : {u"<b>DATA</b>", u"<link url=x>", u"a<tab>b", u"<lt>"}) {
        const FXWString escaped = escapeMarkup(FXWString(outside));
        view->setText(FXWString("<b>") + escaped + FXWString("</b>"));
        EXPECT_EQ(utf8(view->getText()), utf8(FXWString(outside)));
    }
}

} // namespace
