// The application's loops: timers, chores, signals, the GUI-update pass, getting and dispatching
// events, nested loops and stopping them.
#include "toolkit/FXApp.h"

#include "toolkit/FXRootWindow.h"
#include "toolkit/FXTypedInput.h"
#include "toolkit/FXWindow.h"
#include "toolkit/fxsecret.h"

#include "toolkit/fxutils.h"

#include <cstring>
#include <ctime>

FXClock& FXClock::monotonic() {
    struct Monotonic : FXClock {
        FXTime now() override {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            return FXTime(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
        }
    };
    static Monotonic clock;
    return clock;
}

class FXApp::Handling {
public:
    explicit Handling(FXApp& app) : app_(app) { ++app_.handling_; }
    ~Handling() { --app_.handling_; }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

private:
    FXApp& app_;
};

FXInvocation::FXInvocation(FXInvocation** innermost, FXWindow* w, FXuint m)
    : invocation(innermost), upper(*innermost), window(w), modality(m) {
    *invocation = this;
}

FXInvocation::~FXInvocation() {
    // Loops end innermost first; a session ended out of turn is unlinked where it stands.
    for (FXInvocation** link = invocation; *link; link = &(*link)->upper) {
        if (*link == this) {
            *link = upper;
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Timers, chores, signals

FXTimer FXApp::addTimeout(FXint delay, FXObject* target, FXSelector message) {
    return timers_.add(clock_->now() + FXTime(delay) * 1000, target, message);
}

FXTimer FXApp::removeTimeout(FXTimer timer) {
    if (timer && !timers_.remove(timer)) fxwarning(" FXApp::removeTimeout timer not found!\r\n");
    return nullptr;
}

FXChore FXApp::addChore(FXObject* target, FXSelector message) {
    return chores_.add(target, message);
}

FXChore FXApp::removeChore(FXChore chore) {
    if (chore && !chores_.remove(chore)) fxwarning(" FXApp::removeChore chore not found!\r\n");
    return nullptr;
}

void FXApp::addSignal(FXint sig, FXObject* target, FXSelector message, FXbool, FXuint flags) {
    if (sig < 0 || sig >= FXSignalTable::SLOTS) fxerror("%s::addSignal: bad signal number\n", getClassName());
    if (!signals_.add(sig, target, message, int(flags)))
        fxwarning("%s::addSignal: error setting signal handler\n", getClassName());
}

void FXApp::removeSignal(FXint sig) {
    if (sig < 0 || sig >= FXSignalTable::SLOTS)
        fxerror("%s::removeSignal: bad signal number\n", getClassName());
    if (!signals_.remove(sig)) fxwarning("%s::removeSignal: error removing signal handler\n", getClassName());
}

void FXApp::sendQueued(const FXQueuedMessage& queued, FXuint type, void* data) {
    if (!queued.target) return;
    Handling handling(*this);
    if (queued.target->handle(this, FXSEL(type, queued.message), data)) refresh();
}

void FXApp::unlockGui() {
    guiLock_.unlock();
    if (display_) display_->wake();
}

// ---------------------------------------------------------------------------------------------
// Getting events

FXbool FXApp::getNextEvent(FXRawEvent& event, FXbool blocking) {
    FXTime now = clock_->now();
    FXQueuedMessage queued;
    FXbool sent = FALSE;
    // Timers added by these handlers are compared with the same reading of the clock.
    while (timers_.takeDue(now, queued)) {
        sendQueued(queued, SEL_TIMEOUT, &event_);
        sent = TRUE;
    }
    if (signals_.count()) {
        FXObject* target = nullptr;
        FXuint message = 0;
        for (int sig = signals_.takeRaised(0, target, message); sig >= 0;
             sig = signals_.takeRaised(sig + 1, target, message)) {
            sendQueued(FXQueuedMessage{target, message}, SEL_SIGNAL,
                       reinterpret_cast<void*>(static_cast<intptr_t>(sig)));
            sent = TRUE;
        }
    }
    // Whatever a handler did (ending the loop, meeting the condition a short loop waits for), the
    // loop looks at it before anything could make this call wait.
    if (sent) return FALSE;
    if (updateStep()) return FALSE;
    if (display_ && fxwaitkeptevent(*this, *display_, guiLock_, event, 0)) return stamped(event);
    if (chores_.takeFirst(queued)) {
        sendQueued(queued, SEL_CHORE, &event_);
        return FALSE;
    }
    if (!blocking || !display_) return FALSE;
    FXTime timeout = -1;
    FXTime due = 0;
    if (timers_.firstDue(due)) {
        timeout = due - clock_->now();
        if (timeout < 0) timeout = 0;
    }
    return fxwaitkeptevent(*this, *display_, guiLock_, event, timeout) && stamped(event);
}

FXbool FXApp::stamped(FXRawEvent& event) const {
    // The display stamps no time on its input, and click counts need one: without it any two
    // presses in one place would make a double click, however far apart in time.
    switch (event.type) {
    case RAW_MOTION:
    case RAW_LEFT_PRESS:
    case RAW_LEFT_RELEASE:
    case RAW_MIDDLE_PRESS:
    case RAW_MIDDLE_RELEASE:
    case RAW_RIGHT_PRESS:
    case RAW_RIGHT_RELEASE:
    case RAW_KEY_PRESS:
    case RAW_KEY_RELEASE:
        if (event.time == 0) event.time = FXuint(clock_->now() / 1000);
        break;
    default:
        break;
    }
    return TRUE;
}

FXbool FXApp::updateStep() {
    // The pass visits one window per call, in pre-order, so that timers and signals are served
    // between any two windows of a large tree.
    if (refresher_) {
        FXWindow* window = refresher_;
        if (window->id() || window->isWindowless()) window->handle(this, FXSEL(SEL_UPDATE, 0), &event_);
        // The handler may have ended the pass, restarted it elsewhere or deleted the window.
        window = refresher_;
        if (!window) return FALSE;
        if (window->shown() && !(window->getFlags() & FLAG_DIRTY) && !window->isMapped()) window->remap();
        refresher_ = nextInPass(refresher_);
        return TRUE;
    }
    if (!refreshRequested_) return FALSE;
    // While suspended, only the window of the innermost modal loop takes part.
    refresher_ = rootWindow_;
    if (suspended_ && invocation_ && invocation_->modality == MODAL_FOR_WINDOW && invocation_->window)
        refresher_ = invocation_->window;
    refreshStart_ = refresher_;
    refreshRequested_ = FALSE;
    return TRUE;
}

FXWindow* FXApp::nextInPass(FXWindow* window) const {
    if (!window) return nullptr;
    if (window->getFirst()) return window->getFirst();
    while (window && window != refreshStart_ && !window->getNext())
        window = window->getParent();
    return window && window != refreshStart_ ? window->getNext() : nullptr;
}

void FXApp::forceRefresh() {
    if (rootWindow_) rootWindow_->forceRefresh();
}

namespace {

// The outer handler's event record kept over a nested dispatch and put back after it, as
// FXEventSave does, but a key's text (maybe a typed secret) is kept in a buffer of the copy's own
// and no copy of it stays behind: the nested record's text and the copy are wiped on the way back.
class KeyTextSafeEventSave {
public:
    KeyTextSafeEventSave(FXEvent& event, FXbool active) : event_(active ? &event : nullptr) {
        if (!event_) return;
        copy_ = event;
        copy_.text = fxdeepcopy(event.text);
    }
    ~KeyTextSafeEventSave() {
        if (!event_) return;
        fxwipe(event_->text);
        FXWString outer = fxdeepcopy(copy_.text);
        fxwipe(copy_.text);
        *event_ = copy_;
        fxsetsecret(event_->text, outer.getBuffer(), outer.length());
        fxwipe(outer);
    }
    KeyTextSafeEventSave(const KeyTextSafeEventSave&) = delete;
    KeyTextSafeEventSave& operator=(const KeyTextSafeEventSave&) = delete;

private:
    FXEvent* event_;
    FXEvent copy_;
};

} // namespace

long FXApp::dispatchEvent(FXRawEvent& event) {
    // A dispatch inside another message's handler (a window event the display reports from inside
    // a window call, a nested loop) must not leave its event in the record the outer handler reads.
    KeyTextSafeEventSave outer(event_, handling_ > 0);
    Handling handling(*this);
    const long handled = routeEvent(event);
    if (event.type == RAW_KEY_PRESS || event.type == RAW_KEY_RELEASE) {
        // The characters were for the handlers only (a password is typed this way): neither the
        // record nor the raw event keeps them. The key's code and state stay.
        fxwipe(event_.text);
        explicit_bzero(event.text, sizeof event.text);
    }
    return handled;
}

FXbool FXApp::windowShown(FXWindow* window) const {
    return !window || window->shown();
}

FXbool FXApp::peekEvent() {
    return refreshRequested_ || (display_ && display_->eventsPending());
}

void FXApp::runOneEvent() {
    FXRawEvent event;
    if (getNextEvent(event, TRUE)) dispatchEvent(event);
}

void FXApp::flush() {
    if (!displayOpen_) return;
    while (updateStep()) {
    }
    FXRawEvent event;
    while (display_->nextExpose(event))
        dispatchEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Loops

void FXApp::runInvocation(FXInvocation& invocation, FXbool whileShown) {
    while (!invocation.done && (!whileShown || windowShown(invocation.window)))
        runOneEvent();
}

FXint FXApp::run() {
    FXInvocation invocation(&invocation_, nullptr, MODAL_NONE);
    runInvocation(invocation, FALSE);
    return invocation.code;
}

FXint FXApp::runModal() {
    FXInvocation invocation(&invocation_, nullptr, MODAL_FOR_WINDOW);
    runInvocation(invocation, FALSE);
    return invocation.code;
}

FXInvocation* FXApp::findModal(FXWindow* window) const {
    for (FXInvocation* inv = invocation_; inv; inv = inv->upper)
        if (inv->window == window && inv->modality != MODAL_NONE) return inv;
    return nullptr;
}

FXint FXApp::runModalFor(FXWindow* window) {
    if (FXInvocation* running = findModal(window)) {
        // The window has a modal loop already: that loop runs again instead of a second one.
        running->code = 0;
        running->done = FALSE;
        runInvocation(*running, FALSE);
        return running->code;
    }
    FXInvocation invocation(&invocation_, window, MODAL_FOR_WINDOW);
    runInvocation(invocation, FALSE);
    return invocation.code;
}

FXbool FXApp::runModalWhileShown(FXWindow* window) {
    FXInvocation invocation(&invocation_, window, MODAL_FOR_WINDOW);
    runInvocation(invocation, TRUE);
    return invocation.done;
}

FXint FXApp::runPopup(FXWindow* window) {
    FXInvocation invocation(&invocation_, window, MODAL_POPUP);
    runInvocation(invocation, TRUE);
    return invocation.code;
}

FXuint FXApp::runUntil(FXuint& condition) {
    auto onStack = [this](const FXInvocation* invocation) {
        for (const FXInvocation* inv = invocation_; inv; inv = inv->upper)
            if (inv == invocation) return true;
        return false;
    };
    if (invocation_ && invocation_->window && invocation_->modality == MODAL_FOR_WINDOW) {
        // A session begun for a window is run by no loop of its own, so a stop it got earlier
        // stays set: the short loop clears it for its own run (what it waits for, a worker's end,
        // has not come) and leaves it as it found it. Only a stop while it runs ends it early.
        FXInvocation* running = invocation_;
        const FXbool stoppedBefore = running->done;
        running->done = FALSE;
        while (!condition && onStack(running) && !running->done)
            runOneEvent();
        // Ended while the short loop ran in it: the condition is still waited for, outside it.
        if (!onStack(running)) return runUntil(condition);
        if (stoppedBefore) running->done = TRUE;
        return condition;
    }
    FXInvocation invocation(&invocation_, nullptr, MODAL_NONE);
    while (!condition && !invocation.done)
        runOneEvent();
    return condition;
}

FXbool FXApp::runWhileEvents(FXWindow* window) {
    if (invocation_ && invocation_->window && invocation_->modality == MODAL_FOR_WINDOW) {
        FXInvocation& running = *invocation_;
        while (!running.done && peekEvent())
            runOneEvent();
        return !running.done;
    }
    FXInvocation invocation(&invocation_, window, MODAL_FOR_WINDOW);
    while (!invocation.done && peekEvent())
        runOneEvent();
    return !invocation.done;
}

FXInvocation* FXApp::beginModalSession(FXWindow* window) {
    return new FXInvocation(&invocation_, window, MODAL_FOR_WINDOW);
}

FXint FXApp::endModalSession(FXWindow* window) {
    if (!invocation_ || invocation_->window != window) return 0;
    FXInvocation* session = invocation_;
    FXint code = session->code;
    delete session;
    return code;
}

FXbool FXApp::isModal(FXWindow* window) const {
    return findModal(window) != nullptr;
}

FXbool FXApp::isModalRunning(FXWindow* window) const {
    const FXInvocation* running = findModal(window);
    return running && !running->done;
}

FXWindow* FXApp::getModalWindow() const {
    return invocation_ ? invocation_->window : nullptr;
}

FXuint FXApp::getModality() const {
    return invocation_ ? invocation_->modality : MODAL_NONE;
}

void FXApp::stop(FXint code) {
    for (FXInvocation* inv = invocation_; inv; inv = inv->upper) {
        inv->done = TRUE;
        inv->code = inv->upper ? 0 : code;
    }
}

void FXApp::stopModal(FXWindow* window, FXint code) {
    if (!isModal(window)) return;
    for (FXInvocation* inv = invocation_; inv; inv = inv->upper) {
        inv->done = TRUE;
        inv->code = 0;
        if (inv->window == window && inv->modality != MODAL_NONE) {
            inv->code = code;
            break;
        }
    }
}

void FXApp::stopModal(FXint code) {
    for (FXInvocation* inv = invocation_; inv; inv = inv->upper) {
        inv->done = TRUE;
        inv->code = 0;
        if (inv->modality != MODAL_NONE) {
            inv->code = code;
            break;
        }
    }
}

void FXApp::suspend() {
    if (suspended_) return;
    // The foreign interaction takes the keyboard: the active window loses the focus and an open
    // popup closes.
    if (FXWindow* active = activeWindow_) {
        activeWindow_ = nullptr;
        if (active->handle(this, FXSEL(SEL_FOCUSOUT, 0), &event_)) refresh();
    }
    if (FXWindow* popup = keyboardGrabWindow_) {
        keyboardGrabWindow_ = nullptr;
        popup->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_UNPOST), reinterpret_cast<void*>(1));
    }
    mouseGrabWindow_ = nullptr;
    suspended_ = TRUE;
    timers_.park();
    chores_.park();
}

void FXApp::resume() {
    if (suspended_) {
        timers_.unpark();
        chores_.unpark();
        suspended_ = FALSE;
    }
    refresh();
}

void FXApp::displayEventCallback(FXRawEvent& event) {
    if (FXApp* app = instance()) app->dispatchEvent(event);
}
