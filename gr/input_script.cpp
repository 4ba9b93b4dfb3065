#include "gr/input_script.h"

#include "gr/display.h"
#include "gr/input_hooks.h"
#include "gr/mouse.h"
#include "gr/quiet_thread.h"

#include "files/regular_input.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class InputScript {
public:
    InputScript() = default;
    // A program may end with its script still being read (a failure before the display closes):
    // the reader is stopped and joined, never left running into the end of the process.
    ~InputScript() { stop(); }
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    bool start(const char* path) {
        if (thread_.joinable()) return true;
        // Whoever wrote the script drives the program (to a wipe, say): it is taken only from
        // root or the user, by a way nobody else controls, and only as a file or a FIFO.
        std::string why;
        source_ = open_trusted_input(path, INPUT_LIMIT_SCRIPT, true, &why);
        if (source_ < 0) {
            std::fprintf(stderr, "GRAPHAPI: input script refused: %s\n", why.c_str());
            return false;
        }
        path_ = path;
        ::fcntl(source_, F_SETFL, ::fcntl(source_, F_GETFL) | O_NONBLOCK);
        if (pipe2(stop_, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(keys_, O_CLOEXEC) != 0 ||
            pipe2(mouse_, O_CLOEXEC) != 0) {
            close_all();
            return false;
        }
        done_ = false;
        stopping_ = false;
        mouse_bytes_ = 0;
        idle_asked_ = 0;
        idle_reached_ = 0;
        if (!GrStartQuietThread(thread_, [this] { run(); })) {
            close_all();
            return false;
        }
        return true;
    }

    void stop() {
        if (thread_.joinable()) {
            {
                // A line held for an idle loop that will never come (the program is closing).
                std::lock_guard<std::mutex> lock(mutex_);
                stopping_ = true;
            }
            idle_.notify_all();
            const char byte = 1;
            [[maybe_unused]] ssize_t n = ::write(stop_[1], &byte, 1);
            thread_.join();
        }
        close_all();
    }

    int keyDescriptor() const { return keys_[0] >= 0 ? fcntl(keys_[0], F_DUPFD_CLOEXEC, 0) : -1; }
    int mouseDescriptor() const { return mouse_[0] >= 0 ? fcntl(mouse_[0], F_DUPFD_CLOEXEC, 0) : -1; }

    void settle() {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            finished_.wait(lock, [this] { return done_ || !thread_.joinable(); });
        }
        // The mouse reader takes the packets on its own thread: wait until it has them all.
        GrMouse& mouse = GrTheMouse();
        while (mouse.running() && mouse.bytesRead() < mouse_bytes_.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool finished() {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_ || !thread_.joinable();
    }

    uint64_t idleWanted() const {
        const uint64_t asked = idle_asked_.load();
        return asked > idle_reached_.load() ? asked : 0;
    }

    void idleReached(uint64_t request) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (request <= idle_reached_.load()) return;
            idle_reached_ = request;
        }
        idle_.notify_all();
    }

private:
    // The `idle` line: ask, wake the loop so that it comes round to its blocking wait once more
    // even if it is blocked already, and wait for the answer (or the stop).
    bool wait_for_idle() {
        // The mouse reads its packets on a thread of its own and counts them only once it has
        // queued their events and woken the loop: when it has counted them all, whatever they
        // do is the loop's to see. Asking before that could find the loop idle between the
        // reader's wake-up and its count, with nothing left to wake it again.
        GrMouse& mouse = GrTheMouse();
        while (mouse.running() && mouse.bytesRead() < mouse_bytes_.load())
            if (!wait_for(-1, 1)) return true;
        const uint64_t request = idle_asked_.load() + 1;
        idle_asked_ = request;
        GrWakeEventLoop();
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [&] { return idle_reached_.load() >= request || stopping_; });
        return true;
    }

    void close_all() {
        for (int* fds : {stop_, keys_, mouse_})
            for (int i = 0; i < 2; ++i)
                if (fds[i] >= 0) ::close(fds[i]), fds[i] = -1;
        if (source_ >= 0) ::close(source_);
        source_ = -1;
    }

    // Waits for the source or the stop request; false on stop.
    bool wait_for(int fd, int timeout_ms) {
        pollfd fds[2] = {{stop_[0], POLLIN, 0}, {fd, POLLIN, 0}};
        const int n = ::poll(fds, fd >= 0 ? 2 : 1, timeout_ms);
        return !(n > 0 && fds[0].revents);
    }

    void write_all(int fd, const uint8_t* bytes, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd, bytes, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return;
            bytes += w;
            n -= std::size_t(w);
        }
    }

    // A relative name goes beside WIPER_SCREENSHOT's picture, or into the working directory.
    static std::string screenshot_path(const std::string& name) {
        const char* first = std::getenv("WIPER_SCREENSHOT");
        if (name[0] == '/' || !first || !*first) return name;
        const std::string beside(first);
        const std::size_t slash = beside.rfind('/');
        return slash == std::string::npos ? name : beside.substr(0, slash + 1) + name;
    }

    bool act(const std::string& text) {
        const GrInputLine line = GrReadInputLine(text);
        switch (line.kind) {
        case GrInputLine::Kind::skip: return true;
        case GrInputLine::Kind::idle: return wait_for_idle();
        case GrInputLine::Kind::screenshot:
            // A picture that cannot be written (its reason said as it failed) leaves the script
            // going: only a line not understood is reported as one.
            GrScreenshotTo(screenshot_path(line.path).c_str());
            return true;
        case GrInputLine::Kind::keys: write_all(keys_[1], line.bytes.data(), line.bytes.size()); return true;
        case GrInputLine::Kind::mouse:
            mouse_bytes_ += line.bytes.size();
            write_all(mouse_[1], line.bytes.data(), line.bytes.size());
            return true;
        case GrInputLine::Kind::sleep: {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(line.milliseconds);
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    until - std::chrono::steady_clock::now());
                if (left.count() <= 0) return true;
                if (!wait_for(-1, int(std::min<long long>(left.count(), 1000)))) return true;
            }
        }
        case GrInputLine::Kind::bad: break;
        }
        return false;
    }

    static void report(int line_number, const std::string& line, const char* why) {
        // A line of binary bytes or of any length is shown only in part.
        std::string shown = line.substr(0, 80);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        std::fprintf(stderr, "GRAPHAPI: input script line %d %s: %s%s\n", line_number, why, shown.c_str(),
                     line.size() > shown.size() ? "..." : "");
    }

    void run() {
        std::string pending;
        int line_number = 0;
        char buffer[512];
        bool open = true, heard = false, skipping = false;
        uint64_t taken = 0;
        struct stat info {};
        const bool fifo = fstat(source_, &info) == 0 && S_ISFIFO(info.st_mode);
        while (open) {
            if (!wait_for(source_, -1)) break;
            const ssize_t n = ::read(source_, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // A FIFO whose writer has not come yet reads as ended: wait for it rather than stop.
            if (n == 0 && fifo && !heard) {
                if (!wait_for(-1, 50)) break;
                continue;
            }
            heard = heard || n > 0;
            if (n <= 0) open = false;
            // A FIFO (or a file that keeps growing) may give bytes without end: past the size no
            // real script has, the rest is not read.
            if (n > 0 && (taken += uint64_t(n)) > INPUT_LIMIT_SCRIPT) {
                std::fprintf(stderr, "GRAPHAPI: input script %s goes on past %llu MiB and is read no further\n",
                             path_.c_str(), (unsigned long long)(INPUT_LIMIT_SCRIPT >> 20));
                break;
            }
            if (n > 0) pending.append(buffer, std::size_t(n));
            for (;;) {
                std::size_t at = pending.find('\n');
                if (at == std::string::npos) {
                    if (open && pending.size() <= GrInputLineLimit) break; // the rest is still coming
                    if (open) {
                        // Too long already: said once, and the rest of it is passed over as it comes.
                        if (!skipping) report(++line_number, pending, "is too long and not read");
                        skipping = true;
                        pending.clear();
                        break;
                    }
                    if (pending.empty()) break;
                    at = pending.size();
                }
                const std::string line = pending.substr(0, at);
                pending.erase(0, std::min(at + 1, pending.size()));
                if (skipping) {
                    skipping = false;
                    continue;
                }
                ++line_number;
                if (!act(line)) report(line_number, line, "not understood");
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        finished_.notify_all();
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool stopping_ = false;
    std::condition_variable idle_;
    std::atomic<uint64_t> idle_asked_{0}, idle_reached_{0};
    std::atomic<uint64_t> mouse_bytes_{0};
    int source_ = -1;
    std::string path_;
    int stop_[2] = {-1, -1};
    int keys_[2] = {-1, -1};
    int mouse_[2] = {-1, -1};
};

InputScript& script() {
    // The reader waits on the mouse: the mouse is made first, so that it is still there while
    // the script's reader is stopped at the end of the program.
    static GrMouse& mouse = GrTheMouse();
    (void)mouse;
    static InputScript s;
    return s;
}

bool input_number(const std::string& word, long& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(word.c_str(), &end, 0);
    // The whole word: a NUL byte inside it ends the C string but not the word.
    return errno == 0 && end == word.c_str() + word.size();
}

} // namespace

GrInputLine GrReadInputLine(const std::string& text) {
    GrInputLine line;
    if (text.size() > GrInputLineLimit) return line;
    std::istringstream in(text);
    std::string verb, word;
    in >> verb;
    if (verb.empty() || verb[0] == '#') {
        line.kind = GrInputLine::Kind::skip;
        return line;
    }
    if (verb == "idle") {
        if (!(in >> word)) line.kind = GrInputLine::Kind::idle;
        return line;
    }
    if (verb == "screenshot") {
        std::string extra;
        if ((in >> line.path) && !(in >> extra)) line.kind = GrInputLine::Kind::screenshot;
        return line;
    }
    std::vector<long> args;
    while (in >> word) {
        long v;
        if (!input_number(word, v)) return line;
        args.push_back(v);
    }
    if ((verb == "key" && args.size() == 1) || (verb == "keys" && !args.empty())) {
        for (long v : args) {
            if (v < 0 || v > 255) return line;
            line.bytes.push_back(uint8_t(v));
        }
        line.kind = GrInputLine::Kind::keys;
    } else if (verb == "mouse" && args.size() == 3) {
        if (args[0] < -254 || args[0] > 254 || args[1] < -254 || args[1] > 254 || args[2] < 0 || args[2] > 7)
            return line;
        // The movement goes into the packet's two halves; the packet counts y upwards.
        const int dx = int(args[0]), dy = -int(args[1]);
        line.bytes = {uint8_t(0x80 | args[2]), uint8_t(int8_t(dx / 2)), uint8_t(int8_t(dy / 2)),
                      uint8_t(int8_t(dx - dx / 2)), uint8_t(int8_t(dy - dy / 2))};
        line.kind = GrInputLine::Kind::mouse;
    } else if (verb == "sleep" && args.size() == 1 && args[0] >= 0 && args[0] <= GrInputSleepLimitMs) {
        line.milliseconds = args[0];
        line.kind = GrInputLine::Kind::sleep;
    }
    return line;
}

bool GrInputScriptActive() {
    const char* path = std::getenv("WIPER_INPUT");
    if (!path || !*path) return false;
    script().start(path);
    return true;
}

int GrInputScriptMouseDescriptor() {
    return GrInputScriptActive() ? script().mouseDescriptor() : -1;
}

GrLinuxKeyboard* GrCreateScriptedKeyboard() {
    return new GrScriptedKeyboard(GrInputScriptActive() ? script().keyDescriptor() : -1);
}

void GrInputScriptSettle() {
    script().settle();
}
bool GrInputScriptFinished() {
    return script().finished();
}

void GrInputScriptStop() {
    script().stop();
}

uint64_t GrInputScriptIdleWanted() {
    return script().idleWanted();
}

void GrInputScriptIdleReached(uint64_t request) {
    script().idleReached(request);
}

GrScriptedKeyboard::~GrScriptedKeyboard() {
    if (key_fd_ >= 0) ::close(key_fd_);
}

bool GrScriptedKeyboard::open() {
    if (key_fd_ < 0) return false;
    fd_ = key_fd_;
    key_fd_ = -1;
    if (!GrSmartKeyboard::open()) {
        key_fd_ = fd_;
        fd_ = -1;
        return false;
    }
    return true;
}

bool GrScriptedKeyboard::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return GrSmartKeyboard::close();
}
