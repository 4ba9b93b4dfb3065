/*
 * Finds the event device with the lowest number that passes for an absolute pointing device, and
 * writes its own last position back to it. The directory is listed and sorted first, then each
 * device is opened, tested and read until one fits. That first fit settles the result, whether or
 * not anything is sent.
 */
#include "gr/tablet.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The kernel fills arrays of longs: with 64-bit longs, BTN_LEFT (272) is bit 16 of word 4.
bool has_bit(const unsigned long* bits, unsigned bit) {
    constexpr unsigned per_word = 8 * sizeof(unsigned long);
    return (bits[bit / per_word] >> (bit % per_word)) & 1;
}

// An axis without a real range counts as unreadable; `axis` is written only on success.
bool read_axis(int fd, unsigned code, GrTabletAxis& axis) {
    input_absinfo info{};
    if (ioctl(fd, EVIOCGABS(code), &info) != 0 || info.maximum <= info.minimum) return false;
    axis = {info.value, info.minimum, info.maximum, info.fuzz};
    return true;
}

// Whether the open event device is a pointing device that reports positions, as the mouse device
// takes it: X and Y positions, a button or a touch, and no finger tool (a touchpad's mark).
bool is_tablet(int fd) {
    constexpr unsigned words = KEY_MAX / (8 * sizeof(unsigned long)) + 1;
    unsigned long abs_bits[ABS_MAX / (8 * sizeof(unsigned long)) + 1] = {};
    unsigned long key_bits[words] = {};
    if (ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs_bits), abs_bits) < 0) return false;
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof key_bits), key_bits) < 0) return false;
    return has_bit(abs_bits, ABS_X) && has_bit(abs_bits, ABS_Y) &&
           (has_bit(key_bits, BTN_LEFT) || has_bit(key_bits, BTN_TOUCH)) && !has_bit(key_bits, BTN_TOOL_FINGER);
}

input_event event(uint16_t type, uint16_t code, int32_t value) {
    input_event e{};
    e.type = type;
    e.code = code;
    e.value = value;
    return e;
}

} // namespace

// Fuzz 4 gives a step of 9: 100 becomes 109, but 995 with a maximum of 1000 becomes 986. The sums
// are 64-bit, so values near the int32_t limits do not overflow.
int32_t GrTabletStepAside(const GrTabletAxis& axis) {
    const int64_t step = 2 * int64_t(std::max(axis.fuzz, 0)) + 1;
    return int32_t(axis.value + step <= axis.maximum ? axis.value + step : std::max<int64_t>(axis.minimum, axis.value - step));
}

bool GrResendTabletPosition(const char* input_dir) {
    DIR* dir = opendir(input_dir);
    if (!dir) return false;
    std::vector<int> numbers;
    while (const dirent* entry = readdir(dir)) {
        int number = 0;
        char rest = 0;
        // The trailing %c rejects names with a tail: "event3" converts one item, "event3x" two.
        if (std::sscanf(entry->d_name, "event%d%c", &number, &rest) == 1 && number >= 0) numbers.push_back(number);
    }
    closedir(dir);
    // readdir promises no order; sorting numbers puts event2 before event10.
    std::sort(numbers.begin(), numbers.end());
    for (int number : numbers) {
        const std::string path = std::string(input_dir) + "/event" + std::to_string(number);
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        GrTabletAxis x, y;
        if (!is_tablet(fd) || !read_axis(fd, ABS_X, x) || !read_axis(fd, ABS_Y, y)) {
            close(fd);
            continue;
        }
        bool sent = false;
        if (x.value != x.minimum || y.value != y.minimum) {
            const input_event reports[] = {
                event(EV_ABS, ABS_X, GrTabletStepAside(x)), event(EV_ABS, ABS_Y, GrTabletStepAside(y)),
                event(EV_SYN, SYN_REPORT, 0),
                event(EV_ABS, ABS_X, x.value), event(EV_ABS, ABS_Y, y.value), event(EV_SYN, SYN_REPORT, 0),
            };
            // A short write counts as not sent.
            sent = write(fd, reports, sizeof reports) == ssize_t(sizeof reports);
        }
        close(fd);
        return sent;
    }
    return false;
}
