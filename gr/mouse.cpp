#include "gr/mouse.h"

#include "gr/input_script.h"
#include "gr/pointer.h"
#include "gr/quiet_thread.h"
#include "gr/tablet.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr uint8_t sync_mask = 0xF8, sync_pattern = 0x80;
// How long the reader waits before it reads again after an end of file or an error: long enough
// not to spin on a source that is gone, short enough to pick up a restarted server.
constexpr int back_off_ms = 100;

bool is_sync(uint8_t b) {
    return (b & sync_mask) == sync_pattern;
}

int movement(int v) {
    return v < -5 || v > 5 ? 2 * v : v;
}

void close_pair(int fds[2]) {
    for (int i = 0; i < 2; ++i)
        if (fds[i] >= 0) {
            ::close(fds[i]);
            fds[i] = -1;
        }
}

} // namespace

bool GrMousePacketDecoder::take(const uint8_t* bytes, int count, uint8_t packet[5]) {
    const bool torn = count < wanted();
    for (int i = 0; i < count && have_ < 5; ++i) {
        if (have_ == 0 && !is_sync(bytes[i])) continue;
        bytes_[have_++] = bytes[i];
    }
    if (have_ == 5) {
        std::memcpy(packet, bytes_, 5);
        have_ = 0;
        return true;
    }
    if (torn) have_ = 0;
    return false;
}

GrMouseStep GrDecodeMousePacket(const uint8_t packet[5], uint8_t previous, bool accelerate) {
    GrMouseStep step;
    step.dx = int8_t(packet[1]) + int8_t(packet[3]);
    step.dy = -(int8_t(packet[2]) + int8_t(packet[4]));
    if (accelerate) {
        step.dx = movement(step.dx);
        step.dy = movement(step.dy);
    }
    if (step.dx || step.dy) step.flags |= GrPointerMotion;
    const uint8_t now = packet[0], changed = uint8_t(now ^ previous);
    if (changed & 4) step.flags |= (now & 4) ? GrLeftReleased : GrLeftPressed;
    if (changed & 2) step.flags |= (now & 2) ? GrMiddleReleased : GrMiddlePressed;
    if (changed & 1) step.flags |= (now & 1) ? GrRightReleased : GrRightPressed;
    return step;
}

bool GrMouse::start(int data_fd, int width, int height) {
    stop();
    if (data_fd < 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    x_ = last_x_ = width / 2;
    y_ = last_y_ = height / 2;
    ux_ = units_ * width_ / 2;
    uy_ = units_ * height_ / 2;
    head_ = tail_ = 0;
    button_byte_ = 0;
    previous_buttons_ = 7;
    wake_flag_ = false;
    bytes_read_ = 0;
    if (pipe2(stop_, O_NONBLOCK | O_CLOEXEC) != 0) {
        ::close(data_fd);
        return false;
    }
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
        close_pair(stop_);
        ::close(data_fd);
        return false;
    }
    data_fd_ = data_fd;
    if (!GrStartQuietThread(reader_, [this] { run(); })) {
        close_pair(stop_);
        close_pair(wake_);
        ::close(data_fd_);
        data_fd_ = -1;
        return false;
    }
    running_ = true;
    return true;
}

void GrMouse::stop() {
    if (reader_.joinable()) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(stop_[1], &byte, 1);
        reader_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    if (data_fd_ >= 0) ::close(data_fd_);
    data_fd_ = -1;
    close_pair(stop_);
    close_pair(wake_);
}

void GrMouse::run() {
    GrMousePacketDecoder decoder;
    for (;;) {
        pollfd fds[2] = {{stop_[0], POLLIN, 0}, {data_fd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        // One packet (or the rest of one) a read: the read's length is what tells a torn packet.
        uint8_t buffer[5];
        const ssize_t n = ::read(data_fd_, buffer, size_t(decoder.wanted()));
        if (n > 0) {
            uint8_t packet[5];
            if (decoder.take(buffer, int(n), packet)) handlePacket(packet);
            bytes_read_ += uint64_t(n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of file or an error: wait (for the stop request at most) before trying again.
        pollfd stop{stop_[0], POLLIN, 0};
        if (::poll(&stop, 1, back_off_ms) > 0) return;
    }
}

void GrMouse::setTabletUnits(int units) {
    std::lock_guard<std::mutex> lock(mutex_);
    units_ = std::max(units, 0);
    if (units_) accelerate_ = false;
}

void GrMouse::handlePacket(const uint8_t packet[5]) {
    const GrMouseStep step = GrDecodeMousePacket(packet, previous_buttons_, accelerate_);
    previous_buttons_ = packet[0];
    int x, y;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (units_) {
            ux_ = std::clamp(ux_ + step.dx, 0, units_ * width_);
            uy_ = std::clamp(uy_ + step.dy, 0, units_ * height_);
            x = std::min((ux_ + units_ - 1) / units_, width_ - 1);
            y = std::min((uy_ + units_ - 1) / units_, height_ - 1);
        } else {
            // The pointer's hot spot stays on a screen pixel.
            x = std::clamp(x_ + step.dx, 0, width_ - 1);
            y = std::clamp(y_ + step.dy, 0, height_ - 1);
        }
    }
    queue(step.flags, packet[0], x, y);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!wake_flag_ && wake_[1] >= 0) {
        const char byte = 1;
        if (::write(wake_[1], &byte, 1) == 1) wake_flag_ = true;
    }
}

void GrMouse::queue(int flags, int raw_buttons, int x, int y) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (flags & GrPointerMotion) {
            x_ = x;
            y_ = y;
        }
        if (flags & GrTransitionMask) {
            button_byte_ = raw_buttons;
            if ((head_ + 1) % GrMouseRingSize != tail_) {
                ring_[head_] = {flags, x, y, 0};
                head_ = (head_ + 1) % GrMouseRingSize;
            }
        }
    }
    // The pointer is moved outside the mouse lock: the move waits for the drawing lock, which the
    // display holds while its console is away, and the display must still be able to ask the mouse.
    if ((flags & GrPointerMotion) && move_hook_) move_hook_(x, y);
}

bool GrMouse::pending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ && (head_ != tail_ || x_ != last_x_ || y_ != last_y_);
}

bool GrMouse::nextEvent(GrPointerEvent& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return false;
    event = GrPointerEvent{};
    if (head_ == tail_) {
        if (x_ == last_x_ && y_ == last_y_) return false;
        event = {GrPointerMotion, x_, y_, 0};
        last_x_ = x_;
        last_y_ = y_;
        return true;
    }
    Entry& entry = ring_[tail_];
    // A click is always preceded by a motion to where it happened.
    if (entry.x != last_x_ || entry.y != last_y_) {
        event = {GrPointerMotion, entry.x, entry.y, 0};
        last_x_ = entry.x;
        last_y_ = entry.y;
        return true;
    }
    const int bits = entry.flags & GrTransitionMask;
    const int lowest = bits & -bits;
    event = {lowest, entry.x, entry.y, entry.word};
    entry.flags &= ~lowest;
    if (!(entry.flags & GrTransitionMask)) tail_ = (tail_ + 1) % GrMouseRingSize;
    return true;
}

void GrMouse::state(int& x, int& y, int& buttons) {
    std::lock_guard<std::mutex> lock(mutex_);
    x = x_;
    y = y_;
    buttons = button_byte_;
}

void GrMouse::clearWake() {
    std::lock_guard<std::mutex> lock(mutex_);
    char buffer[16];
    while (wake_[0] >= 0 && ::read(wake_[0], buffer, sizeof buffer) > 0) {
    }
    wake_flag_ = false;
}

namespace {

// The gpm server is there when its control socket takes a connection; nothing is sent on it.
bool gpm_answers() {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, "/dev/gpmctl", sizeof address.sun_path - 1);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

int open_gpm_data() {
    if (!gpm_answers()) return -1;
    // Opened without blocking so that a missing writer cannot hang the display, then made blocking.
    const int fd = ::open("/dev/gpmdata", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

GrMouse& GrTheMouse() {
    static GrMouse mouse;
    return mouse;
}

bool GrStartMouse(int width, int height) {
    const int fd = GrInputScriptActive() ? GrInputScriptMouseDescriptor() : open_gpm_data();
    if (fd < 0) return false;
    GrMouse& mouse = GrTheMouse();
    GrPointerSetMousePosition(width / 2, height / 2);
    mouse.setMoveHook(GrPointerMove);
    const int units = GrTabletUnitsOf(std::getenv("WIPER_MOUSE"));
    mouse.setAcceleration(units == 0);
    mouse.setTabletUnits(units);
    if (!mouse.start(fd, width, height)) return false;
    GrPointerShow();
    // Both the pointer and gpm's reckoning (gpm opened the mouse device afresh) start at the
    // centre; the tablet's last position, sent through once more, brings them to where it points.
    // (A scripted mouse has no tablet behind it.)
    if (units && !GrInputScriptActive()) GrResendTabletPosition();
    return true;
}

int GrTabletUnitsOf(const char* text) {
    if (!text || std::strncmp(text, "tablet", 6) != 0) return 0;
    if (text[6] == 0) return 1;
    char* end = nullptr;
    const long units = text[6] == ':' ? std::strtol(text + 7, &end, 10) : 0;
    return end && end != text + 7 && *end == 0 && units >= 1 && units <= 64 ? int(units) : 1;
}

void GrStopMouse() {
    GrTheMouse().stop();
}
bool GrMousePending() {
    return GrTheMouse().pending();
}
bool GrNextMouseEvent(GrPointerEvent& event) {
    return GrTheMouse().nextEvent(event);
}
void GrGetMouseState(int& x, int& y, int& buttons) {
    GrTheMouse().state(x, y, buttons);
}
