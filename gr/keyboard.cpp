/*
 * Turns medium-raw key bytes into key events and keeps the state that must outlast one byte: held
 * keys, modifiers, locks, a pending dead key and the layout chord. Opening seeds the locks from
 * the LEDs and then loads the layouts, without which translation yields nothing. Each byte is
 * first looked up in the current layout under the modifier state so far, then run through dead-key
 * handling, and only then allowed to change modifiers, locks or layout. The layouts point into the
 * file buffer kept beside them, so the two are replaced and dropped together.
 */
#include "gr/keyboard.h"

#include "files/resource.h"
#include "gr/keyboard_file.h"

#include <unistd.h>

// Only the three lock bits can come out: LEDs 6 (Num Lock 2, Caps Lock 4) give state 0x22.
uint32_t GrKeyboard::stateFromLeds(int leds) const {
    uint32_t state = 0;
    if (leds & GrLedCapsLock) state |= GrStateCapsLock;
    if (leds & GrLedNumLock) state |= GrStateNumLock;
    if (leds & GrLedScrollLock) state |= GrStateScrollLock;
    return state;
}

int GrKeyboard::ledsFromState() const {
    int leds = 0;
    if (state_ & GrStateNumLock) leds |= GrLedNumLock;
    if (state_ & GrStateScrollLock) leds |= GrLedScrollLock;
    if (state_ & GrStateCapsLock) leds |= GrLedCapsLock;
    return leds;
}

bool GrKeyboard::open() {
    const int leds = getLeds();
    // Assigns the whole state, so held modifiers and the Insert toggle are dropped as well.
    state_ = stateFromLeds(leds);
    setLeds(leds);
    return true;
}

bool GrSmartKeyboard::open() {
    if (!GrKeyboard::open()) return false;
    return loadLayouts("keyboard.kbd");
}

bool GrSmartKeyboard::close() {
    // The layouts go first because their records and dead-key tables lie inside file_.
    layouts_.clear();
    file_.clear();
    file_.shrink_to_fit();
    current_ = 0;
    return true;
}

bool GrSmartKeyboard::loadLayouts(const char* name) {
    // A short read gives no data at all: a truncated file is refused rather than half used.
    resource_data data = load_resource_data(name);
    // A failed read returns before parsing, so layouts loaded earlier stay usable; a file that is
    // read but refused clears them.
    if (!data) {
        refusal_ = "cannot be read";
        return false;
    }
    return parseLayouts(std::vector<uint8_t>(data.bytes.get(), data.bytes.get() + data.size));
}

bool GrSmartKeyboard::parseLayouts(std::vector<uint8_t> file) {
    layouts_.clear();
    current_ = 0;
    dead_table_ = -1;
    std::vector<GrKbdLayoutSpan> spans;
    if (!GrCheckKeyboardFile(file.data(), file.size(), spans, refusal_)) {
        file_.clear();
        return false;
    }
    // The spans are offsets, so pointers are formed only from the buffer's final home in file_.
    file_ = std::move(file);
    for (const GrKbdLayoutSpan& span : spans) {
        std::vector<const uint8_t*> tables;
        for (std::size_t at : span.deadTables)
            tables.push_back(file_.data() + at);
        layouts_.push_back(std::make_unique<GrSmartKeyLayout>(file_.data() + span.record, std::move(tables)));
    }
    refusal_.clear();
    return true;
}

const GrSmartKeyLayout* GrSmartKeyboard::currentLayout() const {
    return current_ < layouts_.size() ? layouts_[current_].get() : nullptr;
}

bool GrSmartKeyboard::selectLayout(const std::u16string& name) {
    // Cut the way a layout's own name is read, at the first NUL or after 8 units, so longer or
    // padded names still compare equal.
    const std::u16string wanted = name.substr(0, name.find(u'\0')).substr(0, 8);
    for (std::size_t i = 0; i < layouts_.size(); ++i)
        if (layouts_[i]->name() == wanted) return selectLayout(i);
    return false;
}

bool GrSmartKeyboard::selectLayout(std::size_t index) {
    if (index >= layouts_.size()) return false;
    current_ = index;
    // A pending dead key is an index into the old layout's tables and means nothing in the new
    // one.
    dead_table_ = -1;
    return true;
}

uint32_t GrSmartKeyboard::keySymForChar(uint16_t character) {
    // Searches in file order, not from the current layout, so the earliest layout with the
    // character decides.
    for (const auto& layout : layouts_)
        if (uint32_t sym = layout->keySymFor(character)) return sym;
    return 0;
}

uint32_t GrSmartKeyboard::translate(GrKeyEvent& event, uint8_t byte) {
    const GrSmartKeyLayout* layout = currentLayout();
    if (!layout) return 0;
    event = GrKeyEvent{};
    // Byte 0x1E is key 30 going down, 0x9E the same key coming up.
    const bool pressed = !(byte & 0x80);
    const int key = byte & 0x7F;
    event.repeat = pressed && down_[key];
    down_[key] = pressed;

    // A copy, since the layout may strip Alt and AltGr from it for this event while the keys
    // remain held in state_.
    uint32_t state = state_;
    uint16_t character = 0;
    event.keysym = layout->translate(key, state, character);
    if (character) {
        event.textCount = 1;
        event.text[0] = character;
        // Releases leave the dead key pending, as do keys without a character, so Shift can be
        // pressed between the accent and its letter.
        if (pressed) {
            if (dead_table_ < 0) {
                const int table = layout->deadTableFor(character);
                if (table >= 0) {
                    dead_table_ = table;
                    dead_character_ = character;
                    // The dead key itself types nothing yet.
                    event.textCount = 0;
                    event.text[0] = 0;
                }
            } else {
                uint16_t composed = character;
                // Space after a dead key types the dead character alone.
                if (character == u' ') {
                    event.text[0] = dead_character_;
                } else if (layout->compose(dead_table_, composed)) {
                    event.text[0] = composed;
                } else {
                    event.textCount = 2;
                    event.text[0] = dead_character_;
                    event.text[1] = character;
                }
                dead_table_ = -1;
            }
        }
    }
    // Comes after the lookup, so a modifier's own press is not yet in the state its event reports.
    keyEvent(event.keysym, pressed);
    event.code = pressed ? GrKeyPressCode : GrKeyReleaseCode;
    event.state = state;
    return state;
}

void GrSmartKeyboard::keyEvent(uint32_t keysym, bool pressed) {
    switch (keysym) {
    case GrKeyScrollLock:
        toggleLock(GrStateScrollLock, pressed);
        break;
    case GrKeyInsert:
        toggleLock(GrStateInsert, pressed);
        break;
    case GrKeyNumLock:
        toggleLock(GrStateNumLock, pressed);
        break;
    case GrKeyCapsLock:
        toggleLock(GrStateCapsLock, pressed);
        break;
    case GrKeyShiftL:
    case GrKeyShiftR:
        // Returns past the reset below; any other key event, press or release, ends the chord.
        chordModifier(GrStateShift, 1, pressed);
        return;
    case GrKeyControlL:
    case GrKeyControlR:
        chordModifier(GrStateControl, 2, pressed);
        return;
    case GrKeyAltL:
        state_ = pressed ? state_ | GrStateAlt : state_ & ~GrStateAlt;
        break;
    case GrKeyAltR:
        state_ = pressed ? state_ | GrStateAlt | GrStateAltGr : state_ & ~(GrStateAlt | GrStateAltGr);
        break;
    default:
        break;
    }
    chord_ = 0;
}

// Shift down makes chord_ 1, Control down 3; releasing Shift finds bit 2 still set, steps the
// layout and leaves 2. Releasing Control then finds no other half, so the chord steps once.
void GrSmartKeyboard::chordModifier(uint32_t state_bit, unsigned chord_bit, bool pressed) {
    if (pressed) {
        state_ |= state_bit;
        chord_ |= chord_bit;
        return;
    }
    state_ &= ~state_bit;
    // Released while the other half of the chord is down, with no key in between.
    if (chord_ & (3u & ~chord_bit)) nextLayout();
    chord_ &= ~chord_bit;
}

void GrSmartKeyboard::toggleLock(uint32_t bit, bool pressed) {
    if (pressed) {
        // Auto-repeat of a held lock key does not toggle again.
        if (!(locks_held_ & bit)) {
            state_ ^= bit;
            locks_held_ |= bit;
        }
    } else {
        locks_held_ &= ~bit;
    }
    setLeds(ledsFromState());
}

void GrSmartKeyboard::nextLayout() {
    if (!chord_ || layouts_.empty()) return;
    const std::size_t next = (current_ + 1) % layouts_.size();
    // With a single layout nothing changes: no beep, and a pending dead key survives.
    if (next == current_) return;
    current_ = next;
    dead_table_ = -1;
    beep();
}

void GrSmartKeyboard::beep() {
    const char bell = '\a';
    [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, &bell, 1);
}
