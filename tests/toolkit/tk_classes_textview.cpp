// The multi-line text widget in `tk-driver run`'s class table, with its members and getters:
//
//   new FXText NAME PARENT [opts=...] [x= y= w= h=] [text=TEXT] [wrapColumns=N]
//                       TEXT as `new` texts are written ("\n" a new line, "\s" a space)
//
// `call` members of FXText: setText "TEXT", setCursorPos N, setAnchorPos N, extendSelection N
// (by characters, notifying), setSelection POS LEN, setTopLine POS, makePositionVisible POS,
// setWrapColumns N, upperCase, lowerCase (the case commands on the selection).
// `query` getters of FXText: cursor, anchor, selstart, selend, length, rows, toprow, cursorrow,
// caret (FLAG_CARET), modified, text (the whole text), searchText "PATTERN" START FLAGS (where the
// match begins, -1 for none), findMatchingBracket POS (over the whole text, -1 for none).
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXText.h"

#include <functional>

namespace {

FXWindow* make_text(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    const TkFrame f = tk_frame(n.params);
    const FXWString text = n.params.text("text");
    const FXint columns = n.params.integer("wrapColumns", 0);
    FXText* t = tk_make<FXText>(n, parent, nullptr, 0, f.opts, f.x, f.y, f.w, f.h);
    if (columns > 0) t->setWrapColumns(columns);
    t->setText(text);
    return t;
}

using Call = TkClassMembers<FXText>::Call;
using Query = TkClassMembers<FXText>::Query;

// A member that takes `count` numbers.
Call numbers(size_t count, std::function<void(FXText&, const std::vector<FXint>&)> call) {
    return [count, call](FXText& t, const TkCallArgs& a) -> std::string {
        std::vector<FXint> v;
        std::string why = a.integers(v);
        if (!why.empty()) return why;
        if (v.size() != count) return std::to_string(count) + " numbers";
        call(t, v);
        return {};
    };
}

// A getter without arguments.
Query field(std::function<FXlong(FXText&)> get) {
    return [get](FXText& t, const TkCallArgs& a, TkValue& v) -> std::string {
        if (a.size() != 0) return "no arguments";
        v = get(t);
        return {};
    };
}

std::string search(FXText& t, const TkCallArgs& a, TkValue& v) {
    FXint start = 0, flags = 0;
    if (a.size() != 3 || !a.integer(1, start) || !a.integer(2, flags)) return "a pattern, a start and flags";
    v = FXlong(t.searchText(a.wide(0), start, FXuint(flags)));
    return {};
}

std::string bracket(FXText& t, const TkCallArgs& a, TkValue& v) {
    FXint pos = 0;
    if (a.size() != 1 || !a.integer(0, pos)) return "a position";
    v = FXlong(t.findMatchingBracket(pos, 0, t.getLength(), t.getChar(pos), 1));
    return {};
}

std::string whole_text(FXText& t, const TkCallArgs& a, TkValue& v) {
    if (a.size() != 0) return "no arguments";
    FXWString all = t.getText();
    std::string utf8;
    all.toUTF8String(utf8);
    v = utf8;
    return {};
}

const TkClassMembers<FXText> text_view_members{
    {
        {"setText",
         [](FXText& t, const TkCallArgs& a) -> std::string {
             if (a.size() != 1) return "one text";
             t.setText(a.wide(0));
             return {};
         }},
        {"setCursorPos", numbers(1, [](FXText& t, const std::vector<FXint>& v) { t.setCursorPos(v[0], TRUE); })},
        {"setAnchorPos", numbers(1, [](FXText& t, const std::vector<FXint>& v) { t.setAnchorPos(v[0]); })},
        {"extendSelection",
         numbers(1, [](FXText& t, const std::vector<FXint>& v) { t.extendSelection(v[0], SEL_CHARS, TRUE); })},
        {"setSelection", numbers(2, [](FXText& t, const std::vector<FXint>& v) { t.setSelection(v[0], v[1], TRUE); })},
        {"setTopLine", numbers(1, [](FXText& t, const std::vector<FXint>& v) { t.setTopLine(v[0]); })},
        {"makePositionVisible", numbers(1, [](FXText& t, const std::vector<FXint>& v) { t.makePositionVisible(v[0]); })},
        {"setWrapColumns", numbers(1, [](FXText& t, const std::vector<FXint>& v) { t.setWrapColumns(v[0]); })},
        {"upperCase", numbers(0, [](FXText& t, const std::vector<FXint>&) {
             t.handle(&t, FXSEL(SEL_COMMAND, FXText::ID_UPPER_CASE), nullptr);
         })},
        {"lowerCase", numbers(0, [](FXText& t, const std::vector<FXint>&) {
             t.handle(&t, FXSEL(SEL_COMMAND, FXText::ID_LOWER_CASE), nullptr);
         })},
    },
    {
        {"cursor", field([](FXText& t) { return FXlong(t.getCursorPos()); })},
        {"anchor", field([](FXText& t) { return FXlong(t.getAnchorPos()); })},
        {"selstart", field([](FXText& t) { return FXlong(t.getSelStartPos()); })},
        {"selend", field([](FXText& t) { return FXlong(t.getSelEndPos()); })},
        {"length", field([](FXText& t) { return FXlong(t.getLength()); })},
        {"rows", field([](FXText& t) { return FXlong(t.getNumRows()); })},
        {"toprow", field([](FXText& t) { return FXlong(t.getTopRow()); })},
        {"cursorrow", field([](FXText& t) { return FXlong(t.getCursorRow()); })},
        {"caret", field([](FXText& t) { return FXlong((t.getFlags() & FLAG_CARET) != 0); })},
        {"modified", field([](FXText& t) { return FXlong(t.isModified()); })},
        {"text", whole_text},
        {"searchText", search},
        {"findMatchingBracket", bracket},
    }};

const TkWindowClass text_view_class{"FXText", make_text};

const TkOptionNames text_view_options{
    {"TEXT_READONLY", TEXT_READONLY},
    {"TEXT_WORDWRAP", TEXT_WORDWRAP},
    {"TEXT_OVERSTRIKE", TEXT_OVERSTRIKE},
    {"TEXT_FIXEDWRAP", TEXT_FIXEDWRAP},
    {"TEXT_NO_TABS", TEXT_NO_TABS},
    {"TEXT_AUTOINDENT", TEXT_AUTOINDENT},
    {"TEXT_SHOWCONTROLS", TEXT_SHOWCONTROLS},
    {"TEXT_CARET_IF_SCROLLABLE", TEXT_CARET_IF_SCROLLABLE},
    {"TEXT_NOSELECT", TEXT_NOSELECT},
};

} // namespace
