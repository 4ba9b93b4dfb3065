// `tk-driver run`: scripts over a memory display, with and without scripted input, and the JSON
// lines of the messages their windows and objects receive.
#include "files/process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ScriptRun {
    std::string out;
    int status = -1;
};

// Runs a script on a 320x200 memory display; with `input`, through the scripted keyboard and mouse.
ScriptRun run_script(const std::string& script, const std::string& input = {}) {
    temp_dir dir;
    write_file(dir / "script", script);
    std::string environment = "WIPER_DISPLAY=memory:320x200x16 ";
    if (!input.empty()) {
        write_file(dir / "input", input);
        environment += "WIPER_INPUT=" + shell_quote(dir / "input") + " ";
    }
    std::string self = executable_path();
    std::string driver = self.substr(0, self.rfind('/')) + "/tk-driver";
    ScriptRun run;
    run.out = command_output(environment + shell_quote(driver) + " run " + shell_quote(dir / "script") + " 2>/dev/null",
                             &run.status);
    return run;
}

} // namespace

TEST(TkScript, TimersFireInDueOrderAndAChoreRunsOnceIdle) {
    ScriptRun run = run_script("object a\nobject b\ntimer 30 a\ntimer 10 b\nchore a\nprocess\nprocess 60\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\"window\":\"a\",\"message\":\"SEL_CHORE\",\"type\":58,\"id\":1}\n"
                       "{\"window\":\"b\",\"message\":\"SEL_TIMEOUT\",\"type\":53,\"id\":2}\n"
                       "{\"window\":\"a\",\"message\":\"SEL_TIMEOUT\",\"type\":53,\"id\":1}\n");
}

TEST(TkScript, AFailingLineEndsTheScriptWithStatusOne) {
    const char* scripts[] = {"object a\nobject a\n", "nosuchcommand\n", "timer x a\n", "timer 5 nobody\n",
                             "process -1\n", "stop a\n"};
    for (const char* script : scripts) {
        ScriptRun run = run_script(std::string(script) + "object late\nchore late\nprocess\n");
        EXPECT_EQ(run.status, 1) << script;
        EXPECT_EQ(run.out, "") << script;
    }
    EXPECT_EQ(run_script("# nothing\n\n").status, 0);
}
