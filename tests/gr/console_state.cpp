/*
 * Opens the foreground virtual terminal read-only, queries its display, keyboard and switching
 * modes, and formats the answers as one JSON object. A failed open or query gives an empty string
 * and a reason in `error`, which a successful call leaves untouched.
 */
#include "tests/gr/console_state.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/ioctl.h>
#include <unistd.h>

std::string describe_console(std::string& error) {
    const int fd = ::open("/dev/tty0", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("/dev/tty0: ") + std::strerror(errno);
        return "";
    }
    int mode = 0;
    long keyboard = 0;
    vt_mode switching{};
    const bool ok = ioctl(fd, KDGETMODE, &mode) == 0 && ioctl(fd, KDGKBMODE, &keyboard) == 0 &&
                    ioctl(fd, VT_GETMODE, &switching) == 0;
    // The message is built before close(), which may overwrite errno. The && chain stops at the
    // first failed query, so errno belongs to that one.
    if (!ok) error = std::string("/dev/tty0 is not a console: ") + std::strerror(errno);
    ::close(fd);
    if (!ok) return "";
    const char* keyboard_name = keyboard == K_RAW         ? "raw"
                                : keyboard == K_XLATE     ? "xlate"
                                : keyboard == K_MEDIUMRAW ? "mediumraw"
                                : keyboard == K_UNICODE   ? "unicode"
                                                          : "off";
    return std::string("{\"mode\":\"") + (mode == KD_GRAPHICS ? "graphics" : "text") + "\",\"keyboard\":\"" +
           keyboard_name + "\",\"switching\":\"" + (switching.mode == VT_PROCESS ? "process" : "auto") + "\"}";
}
