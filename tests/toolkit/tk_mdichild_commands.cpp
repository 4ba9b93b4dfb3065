// `tk-driver run` commands for framed windows (MDI children):
//
//   mdibuttons FRAME WINDOW MINIMIZE RESTORE MAXIMIZE CLOSE
//                      names a frame's five title buttons (the frame owns them)
//   mdi FRAME maximize|minimize|restore [notify]
//                      changes the state as a program would (notify: tell the target)
//   mdistate FRAME     one JSON line: {"name":N,"state":"normal"|"minimized"|"maximized"|
//                      "topmaximized","x":X,"y":Y,"width":W,"height":H,"normal":[X,Y,W,H],
//                      "minimized":[X,Y,W,H],"action":A,"cursor":C,"active":0|1}
//                      (action: the drag in progress with 16 while its outline is on the screen;
//                      cursor: the stock cursor the frame shows, -1 for another)
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXMDIButton.h"
#include "toolkit/FXMDIChild.h"

namespace {

std::string run_mdibuttons(TkScript& script, const TkArgs& args) {
    FXMDIChild* frame = nullptr;
    if (std::string error = script.lookup(args, 0, frame); !error.empty()) return error;
    if (args.size() != 6) return "wrong arguments";
    FXWindow* buttons[] = {frame->getWindowButton(), frame->getMinimizeButton(), frame->getRestoreButton(),
                           frame->getMaximizeButton(), frame->getDeleteButton()};
    for (size_t i = 0; i < 5; ++i)
        if (std::string error = script.add(args[i + 1], buttons[i], false); !error.empty()) return error;
    return {};
}

std::string run_mdi(TkScript& script, const TkArgs& args) {
    FXMDIChild* frame = nullptr;
    if (std::string error = script.lookup(args, 0, frame); !error.empty()) return error;
    if (args.size() != 2 && !(args.size() == 3 && args[2] == "notify")) return "wrong arguments";
    const FXbool notify = args.size() == 3;
    if (args[1] == "maximize")
        frame->maximize(notify);
    else if (args[1] == "minimize")
        frame->minimize(notify);
    else if (args[1] == "restore")
        frame->restore(notify);
    else
        return "maximize, minimize or restore";
    return {};
}

std::string rect(const FXRectangle& r) {
    return "[" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h) + "]";
}

std::string run_mdistate(TkScript& script, const TkArgs& args) {
    FXMDIChild* frame = nullptr;
    if (std::string error = script.lookup(args, 0, frame); !error.empty()) return error;
    if (args.size() != 1) return "wrong arguments";
    const char* state = frame->isMinimized()        ? "minimized"
                        : frame->isTopMaximized()   ? "topmaximized"
                        : frame->isMaximized(FALSE) ? "maximized"
                                                    : "normal";
    int cursor = -1;
    for (FXuint i = 0; i < DEF_NUM_CURSORS; ++i)
        if (frame->getDefaultCursor() && frame->getDefaultCursor() == script.app().getDefaultCursor(i)) {
            cursor = int(i);
            break;
        }
    script.print("{\"name\":" + tk_json_string(args[0]) + ",\"state\":\"" + state +
                 "\",\"x\":" + std::to_string(frame->getX()) + ",\"y\":" + std::to_string(frame->getY()) +
                 ",\"width\":" + std::to_string(frame->getWidth()) + ",\"height\":" + std::to_string(frame->getHeight()) +
                 ",\"normal\":" + rect(frame->getNormalPlacement()) +
                 ",\"minimized\":" + rect(frame->getMinimizedPlacement()) +
                 ",\"action\":" + std::to_string(frame->getDragAction()) + ",\"cursor\":" + std::to_string(cursor) +
                 ",\"active\":" + std::to_string(frame->isActive() ? 1 : 0) + "}");
    return {};
}

const TkScriptRegistration mdibuttons_command{"mdibuttons", "FRAME WINDOW MINIMIZE RESTORE MAXIMIZE CLOSE",
                                              run_mdibuttons};
const TkScriptRegistration mdi_command{"mdi", "FRAME maximize|minimize|restore [notify]", run_mdi};
const TkScriptRegistration mdistate_command{"mdistate", "FRAME", run_mdistate};

}  // namespace
