// The text editor's dialogs in `tk-driver run`:
//
//   new FXInputDialog NAME OWNER caption=TEXT label=TEXT [opts=INPUTDIALOG_INTEGER|...]
//                     [lowest=N highest=N]   (the range an integer or real answer must lie in)
//   new FXSearchDialog NAME OWNER caption=TEXT
//   new FXReplaceDialog NAME OWNER caption=TEXT
//                     OWNER `-` for the root window; run them with `execute NAME`.
//   textcommand NAME ID DIALOG
//                     sends the text widget NAME the command ID (ID_GOTO_LINE, ID_SEARCH,
//                     ID_REPLACE, ... or a number) and prints {"textcommand":NAME,"id":N} when it
//                     returns. While it runs, every modal loop it opens (the goto-line prompt; the
//                     search or replace dialog, run again while the user steps through matches)
//                     runs the lines after it, one at a time once the loop is idle, up to the line
//                     that ends that loop; the dialog is named DIALOG. A loop the lines do not end
//                     is cancelled and fails the line.
//
// Members: FXInputDialog `call I setText "TEXT"`, `query I text`; FXReplaceDialog and
// FXSearchDialog `call D setSearchText "TEXT"`, `call D setReplaceText "TEXT"`, queries `search`,
// `replace`, `mode` (the search mode bits: 1 backward, 4 ignore case).
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_ids.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_query.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXInputDialog.h"
#include "toolkit/FXReplaceDialog.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXText.h"

#include <string>

namespace {

FXWindow* owner_of(TkNew& n) {
    return n.parent ? n.parent : n.script.app().getRootWindow();
}

FXWindow* make_input_dialog(TkNew& n) {
    const FXWString caption = n.params.text("caption"), label = n.params.text("label");
    const FXuint opts = n.params.options("opts", 0);
    const FXint lowest = n.params.integer("lowest", 1), highest = n.params.integer("highest", 0);
    FXInputDialog* dialog = tk_make<FXInputDialog>(n, owner_of(n), caption, label, nullptr, opts);
    dialog->setLimits(lowest, highest);
    return dialog;
}

template <typename T> FXWindow* make_search_dialog(TkNew& n) {
    const FXWString caption = n.params.text("caption");
    return tk_make<T>(n, owner_of(n), caption);
}

const TkWindowClass input_dialog_class{"FXInputDialog", make_input_dialog};
const TkWindowClass search_dialog_class{"FXSearchDialog", make_search_dialog<FXSearchDialog>};
const TkWindowClass replace_dialog_class{"FXReplaceDialog", make_search_dialog<FXReplaceDialog>};

const TkOptionNames input_dialog_options{
    {"INPUTDIALOG_STRING", INPUTDIALOG_STRING},
    {"INPUTDIALOG_INTEGER", INPUTDIALOG_INTEGER},
    {"INPUTDIALOG_REAL", INPUTDIALOG_REAL},
    {"INPUTDIALOG_PASSWORD", INPUTDIALOG_PASSWORD},
};

const TkMessageIdNames editor_ids{
    {"ID_GOTO_SELECTED", FXText::ID_GOTO_SELECTED},
    {"ID_GOTO_LINE", FXText::ID_GOTO_LINE},
    {"ID_SEARCH_FORWARD_SEL", FXText::ID_SEARCH_FORWARD_SEL},
    {"ID_SEARCH_BACKWARD_SEL", FXText::ID_SEARCH_BACKWARD_SEL},
    {"ID_SEARCH", FXText::ID_SEARCH},
    {"ID_REPLACE", FXText::ID_REPLACE},
    {"ID_NEXT", FXReplaceDialog::ID_NEXT},
    {"ID_PREV", FXReplaceDialog::ID_PREV},
    {"ID_ALL", FXReplaceDialog::ID_ALL},
    {"ID_DIR", FXReplaceDialog::ID_DIR},
};

// A text argument handed to a setter.
template <typename T> typename TkClassMembers<T>::Call setter(void (T::*set)(const FXWString&)) {
    return [set](T& object, const TkCallArgs& a) -> std::string {
        if (a.size() != 1) return "one text";
        (object.*set)(a.wide(0));
        return {};
    };
}

template <typename T> typename TkClassMembers<T>::Query getter(FXWString (T::*get)() const) {
    return [get](T& object, const TkCallArgs& a, TkValue& v) -> std::string {
        if (a.size() != 0) return "no arguments";
        v = utf8((object.*get)());
        return {};
    };
}

const TkClassMembers<FXInputDialog> input_dialog_members{
    {{"setText", setter(&FXInputDialog::setText)}},
    {{"text", getter(&FXInputDialog::getText)}},
};

const TkClassMembers<FXReplaceDialog> replace_dialog_members{
    {{"setSearchText", setter(&FXReplaceDialog::setSearchText)},
     {"setReplaceText", setter(&FXReplaceDialog::setReplaceText)}},
    {{"search", getter(&FXReplaceDialog::getSearchText)},
     {"replace", getter(&FXReplaceDialog::getReplaceText)},
     {"mode",
      [](FXReplaceDialog& d, const TkCallArgs& a, TkValue& v) -> std::string {
          if (a.size() != 0) return "no arguments";
          v = FXlong(d.getSearchMode());
          return {};
      }}},
};

// Runs the lines after `textcommand` inside each modal loop the command opens.
class DialogLines : public FXObject {
public:
    DialogLines(TkScript& script, std::string name) : script_(script), name_(std::move(name)) {}
    ~DialogLines() override { disarm(); }
    void arm() { chore_ = script_.app().addChore(this); }
    void disarm() {
        if (chore_ && script_.app().hasChore(chore_)) script_.app().removeChore(chore_);
        chore_ = nullptr;
    }
    long handle(FXObject*, FXSelector, void*) override {
        chore_ = nullptr;
        FXApp& app = script_.app();
        auto* dialog = dynamic_cast<FXDialogBox*>(app.getModalWindow());
        if (dialog && app.isModalRunning(dialog)) {
            if (script_.find(name_) != dialog && error.empty()) error = script_.add(name_, dialog, false);
            FXLiveRef<FXDialogBox> kept(dialog);
            script_.runNested([&] { return !kept || !app.isModalRunning(kept.get()); });
            if (kept && app.isModalRunning(kept.get())) {
                // Nothing is left to end the loop: it would wait for input for ever.
                ranOut = !script_.failed();
                kept.get()->handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
            }
        }
        // The next loop the command opens (a dialog run again).
        arm();
        return 0;
    }
    bool ranOut = false;
    std::string error;

private:
    TkScript& script_;
    std::string name_;
    FXChore chore_ = nullptr;
};

std::string run_textcommand(TkScript& script, const TkArgs& args) {
    if (args.size() != 3) return "wrong arguments";
    FXText* text = nullptr;
    if (std::string error = script.lookup(args, 0, text); !error.empty()) return error;
    FXuint id = 0;
    FXint number = 0;
    if (tk_parse_int(args[1], number) && number >= 0)
        id = FXuint(number);
    else if (!tk_message_id(args[1], id))
        return "not a message id: " + args[1];
    if (script.find(args[2])) return "name already taken: " + args[2];
    DialogLines lines(script, args[2]);
    lines.arm();
    FXLiveRef<FXText> kept(text);
    text->handle(&script.app(), FXSEL(SEL_COMMAND, id), nullptr);
    lines.disarm();
    if (!lines.error.empty()) return lines.error;
    if (script.failed()) return "a line inside a modal loop failed";
    if (lines.ranOut) return "the script ended while a dialog was running";
    script.print("{\"textcommand\":" + tk_json_string(args[0]) + ",\"id\":" + std::to_string(id) + "}");
    return {};
}

const TkScriptRegistration textcommand_command{"textcommand", "NAME ID DIALOG", run_textcommand};

} // namespace
