// The multi-line text widget in `tk-driver run`'s class table, and a line that searches it:
//
//   new FXText NAME PARENT [opts=...] [x= y= w= h=] [text=TEXT] [wrapColumns=N]
//                       TEXT as `new` texts are written ("\n" a new line, "\s" a space)
//   textsearch NAME START FLAGS pattern=TEXT
//                       prints {"text":NAME,"found":P} (-1 when none); FLAGS as searchText's
//
// `query` fields of text widgets: cursor, anchor, selstart, selend, length, rows, toprow,
// cursorrow, caret (FLAG_CARET), modified.
// `call` members: textCursorPos N, setAnchorPos N, extendSelection N, setTextSelection POS LEN,
// setTopLine POS, makePositionVisible POS, upperCase, lowerCase, textWrapColumns N.
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXText.h"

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

std::string run_textsearch(TkScript& script, const TkArgs& args) {
    if (args.size() != 4) return "wrong arguments";
    auto* t = dynamic_cast<FXText*>(script.find(args[0]));
    if (!t) return "not a text widget: " + args[0];
    TkParams params(script, args, 3);
    const FXWString pattern = params.text("pattern");
    std::string problem = params.finish();
    if (!problem.empty()) return problem;
    const FXint found = t->searchText(pattern, std::stoi(args[1]), FXuint(std::stoul(args[2])));
    script.print("{\"text\":" + tk_json_string(args[0]) + ",\"found\":" + std::to_string(found) + "}");
    return {};
}

void text_view_fields(FXWindow* window, TkFieldMap& fields) {
    auto* t = dynamic_cast<FXText*>(window);
    if (!t) return;
    fields["cursor"] = [t] { return FXlong(t->getCursorPos()); };
    fields["anchor"] = [t] { return FXlong(t->getAnchorPos()); };
    fields["selstart"] = [t] { return FXlong(t->getSelStartPos()); };
    fields["selend"] = [t] { return FXlong(t->getSelEndPos()); };
    fields["length"] = [t] { return FXlong(t->getLength()); };
    fields["rows"] = [t] { return FXlong(t->getNumRows()); };
    fields["toprow"] = [t] { return FXlong(t->getTopRow()); };
    fields["cursorrow"] = [t] { return FXlong(t->getCursorRow()); };
    fields["caret"] = [t] { return FXlong((t->getFlags() & FLAG_CARET) != 0); };
    fields["modified"] = [t] { return FXlong(t->isModified()); };
}

// A member of the text widget that takes `count` integers.
TkMember text_member(size_t count, void (*call)(FXText*, const std::vector<FXint>&)) {
    return [count, call](FXWindow* w, const std::vector<FXint>& a) -> std::string {
        auto* t = dynamic_cast<FXText*>(w);
        if (!t) return "not an FXText";
        if (a.size() != count) return std::to_string(count) + " arguments";
        call(t, a);
        return {};
    };
}

void change_case(FXText* t, FXuint id) {
    t->handle(t, FXSEL(SEL_COMMAND, id), nullptr);
}

const TkQueryFields text_view_query{text_view_fields};
const TkMembers text_view_members{
    {"textCursorPos", text_member(1, [](FXText* t, const std::vector<FXint>& a) { t->setCursorPos(a[0], TRUE); })},
    {"setAnchorPos", text_member(1, [](FXText* t, const std::vector<FXint>& a) { t->setAnchorPos(a[0]); })},
    {"extendSelection",
     text_member(1, [](FXText* t, const std::vector<FXint>& a) { t->extendSelection(a[0], SEL_CHARS, TRUE); })},
    {"setTextSelection",
     text_member(2, [](FXText* t, const std::vector<FXint>& a) { t->setSelection(a[0], a[1], TRUE); })},
    {"setTopLine", text_member(1, [](FXText* t, const std::vector<FXint>& a) { t->setTopLine(a[0]); })},
    {"makePositionVisible",
     text_member(1, [](FXText* t, const std::vector<FXint>& a) { t->makePositionVisible(a[0]); })},
    {"upperCase", text_member(0, [](FXText* t, const std::vector<FXint>&) { change_case(t, FXText::ID_UPPER_CASE); })},
    {"lowerCase", text_member(0, [](FXText* t, const std::vector<FXint>&) { change_case(t, FXText::ID_LOWER_CASE); })},
    {"textWrapColumns", text_member(1, [](FXText* t, const std::vector<FXint>& a) { t->setWrapColumns(a[0]); })},
};

const TkWindowClass text_view_class{"FXText", make_text};
const TkScriptRegistration textsearch_command{"textsearch", "NAME START FLAGS pattern=TEXT", run_textsearch};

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
