// The window commands of `tk-driver run`:
//
//   new CLASS NAME PARENT [param=value ...]
//                     makes a window of a class of the class table (tk_classes.h) under PARENT
//                     ("-": none, for shells) with the constructor's parameters by name
//                     (opts=LAYOUT_FILL_X|LAYOUT_SIDE_TOP, x=, y=, w=, h=, text=, ...; left out:
//                     the constructor's default), names it, and creates it when its parent is
//                     created. Every class also takes target=NAME and selector=N (a number or a
//                     message-id name of tk_ids.h: selector=ID_ACCEPT), and record=1
//                     makes the window print every message it receives.
//   layout            the layout pass: every window marked for layout is laid out, top down
//   geometry [NAME]   one JSON line per window of NAME's subtree (default: every window under
//                     the root window), in tree order:
//                     {"name":"p","class":"FXPacker","x":0,"y":0,"width":100,"height":80}
//                     (windows the script did not name have the name "")
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_ids.h"
#include "tests/toolkit/tk_json.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXScrollbar.h"

namespace {

std::string run_new(TkScript& script, const TkArgs& args) {
    if (args.size() < 3) return "wrong arguments";
    TkWindowMaker maker = tk_window_maker(args[0]);
    if (!maker) return "no such class: " + args[0];
    FXWindow* parent = nullptr;
    if (args[2] != "-") {
        if (std::string error = script.lookup(args, 2, parent); !error.empty()) return error;
    }
    TkParams params(script, args, 3);
    bool record = params.integer("record", 0) != 0;
    FXObject* target = params.object("target");
    FXSelector selector = 0;
    std::string selectorError = tk_selector(params, "selector", selector);
    TkNew n{script, parent, params, record, {}};
    FXWindow* window = maker(n);
    std::string error = !selectorError.empty() ? selectorError : n.error.empty() ? params.finish() : n.error;
    if (error.empty() && !window) error = "the window could not be made";
    if (error.empty()) error = script.add(args[1], window);
    if (!error.empty()) {
        delete window;
        return error;
    }
    if (target) window->setTarget(target);
    if (params.has("selector")) window->setSelector(selector);
    // Whoever adds a window to a created tree creates it.
    FXWindow* above = parent ? parent : script.app().getRootWindow();
    if (above && above->isCreated()) window->create();
    return {};
}

// Lays out the window when it is marked and has a size, then goes on with its children; laying
// out a container places its children, which lays out those that were marked in turn.
void layout_tree(FXWindow* window) {
    if ((window->getFlags() & FLAG_DIRTY) && window->getWidth() > 1 && window->getHeight() > 0) window->layout();
    for (FXWindow* child = window->getFirst(); child; child = child->getNext())
        layout_tree(child);
}

std::string run_layout(TkScript& script, const TkArgs& args) {
    if (!args.empty()) return "wrong arguments";
    layout_tree(script.app().getRootWindow());
    return {};
}

void print_geometry(TkScript& script, const FXWindow* window) {
    script.print("{\"name\":" + tk_json_string(script.nameOf(window)) + ",\"class\":\"" + window->getClassName() +
                 "\",\"x\":" + std::to_string(window->getX()) + ",\"y\":" + std::to_string(window->getY()) +
                 ",\"width\":" + std::to_string(window->getWidth()) +
                 ",\"height\":" + std::to_string(window->getHeight()) + "}");
    for (FXWindow* child = window->getFirst(); child; child = child->getNext())
        print_geometry(script, child);
}

std::string run_geometry(TkScript& script, const TkArgs& args) {
    if (args.size() > 1) return "wrong arguments";
    if (args.size() == 1) {
        FXWindow* window = nullptr;
        if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
        print_geometry(script, window);
        return {};
    }
    // The desktop is the screen's, not the script's: only the frames in it are listed.
    FXRootMDIClient* desktop = script.app().getRootMDIClient();
    for (FXWindow* child = script.app().getRootWindow()->getFirst(); child; child = child->getNext()) {
        if (child != desktop) {
            print_geometry(script, child);
            continue;
        }
        for (FXWindow* frame = desktop->getFirst(); frame; frame = frame->getNext())
            if (frame != desktop->horizontalScrollBar() && frame != desktop->verticalScrollBar() &&
                frame != desktop->scrollCorner())
                print_geometry(script, frame);
    }
    return {};
}

const TkScriptRegistration new_command{"new", "CLASS NAME PARENT [param=value ...]", run_new};
const TkScriptRegistration layout_command{"layout", "", run_layout};
const TkScriptRegistration geometry_command{"geometry", "[NAME]", run_geometry};

} // namespace
