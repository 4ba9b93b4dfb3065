// The dialog commands of `tk-driver run`:
//
//   dialog NAME "TITLE" W H [PLACEMENT] [param=value ...]
//                     a dialog box of W x H (its content area) titled TITLE, not created yet (its
//                     children are made with `new ... NAME`). PLACEMENT (a name, PLACEMENT_SCREEN,
//                     or its number; default PLACEMENT_SCREEN) is where `execute` and `open` put
//                     it. Parameters: opts= (decorations; default title, close box and border),
//                     x=, y=, owner=NAME (a top window that owns it), record=1 (the dialog prints
//                     every message it gets).
//   open NAME         creates the dialog (its frame goes on the desktop) and shows it by its
//                     placement, without a modal loop, as a plain top window is shown
//   execute NAME      runs the dialog modally (create, placed show, modal loop, destroy) and
//                     prints {"dialog":NAME,"result":R} when the loop ends
//   accept NAME [after MS]
//   cancel NAME [after MS]
//                     sends the dialog ID_ACCEPT (ID_CANCEL) now, or from a timer MS milliseconds
//                     later (timers fire while the loop runs, during a `process` line)
//
// While `execute` runs, the lines after it run inside the dialog's modal loop, one at a time,
// once the loop is idle: input lines (keys, presses, `process`) drive the loop. The first line
// after which the loop has been told to stop (Escape, a button, the close box, accept, cancel)
// is the last one inside it; the lines after it run once `execute` has printed its result. A
// script that ends while the dialog still runs fails, and the dialog is cancelled.
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_ids.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXDialogBox.h"

#include <map>

namespace {

// Where `execute` places each dialog.
std::map<const FXObject*, FXuint>& placements() {
    static std::map<const FXObject*, FXuint> table;
    return table;
}

const TkOptionNames placement_names{
    {"PLACEMENT_DEFAULT", PLACEMENT_DEFAULT}, {"PLACEMENT_VISIBLE", PLACEMENT_VISIBLE},
    {"PLACEMENT_CURSOR", PLACEMENT_CURSOR},   {"PLACEMENT_OWNER", PLACEMENT_OWNER},
    {"PLACEMENT_SCREEN", PLACEMENT_SCREEN},   {"PLACEMENT_MAXIMIZED", PLACEMENT_MAXIMIZED},
};

const TkMessageIdNames dialog_ids{
    {"ID_ICONIFY", FXTopWindow::ID_ICONIFY},
    {"ID_DEICONIFY", FXTopWindow::ID_DEICONIFY},
    {"ID_CANCEL", FXDialogBox::ID_CANCEL},
    {"ID_ACCEPT", FXDialogBox::ID_ACCEPT},
};

const TkOptionNames decoration_names{
    {"DECOR_NONE", 0},
    {"DECOR_TITLE", 0x20000},
    {"DECOR_MINIMIZE", 0x40000},
    {"DECOR_MAXIMIZE", 0x80000},
    {"DECOR_CLOSE", 0x100000},
    {"DECOR_BORDER", 0x200000},
    {"DECOR_RESIZE", 0x400000},
    {"DECOR_MENU", 0x800000},
    {"DECOR_SMALLTITLE", 0x1000000},
    {"DECOR_ALL", 0xFE0000},
};

bool parse_placement(const std::string& word, FXuint& placement) {
    FXint number = 0;
    if (tk_parse_int(word, number) && number >= 0) {
        placement = FXuint(number);
        return true;
    }
    return word.rfind("PLACEMENT_", 0) == 0 && tk_option_value(word, placement);
}

std::string run_dialog(TkScript& script, const TkArgs& args) {
    size_t index = 1;
    std::string title_text;
    if (!tk_quoted_text(args, index, title_text)) return "the title must be quoted";
    if (args.size() < index + 2) return "wrong arguments";
    FXint w = 0, h = 0;
    if (!tk_parse_int(args[index], w) || !tk_parse_int(args[index + 1], h) || w < 1 || h < 1) return "wrong size";
    FXuint placement = PLACEMENT_SCREEN;
    size_t first_param = index + 2;
    if (args.size() > first_param && args[first_param].find('=') == std::string::npos) {
        if (!parse_placement(args[first_param], placement)) return "not a placement: " + args[first_param];
        ++first_param;
    }
    if (script.find(args[0])) return "name already taken: " + args[0];
    TkParams params(script, args, first_param);
    const FXuint opts = params.options("opts", FXDialogBox::DIALOG_DECORATIONS);
    const FXint x = params.integer("x", 0);
    const FXint y = params.integer("y", 0);
    const bool record = params.integer("record", 0) != 0;
    FXWindow* owner = dynamic_cast<FXWindow*>(params.object("owner"));
    if (params.has("owner") && !owner) return "the owner is not a window";
    if (std::string error = params.finish(); !error.empty()) return error;
    FXApp& app = script.app();
    const FXWString title(title_text.c_str(), "UTF-8");
    FXDialogBox* dialog = nullptr;
    if (owner)
        dialog = record ? new TkRecording<FXDialogBox>(script, owner, title, opts, x, y, w, h)
                        : new FXDialogBox(owner, title, opts, x, y, w, h);
    else
        dialog = record ? new TkRecording<FXDialogBox>(script, &app, title, opts, x, y, w, h)
                        : new FXDialogBox(&app, title, opts, x, y, w, h);
    if (std::string error = script.add(args[0], dialog); !error.empty()) {
        delete dialog;
        return error;
    }
    placements()[dialog] = placement;
    return {};
}

std::string run_open(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    FXDialogBox* dialog = nullptr;
    if (std::string error = script.lookup(args, 0, dialog); !error.empty()) return error;
    dialog->create();
    dialog->showPlaced(placements()[dialog]);
    return {};
}

// Runs the lines after `execute` inside the dialog's loop once it is idle.
class LoopLines : public FXObject {
public:
    LoopLines(TkScript& script, FXDialogBox* dialog) : script_(script), dialog_(dialog) {}
    long handle(FXObject*, FXSelector, void*) override {
        FXApp& app = script_.app();
        FXLiveRef<FXDialogBox> dialog(dialog_);
        script_.runNested([&] { return !dialog || !app.isModalRunning(dialog.get()); });
        if (dialog && app.isModalRunning(dialog.get())) {
            // Nothing is left to end the loop: it would wait for input for ever.
            ranOut = !script_.failed();
            dialog.get()->handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
        }
        return 0;
    }
    bool ranOut = false;

private:
    TkScript& script_;
    FXDialogBox* dialog_;
};

std::string run_execute(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    FXDialogBox* dialog = nullptr;
    if (std::string error = script.lookup(args, 0, dialog); !error.empty()) return error;
    FXApp& app = script.app();
    LoopLines lines(script, dialog);
    FXChore chore = app.addChore(&lines);
    FXLiveRef<FXDialogBox> kept(dialog);
    const FXuint result = dialog->execute(placements()[dialog]);
    if (app.hasChore(chore)) app.removeChore(chore);
    if (script.failed()) return "a line inside the modal loop failed";
    if (lines.ranOut) return "the script ended while the dialog was running";
    script.print("{\"dialog\":" + tk_json_string(args[0]) + ",\"result\":" + std::to_string(result) + "}");
    return {};
}

// Sends the dialog its command when the timer fires.
class DelayedCommand : public FXObject {
public:
    DelayedCommand(FXDialogBox* dialog, FXSelector command) : dialog_(dialog), command_(command) {}
    long handle(FXObject*, FXSelector, void*) override {
        if (FXDialogBox* dialog = dialog_.get()) dialog->handle(this, command_, nullptr);
        return 1;
    }

private:
    FXLiveRef<FXDialogBox> dialog_;
    FXSelector command_;
};

template <FXuint id> std::string run_end(TkScript& script, const TkArgs& args) {
    if (args.size() != 1 && args.size() != 3) return "wrong arguments";
    FXDialogBox* dialog = nullptr;
    if (std::string error = script.lookup(args, 0, dialog); !error.empty()) return error;
    const FXSelector command = FXSEL(SEL_COMMAND, id);
    if (args.size() == 1) {
        dialog->handle(dialog, command, nullptr);
        return {};
    }
    FXint ms = 0;
    if (args[1] != "after" || !tk_parse_int(args[2], ms) || ms < 0) return "wrong arguments";
    auto* delayed = new DelayedCommand(dialog, command);
    static int serial = 0;
    // The script owns the timer's receiver (a name no window can take).
    script.add(" delayed " + std::to_string(++serial), delayed);
    script.app().addTimeout(ms, delayed);
    return {};
}

const TkScriptRegistration dialog_command{"dialog", "NAME TITLE W H [PLACEMENT] [param=value ...]", run_dialog};
const TkScriptRegistration open_command{"open", "NAME", run_open};
const TkScriptRegistration execute_command{"execute", "NAME", run_execute};
const TkScriptRegistration accept_command{"accept", "NAME [after MS]", run_end<FXDialogBox::ID_ACCEPT>};
const TkScriptRegistration cancel_command{"cancel", "NAME [after MS]", run_end<FXDialogBox::ID_CANCEL>};

} // namespace
