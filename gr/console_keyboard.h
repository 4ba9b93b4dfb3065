// The console keyboard: the virtual console's tty in medium-raw mode, its terminal in raw input, the
// console in graphics mode and console switching under our control, each mode change undone at
// close. Key bytes are read with read(2) straight from the descriptor. Control+Alt+F1..F10 (with
// Shift: consoles 11..20) switch consoles.
//
// The scripted keyboard (WIPER_INPUT) is the same object over a pipe the input script writes,
// with LEDs kept in memory and no console calls at all.
#pragma once

#include "gr/keyboard.h"

#include <cstdint>
#include <linux/vt.h>
#include <termios.h>

// Key numbers of 128 and above arrive in medium-raw mode as three bytes: a byte with key number 0
// (bit 7 the release flag), then the number's high and low seven bits, each with bit 7 set. They
// have no place in a layout, so they are taken off the stream whole and dropped; every other byte
// passes through.
class GrMediumRawDecoder {
public:
    // True when `byte` completes a one-byte key code, which is then in `out`.
    bool feed(uint8_t byte, uint8_t& out);

private:
    int pending_ = 0; // bytes still to come of a long code
};

class GrLinuxKeyboard : public GrSmartKeyboard {
public:
    GrLinuxKeyboard() = default;
    ~GrLinuxKeyboard() override;

    int getLeds() override;
    void setLeds(int leds) override;
    bool poll() override;
    bool readInput(GrKeyEvent& event) override;
    // readInput in two steps: one byte off the console (false: none could be read), then its
    // translation (false: the byte gave no key event).
    bool readByte(uint8_t& byte);
    bool takeByte(uint8_t byte, GrKeyEvent& event);
    // Puts back the console modes open saved, keeping the console open: only ioctl and tcsetattr,
    // so a fatal signal's handler may call it.
    void restoreModes();
    bool open() override;
    bool close() override;
    void syncLeds() override;
    void keyEvent(uint32_t keysym, bool pressed) override;

    int descriptor() const { return fd_; }

protected:
    // Asks the kernel to show console `number`.
    virtual void activateConsole(int number);

    int fd_ = -1;

private:
    GrMediumRawDecoder decoder_;
    int tty_index_ = 0;
    // What open changed, so close puts back exactly that and nothing else.
    bool saved_keyboard_mode_ = false, saved_terminal_ = false, saved_display_mode_ = false,
         saved_switching_ = false;
    int keyboard_mode_ = 0;
    int display_mode_ = 0;
    termios terminal_{};
    vt_mode switching_{};
};

// The one keyboard object of the display: the scripted keyboard when WIPER_INPUT names an input
// script, else the console. Start answers whether it opened; the object exists either way until
// stop.
bool GrKeyboardStart();
bool GrKeyboardStop();
GrKeyboard* GrCurrentKeyboard();
