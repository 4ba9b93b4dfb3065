// Lists in `tk-driver run`'s class table:
//
//   new FXList NAME PARENT [nvis=N opts= x= y= w= h=]      (opts: LIST_SELECT_* | LIST_AUTOSELECT)
//
// `call` members (a trailing NOTIFY of 1 sends the notices): appendItem "TEXT" [NOTIFY],
// prependItem "TEXT" [NOTIFY], insertItem I "TEXT" [NOTIFY], replaceItem I "TEXT" [NOTIFY],
// removeItem I [NOTIFY], clearItems [NOTIFY], setItemText I "TEXT", selectItem I [NOTIFY],
// deselectItem I [NOTIFY], toggleItem I [NOTIFY], extendSelection I [NOTIFY], killSelection
// [NOTIFY], setCurrentItem I [NOTIFY], setAnchorItem I, enableItem I, disableItem I,
// setItemDraggable I 0|1, makeItemVisible I, sortItems ascending|descending, setListStyle BITS,
// setNumVisible N, setHelpText "TEXT".
// `query` getters: numItems, current, anchor, extent, cursor, itemWidth, itemHeight, scrollY,
// isItemSelected I, isItemCurrent I, isItemEnabled I, isItemVisible I, itemAt Y, hitItem I X Y,
// itemText I, selected (the selected indexes as a text "1,3"), lookup (the type-ahead text),
// findItem "TEXT" START FLAGS.
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXList.h"

#include <string>

namespace {

// Lets a driver script build a list, change it and read its state back. A `call` or `query` finds
// its entry by name in the member table, where an adapter checks the words and converts them
// before the toolkit member runs. The adapters differ by argument shape: an index, a text, both,
// or one number, with an optional notify flag at the end for those that can send notices. An empty
// string returned means success; anything else is the error or usage text, and the list has then
// not been touched.
FXWindow* make_list(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    // nvis falls back to 0 when the script leaves it out. The null and 0 after it leave the list
    // without a message target.
    return tk_make<FXList>(n, parent, n.params.integer("nvis", 0), nullptr, 0, f.opts, f.x, f.y, f.w, f.h);
}

const TkWindowClass list_class{"FXList", make_list};
const TkOptionNames list_options{{"LIST_SELECT_EXTENDED", LIST_SELECT_EXTENDED},
                                 {"LIST_SELECT_SINGLE", LIST_SELECT_SINGLE},
                                 {"LIST_SELECT_BROWSE", LIST_SELECT_BROWSE},
                                 {"LIST_SELECT_MULTIPLE", LIST_SELECT_MULTIPLE},
                                 {"LIST_AUTOSELECT", LIST_AUTOSELECT}};

using Call = TkClassMembers<FXList>::Call;
using Query = TkClassMembers<FXList>::Query;

// The optional trailing notify flag after `fixed` arguments; false when the count is wrong.
bool notify_flag(const TkCallArgs& a, size_t fixed, FXbool& notify) {
    // With `fixed` 1, the words `2` give notify FALSE, `2 1` give TRUE, and `2 x` or `2 1 1` are
    // refused.
    FXint n = 0;
    if (a.size() == fixed) {
        notify = FALSE;
        return true;
    }
    // Arguments count from 0, so position `fixed` is the first word after the fixed ones. The size
    // test comes first, so that word exists when it is read.
    if (a.size() != fixed + 1 || !a.integer(fixed, n)) return false;
    notify = n != 0;
    return true;
}

// A member taking an index and an optional notify flag.
Call indexed(void (*act)(FXList&, FXint, FXbool)) {
    // The closure keeps its own copy of the function pointer and so outlives this function. Table
    // lambdas must capture nothing, or they would not convert to it.
    return [act](FXList& l, const TkCallArgs& a) -> std::string {
        FXint i = 0;
        FXbool notify = FALSE;
        // The test for at least one word must stay ahead of integer(0), which would otherwise read
        // a missing word; notify_flag then refuses too many.
        if (a.size() < 1 || !a.integer(0, i) || !notify_flag(a, 1, notify)) return "INDEX [NOTIFY]";
        act(l, i, notify);
        return {};
    };
}

// A member taking a text and an optional notify flag.
Call texted(void (*act)(FXList&, const FXWString&, FXbool)) {
    return [act](FXList& l, const TkCallArgs& a) -> std::string {
        FXbool notify = FALSE;
        // The text is always the first word, so `appendItem "1"` adds an item called 1 without
        // notices: with one word in all, notify_flag finds no flag.
        if (a.size() < 1 || !notify_flag(a, 1, notify)) return "\"TEXT\" [NOTIFY]";
        act(l, a.wide(0), notify);
        return {};
    };
}

// A member taking an index, a text and an optional notify flag.
Call indexed_text(void (*act)(FXList&, FXint, const FXWString&, FXbool)) {
    return [act](FXList& l, const TkCallArgs& a) -> std::string {
        FXint i = 0;
        FXbool notify = FALSE;
        // Two fixed words put the flag at position 2: `insertItem 0 "a" 1` inserts at index 0 and
        // sends notices.
        if (a.size() < 2 || !a.integer(0, i) || !notify_flag(a, 2, notify)) return "INDEX \"TEXT\" [NOTIFY]";
        act(l, i, a.wide(1), notify);
        return {};
    };
}

// A member taking one number.
Call numbered(void (*act)(FXList&, FXint)) {
    return [act](FXList& l, const TkCallArgs& a) -> std::string {
        FXint v = 0;
        // Takes exactly one word, so a trailing NOTIFY is refused here; the members that use this
        // adapter pass no flag on.
        if (a.size() != 1 || !a.integer(0, v)) return "one number";
        act(l, v);
        return {};
    };
}

// A getter without arguments.
Query plain(FXlong (*get)(FXList&)) {
    return [get](FXList& l, const TkCallArgs& a, TkValue& v) -> std::string {
        if (a.size() != 0) return "no arguments";
        // FXlong carries counts, indexes and pixel sizes alike, so one adapter serves all of them.
        v = get(l);
        return {};
    };
}

// A getter of one item.
Query of_item(FXlong (*get)(FXList&, FXint)) {
    return [get](FXList& l, const TkCallArgs& a, TkValue& v) -> std::string {
        FXint i = 0;
        if (a.size() != 1 || !a.integer(0, i)) return "one index";
        // The range is checked before the getter runs, so it can rely on an existing item. With
        // three items 0 to 2 pass and 3 gives "no item 3"; an empty list refuses every index.
        if (i < 0 || i >= l.getNumItems()) return "no item " + std::to_string(i);
        v = get(l, i);
        return {};
    };
}

// Calls come first, queries second, and the key is the word the script writes. A new member needs
// the adapter that matches its arguments, or its own lambda when none fits, as with clearItems,
// which has only the flag.
const TkClassMembers<FXList> list_members{
    {
        {"appendItem",
         texted([](FXList& l, const FXWString& t, FXbool n) { l.appendItem(t, nullptr, nullptr, n); })},
        {"prependItem",
         texted([](FXList& l, const FXWString& t, FXbool n) { l.prependItem(t, nullptr, nullptr, n); })},
        {"insertItem", indexed_text([](FXList& l, FXint i, const FXWString& t, FXbool n) {
             // The two nulls stand for the icon and the user data, so items made by a script carry
             // text only. The same holds for appending, prepending and replacing.
             l.insertItem(i, t, nullptr, nullptr, n);
         })},
        {"replaceItem", indexed_text([](FXList& l, FXint i, const FXWString& t, FXbool n) {
             l.replaceItem(i, t, nullptr, nullptr, n);
         })},
        {"setItemText",
         indexed_text([](FXList& l, FXint i, const FXWString& t, FXbool) { l.setItemText(i, t); })},
        {"removeItem", indexed([](FXList& l, FXint i, FXbool n) { l.removeItem(i, n); })},
        {"selectItem", indexed([](FXList& l, FXint i, FXbool n) { l.selectItem(i, n); })},
        {"deselectItem", indexed([](FXList& l, FXint i, FXbool n) { l.deselectItem(i, n); })},
        {"toggleItem", indexed([](FXList& l, FXint i, FXbool n) { l.toggleItem(i, n); })},
        {"extendSelection", indexed([](FXList& l, FXint i, FXbool n) { l.extendSelection(i, n); })},
        {"setCurrentItem", indexed([](FXList& l, FXint i, FXbool n) { l.setCurrentItem(i, n); })},
        {"clearItems",
         [](FXList& l, const TkCallArgs& a) -> std::string {
             FXbool notify = FALSE;
             // With no fixed words the flag is the first word, at position 0.
             if (!notify_flag(a, 0, notify)) return "[NOTIFY]";
             l.clearItems(notify);
             return {};
         }},
        {"killSelection",
         [](FXList& l, const TkCallArgs& a) -> std::string {
             FXbool notify = FALSE;
             if (!notify_flag(a, 0, notify)) return "[NOTIFY]";
             l.killSelection(notify);
             return {};
         }},
        {"setAnchorItem", numbered([](FXList& l, FXint i) { l.setAnchorItem(i); })},
        {"enableItem", numbered([](FXList& l, FXint i) { l.enableItem(i); })},
        {"disableItem", numbered([](FXList& l, FXint i) { l.disableItem(i); })},
        {"makeItemVisible", numbered([](FXList& l, FXint i) { l.makeItemVisible(i); })},
        {"setListStyle", numbered([](FXList& l, FXint s) { l.setListStyle(FXuint(s)); })},
        {"setNumVisible", numbered([](FXList& l, FXint n) { l.setNumVisible(n); })},
        {"setItemDraggable",
         [](FXList& l, const TkCallArgs& a) -> std::string {
             FXint i = 0, on = 0;
             // Both words must be numbers; any non-zero second one turns dragging on.
             if (a.size() != 2 || !a.integer(0, i) || !a.integer(1, on)) return "INDEX 0|1";
             l.retrieveItem(i)->setDraggable(on != 0);
             return {};
         }},
        {"sortItems",
         [](FXList& l, const TkCallArgs& a) -> std::string {
             // Lets just the two words through, so the choice below can treat everything but
             // "ascending" as descending.
             if (a.size() != 1 || (a.text(0) != "ascending" && a.text(0) != "descending"))
                 return "ascending|descending";
             // Must come before sortItems, which takes no order and uses the function set on the
             // list. The function stays set afterwards.
             l.setSortFunc(a.text(0) == "ascending" ? FXList::ascending : FXList::descending);
             l.sortItems();
             return {};
         }},
        {"setHelpText",
         [](FXList& l, const TkCallArgs& a) -> std::string {
             if (a.size() != 1) return "one text";
             l.setHelpText(a.wide(0));
             return {};
         }},
    },
    {
        {"numItems", plain([](FXList& l) { return FXlong(l.getNumItems()); })},
        {"current", plain([](FXList& l) { return FXlong(l.getCurrentItem()); })},
        {"anchor", plain([](FXList& l) { return FXlong(l.getAnchorItem()); })},
        {"extent", plain([](FXList& l) { return FXlong(l.getExtentItem()); })},
        {"cursor", plain([](FXList& l) { return FXlong(l.getCursorItem()); })},
        {"itemWidth", plain([](FXList& l) { return FXlong(l.getItemWidth()); })},
        {"itemHeight", plain([](FXList& l) { return FXlong(l.getItemHeight()); })},
        {"scrollY", plain([](FXList& l) {
             // getPosition hands back both coordinates through its arguments; x is needed for the
             // call and then dropped.
             FXint x = 0, y = 0;
             l.getPosition(x, y);
             return FXlong(y);
         })},
        {"isItemSelected", of_item([](FXList& l, FXint i) { return FXlong(l.isItemSelected(i)); })},
        {"isItemCurrent", of_item([](FXList& l, FXint i) { return FXlong(l.isItemCurrent(i)); })},
        {"isItemEnabled", of_item([](FXList& l, FXint i) { return FXlong(l.isItemEnabled(i)); })},
        {"isItemVisible", of_item([](FXList& l, FXint i) { return FXlong(l.isItemVisible(i)); })},
        {"itemText",
         [](FXList& l, const TkCallArgs& a, TkValue& v) -> std::string {
             FXint i = 0;
             if (a.size() != 1 || !a.integer(0, i)) return "one index";
             // Repeats the range check of of_item, whose getters return a number and so cannot
             // serve a text.
             if (i < 0 || i >= l.getNumItems()) return "no item " + std::to_string(i);
             v = utf8(l.getItemText(i));
             return {};
         }},
        {"itemAt",
         [](FXList& l, const TkCallArgs& a, TkValue& v) -> std::string {
             FXint y = 0;
             if (a.size() != 1 || !a.integer(0, y)) return "one y";
             // The script gives only y; x is fixed at 0.
             v = FXlong(l.getItemAt(0, y));
             return {};
         }},
        {"hitItem",
         [](FXList& l, const TkCallArgs& a, TkValue& v) -> std::string {
             std::vector<FXint> n;
             // integers returns an error text when a word is no number. That text is replaced by
             // the usage line, and the size test makes n[0] to n[2] valid.
             if (!a.integers(n).empty() || n.size() != 3) return "INDEX X Y";
             v = FXlong(l.hitItem(n[0], n[1], n[2]));
             return {};
         }},
        {"selected",
         [](FXList& l, const TkCallArgs& a, TkValue& v) -> std::string {
             if (a.size() != 0) return "no arguments";
             std::string out;
             for (FXint i = 0; i < l.getNumItems(); i++)
                 if (l.isItemSelected(i)) out += (out.empty() ? "" : ",") + std::to_string(i);
             v = out;
             return {};
         }},
        {"lookup",
         [](FXList& l, const TkCallArgs& a, TkValue& v) -> std::string {
             if (a.size() != 0) return "no arguments";
             v = utf8(l.getLookupText());
             return {};
         }},
        {"findItem",
         [](FXList& l, const TkCallArgs& a, TkValue& v) -> std::string {
             FXint start = 0, flags = 0;
             // The text is word 0, so the numbers start at position 1. FLAGS is one number holding
             // the combined bits, not option names.
             if (a.size() != 3 || !a.integer(1, start) || !a.integer(2, flags)) return "\"TEXT\" START FLAGS";
             v = FXlong(l.findItem(a.wide(0), start, FXuint(flags)));
             return {};
         }},
    }};

} // namespace
