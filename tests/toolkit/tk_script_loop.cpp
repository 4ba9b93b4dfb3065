// The loop commands of `tk-driver run`:
//
//   timer MS NAME     SEL_TIMEOUT to NAME after MS milliseconds; the id is the timer's ordinal in
//                     the script (1, 2, ...), so the order they fire in shows
//   chore NAME        SEL_CHORE to NAME once the loop is idle; the id is the chore's ordinal
//   process [MS]      runs the loop until it is idle (every scripted input taken, the update pass
//                     through, no chore left), or for MS milliseconds of the script's own time
//                     (tk_virtual_time.h): timers due in them fire in order, without sleeping
//   stop [CODE]       inside a modal loop: ends it with the code (default 0), and the lines after
//                     `stop` run after the loop; outside: stops every loop
#include "tests/toolkit/tk_script.h"

#include "gr/input_script.h"

namespace {

// Sets a word when its timer fires: the end of `process MS`.
class Alarm : public FXObject {
public:
    explicit Alarm(FXuint& flag) : flag_(flag) {}
    long handle(FXObject*, FXSelector, void*) override {
        flag_ = 1;
        return 0;
    }

private:
    FXuint& flag_;
};

FXint next_timer = 0;
FXint next_chore = 0;

std::string run_timer(TkScript& script, const TkArgs& args) {
    FXint ms = 0;
    if (args.size() != 2 || !tk_parse_int(args[0], ms)) return "wrong arguments";
    FXObject* target = nullptr;
    if (std::string error = script.lookup(args, 1, target); !error.empty()) return error;
    script.app().addTimeout(ms, target, FXSelector(++next_timer));
    return {};
}

std::string run_chore(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    FXObject* target = nullptr;
    if (std::string error = script.lookup(args, 0, target); !error.empty()) return error;
    script.app().addChore(target, FXSelector(++next_chore));
    return {};
}

std::string run_process(TkScript& script, const TkArgs& args) {
    FXApp& app = script.app();
    FXint ms = -1;
    if (args.size() > 1 || (args.size() == 1 && (!tk_parse_int(args[0], ms) || ms < 0))) return "wrong arguments";
    // Every line of the input script is taken in first, so that idle means the script's input
    // has all been handled.
    if (GrInputScriptActive()) GrInputScriptSettle();
    if (ms >= 0) {
        FXuint elapsed = 0;
        Alarm alarm(elapsed);
        FXTimer timer = app.addTimeout(ms, &alarm);
        app.runUntil(elapsed);
        if (app.hasTimeout(timer)) app.removeTimeout(timer);
        return {};
    }
    FXRawEvent event;
    for (;;) {
        if (app.getNextEvent(event, FALSE))
            app.dispatchEvent(event);
        else if (!app.peekEvent() && !app.hasChores())
            break;
    }
    return {};
}

std::string run_stop(TkScript& script, const TkArgs& args) {
    FXint code = 0;
    if (args.size() > 1 || (args.size() == 1 && !tk_parse_int(args[0], code))) return "wrong arguments";
    if (script.app().getModality() != MODAL_NONE) {
        script.app().stopModal(code);
        if (script.nested()) script.leave();
    } else {
        script.app().stop(code);
    }
    return {};
}

const TkScriptRegistration timer_command{"timer", "MS NAME", run_timer};
const TkScriptRegistration chore_command{"chore", "NAME", run_chore};
const TkScriptRegistration process_command{"process", "[MS]", run_process};
const TkScriptRegistration stop_command{"stop", "[CODE]", run_stop};

} // namespace
