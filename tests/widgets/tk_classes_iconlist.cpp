// The icon list in `tk-driver run`, over a small document of rows (tests/widgets/icon_rows.h):
//
//   rowsdoc NAME [checks]                 a rows document; with "checks" clicks and Space toggle
//                                         check marks
//   row DOC NAME SIZE KIND KEY [GROUP]    appends a row (the views rebuild at `rowsdone DOC`)
//   rowstate DOC NAME disabled|enabled|checked|unchecked|current|selected
//   rowsdone DOC                          tells the document's views that everything changed
//   new FXQIconList NAME PARENT document=DOC [opts=... x= y= w= h=]
//       (opts: ICONLIST_PLAINHEADER, the browser view's options and the layout hints); the list
//       shows the columns name (0), size (1, as numbers), kind (2) and key (3, by key word)
//
// `call` members: setMode M, addMode M, heading GROUP "TEXT" (before the rows are built),
// headerClick INDEX (a click on header item INDEX), sortCommand ID (the sort menu's command of
// column ID), setPosition X Y.
// `query` getters: mode, order (row names in display order, groups joined by " /"), current,
// itemWidth, itemHeight, columnWidth ID, columnOffset ID, sortColumn, sortDirection, scrollY.
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "tests/toolkit/tk_script.h"
#include "tests/widgets/icon_rows.h"
#include "widgets/FXQHeader.h"

#include <string>
#include <vector>

namespace {

std::string run_rowsdoc(TkScript& script, const TkArgs& args) {
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "checks")) return "NAME [checks]";
    auto* doc = new RowsDocument(&script.app());
    if (args.size() == 2) doc->setSelectMode(FXQBrowser::SELECT_MODIFIERS | FXQBrowser::SELECT_CHECKS);
    return script.add(args[0], doc);
}
const TkScriptRegistration rowsdoc_command{"rowsdoc", "NAME [checks]", run_rowsdoc};

std::string run_row(TkScript& script, const TkArgs& args) {
    RowsDocument* doc = nullptr;
    if (std::string e = script.lookup(args, 0, doc); !e.empty()) return e;
    // The name may be a quoted text with blanks.
    size_t next = 1;
    std::string name;
    if (next < args.size() && !args[next].empty() && args[next][0] == '"') {
        if (!tk_quoted_text(args, next, name)) return "an unclosed quote";
    } else if (next < args.size()) {
        name = args[next++];
    }
    const size_t rest = args.size() - next;
    FXint key = 0, group = 0;
    if (name.empty() || rest < 3 || rest > 4 || !tk_parse_int(args[next + 2], key) ||
        (rest == 4 && !tk_parse_int(args[next + 3], group)))
        return "DOC NAME SIZE KIND KEY [GROUP]";
    doc->add({name, args[next], args[next + 1], key, group});
    return {};
}
const TkScriptRegistration row_command{"row", "DOC NAME SIZE KIND KEY [GROUP]", run_row};

std::string run_rowstate(TkScript& script, const TkArgs& args) {
    RowsDocument* doc = nullptr;
    if (std::string e = script.lookup(args, 0, doc); !e.empty()) return e;
    if (args.size() != 3 || !doc->find(args[1])) return "DOC NAME disabled|enabled|checked|unchecked|current|selected";
    RowItem item = doc->item(args[1]);
    const std::string& state = args[2];
    if (state == "disabled" || state == "enabled")
        doc->setEnabled(args[1], state == "enabled");
    else if (state == "checked" || state == "unchecked")
        doc->setChecked(args[1], state == "checked");
    else if (state == "current")
        doc->setCurrentItem(&item, TRUE);
    else if (state == "selected")
        doc->selectItem(&item, 0, TRUE);
    else
        return "DOC NAME disabled|enabled|checked|unchecked|current|selected";
    return {};
}
const TkScriptRegistration rowstate_command{"rowstate", "DOC NAME disabled|enabled|checked|unchecked|current|selected",
                                            run_rowstate};

std::string run_rowsdone(TkScript& script, const TkArgs& args) {
    RowsDocument* doc = nullptr;
    if (std::string e = script.lookup(args, 0, doc); !e.empty()) return e;
    doc->changed(~0u);
    return {};
}
const TkScriptRegistration rowsdone_command{"rowsdone", "DOC", run_rowsdone};

FXWindow* make_icon_list(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    auto* doc = dynamic_cast<RowsDocument*>(n.params.object("document"));
    if (!doc) {
        n.error = "document=NAME of a rowsdoc";
        return nullptr;
    }
    TkFrame f = tk_frame(n.params);
    RowsList* list = tk_make<RowsList>(n, parent, doc, f.opts);
    list->position(f.x, f.y, f.w, f.h);
    return list;
}

const TkWindowClass icon_list_class{"FXQIconList", make_icon_list};
const TkOptionNames icon_list_options{
    {"ICONLIST_PLAINHEADER", ICONLIST_PLAINHEADER},
    {"BROWSERVIEW_BROWSEONLY", BROWSERVIEW_BROWSEONLY},
    {"BROWSERVIEW_OPENCONTAINERS", BROWSERVIEW_OPENCONTAINERS},
    {"BROWSERVIEW_SHOWCURRENT", BROWSERVIEW_SHOWCURRENT},
};

using List = FXQIconList;

template <class F> TkClassMembers<List>::Call numbers(size_t count, F f) {
    return [count, f](List& l, const TkCallArgs& a) -> std::string {
        std::vector<FXint> v;
        if (!a.integers(v).empty() || v.size() != count) return std::to_string(count) + " number(s)";
        f(l, v);
        return {};
    };
}

TkClassMembers<List>::Query plain(std::function<TkValue(List&)> get) {
    return [get](List& l, const TkCallArgs& a, TkValue& value) -> std::string {
        if (a.size() != 0) return "no arguments";
        value = get(l);
        return {};
    };
}

TkClassMembers<List>::Query by_number(std::function<FXlong(List&, FXint)> get) {
    return [get](List& l, const TkCallArgs& a, TkValue& value) -> std::string {
        FXint i = 0;
        if (a.size() != 1 || !a.integer(0, i)) return "one number";
        value = get(l, i);
        return {};
    };
}

const TkClassMembers<List> icon_list_members{
    {
        {"setMode", numbers(1, [](List& l, const std::vector<FXint>& v) { l.setMode(v[0]); })},
        {"addMode", numbers(1, [](List& l, const std::vector<FXint>& v) { l.addMode(v[0]); })},
        {"headerClick", numbers(1, [](List& l, const std::vector<FXint>& v) {
             l.handle(l.getHeader(), FXSEL(SEL_COMMAND, List::ID_HEADER), reinterpret_cast<void*>(std::intptr_t(v[0])));
         })},
        {"sortCommand", numbers(1, [](List& l, const std::vector<FXint>& v) {
             l.handle(&l, FXSEL(SEL_COMMAND, List::ID_SORT_FIRST + v[0]), nullptr);
         })},
        {"setPosition", numbers(2, [](List& l, const std::vector<FXint>& v) { l.setPosition(v[0], v[1]); })},
        {"heading", [](List& l, const TkCallArgs& a) -> std::string {
             auto* rows = dynamic_cast<RowsList*>(&l);
             FXint group = 0;
             if (!rows || a.size() != 2 || !a.integer(0, group) || group < 0 || group > 100)
                 return "GROUP \"TEXT\" (of a rows list)";
             if (rows->headings.size() <= size_t(group)) rows->headings.resize(size_t(group) + 1);
             rows->headings[size_t(group)] = a.text(1);
             return {};
         }},
    },
    {
        {"mode", plain([](List& l) { return TkValue(FXlong(l.getMode())); })},
        {"order", plain([](List& l) {
             auto* rows = dynamic_cast<RowsList*>(&l);
             return TkValue(rows ? rows->order() : std::string());
         })},
        {"current", plain([](List& l) { return TkValue(row_name(l.getCurrentItem())); })},
        {"itemWidth", plain([](List& l) { return TkValue(FXlong(l.getItemWidth())); })},
        {"itemHeight", plain([](List& l) { return TkValue(FXlong(l.getItemHeight())); })},
        {"sortColumn", plain([](List& l) { return TkValue(FXlong(l.getSortColumn())); })},
        {"sortDirection", plain([](List& l) { return TkValue(FXlong(l.getSortDirection())); })},
        {"scrollY", plain([](List& l) { return TkValue(FXlong(l.getScrollY())); })},
        {"columnWidth", by_number([](List& l, FXint id) { return FXlong(l.getColumnWidth(id)); })},
        {"columnOffset", by_number([](List& l, FXint id) { return FXlong(l.getColumnOffset(id)); })},
    },
};

} // namespace
