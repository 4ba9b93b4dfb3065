// `da-driver wipe` as a child of the test, its stdin and stdout pipes of the test: a test reads its
// lines as they come and, with --hold-at-progress, lets the held worker go on when it chooses, so
// that a stop lands at a known place however fast the wipe goes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "tests/disks/driver_run.h"

// `da-driver wipe` as a child whose stdin and stdout are pipes of the test. It is killed and
// reaped when the guard goes, whatever happened before.
class driver_process {
public:
    driver_process(const std::string& root, const std::vector<std::string>& arguments) {
        int in[2], out[2];
        if (pipe(in) != 0) return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        // Everything the child needs is made before the fork.
        const std::string program = da_driver_path(), sysroot = "WIPER_SYSROOT=" + root;
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp{const_cast<char*>(sysroot.c_str())};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("WIPER_SYSROOT=", 0) != 0) envp.push_back(*e);
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_child_ = in[1];
        from_child_ = out[0];
        if (pid_ < 0) close_input();
    }
    ~driver_process() {
        close_input();
        if (from_child_ >= 0) close(from_child_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    driver_process(const driver_process&) = delete;
    driver_process& operator=(const driver_process&) = delete;

    bool started() const { return pid_ > 0 && from_child_ >= 0; }
    pid_t pid() const { return pid_; }
    // Lets a held worker go on (it reads the end of its stdin).
    void close_input() {
        if (to_child_ >= 0) close(to_child_);
        to_child_ = -1;
    }
    // The next line the child prints; none at its end. A child silent for a minute counts as hung,
    // so a broken driver fails the test instead of stopping the suite.
    std::optional<std::string> line() {
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string out = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return out;
            }
            pollfd p{from_child_, POLLIN, 0};
            const int ready = poll(&p, 1, 60000);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return std::nullopt;
            char chunk[4096];
            const ssize_t n = read(from_child_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }
    // Reaps the child: its exit status, or -1 when a signal ended it.
    int wait() {
        int status = 0;
        const pid_t reaped = waitpid(pid_, &status, 0);
        pid_ = -1;
        return reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int to_child_ = -1, from_child_ = -1;
    std::string buffer_;
};

inline uint64_t json_number(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    return at == std::string::npos ? 0 : std::stoull(line.substr(at + key.size() + 3));
}

// Runs `da-driver` with the arguments (which include --hold-at-progress K, or --hold-at-step K) and
// stops the run at its Kth line that begins with start: the SIGINT goes in while the worker holds,
// and the worker is let go only once the driver says the engine has the cancel. Answers every line
// printed and the exit status (-1 when the driver could not be started or never came to its Kth
// such line, which the lines show).
inline std::string run_stopped_at_line(const std::string& root, const std::vector<std::string>& arguments,
                                       const std::string& start, uint64_t k, int& status) {
    status = -1;
    driver_process driver(root, arguments);
    if (!driver.started()) return "the driver was not started";
    std::string seen;
    std::optional<std::string> line;
    for (uint64_t counted = 0; counted < k && (line = driver.line());) {
        seen += *line + "\n";
        if (line->find(start) == 0) ++counted;
    }
    if (!line) return seen;
    if (kill(driver.pid(), SIGINT) != 0) return seen + "SIGINT failed";
    while ((line = driver.line()) && line->find("{\"cancel\"") != 0)
        seen += *line + "\n";
    if (!line) return seen;
    seen += *line + "\n";
    driver.close_input();
    while ((line = driver.line()))
        seen += *line + "\n";
    status = driver.wait();
    return seen;
}

inline std::string run_stopped_at_progress(const std::string& root, const std::vector<std::string>& arguments,
                                           uint64_t k, int& status) {
    return run_stopped_at_line(root, arguments, "{\"progress\"", k, status);
}

// The same, held at the Kth {"step":...} line (the driver's --hold-at-step K).
inline std::string run_stopped_at_step(const std::string& root, const std::vector<std::string>& arguments,
                                       uint64_t k, int& status) {
    return run_stopped_at_line(root, arguments, "{\"step\"", k, status);
}
