// Keyboards for tests: the layout keyboard with its LEDs in memory and its bells counted, and the
// console keyboard with its console calls recorded instead of made. Both read the layout file the
// build made.
#pragma once

#include "gr/console_keyboard.h"
#include "gr/keyboard.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> built_layout_file() {
    std::ifstream in(GR_KEYBOARD_FILE, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class Base> class RecordingKeyboard : public Base {
public:
    int leds = 0;
    int beeps = 0;
    int console = 0;
    int getLeds() override { return leds; }
    void setLeds(int bits) override { leds = bits; }
    bool poll() override { return false; }
    bool readInput(GrKeyEvent&) override { return false; }
    bool loadLayouts(const char*) override { return this->parseLayouts(built_layout_file()); }

    // Press (bit 7 clear) or release (bit 7 set) of a key number, as the console sends it.
    GrKeyEvent press(int key) { return byte(uint8_t(key)); }
    GrKeyEvent release(int key) { return byte(uint8_t(key | 0x80)); }
    GrKeyEvent tap(int key) {
        GrKeyEvent e = press(key);
        release(key);
        return e;
    }
    GrKeyEvent byte(uint8_t b) {
        GrKeyEvent e;
        this->translate(e, b);
        return e;
    }

protected:
    void beep() override { ++beeps; }
};

class TestSmartKeyboard : public RecordingKeyboard<GrSmartKeyboard> {};

class TestConsoleKeyboard : public RecordingKeyboard<GrLinuxKeyboard> {
protected:
    void activateConsole(int number) override { console = number; }
};
