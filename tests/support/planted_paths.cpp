/*
 * Asks a Python script, run through a shell, for trees and tables of paths and turns its
 * tab-parted answers into the structs the tests walk; for a race it runs the same script as a
 * child that exchanges a folder and a link while the caller writes. Both constructors settle
 * whether that can work here and leave the reason in why_not_, to be found empty before anything
 * else is used. A race is a fork, a first line awaited from the pipe, the caller's writes, then a
 * stop file and a wait for the child. The ground is held by reference and has to outlive both
 * objects.
 */
#include "tests/support/planted_paths.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

const std::string planted_paths_file = std::string(WIPER_TEST_SCRIPTS) + "/support/planted_paths.py";

// The table and its tree live in one script, shared with the scripts' tests.
std::string planted_paths_script() {
    return python_command() + " " + shell_quote(planted_paths_file);
}

// The script's answer: lines of fields parted by tabs.
std::vector<std::vector<std::string>> tab_table(const std::string& lines) {
    std::vector<std::vector<std::string>> table;
    // A closing newline adds no row, and a last line without one still counts: "a\tb\n\nc" gives
    // {a, b}, {""} and {c}.
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        std::vector<std::string> fields;
        for (size_t from = at;;) {
            const size_t tab = lines.find('\t', from);
            // A tab past end belongs to a later line. A tab that closes a line leaves an empty
            // last field, so the callers' field counts hold.
            if (tab == std::string::npos || tab > end) {
                fields.push_back(lines.substr(from, end - from));
                break;
            }
            fields.push_back(lines.substr(from, tab - from));
            from = tab + 1;
        }
        table.push_back(std::move(fields));
        at = end + 1;
    }
    return table;
}

} // namespace

planted_paths::planted_paths(const planting_ground& ground) : ground_(ground) {
    why_not_ = why_not_as_nobody();
    if (why_not_.empty()) why_not_ = ground.why_unreachable();
    if (!why_not_.empty()) return;
    if (run_command(planted_paths_script() + " make " + shell_quote(ground / "")) != 0)
        why_not_ = "the planted tree could not be made in " + ground.shared();
}

std::vector<planted_paths::way> planted_paths::ways(const std::string& leaf) const {
    std::vector<way> ways;
    // The script gives the lexical place before the refusal's words, the struct has them the other
    // way round: hence 4 before 3.
    for (const auto& fields : tab_table(command_output(planted_paths_script() + " ways " + shell_quote(ground_ / "") +
                                                       " " + shell_quote(leaf))))
        if (fields.size() == 5) ways.push_back({fields[0], fields[1], fields[2], fields[4], fields[3]});
    return ways;
}

std::vector<not_an_input> make_not_inputs(const std::string& folder) {
    int status = 0;
    const std::string lines =
        command_output(planted_paths_script() + " not-inputs " + shell_quote(folder), &status);
    std::vector<not_an_input> kinds;
    // A failed run may have printed part of the table; none of it is used.
    if (status != 0) return kinds;
    for (const auto& fields : tab_table(lines))
        if (fields.size() == 2) kinds.push_back({fields[0], fields[1]});
    return kinds;
}

std::string planted_paths::entries_named(const std::string& leaf) const {
    const std::string root = ground_ / "";
    return command_output("cd " + shell_quote(root) + " && find . -name " + shell_quote("*" + leaf + "*") +
                          " | LC_ALL=C sort");
}

race_swapper::race_swapper(const planting_ground& ground) : ground_(ground) {
    why_not_ = why_not_as_nobody();
    if (!why_not_.empty()) return;
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        why_not_ = "no pipe";
        return;
    }
    // The program text is handed over whole: nobody need not reach the source tree.
    const std::string command = "cd " + shell_quote(ground.shared()) + " && " +
                                as_nobody(python_command() + " -c " + shell_quote(read_file(planted_paths_file)) + " swap");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(pipe_fds[1], 1);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    // With the parent's write end closed, a swapper that dies ends the read below instead of
    // leaving it waiting.
    output_ = pipe_fds[0];
    if (pid_ < 0) {
        why_not_ = "cannot start the swapper";
        return;
    }
    // The first line comes once the way has changed once: no write starts before the race does.
    std::string line;
    // Read byte by byte, so that nothing after the newline is lost to stop(), which takes the rest
    // as the count.
    char c = 0;
    while (::read(output_, &c, 1) == 1 && c != '\n')
        line += c;
    if (line != "ready") why_not_ = "the swapper did not start: " + line;
}

// Output is read to its end before waitpid, so the child cannot block on a full pipe while it is
// waited for. With pid_ at -1 a second call returns at once, which lets the destructor follow an
// explicit stop.
long race_swapper::stop() {
    if (pid_ <= 0) return -1;
    write_file(ground_.shared() + "/race-stop", "");
    std::string said;
    char buffer[64];
    ssize_t n;
    while ((n = ::read(output_, buffer, sizeof buffer)) > 0)
        said.append(buffer, size_t(n));
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    ::close(output_);
    output_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::strtol(said.c_str(), nullptr, 10);
}

race_swapper::~race_swapper() {
    stop();
}

int race_rounds() {
    // Being set is enough, even to an empty value.
    return std::getenv("CI") ? 20 : 200;
}

race_outcome write_during_race(const planting_ground& ground, int rounds,
                               const std::function<bool(const std::string& path)>& write) {
    race_outcome outcome;
    race_swapper race(ground);
    outcome.why_not = race.why_not();
    if (!outcome.why_not.empty()) return outcome;
    for (int round = 0; round < rounds; ++round)
        outcome.written += write(race.path("written-" + std::to_string(round))) ? 1 : 0;
    // Stopped by hand, since the destructor drops the count.
    outcome.exchanges = race.stop();
    return outcome;
}
