// Tree lists in `tk-driver run`'s class table, and the lines that build, change and read them.
//
//   new FXTreeList NAME PARENT [nvis=N] [opts=TREELIST_...|...] [x= y= w= h=] [target= selector=]
//
// Items are addressed by a path of indices from the roots: "0" is the first root item, "0.2" its
// third child, "1.0.1" the second child of the first child of the second root; "-" is no item
// (the roots as parent, no current item, no start of a search). Texts are quoted ("Local disk").
//
//   tree NAME add PARENT TEXT        addItemLast (PARENT "-": a root item), notifying
//   tree NAME first PARENT TEXT      addItemFirst, notifying
//   tree NAME after|before PATH TEXT addItemAfter / addItemBefore, notifying
//   tree NAME remove PATH            removeItem, notifying
//   tree NAME clear                  clearItems, notifying
//   tree NAME move PATH PARENT       reparentItem; prints {"tree":NAME,"op":"move","result":0|1}
//   tree NAME OP PATH                OP one of select deselect toggle extend expand collapse
//                                    expandall open close enable disable visible, notifying where
//                                    the member takes it; prints {"tree":NAME,"op":OP,"result":R}
//   tree NAME current PATH|-         setCurrentItem, notifying
//   tree NAME anchor PATH|-          setAnchorItem
//   tree NAME kill                   killSelection, notifying
//   tree NAME hasitems PATH 0|1      sets or clears the has-items bit and repaints the item's box
//   tree NAME draggable PATH 0|1
//   tree NAME text PATH TEXT         setItemText
//   tree NAME sort [PATH]            sortItems, or sortChildItems of PATH
//   tree NAME order up|down|none     the sort function: ascendingCase, descendingCase or none
//   tree NAME find TEXT PATH|- FLAGS findItem (FLAGS a number); prints {"tree":NAME,"found":PATH|null}
//   tree NAME style FLAGS            setListStyle (option names joined by '|', or a number)
//   tree NAME indent N               setIndent
//   tree NAME dump                   prints {"tree":NAME,"current":P,"anchor":P,"items":[{"path":P,
//                                    "text":T,"state":S,"x":X,"y":Y},...]} over the whole tree in
//                                    pre-order (P null for none)
//   tree NAME marks                  prints {"tree":NAME,"current":P,"anchor":P,"selected":[P,...],
//                                    "expanded":[P,...]} (items of the whole tree, in pre-order)
//
// `call` members of FXTreeList (items by path, texts quoted, notifying where the member can):
//   addItemFirst|addItemLast PARENT TEXT, addItemAfter|addItemBefore PATH TEXT, removeItem PATH,
//   removeItems FROM TO, clearItems, reparentItem PATH PARENT, setItemText PATH TEXT, selectItem,
//   deselectItem, toggleItem, extendSelection, openItem, closeItem, expandTree, collapseTree,
//   expandTreeRecursive, enableItem, disableItem, makeItemVisible, sortChildItems (each PATH),
//   setCurrentItem PATH|-, setAnchorItem PATH|-, killSelection, sortItems, setIndent N,
//   setListStyle N, setNumVisible N
// `query` getters: getNumItems, getCurrentItem, getAnchorItem (a path, "-" for none),
//   getItemText PATH, isItemSelected|isItemExpanded|isItemVisible|isItemEnabled|isItemOpen|
//   isItemLeaf PATH, hitItem PATH X Y, getItemAt X Y (a path), findItem TEXT PATH|- FLAGS (a path),
//   getIndent, getListStyle, getContentWidth, getContentHeight
//   treetarget NAME TREE [SEL_TYPE...]  an object printing {"target":NAME,"message":"SEL_...",
//                                    "item":P} for each message the tree sends it (key and pointer
//                                    messages with "item":null); answers 1 to the listed types
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_query.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXTreeList.h"

#include <string>
#include <vector>

namespace {

// Called for `new FXTreeList`. Without a composite parent it gives null and builds nothing.
FXWindow* make_tree_list(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    // An opts= parameter replaces the default style as a whole, so a script that passes only
    // layout options gets none of the TREELIST_NORMAL bits unless it names them too.
    if (!n.params.has("opts")) f.opts = TREELIST_NORMAL;
    // The target and selector are set by `new` itself.
    return tk_make<FXTreeList>(n, parent, n.params.integer("nvis", 0), nullptr, 0, f.opts, f.x, f.y, f.w, f.h);
}

// Ties the class name a script writes after `new` to the function that builds the widget.
const TkWindowClass tree_list_class{"FXTreeList", make_tree_list};

// The spellings accepted for tree styles. Each name must match its constant exactly, because
// scripts are matched by the text and the widget receives the value.
const TkOptionNames tree_options{
    {"TREELIST_SELECT_NONE", TREELIST_SELECT_NONE},
    {"TREELIST_SELECT_EXTENDED", TREELIST_SELECT_EXTENDED},
    {"TREELIST_SELECT_SINGLE", TREELIST_SELECT_SINGLE},
    {"TREELIST_SELECT_BROWSE", TREELIST_SELECT_BROWSE},
    {"TREELIST_SELECT_MULTIPLE", TREELIST_SELECT_MULTIPLE},
    {"TREELIST_AUTOSELECT", TREELIST_AUTOSELECT},
    {"TREELIST_SHOWS_LINES", TREELIST_SHOWS_LINES},
    {"TREELIST_SHOWS_BOXES", TREELIST_SHOWS_BOXES},
    {"TREELIST_ROOT_BOXES", TREELIST_ROOT_BOXES},
};

// "0.2.1" -> the item; "-" -> null with ok. False when the path names no item.
bool item_at(FXTreeList* tree, const std::string& path, FXTreeItem*& item) {
    // Cleared first so that "-" yields null. After a failure further down the path the item may
    // still hold an ancestor, as with "0.x", so callers must go by the return value and not by the
    // pointer.
    item = nullptr;
    if (path == "-") return true;
    size_t at = 0;
    FXTreeItem* level = tree->getFirstItem();
    // One round for each part of the path. For "0.2" the first round takes the first root and sets
    // level to its first child, and the second walks two siblings on from there. The <= lets a
    // path ending in a dot come round once more with an empty part, which goes to tk_parse_int
    // like the others.
    while (at <= path.size()) {
        size_t dot = path.find('.', at);
        std::string part = path.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        FXint index;
        if (!tk_parse_int(part, index) || index < 0) return false;
        item = level;
        // Stops at the end of the sibling list, so an index that is too large ends with null and
        // is reported as no item.
        for (FXint i = 0; item && i < index; ++i) item = item->getNext();
        if (!item) return false;
        if (dot == std::string::npos) return true;
        level = item->getFirst();
        at = dot + 1;
    }
    return false;
}

std::string path_of(const FXTreeItem* item) {
    // The result is a finished JSON value, either the bare word null or a path with its quotes, so
    // callers insert it into their output without quoting it again.
    if (!item) return "null";
    std::string path;
    // Climbs from the item to its root and puts each level's index in front of what is already
    // there. The second child of the first child of the second root grows as "1", "0.1", "1.0.1".
    // The index is the number of earlier siblings, so inserting, removing or sorting siblings
    // changes the paths of items that were not touched themselves.
    for (const FXTreeItem* i = item; i; i = i->getParent()) {
        int index = 0;
        for (const FXTreeItem* s = i->getPrev(); s; s = s->getPrev()) ++index;
        path = std::to_string(index) + (path.empty() ? "" : "." + path);
    }
    return "\"" + path + "\"";
}

// Reads a text at index and leaves index behind it, which is how `find` knows where its path and
// flags begin. A text without quotes is a single argument, so one with spaces needs the quotes.
// Returns an error message, or an empty string on success.
std::string text_at(const TkArgs& args, size_t& index, FXWString& text) {
    std::string utf8;
    if (!tk_quoted_text(args, index, utf8)) {
        if (index >= args.size()) return "missing TEXT";
        utf8 = args[index++];
    }
    text = FXWString(utf8.c_str(), "UTF-8");
    return {};
}

std::string dump(const std::string& name, FXTreeList* tree) {
    std::string out = "{\"tree\":" + tk_json_string(name) + ",\"current\":" + path_of(tree->getCurrentItem()) +
                      ",\"anchor\":" + path_of(tree->getAnchorItem()) + ",\"items\":[";
    bool firstOne = true;
    // getBelow goes on to children and following siblings whether or not their parents are
    // expanded, so collapsed branches are listed as well.
    for (FXTreeItem* i = tree->getFirstItem(); i; i = i->getBelow()) {
        if (!firstOne) out += ",";
        firstOne = false;
        // The state is printed as the raw number of its bits, so an expected output has to change
        // with any bit that is set or cleared, not just the selection.
        out += "{\"path\":" + path_of(i) + ",\"text\":" + tk_json_string(i->getText()) +
               ",\"state\":" + std::to_string(i->getState()) + ",\"x\":" + std::to_string(i->getX()) +
               ",\"y\":" + std::to_string(i->getY()) + "}";
    }
    return out + "]}";
}

std::string marks(const std::string& name, FXTreeList* tree) {
    std::string selected, expanded;
    // One walk fills both lists, so each keeps the pre-order of the tree, and an item that is both
    // selected and expanded appears in both.
    for (FXTreeItem* i = tree->getFirstItem(); i; i = i->getBelow()) {
        if (i->isSelected()) selected += (selected.empty() ? "" : ",") + path_of(i);
        if (i->isExpanded()) expanded += (expanded.empty() ? "" : ",") + path_of(i);
    }
    return "{\"tree\":" + tk_json_string(name) + ",\"current\":" + path_of(tree->getCurrentItem()) +
           ",\"anchor\":" + path_of(tree->getAnchorItem()) + ",\"selected\":[" + selected + "],\"expanded\":[" +
           expanded + "]}";
}

std::string result(TkScript& script, const std::string& name, const std::string& op, long value) {
    // Prints the answer of an operation and returns the empty string that means success, so
    // run_tree can end with `return result(...)`. An answer of 0 is therefore output for the test
    // to compare and not a script error.
    script.print("{\"tree\":" + tk_json_string(name) + ",\"op\":" + tk_json_string(op) +
                 ",\"result\":" + std::to_string(value) + "}");
    return {};
}

// The members that take one item and answer a value.
long item_op(FXTreeList* tree, const std::string& op, FXTreeItem* item, bool& known) {
    // Assumed until the list of names runs out. The caller needs it because the 0 returned for an
    // unknown name looks the same as a member that answered FALSE.
    known = true;
    if (op == "select") return tree->selectItem(item, TRUE);
    if (op == "deselect") return tree->deselectItem(item, TRUE);
    if (op == "toggle") return tree->toggleItem(item, TRUE);
    if (op == "extend") return tree->extendSelection(item, TRUE);
    if (op == "expand") return tree->expandTree(item, TRUE);
    if (op == "collapse") return tree->collapseTree(item, TRUE);
    if (op == "expandall") return tree->expandTreeRecursive(item, TRUE);
    if (op == "open") return tree->openItem(item, TRUE);
    if (op == "close") return tree->closeItem(item, TRUE);
    // enableItem and disableItem are called without a notify argument, unlike the members above.
    if (op == "enable") return tree->enableItem(item);
    if (op == "disable") return tree->disableItem(item);
    // Only asks whether the item is visible. To bring it into view a script uses `call` with
    // makeItemVisible.
    if (op == "visible") return tree->isItemVisible(item);
    known = false;
    return 0;
}

// Makes one item for the four adding operations. For `add` and `first` the item is the parent and
// null stands for the root level; for `after` and `before` it is the neighbour and has to exist.
std::string add_item(FXTreeList* tree, const std::string& op, FXTreeItem* at, const FXWString& text) {
    FXTreeItem* made = nullptr;
    if (op == "add") made = tree->addItemLast(at, text, nullptr, nullptr, nullptr, TRUE);
    if (op == "first") made = tree->addItemFirst(at, text, nullptr, nullptr, nullptr, TRUE);
    // Placed after the two parent forms, which accept null, and before the two sibling forms,
    // which must not be called with it.
    if (!at && (op == "after" || op == "before")) return "needs an item";
    if (op == "after") made = tree->addItemAfter(at, text, nullptr, nullptr, nullptr, TRUE);
    if (op == "before") made = tree->addItemBefore(at, text, nullptr, nullptr, nullptr, TRUE);
    // A null from the tree becomes an error of the script line, so a failed insertion can't go
    // unnoticed in a later dump.
    return made ? std::string() : "refused";
}

// Runs one `tree` line. The returned string is the error message, and an empty one means the line
// succeeded. The order of the steps matters: the tree is looked up, then the path, then come the
// operations that need no path, and last those that do.
std::string run_tree(TkScript& script, const TkArgs& args) {
    FXTreeList* tree = nullptr;
    if (std::string error = script.lookup(args, 0, tree); !error.empty()) return error;
    if (args.size() < 2) return "missing OP";
    const std::string& name = args[0];
    const std::string& op = args[1];
    FXTreeItem* item = nullptr;
    // Resolves the path once for all operations that take one. The four names excluded here have a
    // text, a number or a word in that place, which would fail as a path. "-" passes with a null
    // item, so this check alone does not prove that there is an item.
    if (args.size() > 2 && op != "find" && op != "style" && op != "indent" && op != "order" &&
        !item_at(tree, args[2], item))
        return "no item " + args[2];
    // Refuses "-" for operations that have to act on a real item. It reads item by reference, so
    // it sees what item_at stored above.
    auto needItem = [&]() -> std::string { return item ? std::string() : "needs an item"; };

    if (op == "dump") {
        script.print(dump(name, tree));
        return {};
    }
    if (op == "marks") {
        script.print(marks(name, tree));
        return {};
    }
    if (op == "clear") {
        tree->clearItems(TRUE);
        return {};
    }
    if (op == "kill") return result(script, name, op, tree->killSelection(TRUE));
    // Stands after dump, marks, clear and kill, which work on the whole tree, and guards each use
    // of args[2] below. `sort` is let through because it may come without a path.
    if (args.size() < 3 && op != "sort") return "missing PATH";
    if (op == "add" || op == "first" || op == "after" || op == "before") {
        // The text follows NAME, OP and PATH, so it starts at argument 3.
        size_t at = 3;
        FXWString text;
        if (std::string error = text_at(args, at, text); !error.empty()) return error;
        return add_item(tree, op, item, text);
    }
    if (op == "remove") {
        if (std::string e = needItem(); !e.empty()) return e;
        tree->removeItem(item, TRUE);
        return {};
    }
    if (op == "move") {
        FXTreeItem* father = nullptr;
        // The new parent may be "-", which leaves father null for the root level; a missing or
        // unknown parent ends the line before anything is moved. Both paths are resolved against
        // the tree as it stands before the move.
        if (args.size() < 4 || !item_at(tree, args[3], father)) return "no parent";
        if (std::string e = needItem(); !e.empty()) return e;
        // A refused move prints a result of 0 and the script goes on, while reparentItem through
        // `call` turns the same refusal into an error.
        return result(script, name, op, tree->reparentItem(item, father));
    }
    if (op == "current") {
        // With "-" the item is null, and the tree is left with no current item.
        tree->setCurrentItem(item, TRUE);
        return {};
    }
    if (op == "anchor") {
        tree->setAnchorItem(item);
        return {};
    }
    if (op == "hasitems" || op == "draggable") {
        if (std::string e = needItem(); !e.empty()) return e;
        FXint on;
        // Any integer is accepted and anything but 0 counts as 1.
        if (args.size() < 4 || !tk_parse_int(args[3], on)) return "0 or 1";
        if (op == "hasitems") {
            item->setHasItems(on != 0);
            // The bit is set on the item itself, which leaves the window as it was, so the tree
            // has to be told to repaint the item for its box to appear or vanish. The draggable
            // bit below asks for no repaint.
            tree->updateItem(item, TRUE);
        } else {
            item->setDraggable(on != 0);
        }
        return {};
    }
    if (op == "text") {
        if (std::string e = needItem(); !e.empty()) return e;
        size_t at = 3;
        FXWString text;
        if (std::string error = text_at(args, at, text); !error.empty()) return error;
        tree->setItemText(item, text);
        return {};
    }
    if (op == "sort") {
        // Both `sort` alone and `sort -` leave the item null and sort the roots. With a path only
        // the children of that item are sorted.
        if (item)
            tree->sortChildItems(item);
        else
            tree->sortItems();
        return {};
    }
    if (op == "order") {
        // Only installs the function. The items keep their order here until a `sort` line follows.
        if (args[2] == "up")
            tree->setSortFunc(FXTreeList::ascendingCase);
        else if (args[2] == "down")
            tree->setSortFunc(FXTreeList::descendingCase);
        else if (args[2] == "none")
            tree->setSortFunc(nullptr);
        else
            return "up, down or none";
        return {};
    }
    if (op == "find") {
        // In this operation the text comes before the path, so it starts at argument 2 and text_at
        // moves the position on to the path.
        size_t at = 2;
        FXWString text;
        if (std::string error = text_at(args, at, text); !error.empty()) return error;
        FXTreeItem* start = nullptr;
        FXint searchFlags;
        // The count is tested first so that the two reads after it stay inside the arguments. With
        // the text in argument 2, the path is argument 3 and the flags are argument 4, which takes
        // five arguments in all.
        if (at + 1 >= args.size() || !item_at(tree, args[at], start) || !tk_parse_int(args[at + 1], searchFlags))
            return "find TEXT PATH FLAGS";
        script.print("{\"tree\":" + tk_json_string(name) + ",\"found\":" +
                     path_of(tree->findItem(text, start, FXuint(searchFlags))) + "}");
        return {};
    }
    if (op == "style" || op == "indent") {
        // Both operations share this parser. The value is built up from 0, so a list of names
        // gives the complete new style and is not added to the one the tree has.
        FXuint value = 0;
        FXint number;
        // A plain number is tried first, and only text that isn't one is split into names.
        if (tk_parse_int(args[2], number)) {
            value = FXuint(number);
        } else {
            size_t from = 0;
            while (from <= args[2].size()) {
                size_t bar = args[2].find('|', from);
                FXuint one;
                // For the last name bar is npos, and the huge count that bar - from then gives
                // makes substr take the rest of the string. In
                // "TREELIST_SHOWS_LINES|TREELIST_SHOWS_BOXES" the first bar is at 20, so the
                // second name is read from 21. One unknown name rejects the whole list before the
                // tree is changed.
                if (!tk_option_value(args[2].substr(from, bar - from), one)) return "unknown option";
                value |= one;
                if (bar == std::string::npos) break;
                from = bar + 1;
            }
        }
        if (op == "style")
            tree->setListStyle(value);
        else
            tree->setIndent(FXint(value));
        return {};
    }
    bool known = false;
    // Unknown operations get this far as well, so a misspelt name with "-" is answered with the
    // missing item, and only one with a valid path is reported as unknown.
    if (std::string e = needItem(); !e.empty()) return e;
    long value = item_op(tree, op, item, known);
    if (!known) return "unknown OP " + op;
    return result(script, name, op, value);
}

// Registers the word `tree` with its usage text and the function that runs it.
const TkScriptRegistration tree_command{"tree", "NAME OP [PATH|-] [TEXT] [...]", run_tree};

// The names of the item messages, which the driver's own table leaves as numbers.
std::string message_name(FXuint type) {
    // Indexed by the distance from SEL_DESELECTED, so the names must stay in the order of the
    // message constants with none left out. A constant added between SEL_DESELECTED and
    // SEL_DRAGGED needs its name at the same place here, or the later ones are printed wrongly.
    static const char* const names[] = {"SEL_DESELECTED", "SEL_SELECTED", "SEL_INSERTED", "SEL_REPLACED",
                                        "SEL_DELETED",    "SEL_OPENED",   "SEL_CLOSED",   "SEL_EXPANDED",
                                        "SEL_COLLAPSED",  "SEL_BEGINDRAG", "SEL_ENDDRAG", "SEL_DRAGGED"};
    if (type >= SEL_DESELECTED && type <= SEL_DRAGGED) return names[type - SEL_DESELECTED];
    return tk_message_name(type);
}

// Prints what a tree sends it, with the item's path.
class TreeTarget : public FXObject {
public:
    // Keeps the script by reference, so the script must outlive the target. The types in takes are
    // those the target will claim to have handled.
    TreeTarget(TkScript& script, std::string name, FXTreeList* tree, std::vector<FXuint> takes)
        : script_(script), name_(std::move(name)), tree_(tree), takes_(std::move(takes)) {}
    long handle(FXObject* sender, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        // Update requests are dropped without a line, since they would mix with the messages a
        // test is after, and so is whatever comes from a sender other than the watched tree.
        if (type == SEL_UPDATE || sender != tree_.get()) return 0;
        std::string item = "null";
        // Only these types are taken to carry an item in data. The wheel and verify messages lie
        // inside the numeric range but bring something else, and casting that to an item would
        // send path_of through unrelated memory. Their lines, like those of types outside the
        // range, say null.
        if (type == SEL_COMMAND ||
            (type >= SEL_CLICKED && type <= SEL_COLLAPSED && type != SEL_MOUSEWHEEL && type != SEL_VERIFY))
            item = path_of(static_cast<FXTreeItem*>(data));
        script_.print("{\"target\":" + tk_json_string(name_) + ",\"message\":" +
                      tk_json_string(message_name(type)) + ",\"item\":" + item + "}");
        // Runs after the line is printed, so messages the target declines are shown too. The
        // answer 1 tells the tree that the message was handled.
        for (FXuint t : takes_)
            if (t == type) return 1;
        return 0;
    }

private:
    TkScript& script_;
    std::string name_;
    // Used only to compare with the sender and never to reach into the tree.
    FXLiveRef<FXTreeList> tree_;
    std::vector<FXuint> takes_;
};

std::string run_tree_target(TkScript& script, const TkArgs& args) {
    if (args.size() < 2) return "NAME TREE [SEL_TYPE...]";
    FXTreeList* tree = nullptr;
    if (std::string error = script.lookup(args, 1, tree); !error.empty()) return error;
    std::vector<FXuint> takes;
    for (size_t i = 2; i < args.size(); ++i) {
        FXuint type = 0;
        // Finds the number for a name by asking message_name for each type from 1 to 99, so a
        // script spells the types just as the target prints them. 0 stands for not found, which is
        // why the search starts at 1, and the first match ends it.
        for (FXuint t = 1; t < 100 && !type; ++t)
            if (message_name(t) == args[i]) type = t;
        if (!type) return "unknown message type " + args[i];
        takes.push_back(type);
    }
    auto* target = new TreeTarget(script, args[0], tree, takes);
    // The target is given to the script before the tree learns of it. If the name is refused the
    // target is deleted here, and the tree still has its former target instead of a pointer to a
    // deleted one.
    if (std::string error = script.add(args[0], target); !error.empty()) {
        delete target;
        return error;
    }
    tree->setTarget(target);
    return {};
}

const TkScriptRegistration tree_target_command{"treetarget", "NAME TREE [SEL_TYPE...]", run_tree_target};

// ---------------------------------------------------------------------------------------------
// call and query

std::string plain_path(const FXTreeItem* item) {
    // Takes the quotes off for `query`, where the value is a string already. No item becomes "-",
    // the same notation the arguments use, so an answer can be passed back as a path.
    std::string quoted = path_of(item);
    return item ? quoted.substr(1, quoted.size() - 2) : "-";
}

// The argument i as an item path; "-" is null.
std::string arg_item(FXTreeList& t, const TkCallArgs& a, size_t i, FXTreeItem*& item) {
    // Each member below that takes a path reads it through here. A null item with an empty message
    // means "-" was given, and whether that is allowed is left to the caller.
    if (i >= a.size()) return "missing PATH";
    if (!item_at(&t, a.text(i), item)) return "no item " + a.text(i);
    return {};
}

using ItemCall = FXbool (FXTreeList::*)(FXTreeItem*, FXbool);
using ItemQuery = FXbool (FXTreeList::*)(const FXTreeItem*) const;
using TreeCall = TkClassMembers<FXTreeList>::Call;
using TreeQuery = TkClassMembers<FXTreeList>::Query;

// Runs act on the item the first argument names.
template <typename Act> std::string with_item(FXTreeList& t, const TkCallArgs& a, Act act) {
    // For members whose signature doesn't fit on_item, such as enableItem, which is called with
    // the item alone. Act runs only when there is an item, and what it returns is ignored.
    FXTreeItem* item = nullptr;
    if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
    if (!item) return "needs an item";
    act(item);
    return {};
}

// Turns a member that takes an item and a notify flag into an entry for `call`, passing TRUE so
// that the target hears of the change. The member's answer is dropped; a test that needs it uses
// the `tree` command, which prints it.
TreeCall on_item(ItemCall member) {
    // The member pointer is captured by value because the returned function is kept in the table
    // long after on_item has returned.
    return [member](FXTreeList& t, const TkCallArgs& a) -> std::string {
        FXTreeItem* item = nullptr;
        if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
        if (!item) return "needs an item";
        (t.*member)(item, TRUE);
        return {};
    };
}

TreeQuery item_is(ItemQuery member) {
    return [member](FXTreeList& t, const TkCallArgs& a, TkValue& v) -> std::string {
        FXTreeItem* item = nullptr;
        if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
        if (!item) return "needs an item";
        // Widened to FXlong so that the yes or no is stored as a number.
        v = FXlong((t.*member)(item));
        return {};
    };
}

// Wraps the four inserting members, which share one signature. needsItem is false where the path
// names a parent, since "-" then means the root level, and true where it names a sibling.
TreeCall adder(FXTreeItem* (FXTreeList::*member)(FXTreeItem*, const FXWString&, FXIcon*, FXIcon*, void*, FXbool),
               bool needsItem) {
    return [member, needsItem](FXTreeList& t, const TkCallArgs& a) -> std::string {
        FXTreeItem* item = nullptr;
        if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
        if (a.size() != 2) return "PATH TEXT";
        if (needsItem && !item) return "needs an item";
        // The two icons and the data pointer stay null. The new item itself isn't reported, only
        // whether there is one.
        return (t.*member)(item, a.wide(1), nullptr, nullptr, nullptr, TRUE) ? std::string() : "refused";
    };
}

TreeCall number(void (FXTreeList::*member)(FXint)) {
    return [member](FXTreeList& t, const TkCallArgs& a) -> std::string {
        FXint n;
        // Exactly one argument is accepted, so a surplus one is an error and is not silently
        // ignored.
        if (a.size() != 1 || !a.integer(0, n)) return "one number";
        (t.*member)(n);
        return {};
    };
}

// Takes a plain function pointer, to which a lambda converts only if it captures nothing and
// returns exactly FXlong. That is why the getters in the table cast their results.
TreeQuery value(FXlong (*get)(FXTreeList&)) {
    return [get](FXTreeList& t, const TkCallArgs&, TkValue& v) -> std::string {
        v = get(t);
        return {};
    };
}

// The first list serves `call` and the second `query`. An entry returns an empty string on success
// or the message for the script, and a query also stores its answer in v.
const TkClassMembers<FXTreeList> tree_members{
    {
        {"addItemFirst", adder(&FXTreeList::addItemFirst, false)},
        {"addItemLast", adder(&FXTreeList::addItemLast, false)},
        {"addItemAfter", adder(&FXTreeList::addItemAfter, true)},
        {"addItemBefore", adder(&FXTreeList::addItemBefore, true)},
        {"removeItem", [](FXTreeList& t, const TkCallArgs& a) -> std::string {
             FXTreeItem* item = nullptr;
             if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
             t.removeItem(item, TRUE);
             return {};
         }},
        {"removeItems", [](FXTreeList& t, const TkCallArgs& a) -> std::string {
             // Both ends are resolved before anything is removed, because removal shifts the
             // indices of the siblings that follow.
             FXTreeItem *from = nullptr, *to = nullptr;
             if (std::string e = arg_item(t, a, 0, from); !e.empty()) return e;
             if (std::string e = arg_item(t, a, 1, to); !e.empty()) return e;
             t.removeItems(from, to, TRUE);
             return {};
         }},
        {"clearItems", [](FXTreeList& t, const TkCallArgs&) -> std::string {
             t.clearItems(TRUE);
             return {};
         }},
        {"reparentItem", [](FXTreeList& t, const TkCallArgs& a) -> std::string {
             FXTreeItem *item = nullptr, *father = nullptr;
             if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
             if (std::string e = arg_item(t, a, 1, father); !e.empty()) return e;
             // Only the item has to exist. A father of "-" stays null and moves the item to the
             // root level.
             if (!item) return "needs an item";
             return t.reparentItem(item, father) ? std::string() : "refused";
         }},
        {"setItemText", [](FXTreeList& t, const TkCallArgs& a) -> std::string {
             FXTreeItem* item = nullptr;
             if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
             // One message covers both a "-" path and a wrong number of arguments.
             if (!item || a.size() != 2) return "PATH TEXT";
             t.setItemText(item, a.wide(1));
             return {};
         }},
        {"selectItem", on_item(&FXTreeList::selectItem)},
        {"deselectItem", on_item(&FXTreeList::deselectItem)},
        {"toggleItem", on_item(&FXTreeList::toggleItem)},
        {"extendSelection", on_item(&FXTreeList::extendSelection)},
        {"openItem", on_item(&FXTreeList::openItem)},
        {"closeItem", on_item(&FXTreeList::closeItem)},
        {"expandTree", on_item(&FXTreeList::expandTree)},
        {"collapseTree", on_item(&FXTreeList::collapseTree)},
        {"expandTreeRecursive", on_item(&FXTreeList::expandTreeRecursive)},
        {"enableItem", [](FXTreeList& t, const TkCallArgs& a) { return with_item(t, a, [&](FXTreeItem* i) { t.enableItem(i); }); }},
        {"disableItem", [](FXTreeList& t, const TkCallArgs& a) { return with_item(t, a, [&](FXTreeItem* i) { t.disableItem(i); }); }},
        {"makeItemVisible", [](FXTreeList& t, const TkCallArgs& a) -> std::string {
             FXTreeItem* item = nullptr;
             if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
             t.makeItemVisible(item);
             return {};
         }},
        {"sortChildItems", [](FXTreeList& t, const TkCallArgs& a) { return with_item(t, a, [&](FXTreeItem* i) { t.sortChildItems(i); }); }},
        {"setCurrentItem", [](FXTreeList& t, const TkCallArgs& a) -> std::string {
             FXTreeItem* item = nullptr;
             if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
             t.setCurrentItem(item, TRUE);
             return {};
         }},
        {"setAnchorItem", [](FXTreeList& t, const TkCallArgs& a) -> std::string {
             FXTreeItem* item = nullptr;
             if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
             t.setAnchorItem(item);
             return {};
         }},
        {"killSelection", [](FXTreeList& t, const TkCallArgs&) -> std::string {
             t.killSelection(TRUE);
             return {};
         }},
        {"sortItems", [](FXTreeList& t, const TkCallArgs&) -> std::string {
             t.sortItems();
             return {};
         }},
        {"setIndent", number(&FXTreeList::setIndent)},
        {"setNumVisible", number(&FXTreeList::setNumVisible)},
        {"setListStyle", [](FXTreeList& t, const TkCallArgs& a) -> std::string {
             // Written out because setListStyle is called with an FXuint, while number() takes
             // members with an FXint parameter. Unlike `tree NAME style`, it takes no option
             // names.
             FXint n;
             if (a.size() != 1 || !a.integer(0, n)) return "one number";
             t.setListStyle(FXuint(n));
             return {};
         }},
    },
    {
        {"getNumItems", value([](FXTreeList& t) { return FXlong(t.getNumItems()); })},
        {"getIndent", value([](FXTreeList& t) { return FXlong(t.getIndent()); })},
        {"getListStyle", value([](FXTreeList& t) { return FXlong(t.getListStyle()); })},
        {"getContentWidth", value([](FXTreeList& t) { return FXlong(t.getContentWidth()); })},
        {"getContentHeight", value([](FXTreeList& t) { return FXlong(t.getContentHeight()); })},
        {"getCurrentItem", [](FXTreeList& t, const TkCallArgs&, TkValue& v) -> std::string {
             v = plain_path(t.getCurrentItem());
             return {};
         }},
        {"getAnchorItem", [](FXTreeList& t, const TkCallArgs&, TkValue& v) -> std::string {
             v = plain_path(t.getAnchorItem());
             return {};
         }},
        {"getItemText", [](FXTreeList& t, const TkCallArgs& a, TkValue& v) -> std::string {
             FXTreeItem* item = nullptr;
             // Joins two failures: a bad path returns its own message, and "-", which leaves e
             // empty, gets the general one.
             if (std::string e = arg_item(t, a, 0, item); !e.empty() || !item) return e.empty() ? "needs an item" : e;
             std::string text;
             // The widget's text is wide, so it is converted to UTF-8 before it is stored as the
             // answer.
             t.getItemText(item).toUTF8String(text);
             v = text;
             return {};
         }},
        {"isItemSelected", item_is(&FXTreeList::isItemSelected)},
        {"isItemExpanded", item_is(&FXTreeList::isItemExpanded)},
        {"isItemVisible", item_is(&FXTreeList::isItemVisible)},
        {"isItemEnabled", item_is(&FXTreeList::isItemEnabled)},
        {"isItemOpen", item_is(&FXTreeList::isItemOpen)},
        {"isItemLeaf", item_is(&FXTreeList::isItemLeaf)},
        {"hitItem", [](FXTreeList& t, const TkCallArgs& a, TkValue& v) -> std::string {
             FXTreeItem* item = nullptr;
             FXint x, y;
             if (std::string e = arg_item(t, a, 0, item); !e.empty()) return e;
             // The coordinates follow the path, so they are arguments 1 and 2. The member's answer
             // is passed on as a number without being interpreted.
             if (a.size() != 3 || !a.integer(1, x) || !a.integer(2, y)) return "PATH X Y";
             v = FXlong(t.hitItem(item, x, y));
             return {};
         }},
        {"getItemAt", [](FXTreeList& t, const TkCallArgs& a, TkValue& v) -> std::string {
             FXint x, y;
             if (a.size() != 2 || !a.integer(0, x) || !a.integer(1, y)) return "X Y";
             // A point with no item under it gives "-".
             v = plain_path(t.getItemAt(x, y));
             return {};
         }},
        {"findItem", [](FXTreeList& t, const TkCallArgs& a, TkValue& v) -> std::string {
             FXTreeItem* start = nullptr;
             FXint searchFlags;
             // The flags are argument 2 and are checked before the start path, argument 1, is
             // resolved. No match gives "-" here, where `tree NAME find` prints null.
             if (a.size() != 3 || !a.integer(2, searchFlags)) return "TEXT PATH FLAGS";
             if (std::string e = arg_item(t, a, 1, start); !e.empty()) return e;
             v = plain_path(t.findItem(a.wide(0), start, FXuint(searchFlags)));
             return {};
         }},
    }};

}  // namespace
