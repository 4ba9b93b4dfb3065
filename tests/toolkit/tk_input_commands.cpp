// `tk-driver run`'s input lines, and the recording target:
//
//   press NAME X Y [left|middle|right]   the pointer moves to (X, Y) of NAME, then the button goes
//         [shift] [ctrl] [alt]           down there, with those modifier keys held (also for the
//                                        release)
//   release NAME                         the button NAME's press took goes up where the pointer is
//   drag NAME X Y                        the pointer moves to (X, Y) of NAME
//   key NAME KEYTEXT                     NAME's top-level window becomes the active window, then
//                                        the key goes down and up; KEYTEXT is an accelerator text
//                                        ("Alt+F", "Ctrl+Shift+a", "Return", "Escape", "Space",
//                                        "Tab", "KP_Enter", "F4", "a")
//   target NAME [SEL_TYPE...]            an object that prints every message it receives as
//                                        {"target":NAME,"sender":S,"type":T,"id":I} (S the
//                                        sender's script name or null; SEL_UPDATE only with
//                                        recorded updates) and answers 1 to the message types
//                                        listed, 0 to all others; with the word `data` among
//                                        them the lines end in ,"data":D, the message's data
//                                        when it is a small number (an item index, -65535 ..
//                                        65535), else null (a pointer)
//
// Input is put into the application's event queue and taken by its own loop (tk_input.h), so the
// pointer grab, the window under the pointer, the active window and its focus chain decide who
// gets it, as they do for the display's input. A press at a point where another window covers
// NAME (and no grab is held) fails the line.
#include "gr/mouse.h"
#include "tests/toolkit/tk_input.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

#include <unicode/uchar.h>

#include <cctype>
#include <map>
#include <set>

namespace {

// The pointer as the lines left it, in screen coordinates, and the button each window's press
// holds down.
struct PointerState {
    FXint x = 0, y = 0;
    std::map<const FXWindow*, FXuint> held;  // RAW_*_PRESS
    std::map<const FXWindow*, FXuint> modifiers;  // held with that press
};
PointerState pointer;

std::string parse_point(const TkArgs& args, size_t from, FXint& x, FXint& y) {
    if (!tk_parse_int(args[from], x) || !tk_parse_int(args[from + 1], y)) return "not a number";
    return {};
}

void to_screen(FXWindow* window, FXint x, FXint y, FXint& rx, FXint& ry) {
    FXApp* app = window->getApp();
    window->translateCoordinatesTo(rx, ry, app->getRootWindow(), x, y);
}

// What the graphics layer answers for the pointer's position (auto-scroll asks it) follows the
// lines too, unless a real mouse reader runs: then the reader is the pointer's source.
void follow_pointer(FXint rx, FXint ry) {
    GrMouse& mouse = GrTheMouse();
    if (!mouse.running()) mouse.queue(GrPointerMotion, 0, rx, ry);
}

FXRawEvent pointer_event(FXuint type, FXint rx, FXint ry) {
    FXRawEvent raw;
    raw.type = type;
    raw.rootX = raw.x1 = rx;
    raw.rootY = raw.y1 = ry;
    return raw;
}

std::string inject(TkScript& script, std::initializer_list<FXRawEvent> events) {
    TkInjectingDisplay* input = tk_input();
    if (!input) return "no input queue";
    input->inject(script.app(), events);
    return {};
}

std::string run_press(TkScript& script, const TkArgs& args) {
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
    if (args.size() < 3) return "wrong arguments";
    FXint x = 0, y = 0;
    if (std::string error = parse_point(args, 1, x, y); !error.empty()) return error;
    static const std::map<std::string, FXuint> buttons = {
        {"left", RAW_LEFT_PRESS}, {"middle", RAW_MIDDLE_PRESS}, {"right", RAW_RIGHT_PRESS}};
    static const std::map<std::string, FXuint> modifiers = {
        {"shift", SHIFTMASK}, {"ctrl", CONTROLMASK}, {"alt", ALTMASK}};
    size_t at = 3;
    auto b = buttons.find(at < args.size() && buttons.count(args[at]) ? args[at++] : "left");
    FXuint held = 0;
    for (; at < args.size(); ++at) {
        auto m = modifiers.find(args[at]);
        if (m == modifiers.end()) return "left, middle or right, then shift, ctrl or alt";
        held |= m->second;
    }
    FXApp& app = script.app();
    FXint rx = 0, ry = 0;
    to_screen(window, x, y, rx, ry);
    // The pointer gets there first (the loop runs the GUI update, which maps new windows).
    pointer.x = rx;
    pointer.y = ry;
    follow_pointer(rx, ry);
    if (std::string error = inject(script, {pointer_event(RAW_MOTION, rx, ry)}); !error.empty()) return error;
    if (!app.getMouseGrabWindow()) {
        FXWindow* under = app.findWindowAt(rx, ry);
        if (!under || (under != window && !window->containsChild(under)))
            return args[0] + " is not under the pointer at " + args[1] + " " + args[2];
    }
    pointer.held[window] = b->second;
    pointer.modifiers[window] = held;
    FXRawEvent press = pointer_event(b->second, rx, ry);
    press.state = held;
    return inject(script, {press});
}

std::string run_release(TkScript& script, const TkArgs& args) {
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
    if (args.size() != 1) return "wrong arguments";
    auto held = pointer.held.find(window);
    if (held == pointer.held.end()) return "no button held on " + args[0];
    // Each release code follows its press code.
    FXuint type = held->second == RAW_LEFT_PRESS ? RAW_LEFT_RELEASE
                  : held->second == RAW_MIDDLE_PRESS ? RAW_MIDDLE_RELEASE
                                                     : RAW_RIGHT_RELEASE;
    pointer.held.erase(held);
    FXRawEvent release = pointer_event(type, pointer.x, pointer.y);
    release.state = pointer.modifiers[window];
    pointer.modifiers.erase(window);
    return inject(script, {release});
}

std::string run_drag(TkScript& script, const TkArgs& args) {
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
    if (args.size() != 3) return "wrong arguments";
    FXint x = 0, y = 0;
    if (std::string error = parse_point(args, 1, x, y); !error.empty()) return error;
    to_screen(window, x, y, pointer.x, pointer.y);
    follow_pointer(pointer.x, pointer.y);
    return inject(script, {pointer_event(RAW_MOTION, pointer.x, pointer.y)});
}

// ---------------------------------------------------------------------------------------------
// Keys

std::string lowered(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// KEYTEXT: modifiers joined by '+', then a key name or one character.
bool parse_key(FXApp& app, const std::string& text, FXuint& keysym, FXuint& state) {
    static const std::map<std::string, FXuint> modifiers = {
        {"shift", SHIFTMASK}, {"ctrl", CONTROLMASK}, {"ctl", CONTROLMASK}, {"control", CONTROLMASK}, {"alt", ALTMASK}};
    static const std::map<std::string, FXuint> names = {
        {"return", 0xFF0D},   {"enter", 0xFF0D},    {"kp_enter", 0xFF8D}, {"escape", 0xFF1B}, {"esc", 0xFF1B},
        {"space", 0x20},      {"kp_space", 0xFF80}, {"tab", 0xFF09},      {"backspace", 0xFF08},
        {"delete", 0xFFFF},   {"insert", 0xFF63},   {"home", 0xFF50},     {"end", 0xFF57},    {"left", 0xFF51},
        {"up", 0xFF52},       {"right", 0xFF53},    {"down", 0xFF54},     {"page_up", 0xFF55},
        {"page_down", 0xFF56}};
    state = 0;
    size_t start = 0;
    for (size_t plus; (plus = text.find('+', start)) != std::string::npos && plus + 1 < text.size(); start = plus + 1) {
        auto m = modifiers.find(lowered(text.substr(start, plus - start)));
        if (m == modifiers.end()) return false;
        state |= m->second;
    }
    const std::string key = text.substr(start);
    if (auto n = names.find(lowered(key)); n != names.end()) {
        keysym = n->second;
        return true;
    }
    FXWString wide(key.c_str(), "UTF-8");
    if (wide.length() == 1) {
        UChar c = wide.charAt(0);
        // The keyboard's symbol for the lower-case character, as hot keys are looked up; Shift
        // gives the upper-case symbol, as accelerator texts say it.
        FXuint sym = app.getDisplay() ? app.getDisplay()->keysymForChar(FXuint(u_tolower(c))) : FXuint(u_tolower(c));
        if (!sym) return false;
        keysym = (state & SHIFTMASK) ? FXuint(u_toupper(UChar32(sym))) : sym;
        return true;
    }
    // Function keys as the accelerator texts name them.
    FXHotKey code = fxparseaccel(wide);
    if (!code) return false;
    keysym = code & 0xFFFF;
    return true;
}

std::string run_key(TkScript& script, const TkArgs& args) {
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
    if (args.size() != 2) return "wrong arguments";
    FXApp& app = script.app();
    FXuint keysym = 0, state = 0;
    if (!parse_key(app, args[1], keysym, state)) return "not a key: " + args[1];
    FXWindow* shell = window->getShell();
    if (!shell) return "no top-level window";
    // Keys go to the active window, which hands them down its focus chain; activated, a shell
    // hears that it has the focus, as the dispatcher's activation tells it.
    if (app.getActiveWindow() != shell) shell->setFocus();
    if (!shell->hasFocus()) shell->handle(shell, FXSEL(SEL_FOCUSIN, 0), nullptr);
    FXRawEvent press;
    press.type = RAW_KEY_PRESS;
    press.keysym = keysym;
    press.state = state;
    if (UChar typed = fxkeysymchar(keysym, state)) {
        press.textCount = 1;
        press.text[0] = typed;
    }
    FXRawEvent release = press;
    release.type = RAW_KEY_RELEASE;
    return inject(script, {press, release});
}

// ---------------------------------------------------------------------------------------------
// The recording target

// Item widgets send their item index as the data; anything else there is a pointer.
std::string small_number(const void* data) {
    const intptr_t value = reinterpret_cast<intptr_t>(data);
    return value >= -65535 && value <= 65535 ? std::to_string(value) : std::string("null");
}

class TkTarget : public FXObject {
public:
    TkTarget(TkScript& script, std::set<FXuint> answered, bool withData)
        : script_(script), answered_(std::move(answered)), withData_(withData) {}

    long handle(FXObject* sender, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        if (type != SEL_UPDATE || script_.recordUpdates) {
            std::string from = sender ? script_.nameOf(sender) : std::string();
            script_.print("{\"target\":" + tk_json_string(script_.nameOf(this)) +
                          ",\"sender\":" + (from.empty() ? std::string("null") : tk_json_string(from)) +
                          ",\"type\":" + std::to_string(type) + ",\"id\":" + std::to_string(FXSELID(sel)) +
                          (withData_ ? ",\"data\":" + small_number(data) : std::string()) + "}");
        }
        return answered_.count(type) ? 1 : 0;
    }

private:
    TkScript& script_;
    std::set<FXuint> answered_;
    bool withData_;
};

std::string run_target(TkScript& script, const TkArgs& args) {
    if (args.empty()) return "wrong arguments";
    std::set<FXuint> answered;
    bool withData = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "data") {
            withData = true;
            continue;
        }
        FXuint type = 0;
        while (type < 256 && tk_message_name(type) != args[i])
            ++type;
        if (type == 256) return "not a message type: " + args[i];
        answered.insert(type);
    }
    auto* target = new TkTarget(script, std::move(answered), withData);
    std::string error = script.add(args[0], target);
    if (!error.empty()) delete target;
    return error;
}

const TkScriptRegistration press_command{"press", "NAME X Y [left|middle|right]", run_press};
const TkScriptRegistration release_command{"release", "NAME", run_release};
const TkScriptRegistration drag_command{"drag", "NAME X Y", run_drag};
const TkScriptRegistration key_command{"key", "NAME KEYTEXT", run_key};
const TkScriptRegistration target_command{"target", "NAME [SEL_TYPE...] [data]", run_target};

} // namespace
