// Input devices for tests of the display and the event wait: a keyboard whose bytes, answers and
// calls are recorded, and a mouse queue that any thread may fill.
#pragma once

#include "gr/event_wait.h"
#include "gr/input_hooks.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unistd.h>

class FakeKeyboard final : public GrKeyboardDevice {
public:
    int consoleDescriptor() const override { return -1; }
    bool byteReady() override { return !bytes.empty(); }
    bool readKey(GrEvent& event) override {
        if (bytes.empty()) return false;
        event.code = GrEventKeyPress;
        event.keysym = bytes.front();
        bytes.pop_front();
        return true;
    }
    int32_t modifierState() const override { return 0x4; }
    void refreshLeds() override { ++led_refreshes; }
    void close() override {
        ++closes;
        mark('c');
    }
    void restoreFromSignal() override { mark('r'); }
    // Writes what happened to `signal_fd` (a child process tells its parent).
    void mark(char what) const {
        if (signal_fd < 0) return;
        ssize_t ignored = write(signal_fd, &what, 1);
        (void)ignored;
    }
    bool answerSwitch(bool release) override {
        (release ? releases : acquires)++;
        return true;
    }

    std::deque<int> bytes; // the keysym each byte translates to (0: a key without a symbol)
    std::atomic<int> releases{0}, acquires{0};
    int led_refreshes = 0;
    int signal_fd = -1;
    static inline int closes = 0;
};

// A mouse whose events any thread queues; the queue has its own lock, as the reader's ring does.
struct FakeMouse {
    static inline std::mutex lock;
    static inline std::deque<GrEvent> queue;
    static inline FakeKeyboard* keyboard = nullptr;

    static void push(int code, int x, int y) {
        {
            std::lock_guard<std::mutex> hold(lock);
            GrEvent e;
            e.code = code;
            e.x = x;
            e.y = y;
            queue.push_back(e);
        }
        GrWakeEventLoop();
    }
    static bool pending() {
        std::lock_guard<std::mutex> hold(lock);
        return !queue.empty();
    }
    static bool next(GrEvent& e) {
        std::lock_guard<std::mutex> hold(lock);
        if (queue.empty()) return false;
        e = queue.front();
        queue.pop_front();
        return true;
    }
    static GrKeyboardDevice* open_keyboard() { return keyboard = new FakeKeyboard; }
    // The hooks of a fresh mouse (nothing queued) and a keyboard made at each open.
    static GrInputHooks hooks() {
        {
            std::lock_guard<std::mutex> hold(lock);
            queue.clear();
        }
        GrInputHooks h;
        h.openKeyboard = open_keyboard;
        h.mousePending = pending;
        h.nextMouseEvent = next;
        return h;
    }
};
