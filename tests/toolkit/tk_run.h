// Runs `tk-driver run` scripts for the tests: the driver beside the test binary, on a memory
// display, with optional scripted keyboard and mouse input. Standard output, standard error and
// the exit status come back.
#pragma once

#include "files/process.h"
#include "tests/support/test_support.h"

#include <string>

inline std::string tk_driver_path() {
    const std::string self = executable_path();
    return self.substr(0, self.rfind('/')) + "/tk-driver";
}

struct ScriptRun {
    std::string out;
    std::string err;
    int status = -1;
};

inline ScriptRun run_tk_script(const std::string& script, const std::string& input = {},
                               const std::string& display = "memory:320x200x16") {
    temp_dir dir;
    write_file(dir / "script", script);
    std::string environment = "WIPER_DISPLAY=" + display + " ";
    if (!input.empty()) {
        write_file(dir / "input", input);
        environment += "WIPER_INPUT=" + shell_quote(dir / "input") + " ";
    }
    ScriptRun run;
    run.out = command_output(environment + shell_quote(tk_driver_path()) + " run " + shell_quote(dir / "script") +
                                 " 2>" + shell_quote(dir / "err"),
                             &run.status);
    run.err = read_file(dir / "err");
    return run;
}
