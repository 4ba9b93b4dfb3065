// The display port over the graphics layer.
#include "toolkit/FXGrDisplay.h"

#include "toolkit/FXGuiLock.h"

#include "gr/console_keyboard.h"
#include "gr/display.h"
#include "gr/event_wait.h"
#include "gr/input_hooks.h"
#include "gr/keyboard.h"
#include "gr/window.h"

#include <atomic>
#include <cstring>
#include <optional>

namespace {

// The layer calls back with a plain function, so the toolkit's callback is kept here; window
// calls may report from any thread that holds the GUI lock.
std::atomic<FXDisplayPort::EventCallback> event_callback{nullptr};

void copy_event(const GrEvent& from, FXRawEvent& to) {
    to.type = FXuint(from.code);
    to.window = from.window;
    to.x1 = from.x0;
    to.y1 = from.y0;
    to.x2 = from.x1;
    to.y2 = from.y1;
    to.rootX = from.x;
    to.rootY = from.y;
    to.keysym = FXuint(from.keysym);
    to.textCount = from.textCount;
    to.text[0] = from.text1;
    to.text[1] = from.text2;
    to.repeat = from.repeat ? TRUE : FALSE;
    to.state = FXuint(from.state);
    // The layer stamps no time on its events.
    to.time = 0;
}

void report_window_event(GrEvent* event) {
    FXDisplayPort::EventCallback callback = event_callback.load();
    if (!callback || !event) return;
    FXRawEvent raw;
    copy_event(*event, raw);
    callback(raw);
}

// Gives the toolkit's GUI lock up for the time the layer blocks, and while it waits for its own lock.
class ReleasedWhileBlocking final : public GrBlockingSection {
public:
    explicit ReleasedWhileBlocking(FXGuiLock& lock) : lock_(lock) {}
    void enter() override { released_.emplace(lock_); }
    void leave() override { released_.reset(); }

private:
    FXGuiLock& lock_;
    std::optional<FXGuiLock::Released> released_;
};

} // namespace

FXGrDisplay& FXGrDisplay::shared() {
    static FXGrDisplay display;
    return display;
}

FXbool FXGrDisplay::open(FXuint width, FXuint height, FXuint depth) {
    // The layer refuses a second open; for the application that is a display that works.
    if (GrDisplayOpen()) return TRUE;
    int w = int(width), h = int(height), d = int(depth);
    return GrOpenDisplay(w, h, d, 0) ? TRUE : FALSE;
}

void FXGrDisplay::getMode(FXuint& width, FXuint& height, FXuint& depth) {
    if (!GrDisplayOpen()) return;
    width = FXuint(GrScreenWidth());
    height = FXuint(GrScreenHeight());
    depth = FXuint(GrColorDepth());
}

void FXGrDisplay::close() {
    GrCloseDisplay();
}

void FXGrDisplay::setEventCallback(EventCallback callback) {
    event_callback.store(callback);
    GrSetEventCallback(callback ? report_window_event : nullptr);
}

FXbool FXGrDisplay::waitEvent(FXRawEvent& event, FXTime timeout, FXGuiLock& lock) {
    timeval limit{};
    if (timeout > 0) {
        limit.tv_sec = time_t(timeout / 1000000);
        limit.tv_usec = suseconds_t(timeout % 1000000);
    }
    ReleasedWhileBlocking section(lock);
    GrEvent record;
    if (!GrWaitEvent(&record, timeout < 0 ? nullptr : &limit, &section)) return FALSE;
    copy_event(record, event);
    // A typed character stays only in the caller's record, which dispatch wipes once handled.
    explicit_bzero(&record.text1, sizeof record.text1);
    explicit_bzero(&record.text2, sizeof record.text2);
    return TRUE;
}

FXbool FXGrDisplay::eventsPending() {
    return GrEventsPending() ? TRUE : FALSE;
}

FXbool FXGrDisplay::nextExpose(FXRawEvent& event) {
    GrEvent record;
    if (!GrNextExpose(&record)) return FALSE;
    copy_event(record, event);
    return TRUE;
}

void FXGrDisplay::wake() {
    GrWakeEventLoop();
}

void FXGrDisplay::beep() {
    GrBeep();
}

FXuint FXGrDisplay::keysymForChar(FXuint character) {
    if (character > 0xFFFF) return 0;
    GrKeyboard* keyboard = GrDisplayOpen() ? GrCurrentKeyboard() : nullptr;
    if (!keyboard) return FXDisplayPort::keysymForChar(character);
    return keyboard->keySymForChar(uint16_t(character));
}
