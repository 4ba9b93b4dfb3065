// Headers in `tk-driver run`'s class table:
//
//   new FXHeader NAME PARENT [opts= x= y= w= h= padLeft= padRight= padTop= padBottom=]
//       (opts: HEADER_BUTTON_ITEMS, HEADER_VERTICAL, HEADER_LIVE_RESIZE and the frame styles)
//   headericon NAME INDEX ICON|-     item INDEX shows the icon of the `icon` line (- for none)
//
// `call` members: appendItem "TEXT" [SIZE] [notify], prependItem "TEXT" [SIZE] [notify],
// insertItem INDEX "TEXT" [SIZE] [notify], replaceItem INDEX "TEXT" [SIZE] [notify],
// removeItem INDEX [notify], clearItems [notify], setItemText INDEX "TEXT", setItemSize INDEX SIZE,
// setArrowDir INDEX DIR (0 down, 1 up, 2 none), setHeaderStyle BITS.
// `query` getters: getNumItems, getItemText INDEX, getItemSize INDEX, getItemOffset INDEX,
// getItemAt COORD, getArrowDir INDEX, getActiveItem, isItemPressed INDEX, isResizing,
// getDefaultWidth, getDefaultHeight.
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXHeader.h"
#include "toolkit/FXIcon.h"

namespace {

FXWindow* make_header(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    const FXint pl = n.params.integer("padLeft", DEFAULT_PAD), pr = n.params.integer("padRight", DEFAULT_PAD);
    const FXint pt = n.params.integer("padTop", DEFAULT_PAD), pb = n.params.integer("padBottom", DEFAULT_PAD);
    return tk_make<FXHeader>(n, parent, nullptr, 0, f.opts, f.x, f.y, f.w, f.h, pl, pr, pt, pb);
}

// The arguments of an item operation: the words before a last `notify`, and whether it is there.
struct ItemArgs {
    size_t count;
    FXbool notify;
};
ItemArgs item_args(const TkCallArgs& a) {
    const bool notify = a.size() > 0 && a.text(a.size() - 1) == "notify";
    return {a.size() - (notify ? 1 : 0), notify};
}

// INDEX "TEXT" [SIZE] from argument `first` on (first 1 with an index, 0 without).
std::string text_and_size(const TkCallArgs& a, size_t first, size_t count, FXint& size) {
    size = 0;
    if (count < first + 1 || count > first + 2) return "\"TEXT\" [SIZE] [notify]";
    if (count == first + 2 && !a.integer(first + 1, size)) return "SIZE: a number";
    return {};
}

std::string index_of(const TkCallArgs& a, FXint& index) {
    return a.size() >= 1 && a.integer(0, index) ? std::string() : std::string("INDEX: a number");
}

// The item operations that take a text: [INDEX] "TEXT" [SIZE] [notify].
enum class Where { END, FRONT, INSERT, REPLACE };
TkClassMembers<FXHeader>::Call item_call(Where where) {
    return [where](FXHeader& h, const TkCallArgs& a) -> std::string {
        const ItemArgs ia = item_args(a);
        const bool indexed = where == Where::INSERT || where == Where::REPLACE;
        FXint index = where == Where::END ? h.getNumItems() : 0, size = 0;
        if (indexed)
            if (std::string e = index_of(a, index); !e.empty()) return e;
        if (std::string e = text_and_size(a, indexed ? 1 : 0, ia.count, size); !e.empty()) return e;
        const FXWString text = a.wide(indexed ? 1 : 0);
        if (where == Where::REPLACE)
            h.replaceItem(index, text, nullptr, size, nullptr, ia.notify);
        else
            h.insertItem(index, text, nullptr, size, nullptr, ia.notify);
        return {};
    };
}

// A call taking INDEX and one number.
TkClassMembers<FXHeader>::Call index_and_number(void (FXHeader::*set)(FXint, FXint)) {
    return [set](FXHeader& h, const TkCallArgs& a) -> std::string {
        std::vector<FXint> v;
        if (!a.integers(v).empty() || v.size() != 2) return "INDEX NUMBER";
        (h.*set)(v[0], v[1]);
        return {};
    };
}

// A getter of one index (or coordinate) argument.
template <typename R> TkClassMembers<FXHeader>::Query by_index(R (FXHeader::*get)(FXint) const) {
    return [get](FXHeader& h, const TkCallArgs& a, TkValue& v) -> std::string {
        FXint i = 0;
        if (a.size() != 1 || !a.integer(0, i)) return "one number";
        v = FXlong((h.*get)(i));
        return {};
    };
}

const TkClassMembers<FXHeader> header_members{
    {
        {"appendItem", item_call(Where::END)},
        {"prependItem", item_call(Where::FRONT)},
        {"insertItem", item_call(Where::INSERT)},
        {"replaceItem", item_call(Where::REPLACE)},
        {"removeItem", [](FXHeader& h, const TkCallArgs& a) -> std::string {
             ItemArgs ia = item_args(a);
             FXint index = 0;
             if (ia.count != 1 || !index_of(a, index).empty()) return "INDEX [notify]";
             h.removeItem(index, ia.notify);
             return {};
         }},
        {"clearItems", [](FXHeader& h, const TkCallArgs& a) -> std::string {
             ItemArgs ia = item_args(a);
             if (ia.count != 0) return "[notify]";
             h.clearItems(ia.notify);
             return {};
         }},
        {"setItemText", [](FXHeader& h, const TkCallArgs& a) -> std::string {
             FXint index = 0;
             if (a.size() != 2 || !index_of(a, index).empty()) return "INDEX \"TEXT\"";
             h.setItemText(index, a.wide(1));
             return {};
         }},
        {"setItemSize", index_and_number(&FXHeader::setItemSize)},
        {"setArrowDir", [](FXHeader& h, const TkCallArgs& a) -> std::string {
             std::vector<FXint> v;
             if (!a.integers(v).empty() || v.size() != 2) return "INDEX DIR";
             h.setArrowDir(v[0], FXuchar(v[1]));
             return {};
         }},
        {"setHeaderStyle", [](FXHeader& h, const TkCallArgs& a) -> std::string {
             FXint bits = 0;
             if (a.size() != 1 || !a.integer(0, bits)) return "BITS";
             h.setHeaderStyle(FXuint(bits));
             return {};
         }},
    },
    {
        {"getNumItems", [](FXHeader& h, const TkCallArgs&, TkValue& v) -> std::string {
             v = FXlong(h.getNumItems());
             return {};
         }},
        {"getItemText", [](FXHeader& h, const TkCallArgs& a, TkValue& v) -> std::string {
             FXint i = 0;
             if (a.size() != 1 || !a.integer(0, i)) return "one index";
             std::string text;
             h.getItemText(i).toUTF8String(text);
             v = text;
             return {};
         }},
        {"getItemSize", by_index(&FXHeader::getItemSize)},
        {"getItemOffset", by_index(&FXHeader::getItemOffset)},
        {"getItemAt", by_index(&FXHeader::getItemAt)},
        {"getArrowDir", by_index(&FXHeader::getArrowDir)},
        {"isItemPressed", by_index(&FXHeader::isItemPressed)},
        {"getActiveItem", [](FXHeader& h, const TkCallArgs&, TkValue& v) -> std::string {
             v = FXlong(h.getActiveItem());
             return {};
         }},
        {"isResizing", [](FXHeader& h, const TkCallArgs&, TkValue& v) -> std::string {
             v = FXlong(h.isResizing());
             return {};
         }},
        {"getDefaultWidth", [](FXHeader& h, const TkCallArgs&, TkValue& v) -> std::string {
             v = FXlong(h.getDefaultWidth());
             return {};
         }},
        {"getDefaultHeight", [](FXHeader& h, const TkCallArgs&, TkValue& v) -> std::string {
             v = FXlong(h.getDefaultHeight());
             return {};
         }},
    }};

std::string run_header_icon(TkScript& script, const TkArgs& args) {
    if (args.size() != 3) return "NAME INDEX ICON|-";
    FXHeader* header = nullptr;
    if (std::string error = script.lookup(args, 0, header); !error.empty()) return error;
    FXint index = 0;
    if (!tk_parse_int(args[1], index) || index < 0 || index >= header->getNumItems()) return "no item " + args[1];
    FXIcon* icon = nullptr;
    if (args[2] != "-")
        if (std::string error = script.lookup(args, 2, icon); !error.empty()) return error;
    header->setItemIcon(index, icon);
    return {};
}

const TkScriptRegistration header_icon_command{"headericon", "NAME INDEX ICON|-", run_header_icon};
const TkWindowClass header_class{"FXHeader", make_header};
const TkOptionNames header_options{
    {"HEADER_BUTTON_ITEMS", HEADER_BUTTON_ITEMS},
    {"HEADER_VERTICAL", HEADER_VERTICAL},
    {"HEADER_LIVE_RESIZE", HEADER_LIVE_RESIZE},
};

} // namespace
