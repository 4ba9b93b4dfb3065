/*
 * Turns the bytes of a Linux console into key events and takes over the console's modes while the
 * display runs. Opening saves each mode before changing it, and closing puts back those that were
 * saved. Each byte goes from readByte through the decoder in takeByte to the translation of the
 * base class, and many bytes yield no event. The functions at the end keep the one keyboard
 * object, which lives from start to stop.
 */
#include "gr/console_keyboard.h"

#include "gr/input_script.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Key 200 arrives as 0x00, 0x81, 0xC8 (1 * 128 + 72); all three calls return false and out stays
// untouched.
bool GrMediumRawDecoder::feed(uint8_t byte, uint8_t& out) {
    if (pending_ > 0) {
        // A byte without bit 7 cannot continue a long code: the code was torn, start afresh.
        if (byte & 0x80) {
            --pending_;
            return false;
        }
        // The byte that broke the code is not lost: it is judged below as the first byte of a new
        // one.
        pending_ = 0;
    }
    if ((byte & 0x7F) == 0) {
        pending_ = 2;
        return false;
    }
    out = byte;
    return true;
}

// Gives back only the descriptor; the console modes return through close, which has to run before.
GrLinuxKeyboard::~GrLinuxKeyboard() {
    if (fd_ >= 0) ::close(fd_);
}

int GrLinuxKeyboard::getLeds() {
    char leds = 0;
    if (fd_ < 0 || ioctl(fd_, KDGETLED, &leds) != 0) return 0;
    return leds & 7;
}

void GrLinuxKeyboard::setLeds(int leds) {
    // The mask matters: higher bits would tell the kernel to let the LEDs follow its own lock
    // flags again.
    if (fd_ >= 0) ioctl(fd_, KDSETLED, (unsigned long)(leds & 7));
}

bool GrLinuxKeyboard::poll() {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // A timeout of 0 makes this a mere look that never waits.
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

bool GrLinuxKeyboard::readByte(uint8_t& byte) {
    if (fd_ < 0) return false;
    ssize_t n;
    // A signal such as the console switch's SIGUSR2 can interrupt the read; that is not an error,
    // so it is tried again.
    do
        n = ::read(fd_, &byte, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

bool GrLinuxKeyboard::takeByte(uint8_t byte, GrKeyEvent& event) {
    event = GrKeyEvent{};
    uint8_t code = 0;
    if (!decoder_.feed(byte, code)) return false;
    translate(event, code);
    return event.code != 0;
}

bool GrLinuxKeyboard::readInput(GrKeyEvent& event) {
    event = GrKeyEvent{};
    uint8_t byte = 0;
    return readByte(byte) && takeByte(byte, event);
}

bool GrLinuxKeyboard::open() {
    static const char* const names[] = {"/dev/tty0", "/dev/tty"};
    while (fd_ < 0) {
        if (tty_index_ >= 2) {
            std::fputs("GRAPHAPI: Filed to open a tty\n", stderr);
            return false;
        }
        fd_ = ::open(names[tty_index_], O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) ++tty_index_;
    }
    // Comes before any mode change, so a failure here has only the descriptor to give back.
    if (!GrSmartKeyboard::open()) {
        // Without layouts the console stays in its normal modes, and no key can be typed: said,
        // for a program that would otherwise seem to ignore every key.
        std::fprintf(stderr, "GRAPHAPI: the keyboard layouts keyboard.kbd: %s; no key can be typed\n",
                     refusal().c_str());
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    if (ioctl(fd_, KDGKBMODE, &keyboard_mode_) == 0) {
        saved_keyboard_mode_ = true;
        ioctl(fd_, KDSKBMODE, K_MEDIUMRAW);
    }
    if (tcgetattr(fd_, &terminal_) == 0) {
        saved_terminal_ = true;
        // Without raw input the terminal would hold key bytes back until a line end and could echo
        // them or turn them into signals. VMIN 1 with VTIME 0 lets a read return as soon as one
        // byte is there.
        termios raw = terminal_;
        raw.c_iflag = IGNBRK | IGNPAR;
        raw.c_oflag = 0;
        raw.c_cflag = CS8 | CREAD;
        raw.c_lflag = 0;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        cfsetispeed(&raw, B9600);
        cfsetospeed(&raw, B9600);
        tcsetattr(fd_, TCSANOW, &raw);
    }
    if (ioctl(fd_, KDGETMODE, &display_mode_) == 0) {
        saved_display_mode_ = true;
        ioctl(fd_, KDSETMODE, KD_GRAPHICS);
    }
    if (ioctl(fd_, VT_GETMODE, &switching_) == 0) {
        saved_switching_ = true;
        vt_mode mode = switching_;
        // The kernel now signals and waits for an answer instead of switching by itself. One
        // signal serves both directions; GrVtSwitchHandler tells them apart by its own state.
        mode.mode = VT_PROCESS;
        mode.relsig = SIGUSR2;
        mode.acqsig = SIGUSR2;
        // The display has installed its switch handler for SIGUSR2 before opening the keyboard.
        ioctl(fd_, VT_SETMODE, &mode);
    }
    return true;
}

void GrLinuxKeyboard::restoreModes() {
    if (fd_ >= 0) {
        // The saved flags stay set, so a second call, as from close, merely repeats the same
        // settings.
        if (saved_keyboard_mode_) ioctl(fd_, KDSKBMODE, keyboard_mode_);
        if (saved_display_mode_) ioctl(fd_, KDSETMODE, display_mode_);
        if (saved_switching_) {
            vt_mode mode = switching_;
            mode.mode = VT_AUTO;
            ioctl(fd_, VT_SETMODE, &mode);
        }
        if (saved_terminal_) tcsetattr(fd_, TCSANOW, &terminal_);
    }
}

bool GrLinuxKeyboard::close() {
    if (fd_ >= 0) {
        restoreModes();
        ::close(fd_);
        fd_ = -1;
    }
    // Cleared so that a later open that cannot read some mode does not lead to restoring a stale
    // value.
    saved_keyboard_mode_ = saved_terminal_ = saved_display_mode_ = saved_switching_ = false;
    return GrSmartKeyboard::close();
}

void GrLinuxKeyboard::syncLeds() {
    const int leds = getLeds();
    // Replaces the whole state, so whatever the LEDs do not tell is dropped.
    state_ = stateFromLeds(leds);
    setLeds(leds);
}

void GrLinuxKeyboard::keyEvent(uint32_t keysym, bool pressed) {
    GrSmartKeyboard::keyEvent(keysym, pressed);
    const uint32_t both = GrStateControl | GrStateAlt;
    if ((state_ & both) == both && keysym >= GrKeyF1 && keysym <= GrKeyF10) {
        // Control+Alt+F3 gives 3, with Shift 13.
        int number = int(keysym - GrKeyF1) + 1;
        if (state_ & GrStateShift) number += 10;
        beep();
        activateConsole(number);
    }
}

void GrLinuxKeyboard::activateConsole(int number) {
    if (fd_ >= 0) ioctl(fd_, VT_ACTIVATE, number);
}

namespace {
GrKeyboard* the_keyboard = nullptr;
}

bool GrKeyboardStart() {
    GrLinuxKeyboard* keyboard = GrInputScriptActive() ? GrCreateScriptedKeyboard() : new GrLinuxKeyboard;
    // Set before opening, so GrCurrentKeyboard already answers while open runs, and a failed start
    // still needs GrKeyboardStop.
    the_keyboard = keyboard;
    return keyboard->open();
}

bool GrKeyboardStop() {
    if (!the_keyboard) return false;
    const bool closed = the_keyboard->close();
    delete the_keyboard;
    the_keyboard = nullptr;
    return closed;
}

GrKeyboard* GrCurrentKeyboard() {
    return the_keyboard;
}
