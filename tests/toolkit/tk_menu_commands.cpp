// `tk-driver run` commands for popups and menu entries:
//
//   popup NAME X Y [W H]     opens the popup on its own (it takes the grabs) at screen X Y; a size
//                            of 0 or left out is the popup's default size
//   popdown NAME             closes it
//   menustate NAME FIELD     {"name":N,"field":F,"value":V} for a popup's or entry's state: active
//                            (the name of the popup's active entry, "" for none), check (0 nothing,
//                            1 check mark, 2 radio dot), enabled, shown, keyboard (1 while the
//                            window holds the keyboard grab), pointer (the pointer grab)
//   menucheck NAME 0|1|2     sets an entry's mark (check, radio dot, or none)
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXPopup.h"

namespace {

std::string run_popup(TkScript& script, const TkArgs& args) {
    FXPopup* popup = nullptr;
    if (std::string error = script.lookup(args, 0, popup); !error.empty()) return error;
    if (args.size() != 3 && args.size() != 5) return "wrong arguments";
    FXint v[4] = {0, 0, 0, 0};
    for (size_t i = 1; i < args.size(); ++i)
        if (!tk_parse_int(args[i], v[i - 1])) return "not a number: " + args[i];
    popup->popup(nullptr, v[0], v[1], v[2], v[3]);
    return {};
}

std::string run_popdown(TkScript& script, const TkArgs& args) {
    FXPopup* popup = nullptr;
    if (std::string error = script.lookup(args, 0, popup); !error.empty()) return error;
    if (args.size() != 1) return "wrong arguments";
    popup->popdown();
    return {};
}

std::string run_menu(TkScript& script, const TkArgs& args) {
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
    if (args.size() != 2) return "wrong arguments";
    const std::string& field = args[1];
    std::string value;
    if (field == "active") {
        FXWindow* active = window->findActiveChild();
        value = tk_json_string(active ? script.nameOf(active) : std::string());
    } else if (field == "check") {
        auto* command = dynamic_cast<FXMenuCommand*>(window);
        if (!command) return "not a menu command";
        value = command->getCheck() ? "1" : command->getCheckRadio() ? "2" : "0";
    } else if (field == "enabled") {
        value = window->isEnabled() ? "1" : "0";
    } else if (field == "shown") {
        value = window->shown() ? "1" : "0";
    } else if (field == "keyboard") {
        value = window->grabbedKeyboard() ? "1" : "0";
    } else if (field == "pointer") {
        value = window->grabbed() ? "1" : "0";
    } else {
        return "no field " + field;
    }
    script.print("{\"name\":" + tk_json_string(args[0]) + ",\"field\":" + tk_json_string(field) + ",\"value\":" + value +
                 "}");
    return {};
}

std::string run_check(TkScript& script, const TkArgs& args) {
    FXMenuCommand* command = nullptr;
    if (std::string error = script.lookup(args, 0, command); !error.empty()) return error;
    if (args.size() != 2) return "wrong arguments";
    if (args[1] == "0")
        command->uncheck();
    else if (args[1] == "1")
        command->check();
    else if (args[1] == "2")
        command->checkRadio();
    else
        return "0, 1 or 2";
    return {};
}

const TkScriptRegistration popup_command{"popup", "NAME X Y [W H]", run_popup};
const TkScriptRegistration popdown_command{"popdown", "NAME", run_popdown};
const TkScriptRegistration menustate_command{"menustate", "NAME FIELD", run_menu};
const TkScriptRegistration menucheck_command{"menucheck", "NAME 0|1|2", run_check};

} // namespace
