// The keyboard: medium-raw console bytes (key number in the low 7 bits, bit 7 set on release) turned
// into key events through the layouts of "keyboard.kbd", with the modifier and lock state, the LEDs,
// repeat detection, dead keys and the Shift+Control chord that steps to the next layout.
//
// GrKeyboard holds the state; GrSmartKeyboard adds the layouts and the translation; the console
// device (GrLinuxKeyboard, console_keyboard.h) adds the tty. The display owns the one keyboard
// object and pulls key events from it with poll() and readInput().
#pragma once

#include "gr/key_layout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int GrKeyPressCode = 256;
constexpr int GrKeyReleaseCode = 257;

// Key symbols the keyboard itself acts on.
constexpr uint32_t GrKeyScrollLock = 0xFF14;
constexpr uint32_t GrKeyInsert = 0xFF63;
constexpr uint32_t GrKeyNumLock = 0xFF7F;
constexpr uint32_t GrKeyShiftL = 0xFFE1, GrKeyShiftR = 0xFFE2;
constexpr uint32_t GrKeyControlL = 0xFFE3, GrKeyControlR = 0xFFE4;
constexpr uint32_t GrKeyCapsLock = 0xFFE5;
constexpr uint32_t GrKeyAltL = 0xFFE9, GrKeyAltR = 0xFFEA;
constexpr uint32_t GrKeyF1 = 0xFFBE, GrKeyF10 = 0xFFC7;

// LED bits of the console.
constexpr int GrLedScrollLock = 1;
constexpr int GrLedNumLock = 2;
constexpr int GrLedCapsLock = 4;

// One key event, as the display copies it into its event record.
struct GrKeyEvent {
    int code = 0;          // GrKeyPressCode or GrKeyReleaseCode; 0 when nothing was filled
    uint32_t keysym = 0;   // X numbering
    uint16_t text[2] = {}; // the characters typed (a dead key followed by a stranger types two)
    int textCount = 0;     // 0 when the key types nothing, never counting a NUL unit
    bool repeat = false;   // a press of a key that is already down (auto-repeat)
    uint32_t state = 0;    // modifier state before this key's own modifier change
};

class GrKeyboard {
public:
    GrKeyboard() = default;
    virtual ~GrKeyboard() = default;
    GrKeyboard(const GrKeyboard&) = delete;
    GrKeyboard& operator=(const GrKeyboard&) = delete;

    // Fills `event` from one medium-raw byte; answers the event's state (0 when nothing was filled).
    virtual uint32_t translate(GrKeyEvent& event, uint8_t byte) = 0;
    virtual uint32_t modifierState() const { return state_; }
    virtual int getLeds() = 0;
    virtual void setLeds(int leds) = 0;
    // True when a console byte is ready to read.
    virtual bool poll() = 0;
    // Reads one byte and translates it; true when `event` was filled (it is cleared first).
    virtual bool readInput(GrKeyEvent& event) = 0;
    // The key symbol that types `character` (the toolkit's hot keys); the base knows no layout.
    virtual uint32_t keySymForChar(uint16_t character) { return character; }
    // Modifier state from the LEDs, and the LEDs written back.
    virtual bool open();
    virtual bool close() { return true; }
    // After this console comes back: the lock state again from the LEDs.
    virtual void syncLeds() {}
    virtual void keyEvent(uint32_t, bool) {}
    virtual void toggleLock(uint32_t, bool) {}

protected:
    uint32_t stateFromLeds(int leds) const;
    int ledsFromState() const;

    bool down_[128] = {};
    uint32_t state_ = 0;
    uint32_t locks_held_ = 0;
};

class GrSmartKeyboard : public GrKeyboard {
public:
    uint32_t translate(GrKeyEvent& event, uint8_t byte) override;
    uint32_t keySymForChar(uint16_t character) override;
    // The base open, then the layouts of "keyboard.kbd"; true only when both succeed.
    bool open() override;
    bool close() override;
    void keyEvent(uint32_t keysym, bool pressed) override;
    void toggleLock(uint32_t bit, bool pressed) override;

    // Reads the named layout file through the resource opener.
    virtual bool loadLayouts(const char* name);
    // Takes a whole layout file; false (and no layouts) when it does not pass GrCheckKeyboardFile.
    virtual bool parseLayouts(std::vector<uint8_t> file);
    // Only during a Shift+Control chord: the next layout (the first after the last), with a beep.
    virtual void nextLayout();

    std::size_t layoutCount() const { return layouts_.size(); }
    // The current layout, or none before the layouts are read.
    const GrSmartKeyLayout* currentLayout() const;
    // Selects the first layout whose name matches over at most 8 units; false when none does.
    bool selectLayout(const std::u16string& name);
    // Selects layout `index` (0-based); false when there is none.
    bool selectLayout(std::size_t index);
    std::size_t currentIndex() const { return current_; }
    // Why the last parseLayouts refused the file.
    const std::string& refusal() const { return refusal_; }

protected:
    // The bell when the layout changes (and on console switches).
    virtual void beep();

private:
    // Shift (chord bit 1) or Control (chord bit 2) going down or up.
    void chordModifier(uint32_t state_bit, unsigned chord_bit, bool pressed);

    std::vector<uint8_t> file_;
    std::vector<std::unique_ptr<GrSmartKeyLayout>> layouts_;
    std::size_t current_ = 0;
    unsigned chord_ = 0; // bit 0: a Shift key is down, bit 1: a Control key; no key came between
    uint16_t dead_character_ = 0;
    int dead_table_ = -1;
    std::string refusal_;
};
