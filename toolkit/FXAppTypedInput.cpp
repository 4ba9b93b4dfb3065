#include "toolkit/FXTypedInput.h"

#include "toolkit/FXApp.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

namespace {

// Keys and mouse buttons: the user's input but for pointer moves.
static_assert(RAW_MOTION < RAW_LEFT_PRESS && RAW_RIGHT_RELEASE < RAW_KEY_PRESS && RAW_KEY_RELEASE < RAW_WINDOW_CREATED &&
              RAW_MIDDLE_RELEASE < RAW_KEY_PRESS);
FXbool isTypedInput(const FXRawEvent& event) {
    return event.type >= RAW_LEFT_PRESS && event.type <= RAW_KEY_RELEASE;
}

// A user holds few keys at once; a release lost to a change of symbol (Shift let go first) must not
// make a list grow without end.
constexpr size_t MOST_KEYS_DOWN = 32;

void addKey(std::vector<FXuint>& keys, FXuint keysym) {
    if (std::find(keys.begin(), keys.end(), keysym) != keys.end()) return;
    if (keys.size() >= MOST_KEYS_DOWN) keys.erase(keys.begin());
    keys.push_back(keysym);
}

FXbool removeKey(std::vector<FXuint>& keys, FXuint keysym) {
    auto it = std::find(keys.begin(), keys.end(), keysym);
    if (it == keys.end()) return FALSE;
    keys.erase(it);
    return TRUE;
}

struct TypedInput {
    // The applications a discard was asked for: any thread asks.
    std::mutex lock;
    std::set<const FXApp*> stale;
    // The GUI thread's record of the keys of one application.
    const FXApp* app = nullptr;
    std::vector<FXuint> down;     // pressed and not released, as dispatched
    std::vector<FXuint> heldOver; // down when input was thrown away
    FXbool draining = FALSE;      // typed input goes nowhere

    FXbool takeStale(const FXApp& a) {
        std::lock_guard<std::mutex> hold(lock);
        return stale.erase(&a) != 0;
    }
    // Takes a discard asked for: the keys down now are held over, and typed input goes nowhere
    // until a look finds none.
    void begin(const FXApp& a) {
        if (!takeStale(a)) return;
        draining = TRUE;
        for (FXuint keysym : down)
            addKey(heldOver, keysym);
        down.clear();
    }
    void keysOf(const FXApp& a) {
        if (app == &a) return;
        app = &a;
        down.clear();
        heldOver.clear();
        draining = FALSE;
    }
    void noteDropped(const FXRawEvent& event) {
        // A key whose press is thrown away is held over until its release, thrown away too.
        if (event.type == RAW_KEY_PRESS) addKey(heldOver, event.keysym);
        if (event.type == RAW_KEY_RELEASE) removeKey(heldOver, event.keysym);
    }
};

TypedInput& typedInput() {
    static TypedInput record;
    return record;
}

} // namespace

void fxdiscardtypedinput(FXApp* app) {
    if (!app) return;
    {
        TypedInput& t = typedInput();
        std::lock_guard<std::mutex> hold(t.lock);
        t.stale.insert(app);
    }
    // A GUI thread blocked in its wait looks again.
    if (FXDisplayPort* display = app->getDisplay()) display->wake();
}

FXbool fxwaitkeptevent(FXApp& app, FXDisplayPort& display, FXGuiLock& lock, FXRawEvent& event, FXTime timeout) {
    TypedInput& t = typedInput();
    t.keysOf(app);
    t.begin(app);
    for (;;) {
        const FXbool got = display.waitEvent(event, timeout, lock);
        t.begin(app); // asked for while the wait blocked
        if (!got) {
            // A look that finds nothing: whatever was typed before is gone.
            if (timeout == 0) t.draining = FALSE;
            return FALSE;
        }
        if (!t.draining || !isTypedInput(event)) return TRUE;
        t.noteDropped(event);
        timeout = 0;
    }
}

FXbool fxkeyheldover(const FXApp& app, const FXRawEvent& raw) {
    TypedInput& t = typedInput();
    t.keysOf(app);
    if (raw.type == RAW_KEY_PRESS && !raw.repeat) {
        // Pressed afresh: the key counts again.
        removeKey(t.heldOver, raw.keysym);
        addKey(t.down, raw.keysym);
        return FALSE;
    }
    // A repeat of a key held over goes nowhere, and so does its release, which ends the hold.
    if (raw.type == RAW_KEY_PRESS) return std::find(t.heldOver.begin(), t.heldOver.end(), raw.keysym) != t.heldOver.end();
    removeKey(t.down, raw.keysym);
    return removeKey(t.heldOver, raw.keysym);
}
