/*
 * Maps the settings' members to keys of the registry section "SETTINGS" through one table, which
 * serves both directions: read walks it to fill the members, and each setter goes through store,
 * which looks its key up there and writes member and registry together. Only normalFont and
 * maxColors are read outside the table, and they have no setter here. The stream form is separate:
 * save and load pass a fixed list of members in a fixed order and never touch the registry.
 * parseOptions works on the command line alone, and the colour limit it yields is meant to be
 * handed to read afterwards.
 */
#include "toolkit/FXAppSettings.h"

#include "toolkit/FXRegistry.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include "files/decimal_number.h"

#include <cstdint>
#include <cstring>

namespace {

const FXWString section(u"SETTINGS");

// Colours sit in FXuint members just as plain numbers do, so the member's type cannot tell them
// apart; the kind picks the registry call that reads or writes the entry.
enum class kind { unsigned_number, signed_number, colour };

// One row of the table. The kind decides which member pointer is followed: signed_member for
// signed_number, unsigned_member for the other two. The pointer not in use is null, so a row whose
// kind and pointer disagree would make read and store go through a null member pointer.
struct setting {
    const char16_t* key;
    kind type;
    FXuint FXAppSettings::*unsigned_member;
    FXint FXAppSettings::*signed_member;
};

// The keys in the order they are read.
const setting settings[] = {
    {u"typingspeed", kind::unsigned_number, &FXAppSettings::typingSpeed, nullptr},
    {u"clickspeed", kind::unsigned_number, &FXAppSettings::clickSpeed, nullptr},
    {u"scrollspeed", kind::unsigned_number, &FXAppSettings::scrollSpeed, nullptr},
    {u"scrolldelay", kind::unsigned_number, &FXAppSettings::scrollDelay, nullptr},
    {u"blinkspeed", kind::unsigned_number, &FXAppSettings::blinkSpeed, nullptr},
    {u"animspeed", kind::unsigned_number, &FXAppSettings::animSpeed, nullptr},
    {u"menupause", kind::unsigned_number, &FXAppSettings::menuPause, nullptr},
    {u"tippause", kind::unsigned_number, &FXAppSettings::tipPause, nullptr},
    {u"tiptime", kind::unsigned_number, &FXAppSettings::tipTime, nullptr},
    {u"dragdelta", kind::signed_number, nullptr, &FXAppSettings::dragDelta},
    {u"wheellines", kind::signed_number, nullptr, &FXAppSettings::wheelLines},
    {u"bordercolor", kind::colour, &FXAppSettings::borderColor, nullptr},
    {u"basecolor", kind::colour, &FXAppSettings::baseColor, nullptr},
    {u"hilitecolor", kind::colour, &FXAppSettings::hiliteColor, nullptr},
    {u"shadowcolor", kind::colour, &FXAppSettings::shadowColor, nullptr},
    {u"backcolor", kind::colour, &FXAppSettings::backColor, nullptr},
    {u"forecolor", kind::colour, &FXAppSettings::foreColor, nullptr},
    {u"selforecolor", kind::colour, &FXAppSettings::selforeColor, nullptr},
    {u"selbackcolor", kind::colour, &FXAppSettings::selbackColor, nullptr},
    {u"tipforecolor", kind::colour, &FXAppSettings::tipforeColor, nullptr},
    {u"tipbackcolor", kind::colour, &FXAppSettings::tipbackColor, nullptr},
};

// The compared length takes in the terminating zero, so a key that is only the beginning of a
// table key does not match it. No value is returned after fxerror, so this relies on that call not
// coming back.
const setting& find_setting(const char16_t* key) {
    for (const setting& s : settings)
        if (std::char_traits<char16_t>::compare(s.key, key, std::char_traits<char16_t>::length(key) + 1) == 0)
            return s;
    fxerror("FXAppSettings: unknown setting.\n");
}

// Every setter's value arrives as FXuint, and signed settings are turned back here: a drag delta
// of -1 travels as 4294967295 and is stored and written as -1 again.
void store(FXAppSettings& a, FXRegistry& registry, const char16_t* key, FXuint value) {
    const setting& s = find_setting(key);
    if (s.type == kind::signed_number) {
        a.*s.signed_member = FXint(value);
        registry.writeIntEntry(section, FXWString(key), FXint(value));
    } else if (s.type == kind::colour) {
        a.*s.unsigned_member = value;
        registry.writeColorEntry(section, FXWString(key), value);
    } else {
        a.*s.unsigned_member = value;
        // As unsigned, so that what is read back as unsigned is never a negative text.
        registry.writeUnsignedEntry(section, FXWString(key), value);
    }
}


} // namespace

// The highlight and shadow colours are computed from baseColor, which works because members are
// initialised in the order of their declaration and baseColor is declared before both.
FXAppSettings::FXAppSettings()
    : borderColor(FXRGB(0, 0, 0)), baseColor(FXRGB(192, 192, 192)), hiliteColor(makeHiliteColor(baseColor)),
      shadowColor(makeShadowColor(baseColor)), backColor(FXRGB(255, 255, 255)), foreColor(FXRGB(0, 0, 0)),
      selforeColor(FXRGB(255, 255, 255)), selbackColor(FXRGB(0, 0, 128)), tipforeColor(FXRGB(0, 0, 0)),
      tipbackColor(FXRGB(255, 255, 225)) {}

// Each table entry's current value is passed as its default, so a missing key leaves the member as
// it was. normalFont differs: its default is an empty string, so a missing key clears it.
void FXAppSettings::read(FXRegistry& registry, FXuint commandLineMaxColors) {
    normalFont = registry.readStringEntry(section, FXWString(u"normalfont"), FXWString());
    for (const setting& s : settings) {
        FXWString key(s.key);
        if (s.type == kind::unsigned_number)
            this->*s.unsigned_member = registry.readUnsignedEntry(section, key, this->*s.unsigned_member);
        else if (s.type == kind::signed_number)
            this->*s.signed_member = registry.readIntEntry(section, key, this->*s.signed_member);
        else
            this->*s.unsigned_member = registry.readColorEntry(section, key, this->*s.unsigned_member);
    }
    maxColors = registry.readUnsignedEntry(section, FXWString(u"maxcolors"), maxColors);
    // Applied after the registry so that the command line wins: with 16 given there and 256 in the
    // registry, maxColors ends as 16. The registry entry itself is not changed.
    if (commandLineMaxColors) maxColors = commandLineMaxColors;
}

void FXAppSettings::setTypingSpeed(FXRegistry& r, FXuint v) { store(*this, r, u"typingspeed", v); }
void FXAppSettings::setClickSpeed(FXRegistry& r, FXuint v) { store(*this, r, u"clickspeed", v); }
void FXAppSettings::setScrollSpeed(FXRegistry& r, FXuint v) { store(*this, r, u"scrollspeed", v); }
void FXAppSettings::setScrollDelay(FXRegistry& r, FXuint v) { store(*this, r, u"scrolldelay", v); }
void FXAppSettings::setBlinkSpeed(FXRegistry& r, FXuint v) { store(*this, r, u"blinkspeed", v); }
void FXAppSettings::setAnimSpeed(FXRegistry& r, FXuint v) { store(*this, r, u"animspeed", v); }
void FXAppSettings::setMenuPause(FXRegistry& r, FXuint v) { store(*this, r, u"menupause", v); }
void FXAppSettings::setTipPause(FXRegistry& r, FXuint v) { store(*this, r, u"tippause", v); }
void FXAppSettings::setTipTime(FXRegistry& r, FXuint v) { store(*this, r, u"tiptime", v); }
void FXAppSettings::setDragDelta(FXRegistry& r, FXint v) { store(*this, r, u"dragdelta", FXuint(v)); }
void FXAppSettings::setWheelLines(FXRegistry& r, FXint v) { store(*this, r, u"wheellines", FXuint(v)); }
void FXAppSettings::setBorderColor(FXRegistry& r, FXColor v) { store(*this, r, u"bordercolor", v); }
// Changes the base colour alone; the highlight and shadow colours derived from the default base
// are not computed again.
void FXAppSettings::setBaseColor(FXRegistry& r, FXColor v) { store(*this, r, u"basecolor", v); }
void FXAppSettings::setHiliteColor(FXRegistry& r, FXColor v) { store(*this, r, u"hilitecolor", v); }
void FXAppSettings::setShadowColor(FXRegistry& r, FXColor v) { store(*this, r, u"shadowcolor", v); }
void FXAppSettings::setBackColor(FXRegistry& r, FXColor v) { store(*this, r, u"backcolor", v); }
void FXAppSettings::setForeColor(FXRegistry& r, FXColor v) { store(*this, r, u"forecolor", v); }
void FXAppSettings::setSelforeColor(FXRegistry& r, FXColor v) { store(*this, r, u"selforecolor", v); }
void FXAppSettings::setSelbackColor(FXRegistry& r, FXColor v) { store(*this, r, u"selbackcolor", v); }
void FXAppSettings::setTipforeColor(FXRegistry& r, FXColor v) { store(*this, r, u"tipforecolor", v); }
void FXAppSettings::setTipbackColor(FXRegistry& r, FXColor v) { store(*this, r, u"tipbackcolor", v); }

// The stream carries no keys, so load must read in exactly this order. normalFont, typingSpeed,
// scrollDelay, wheelLines and maxColors are not part of it, and load leaves them as they are.
void FXAppSettings::save(FXStream& s) const {
    s << clickSpeed << animSpeed << scrollSpeed << blinkSpeed << menuPause << tipPause << tipTime << dragDelta;
    s << borderColor << baseColor << hiliteColor << shadowColor << backColor << foreColor << selforeColor
      << selbackColor << tipforeColor << tipbackColor;
}

void FXAppSettings::load(FXStream& s) {
    s >> clickSpeed >> animSpeed >> scrollSpeed >> blinkSpeed >> menuPause >> tipPause >> tipTime >> dragDelta;
    s >> borderColor >> baseColor >> hiliteColor >> shadowColor >> backColor >> foreColor >> selforeColor >>
        selbackColor >> tipforeColor >> tipbackColor;
}

FXint FXAppSettings::parseOptions(int& argc, char** argv, const char* className, FXuint& maxColors) {
    // Next free slot for an argument that stays; argv[0] is never examined. With "prog -maxcolors
    // 16 file", "file" moves to slot 1, argc becomes 2 and argv[2] null.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        bool trace = std::strcmp(argv[i], "-tracelevel") == 0;
        if (!trace && std::strcmp(argv[i], "-maxcolors") != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        // Every refusal names the class and the method alike ("FXApp::init: ..."), as the other
        // toolkit diagnostics do.
        if (i + 1 >= argc) {
            fxwarning("%s::init: missing argument for %s.\n", className, argv[i]);
            return 1;
        }
        // Digits alone: " 5" or "+5" is a mistake said, as every command line of the program reads.
        uint64_t value = 0;
        // The next argument is taken as the number whatever it looks like, so "-maxcolors
        // -tracelevel 3" is refused at "-tracelevel".
        const char* text = argv[++i];
        if (trace) {
            if (!read_decimal(text, 0, INT32_MAX, value)) {
                fxwarning("%s::init: expected trace level number.\n", className);
                return 1;
            }
            // Takes effect at once, even if a later option is refused. When an option is repeated,
            // the last one counts.
            fxsettracelevel(FXuint(value));
        } else {
            // The upper bound keeps the value within a signed 32-bit integer, so the cast below
            // loses nothing.
            if (!read_decimal(text, 3, INT32_MAX, value)) {
                fxwarning("%s::init: expected number of colors > 2.\n", className);
                return 1;
            }
            maxColors = FXuint(value);
        }
    }
    if (kept < argc) {
        argc = kept;
        argv[argc] = nullptr;
    }
    return 0;
}
