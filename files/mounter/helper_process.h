// Running a helper program ("/bin/pump", "/bin/qsamba") as a child process and reading what it
// prints, line by line.
//
// The child gets a copy of nothing the program holds open (raw disks, the framebuffer): every
// descriptor above standard error is closed in it, and SIGPIPE and the signal mask are back at their
// defaults. A helper that has not finished within the time limit is killed (with every process it
// started) and the run fails, so the caller never waits without bound.
//
// A secret (a share password) never travels on the command line, where any user can read it in
// /proc: it is written to the child's standard input, whole, and the input is then closed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class secret_text;

struct helper_request {
    // The program's path first, then its arguments; the path is run as given (no PATH search).
    std::vector<std::string> arguments;
    // Called with each line of standard output, without its newline; a last line without a newline
    // is handed on too. Without it the output is read and dropped.
    std::function<void(std::string_view line)> on_line;
    // Written to the child's standard input, which is /dev/null otherwise.
    const secret_text* input = nullptr;
};

// The exit status 0 to 255, or -1 when the program could not be run as asked, was ended by a
// signal or was killed for running out of time. A program that cannot be started exits 127.
int run_helper(const helper_request& request);

// The time a helper run may take, in milliseconds (default 60 seconds).
int helper_time_limit();
void set_helper_time_limit(int milliseconds);

// Lines longer than this many bytes are dropped whole.
constexpr size_t HELPER_LINE_LIMIT = 64 * 1024;
