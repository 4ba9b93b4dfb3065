// The wiper as the program runs it, but watched: each time the engine's journal changes while the
// first window runs, the schedule it now holds is printed, so an end-to-end test driving the wiper
// with an input script sees what every step queued (and that backing out took it away again):
//
//   journal            a new state follows, one line per schedule step:
//   step TEXT          the step's text as the summary shows it (UTF-8)
//   end
//
// The first state is printed before the first event. The first window runs modally as in the
// program; the loop ends when it is hidden.
#include "disks/engine/schedule_text.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXDialogBox.h"
#include "wiper/WiperApplication.h"
#include "wiper/wiper_main.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> journal() {
    std::vector<std::string> lines;
    for (const FXWString& step : buildScheduleText(0, false)) lines.push_back(utf8(step));
    return lines;
}

void print(const std::vector<std::string>& lines) {
    std::printf("journal\n");
    for (const std::string& line : lines) std::printf("step %s\n", line.c_str());
    std::printf("end\n");
    std::fflush(stdout);
}

void watched_loop(WiperApplication& app, FXDialogBox* first) {
    std::vector<std::string> last = journal();
    print(last);
    // As the program's modal loop: until the window is hidden or its loop is stopped.
    FXInvocation* session = app.beginModalSession(first);
    while (!session->done && first->shown()) {
        app.runOneEvent();
        std::vector<std::string> now = journal();
        if (now != last) print(last = std::move(now));
    }
    app.endModalSession(first);
}

} // namespace

int main(int argc, char** argv) {
    return runWiper(argc, argv, watched_loop);
}
