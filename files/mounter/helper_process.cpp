#include "files/mounter/helper_process.h"

#include <atomic>
#include <cstdint>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/mounter/secret_text.h"

namespace {

std::atomic<int> time_limit_ms{60'000};

int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// A descriptor closed when it goes out of scope.
class descriptor {
public:
    descriptor() = default;
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() { reset(); }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

bool make_pipe(descriptor& read_end, descriptor& write_end) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read_end.reset(fds[0]);
    write_end.reset(fds[1]);
    return true;
}

// Everything the child does between fork and exec: only async-signal-safe calls.
[[noreturn]] void start_child(char* const* argv, int input, int output, int null_fd) {
    setpgid(0, 0);
    // Straight to the kernel: a sanitizer's wrappers of these calls are not safe in a forked child.
    struct {
        void (*handler)(int);
        unsigned long flags;
        void (*restorer)();
        uint64_t mask;
    } dfl{SIG_DFL, 0, nullptr, 0};
    syscall(SYS_rt_sigaction, SIGPIPE, &dfl, nullptr, sizeof dfl.mask);
    uint64_t none = 0;
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &none, nullptr, sizeof none);
    if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(null_fd, 2) < 0) _exit(127);
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
    {
        long last = sysconf(_SC_OPEN_MAX);
        if (last < 0 || last > 65536) last = 65536;
        for (int fd = 3; fd < last; ++fd) close(fd);
    }
    execv(argv[0], argv);
    _exit(127);
}

// Hands complete lines on; an over-long line is dropped whole, up to its newline.
class line_splitter {
public:
    explicit line_splitter(const std::function<void(std::string_view)>& on_line) : on_line_(on_line) {}

    void feed(const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') {
                deliver();
                continue;
            }
            if (overflow_) continue;
            if (pending_.size() >= HELPER_LINE_LIMIT) {
                overflow_ = true;
                pending_.clear();
                continue;
            }
            pending_.push_back(data[i]);
        }
    }
    void finish() {
        if (!pending_.empty() || overflow_) deliver();
    }

private:
    void deliver() {
        if (!overflow_ && on_line_) on_line_(pending_);
        pending_.clear();
        overflow_ = false;
    }

    const std::function<void(std::string_view)>& on_line_;
    std::string pending_;
    bool overflow_ = false;
};

void kill_child(pid_t pid) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
}

// Waits for the child until the deadline; -1 when it had to be killed or the wait failed.
int reap(pid_t pid, int64_t deadline, bool killed) {
    int status = 0;
    for (;;) {
        pid_t got = waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (got == pid) break;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (now_ms() >= deadline) {
            kill_child(pid);
            killed = true;
            continue;
        }
        poll(nullptr, 0, 5);
    }
    if (killed) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int helper_time_limit() {
    return time_limit_ms.load();
}

void set_helper_time_limit(int milliseconds) {
    time_limit_ms.store(milliseconds > 0 ? milliseconds : 1);
}

int run_helper(const helper_request& request) {
    if (request.arguments.empty()) return -1;
    // A child that ends early must not end the program through a write to its input, nor a read end
    // closed under it: SIGPIPE stays ignored from now on.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);

    std::vector<char*> argv;
    argv.reserve(request.arguments.size() + 1);
    for (const std::string& a : request.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    descriptor null_fd(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (null_fd.get() < 0) return -1;
    descriptor out_read, out_write, in_read, in_write;
    if (!make_pipe(out_read, out_write)) return -1;
    std::string_view secret = request.input ? request.input->view() : std::string_view{};
    // The whole secret goes into the pipe before the child reads: it must fit the pipe's buffer.
    if (request.input && (secret.size() >= 65536 || !make_pipe(in_read, in_write))) return -1;

    const int64_t deadline = now_ms() + helper_time_limit();
    pid_t pid = fork();
    if (pid == 0) start_child(argv.data(), request.input ? in_read.get() : null_fd.get(), out_write.get(), null_fd.get());
    out_write.reset();
    in_read.reset();
    if (pid < 0) return -1;
    setpgid(pid, pid);

    bool killed = false;
    if (request.input) {
        fcntl(in_write.get(), F_SETFL, O_NONBLOCK);
        size_t done = 0;
        while (done < secret.size()) {
            ssize_t n = write(in_write.get(), secret.data() + done, secret.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        in_write.reset();
    }

    line_splitter lines(request.on_line);
    char chunk[4096];
    for (;;) {
        int64_t left = deadline - now_ms();
        if (left <= 0) {
            kill_child(pid);
            killed = true;
            break;
        }
        pollfd p{out_read.get(), POLLIN, 0};
        int ready = poll(&p, 1, int(left > 1000 ? 1000 : left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        ssize_t n = read(out_read.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        lines.feed(chunk, size_t(n));
    }
    out_read.reset();
    clear_memory(chunk, sizeof chunk);
    if (!killed) lines.finish();
    return reap(pid, deadline, killed);
}
