// `tk-driver run` lines for framed windows (MDI children):
//
//   mdibuttons FRAME WINDOW MINIMIZE RESTORE MAXIMIZE CLOSE
//                      names a frame's five title buttons (the frame owns them)
//   call FRAME maximize|minimize|restore [1]
//                      changes the state as a program would (1: tell the target)
//   query FRAME FIELD  besides the window's fields: maximized, topMaximized, minimized, active,
//                      action (the drag in progress, with 16 while its outline is on the screen),
//                      cursor (the stock cursor the frame shows, -1 for another), border,
//                      titleHeight, normalX, normalY, normalWidth, normalHeight, iconX, iconY,
//                      iconWidth, iconHeight
#include "tests/toolkit/tk_query.h"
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

void frame_fields(FXWindow* w, TkFieldMap& fields) {
    auto* f = dynamic_cast<FXMDIChild*>(w);
    if (!f) return;
    fields["maximized"] = [f] { return FXlong(f->isMaximized(FALSE)); };
    fields["topMaximized"] = [f] { return FXlong(f->isTopMaximized()); };
    fields["minimized"] = [f] { return FXlong(f->isMinimized()); };
    fields["active"] = [f] { return FXlong(f->isActive()); };
    fields["action"] = [f] { return FXlong(f->getDragAction()); };
    fields["border"] = [f] { return FXlong(f->getBorder()); };
    fields["titleHeight"] = [f] { return FXlong(f->getTitleHeight()); };
    fields["cursor"] = [f] {
        for (FXuint i = 0; i < DEF_NUM_CURSORS; ++i)
            if (f->getDefaultCursor() && f->getDefaultCursor() == f->getApp()->getDefaultCursor(i)) return FXlong(i);
        return FXlong(-1);
    };
    fields["normalX"] = [f] { return FXlong(f->getNormalPlacement().x); };
    fields["normalY"] = [f] { return FXlong(f->getNormalPlacement().y); };
    fields["normalWidth"] = [f] { return FXlong(f->getNormalPlacement().w); };
    fields["normalHeight"] = [f] { return FXlong(f->getNormalPlacement().h); };
    fields["iconX"] = [f] { return FXlong(f->getMinimizedPlacement().x); };
    fields["iconY"] = [f] { return FXlong(f->getMinimizedPlacement().y); };
    fields["iconWidth"] = [f] { return FXlong(f->getMinimizedPlacement().w); };
    fields["iconHeight"] = [f] { return FXlong(f->getMinimizedPlacement().h); };
}

TkMember state_change(FXbool (FXMDIChild::*change)(FXbool)) {
    return [change](FXWindow* w, const std::vector<FXint>& a) -> std::string {
        auto* f = dynamic_cast<FXMDIChild*>(w);
        if (!f) return "not a frame";
        if (a.size() > 1) return "at most one argument";
        (f->*change)(a.empty() ? FALSE : a[0] != 0);
        return {};
    };
}

const TkScriptRegistration mdibuttons_command{"mdibuttons", "FRAME WINDOW MINIMIZE RESTORE MAXIMIZE CLOSE",
                                              run_mdibuttons};
const TkQueryFields frame_query{frame_fields};
const TkMembers frame_members{{"maximize", state_change(&FXMDIChild::maximize)},
                              {"minimize", state_change(&FXMDIChild::minimize)},
                              {"restore", state_change(&FXMDIChild::restore)}};

}  // namespace
