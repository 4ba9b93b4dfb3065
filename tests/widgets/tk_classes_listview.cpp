// List views in `tk-driver run`'s class table:
//
//   new FXQListView NAME PARENT [target= selector= opts= x= y= w= h=]
//       (opts: LISTVIEW_NOHEADER, LISTVIEW_STATICHEADER, LISTVIEW_NOSELECT, the list's selection
//       modes and the layout hints)
//   listparts VIEW HEADER LIST TOOLTIP    names the view's header, inner list and cell tooltip
//
// The view made here takes its columns and rows from the script: a row is one text whose fields,
// separated by '|', are the texts of the columns with ids 0, 1, 2...; rows compare by the field of
// the column sorted by.
//
// `call` members: addColumn ID "TITLE" WIDTH FLAGS (WIDTH -1: natural; FLAGS: COLUMN_* names
// joined by '|' or a number), appendRow "F0|F1|..." [disabled], removeItem INDEX,
// selectItem INDEX [notify], setCurrentRow INDEX (the inner list's),
// sortByColumn ID, toggleColumn INDEX (the header menu's entry),
// setPosition X Y.
// `query` getters: getColumnSize INDEX, getNaturalWidth INDEX, getArrowDir INDEX, getSortColumn,
// getDirection ID, getNumItems, getRowText ROW, getCurrentItem, getNextSelected INDEX,
// getRowHeight, tipShown, tipText, tipX, tipY, menuEntries.
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXMenuPane.h"
#include "widgets/FXQListView.h"

#include <sstream>

namespace {

// A row whose cells are the fields of its text.
class TkListRow : public FXQListViewItem {
public:
    TkListRow(const FXWString& text, FXQHeader* hdr) : FXQListViewItem(first_field(text), nullptr, nullptr, hdr) {
        FXint start = 0;
        for (;;) {
            const FXint bar = text.indexOf(u'|', start);
            fields.emplace_back(text.tempSubString(start, bar < 0 ? INT32_MAX : bar - start));
            if (bar < 0) break;
            start = bar + 1;
        }
    }
    FXbool getColumnText(FXint column, FXWString& text, FXint) override {
        text = field(column);
        return !text.isEmpty();
    }
    FXint compare(const FXQListViewItem* other, FXint column) override {
        auto* row = dynamic_cast<const TkListRow*>(other);
        return row ? ::compare(field(column), row->field(column)) : 1;
    }
    FXWString field(FXint column) const {
        return column >= 0 && column < FXint(fields.size()) ? fields[size_t(column)] : FXWString();
    }

private:
    static FXWString first_field(const FXWString& text) {
        const FXint bar = text.indexOf(u'|');
        return bar < 0 ? text : FXWString(text.tempSubString(0, bar));
    }
    std::vector<FXWString> fields;
};

FXWindow* make_list_view(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    FXObject* target = n.params.object("target");
    const FXSelector selector = FXSelector(n.params.integer("selector", 0));
    TkFrame f = tk_frame(n.params);
    return tk_make<FXQListView>(n, parent, target, selector, f.opts, f.x, f.y, f.w, f.h);
}

const TkWindowClass list_view_class{"FXQListView", make_list_view};
const TkOptionNames list_view_options{
    {"LISTVIEW_NOHEADER", LISTVIEW_NOHEADER}, {"LISTVIEW_STATICHEADER", LISTVIEW_STATICHEADER},
    {"LISTVIEW_NOSELECT", LISTVIEW_NOSELECT}, {"COLUMN_TEXT_CENTER", COLUMN_TEXT_CENTER},
    {"COLUMN_TEXT_RIGHT", COLUMN_TEXT_RIGHT}, {"COLUMN_ICON_CENTER", COLUMN_ICON_CENTER},
    {"COLUMN_ICON_RIGHT", COLUMN_ICON_RIGHT}, {"COLUMN_ICON_ABOVE", COLUMN_ICON_ABOVE},
    {"COLUMN_STRETCH", COLUMN_STRETCH},   {"COLUMN_NO_SHORTEN", COLUMN_NO_SHORTEN},
    {"COLUMN_SORTABLE", COLUMN_SORTABLE}, {"COLUMN_HIDDEN", COLUMN_HIDDEN},
    {"COLUMN_FIXED", COLUMN_FIXED},       {"COLUMN_NOMENU", COLUMN_NOMENU},
};

// Option names joined by '|', or a number.
bool flags_of(const std::string& text, FXuint& out) {
    FXint number = 0;
    if (tk_parse_int(text, number)) {
        out = FXuint(number);
        return true;
    }
    out = 0;
    std::stringstream in(text);
    std::string name;
    while (std::getline(in, name, '|')) {
        FXuint value = 0;
        if (!tk_option_value(name, value)) return false;
        out |= value;
    }
    return true;
}

std::string one_number(const TkCallArgs& a, FXint& out) {
    return a.size() == 1 && a.integer(0, out) ? std::string() : std::string("one number");
}

// A getter of one number argument.
TkClassMembers<FXQListView>::Query by_number(std::function<FXlong(FXQListView&, FXint)> get) {
    return [get](FXQListView& v, const TkCallArgs& a, TkValue& value) -> std::string {
        FXint i = 0;
        if (std::string e = one_number(a, i); !e.empty()) return e;
        value = get(v, i);
        return {};
    };
}

// A getter without arguments.
TkClassMembers<FXQListView>::Query plain(std::function<TkValue(FXQListView&)> get) {
    return [get](FXQListView& v, const TkCallArgs& a, TkValue& value) -> std::string {
        if (a.size() != 0) return "no arguments";
        value = get(v);
        return {};
    };
}

const TkClassMembers<FXQListView> list_view_members{
    {
        {"addColumn", [](FXQListView& v, const TkCallArgs& a) -> std::string {
             FXQColumnDescriptor column;
             if (a.size() != 4 || !a.integer(0, column.id) || !a.integer(2, column.width) ||
                 !flags_of(a.text(3), column.flags))
                 return "ID \"TITLE\" WIDTH FLAGS";
             column.title = a.wide(1);
             v.insertColumn(column);
             return {};
         }},
        {"appendRow", [](FXQListView& v, const TkCallArgs& a) -> std::string {
             if (a.size() < 1 || a.size() > 2 || (a.size() == 2 && a.text(1) != "disabled"))
                 return "\"F0|F1|...\" [disabled]";
             auto* row = new TkListRow(a.wide(0), v.getHeader());
             if (a.size() == 2) row->setEnabled(FALSE);
             v.appendItem(row);
             return {};
         }},
        {"removeItem", [](FXQListView& v, const TkCallArgs& a) -> std::string {
             FXint i = 0;
             if (std::string e = one_number(a, i); !e.empty()) return e;
             v.removeItem(i);
             return {};
         }},
        {"selectItem", [](FXQListView& v, const TkCallArgs& a) -> std::string {
             FXint i = 0;
             if (a.size() < 1 || a.size() > 2 || !a.integer(0, i)) return "INDEX [notify]";
             v.selectItem(i, a.size() == 2 && a.text(1) == "notify");
             return {};
         }},
        {"setCurrentRow", [](FXQListView& v, const TkCallArgs& a) -> std::string {
             FXint i = 0;
             if (std::string e = one_number(a, i); !e.empty()) return e;
             v.getList()->setCurrentItem(i);
             return {};
         }},
        {"sortByColumn", [](FXQListView& v, const TkCallArgs& a) -> std::string {
             FXint id = 0;
             if (std::string e = one_number(a, id); !e.empty()) return e;
             v.sortByColumn(v.findColumn(id));
             return {};
         }},
        {"toggleColumn", [](FXQListView& v, const TkCallArgs& a) -> std::string {
             FXint i = 0;
             if (std::string e = one_number(a, i); !e.empty()) return e;
             v.getHeader()->handle(v.getHeader(), FXSEL(SEL_COMMAND, FXQHeader::ID_COLUMN_FIRST + i), nullptr);
             return {};
         }},
        {"setPosition", [](FXQListView& v, const TkCallArgs& a) -> std::string {
             std::vector<FXint> xy;
             if (!a.integers(xy).empty() || xy.size() != 2) return "X Y";
             v.setPosition(xy[0], xy[1]);
             return {};
         }},
    },
    {
        {"getColumnSize", by_number([](FXQListView& v, FXint i) { return FXlong(v.getHeader()->getColumnSize(i)); })},
        {"getNaturalWidth", by_number([](FXQListView& v, FXint i) {
             const FXQColumnDescriptor* c = v.getHeader()->getColumn(i);
             return FXlong(c ? c->naturalWidth : -2);
         })},
        {"getArrowDir", by_number([](FXQListView& v, FXint i) { return FXlong(v.getHeader()->getArrowDir(i)); })},
        {"getDirection", by_number([](FXQListView& v, FXint id) {
             const FXQColumnDescriptor* c = v.findColumn(id);
             return FXlong(c ? c->direction : -2);
         })},
        {"getNextSelected", by_number([](FXQListView& v, FXint i) { return FXlong(v.getNextSelected(i)); })},
        {"getRowText", [](FXQListView& v, const TkCallArgs& a, TkValue& value) -> std::string {
             FXint i = 0;
             if (std::string e = one_number(a, i); !e.empty()) return e;
             auto* row = dynamic_cast<TkListRow*>(v.retrieveItem(i));
             if (!row) return "no row " + std::to_string(i);
             std::string text;
             for (FXint f = 0; !row->field(f).isEmpty(); f++) text += (f ? "|" : "") + utf8(row->field(f));
             value = text;
             return {};
         }},
        {"getSortColumn", plain([](FXQListView& v) { return TkValue(FXlong(v.getSortColumn())); })},
        {"getNumItems", plain([](FXQListView& v) { return TkValue(FXlong(v.getNumItems())); })},
        {"getCurrentItem", plain([](FXQListView& v) { return TkValue(FXlong(v.getList()->getCurrentItem())); })},
        {"getRowHeight", plain([](FXQListView& v) { return TkValue(FXlong(v.getRowHeight())); })},
        {"tipShown", plain([](FXQListView& v) { return TkValue(FXlong(v.getTooltip()->shown())); })},
        {"tipText", plain([](FXQListView& v) { return TkValue(utf8(v.getTooltip()->getText())); })},
        {"tipX", plain([](FXQListView& v) { return TkValue(FXlong(v.getTooltip()->getX())); })},
        {"tipY", plain([](FXQListView& v) { return TkValue(FXlong(v.getTooltip()->getY())); })},
        {"menuEntries", plain([](FXQListView& v) {
             FXWindow* menu = v.getHeader()->getPopupMenu();
             if (!menu) return TkValue(FXlong(-1));
             FXlong n = 0;
             for (FXWindow* child = menu->getFirst(); child; child = child->getNext()) n++;
             return TkValue(n);
         })},
    }};

// listparts VIEW HEADER LIST TOOLTIP: names the view's parts (the view owns them).
std::string run_listparts(TkScript& script, const TkArgs& args) {
    FXQListView* view = nullptr;
    if (std::string error = script.lookup(args, 0, view); !error.empty()) return error;
    if (args.size() != 4) return "wrong arguments";
    if (std::string error = script.add(args[1], view->getHeader(), false); !error.empty()) return error;
    if (std::string error = script.add(args[2], view->getList(), false); !error.empty()) return error;
    return script.add(args[3], view->getTooltip(), false);
}

const TkScriptRegistration listparts_command{"listparts", "VIEW HEADER LIST TOOLTIP", run_listparts};

} // namespace
