// Combo boxes in `tk-driver run`'s class table:
//
//   new FXComboBox NAME PARENT [columns= visible= opts= x= y= w= h= padLeft= padRight= padTop=
//       padBottom=]   (opts: COMBOBOX_* and the frame styles)
//   comboparts NAME FIELD BUTTON LIST PANE   names the combo box's parts (the combo box owns them)
//
// `call` members: appendItem "TEXT", prependItem "TEXT", insertItem INDEX "TEXT",
// replaceItem INDEX "TEXT", removeItem INDEX, clearItems, setCurrentItem INDEX, setText "TEXT",
// setItemText INDEX "TEXT", setComboStyle BITS, setEditable 0|1, setNumVisible N.
// `query` getters: getText, getItemText INDEX, getCurrentItem, getNumItems, isPaneShown,
// isEditable, getComboStyle, grabsHeld (1 while any window holds the pointer or keyboard grab).
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXList.h"
#include "toolkit/FXMenuButton.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXTextField.h"

namespace {

// Lets a driver script build a combo box, act on it, read it back and name its inner parts. `new`
// reaches the builder, while `call` and `query` find their entries in the member tables by name
// and run them on the combo box. The small adapters turn a script's words into typed arguments, so
// a table entry holds little more than the toolkit call. Throughout, an empty string means
// success, and a non-empty one is the error or the usage text.
FXWindow* make_combo(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    // A given opts replaces the whole default and does not add to it: opts=COMBOBOX_STATIC alone
    // gives a box without the sunken, thick frame. Testing for the parameter, not its value, lets
    // an explicit 0 count as given.
    const FXuint opts = n.params.has("opts") ? f.opts : FXuint(COMBOBOX_NORMAL | FRAME_SUNKEN | FRAME_THICK);
    const FXint pl = n.params.integer("padLeft", DEFAULT_PAD), pr = n.params.integer("padRight", DEFAULT_PAD);
    const FXint pt = n.params.integer("padTop", DEFAULT_PAD), pb = n.params.integer("padBottom", DEFAULT_PAD);
    // The null target and the 0 after it leave the box without a message target.
    return tk_make<FXComboBox>(n, parent, n.params.integer("columns", 10), n.params.integer("visible", 6), nullptr,
                               0, opts, f.x, f.y, f.w, f.h, pl, pr, pt, pb);
}

using Combo = TkClassMembers<FXComboBox>;

// A call of one text.
Combo::Call with_text(void (*act)(FXComboBox&, const FXWString&)) {
    // The closure copies the plain function pointer, so it stays valid after with_text returns.
    // Only lambdas that capture nothing convert to such a pointer, so the table's lambdas must not
    // capture.
    return [act](FXComboBox& c, const TkCallArgs& a) -> std::string {
        if (a.size() != 1) return "one text";
        act(c, a.wide(0));
        return {};
    };
}

// A call of an index and a text.
Combo::Call with_index_text(void (*act)(FXComboBox&, FXint, const FXWString&)) {
    return [act](FXComboBox& c, const TkCallArgs& a) -> std::string {
        FXint i = 0;
        // The count is tested first, so integer(0) and wide(1) only read words that exist. A word
        // that is no number gets the same usage text as a wrong count.
        if (a.size() != 2 || !a.integer(0, i)) return "INDEX \"TEXT\"";
        act(c, i, a.wide(1));
        return {};
    };
}

// A call of one number.
Combo::Call with_number(void (*act)(FXComboBox&, FXint)) {
    return [act](FXComboBox& c, const TkCallArgs& a) -> std::string {
        FXint v = 0;
        if (a.size() != 1 || !a.integer(0, v)) return "one number";
        act(c, v);
        return {};
    };
}

// A getter without arguments.
Combo::Query value_of(FXlong (*get)(FXComboBox&)) {
    // Counts, flags and style bits all leave as FXlong, so one adapter serves them; a flag reads
    // as 0 or 1. On an error v is left untouched.
    return [get](FXComboBox& c, const TkCallArgs& a, TkValue& v) -> std::string {
        if (a.size() != 0) return "no arguments";
        v = get(c);
        return {};
    };
}

// The first group holds the calls, the second the queries, each under the word a script writes.
// Numbers arrive as FXint, so style bits are cast to FXuint, and any non-zero number makes
// setEditable true.
const Combo combo_members{
    {
        {"appendItem", with_text([](FXComboBox& c, const FXWString& t) { c.appendItem(t); })},
        {"prependItem", with_text([](FXComboBox& c, const FXWString& t) { c.prependItem(t); })},
        {"setText", with_text([](FXComboBox& c, const FXWString& t) { c.setText(t); })},
        {"insertItem", with_index_text([](FXComboBox& c, FXint i, const FXWString& t) { c.insertItem(i, t); })},
        {"replaceItem", with_index_text([](FXComboBox& c, FXint i, const FXWString& t) { c.replaceItem(i, t); })},
        {"setItemText", with_index_text([](FXComboBox& c, FXint i, const FXWString& t) { c.setItemText(i, t); })},
        {"removeItem", with_number([](FXComboBox& c, FXint i) { c.removeItem(i); })},
        {"setCurrentItem", with_number([](FXComboBox& c, FXint i) { c.setCurrentItem(i); })},
        {"setComboStyle", with_number([](FXComboBox& c, FXint s) { c.setComboStyle(FXuint(s)); })},
        {"setEditable", with_number([](FXComboBox& c, FXint e) { c.setEditable(e != 0); })},
        {"setNumVisible", with_number([](FXComboBox& c, FXint n) { c.setNumVisible(n); })},
        {"clearItems", [](FXComboBox& c, const TkCallArgs& a) -> std::string {
             if (a.size() != 0) return "no arguments";
             c.clearItems();
             return {};
         }},
    },
    {
        {"getText", [](FXComboBox& c, const TkCallArgs& a, TkValue& v) -> std::string {
             if (a.size() != 0) return "no arguments";
             v = utf8(c.getText());
             return {};
         }},
        {"getItemText", [](FXComboBox& c, const TkCallArgs& a, TkValue& v) -> std::string {
             FXint i = 0;
             if (a.size() != 1 || !a.integer(0, i)) return "one index";
             v = utf8(c.getItemText(i));
             return {};
         }},
        {"getCurrentItem", value_of([](FXComboBox& c) { return FXlong(c.getCurrentItem()); })},
        {"getNumItems", value_of([](FXComboBox& c) { return FXlong(c.getNumItems()); })},
        {"isPaneShown", value_of([](FXComboBox& c) { return FXlong(c.isPaneShown()); })},
        {"isEditable", value_of([](FXComboBox& c) { return FXlong(c.isEditable()); })},
        {"getComboStyle", value_of([](FXComboBox& c) { return FXlong(c.getComboStyle()); })},
        {"grabsHeld", value_of([](FXComboBox& c) {
             // Asks the application, not the combo box, so a grab held by the pane or by an
             // unrelated window counts too. The answer is 0 only when both grabs are free.
             FXApp* app = c.getApp();
             return FXlong(app->getMouseGrabWindow() != nullptr || app->getKeyboardGrabWindow() != nullptr);
         })},
    }};

std::string run_combo_parts(TkScript& script, const TkArgs& args) {
    // Five words are needed because the loop below reads up to args[4].
    if (args.size() != 5) return "NAME FIELD BUTTON LIST PANE";
    FXComboBox* combo = nullptr;
    if (std::string error = script.lookup(args, 0, combo); !error.empty()) return error;
    // The order must match FIELD BUTTON LIST PANE, since parts[i] gets the name args[i + 1]: the
    // list, parts[2], is named by args[3].
    FXObject* parts[] = {combo->getField(), combo->getButton(), combo->getList(), combo->getPane()};
    for (size_t i = 0; i < 4; ++i)
        if (std::string error = script.add(args[i + 1], parts[i], false); !error.empty()) return error;
    return {};
}

// Nothing in this file refers to this object or the ones after it; constructing them is what ties
// the names to the code.
const TkScriptRegistration combo_parts_command{"comboparts", "NAME FIELD BUTTON LIST PANE", run_combo_parts};
const TkWindowClass combo_class{"FXComboBox", make_combo};
const TkOptionNames combo_options{
    {"COMBOBOX_NORMAL", COMBOBOX_NORMAL},
    {"COMBOBOX_NO_REPLACE", COMBOBOX_NO_REPLACE},
    {"COMBOBOX_REPLACE", COMBOBOX_REPLACE},
    {"COMBOBOX_INSERT_BEFORE", COMBOBOX_INSERT_BEFORE},
    {"COMBOBOX_INSERT_AFTER", COMBOBOX_INSERT_AFTER},
    {"COMBOBOX_INSERT_FIRST", COMBOBOX_INSERT_FIRST},
    {"COMBOBOX_INSERT_LAST", COMBOBOX_INSERT_LAST},
    {"COMBOBOX_STATIC", COMBOBOX_STATIC},
    {"COMBOBOX_NOFOCUS", COMBOBOX_NOFOCUS},
};

} // namespace
