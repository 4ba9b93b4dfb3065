// `tk-driver run` commands for scroll bars:
//
//   scrollbar NAME horizontal|vertical X Y W H [TARGET]   a bar on the root window, created
//   call NAME MEMBER ARGS...                              a member function; quoted texts are one
//                                                         argument ("Disk 1")
//   query NAME FIELD [ARGS...]                            {"name":N,"field":F,"value":V}, V a
//                                                         number or a JSON string
//   scrollbars AREA HNAME VNAME                           names a scroll area's bars
//   theme [plain|image]                                   switches the look, then prints
//                                                         {"theme":"plain"|"image"}
//
// The pointer lines (press, release, drag) are tk_input_commands.cpp's.
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_query.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXScrollArea.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXTheme.h"

#include <functional>
#include <map>

namespace {

// Appends the numbers of args, from the given index to the end, to out. The first text that is not
// a number ends the reading with an error, and the values before it stay in out. An empty string
// means success here, as in the command functions below.
std::string parse_ints(const TkArgs& args, size_t from, std::vector<FXint>& out) {
    for (size_t i = from; i < args.size(); ++i) {
        FXint v;
        if (!tk_parse_int(args[i], v)) return "not a number: " + args[i];
        out.push_back(v);
    }
    return {};
}

// Checks direction, numbers and target before the bar is made, so those early returns have nothing
// to clean up. The name in args[0] is only tried afterwards, when the bar is added to the script.
std::string run_scrollbar(TkScript& script, const TkArgs& args) {
    if (args.size() != 6 && args.size() != 7) return "wrong arguments";
    if (args[1] != "horizontal" && args[1] != "vertical") return "horizontal or vertical";
    std::vector<FXint> g;
    // The slice ends before args[6], so a target's name is not read as a number and g holds
    // exactly four values.
    if (std::string error = parse_ints(TkArgs(args.begin() + 2, args.begin() + 6), 0, g); !error.empty()) return error;
    FXObject* target = nullptr;
    // With six arguments the right side of && is not evaluated and the target stays null.
    if (args.size() == 7 && !(target = script.find(args[6]))) return "no such object: " + args[6];
    FXuint opts = args[1] == "horizontal" ? SCROLLBAR_HORIZONTAL : SCROLLBAR_VERTICAL;
    // The 1 is the message id that the target receives; the held-arrow test looks for it as
    // "id":1.
    auto* bar = new FXScrollbar(script.app().getRootWindow(), target, 1, opts, g[0], g[1], g[2], g[3]);
    // When the script refuses the bar, nothing else holds it, so it is deleted before the error
    // goes back.
    if (std::string error = script.add(args[0], bar); !error.empty()) {
        delete bar;
        return error;
    }
    // The geometry is set and laid out at once, so the next script line can press or query the bar
    // without a process line in between.
    bar->create();
    bar->position(g[0], g[1], g[2], g[3]);
    bar->layout();
    return {};
}

using Member = std::function<std::string(FXWindow*, const std::vector<FXint>&)>;

// Members the scripts may call, by class; a window of a derived class finds its base's members.
const std::map<std::string, Member>& members() {
    // Turns an FXScrollbar setter of one number into a table entry. The class is checked before
    // the argument count, and the setter runs only when both are right.
    auto bar = [](void (FXScrollbar::*set)(FXint)) -> Member {
        // The setter is captured by value because the returned function outlives this call.
        return [set](FXWindow* w, const std::vector<FXint>& a) -> std::string {
            auto* b = dynamic_cast<FXScrollbar*>(w);
            if (!b) return "not a scroll bar";
            if (a.size() != 1) return "one argument";
            (b->*set)(a[0]);
            return {};
        };
    };
    // Does the same for an action without arguments. It needs no cast, since what it wraps works
    // on any FXWindow.
    auto plain = [](void (*act)(FXWindow*)) -> Member {
        return [act](FXWindow* w, const std::vector<FXint>& a) -> std::string {
            if (!a.empty()) return "no arguments";
            act(w);
            return {};
        };
    };
    // Built on the first call and kept for the rest of the run. The setPosition entry copies bar,
    // because the local lambda is gone once members() has returned.
    static const std::map<std::string, Member> table = {
        {"setRange", bar(&FXScrollbar::setRange)},
        {"setPage", bar(&FXScrollbar::setPage)},
        {"setLine", bar(&FXScrollbar::setLine)},
        // A bar's position, or a scroll area's content position (x, y).
        {"setPosition", [bar](FXWindow* w, const std::vector<FXint>& a) -> std::string {
             // The area is tried first because it needs two numbers. Any other window goes to the
             // bar wrapper, which refuses whatever is not a scroll bar: "setPosition 30" on a bar
             // fails this cast and sets 30 below.
             if (auto* area = dynamic_cast<FXScrollArea*>(w)) {
                 if (a.size() != 2) return "two arguments";
                 area->setPosition(a[0], a[1]);
                 return {};
             }
             return bar(&FXScrollbar::setPosition)(w, a);
         }},
        {"stopAutoScroll", [](FXWindow* w, const std::vector<FXint>& a) -> std::string {
             // One message covers both a wrong class and surplus arguments.
             auto* area = dynamic_cast<FXScrollArea*>(w);
             if (!area || !a.empty()) return "a scroll area, no arguments";
             area->stopAutoScroll();
             return {};
         }},
        {"hide", plain([](FXWindow* w) { w->hide(); })},
        {"show", plain([](FXWindow* w) { w->show(); })},
        {"enable", plain([](FXWindow* w) { w->enable(); })},
        {"disable", plain([](FXWindow* w) { w->disable(); })},
        {"destroy", plain([](FXWindow* w) { w->destroy(); })},
        {"layout", plain([](FXWindow* w) { w->layout(); })},
        // The grab taken away by someone else: the window hears SEL_UNGRABBED.
        {"onUngrabbed", plain([](FXWindow* w) { w->handle(w->getApp(), FXSEL(SEL_UNGRABBED, 0), nullptr); })},
        {"position", [](FXWindow* w, const std::vector<FXint>& a) -> std::string {
             // The layout after the move places the window's children for the new size at once, so
             // later queries see the result.
             if (a.size() != 4) return "four arguments";
             w->position(a[0], a[1], a[2], a[3]);
             w->layout();
             return {};
         }},
    };
    return table;
}

// Looks for the member in three places: the calls registered for the window's class, the table
// above, then tk_member. The first match wins, so a class's own call hides a table entry of the
// same name.
std::string run_call(TkScript& script, const TkArgs& args) {
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
    if (args.size() < 2) return "missing MEMBER";
    TkCallArgs call_args;
    if (!tk_call_args(args, 2, call_args)) return "unclosed quote";
    // This has to come before the conversion to integers, since such a call may take a text, as in
    // setText "Disk 1 of two".
    if (const TkClassCall* member = tk_class_call(window, args[1])) return (*member)(window, call_args);
    std::vector<FXint> values;
    // From here on only numbers are accepted, and a bad argument is reported before an unknown
    // member name is.
    if (std::string error = call_args.integers(values); !error.empty()) return error;
    auto m = members().find(args[1]);
    if (m != members().end()) return m->second(window, values);
    if (const TkMember* other = tk_member(args[1])) return (*other)(window, values);
    return "no member " + args[1];
}

// Answers from a getter registered for the window's class if there is one, otherwise from a map of
// number fields. Nothing is printed when an error is returned.
std::string run_query(TkScript& script, const TkArgs& args) {
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
    if (args.size() < 2) return "wrong arguments";
    const std::string& field = args[1];
    // Name and field are quoted here but the value is inserted as it is, so callers pass finished
    // JSON: a bare number or an already quoted string.
    auto print = [&](const std::string& value) {
        script.print("{\"name\":" + tk_json_string(args[0]) + ",\"field\":" + tk_json_string(field) +
                     ",\"value\":" + value + "}");
    };
    // A registered getter takes precedence over a field of the same name in the map below.
    if (const TkClassQuery* getter = tk_class_query(window, field)) {
        TkCallArgs getter_args;
        if (!tk_call_args(args, 2, getter_args)) return "unclosed quote";
        TkValue value;
        if (std::string error = (*getter)(window, getter_args, value); !error.empty()) return error;
        if (const auto* text = std::get_if<std::string>(&value)) print(tk_json_string(*text));
        else print(std::to_string(std::get<FXlong>(value)));
        return {};
    }
    // The count is checked only now because getters may take arguments, as in "isPosSelected 2",
    // while the fields below take none.
    if (args.size() != 2) return "wrong arguments";
    // The map holds functions, so only the requested field is read. Capturing locals by reference
    // is fine because the map does not outlive this call.
    std::map<std::string, std::function<FXlong()>> fields = {
        {"x", [&] { return FXlong(window->getX()); }},
        {"y", [&] { return FXlong(window->getY()); }},
        {"width", [&] { return FXlong(window->getWidth()); }},
        {"height", [&] { return FXlong(window->getHeight()); }},
        {"shown", [&] { return FXlong(window->shown()); }},
        {"grabbed", [&] { return FXlong(window->grabbed()); }},
        {"flags", [&] { return FXlong(window->getFlags()); }},
        {"defaultWidth", [&] { return FXlong(window->getDefaultWidth()); }},
        {"defaultHeight", [&] { return FXlong(window->getDefaultHeight()); }},
    };
    // Fields of a class are added only when the cast succeeds, so asking a plain window for
    // "range" ends as an unknown field unless tk_query_fields supplies it.
    if (auto* bar = dynamic_cast<FXScrollbar*>(window)) {
        fields["position"] = [bar] { return FXlong(bar->getPosition()); };
        fields["range"] = [bar] { return FXlong(bar->getRange()); };
        fields["page"] = [bar] { return FXlong(bar->getPage()); };
        fields["line"] = [bar] { return FXlong(bar->getLine()); };
        fields["thumbSize"] = [bar] { return FXlong(bar->getThumbSize()); };
        fields["thumbPos"] = [bar] { return FXlong(bar->getThumbPos()); };
        fields["mode"] = [bar] { return FXlong(bar->getMode()); };
        fields["pressed"] = [bar] { return FXlong((bar->getFlags() & FLAG_PRESSED) != 0); };
    }
    if (auto* area = dynamic_cast<FXScrollArea*>(window)) {
        // getPosition fills both coordinates, and each field returns one of them. Scrolled content
        // has negative values: 50 pixels down reads as posY -50.
        fields["posX"] = [area] { FXint x, y; area->getPosition(x, y); return FXlong(x); };
        fields["posY"] = [area] { FXint x, y; area->getPosition(x, y); return FXlong(y); };
        fields["viewportWidth"] = [area] { return FXlong(area->getVisibleWidth()); };
        fields["viewportHeight"] = [area] { return FXlong(area->getVisibleHeight()); };
        fields["horizontalShown"] = [area] { return FXlong(area->horizontalScrollBar()->shown()); };
        fields["verticalShown"] = [area] { return FXlong(area->verticalScrollBar()->shown()); };
        fields["cornerShown"] = [area] { return FXlong(area->scrollCorner()->shown()); };
    }
    // Called before the lookup, so that fields it puts in the map can be found.
    tk_query_fields(window, fields);
    auto f = fields.find(field);
    if (f == fields.end()) return "no field " + field;
    print(std::to_string(f->second()));
    return {};
}

// scrollbars AREA HNAME VNAME: names a scroll area's two bars (the area owns them).
std::string run_scrollbars(TkScript& script, const TkArgs& args) {
    FXScrollArea* area = nullptr;
    if (std::string error = script.lookup(args, 0, area); !error.empty()) return error;
    if (args.size() != 3) return "wrong arguments";
    // The first refused name ends the command, and VNAME is then not tried.
    if (std::string error = script.add(args[1], area->horizontalScrollBar(), false); !error.empty()) return error;
    return script.add(args[2], area->verticalScrollBar(), false);
}

// theme [plain|image]: puts that look in place of the one the application chose for the
// display's depth (windows made afterwards take its sizes), then prints the application's theme.
std::string run_theme(TkScript& script, const TkArgs& args) {
    if (args.size() > 1) return "wrong arguments";
    // Without an argument the theme is left alone and only printed.
    if (args.size() == 1) {
        if (args[0] != "plain" && args[0] != "image") return "plain or image";
        // The theme for a depth below 9 bits per pixel is the plain one, from 9 the image one.
        script.app().setTheme(fxMakeTheme(&script.app(), args[0] == "plain" ? 8 : 16));
    }
    // Read back from the application instead of repeating the argument, so the output shows the
    // theme in force. A missing theme counts as plain.
    FXTheme* theme = script.app().getTheme();
    script.print(std::string("{\"theme\":\"") + (theme && theme->isThemed() ? "image" : "plain") + "\"}");
    return {};
}

// These objects are constructed during static initialisation, and each hands over a command's
// name, its usage text and its function. A new command needs such a line as well as its function.
const TkScriptRegistration scrollbar_command{"scrollbar", "NAME horizontal|vertical X Y W H [TARGET]", run_scrollbar};
const TkScriptRegistration call_command{"call", "NAME MEMBER ARGS...", run_call};
const TkScriptRegistration query_command{"query", "NAME FIELD [ARGS...]", run_query};
const TkScriptRegistration scrollbars_command{"scrollbars", "AREA HNAME VNAME", run_scrollbars};
const TkScriptRegistration theme_command{"theme", "[plain|image]", run_theme};

}  // namespace
