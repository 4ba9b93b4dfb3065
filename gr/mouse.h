// The mouse: five-byte packets of gpm's repeater device ("/dev/gpmdata") read by a thread of its
// own, turned into pointer motion and button transitions. Motion moves the software pointer at once;
// transitions wait in a ring of 128 entries until the display pulls them as pointer events.
//
// Packet: byte 0 buttons (bit 2 left, bit 1 middle, bit 0 right; a set bit is a button up) with
// the sync pattern 0x80 in its top five bits; bytes 1..4 two signed x and y movements, y up.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

// Pointer event codes and ring transition flags.
constexpr int GrPointerMotion = 1;
constexpr int GrLeftPressed = 2, GrLeftReleased = 4;
constexpr int GrRightPressed = 8, GrRightReleased = 16;
constexpr int GrMiddlePressed = 32, GrMiddleReleased = 64;
constexpr int GrTransitionMask = 0x7E;

constexpr int GrMouseRingSize = 128;

struct GrPointerEvent {
    int code = 0; // one of the codes above
    int x = 0, y = 0;
    int buttons = 0;
};

// Cuts the bytes of the source's reads into packets, five bytes each. A packet starts only at a byte
// whose top five bits are 0x80 (bytes before one are dropped); the four movement bytes after it are
// taken whatever their value: a fast move fills them with anything from -128 to 127, the sync
// pattern's values -128 to -121 included. The source writes each packet whole, so a read that
// brings fewer bytes than the packet still needs has met a torn packet: its bytes are dropped.
class GrMousePacketDecoder {
public:
    // How many bytes the next read asks for: what the packet begun still needs.
    int wanted() const { return 5 - have_; }
    // The bytes one read brought (at most wanted()); true when they complete a packet, then in
    // `packet`.
    bool take(const uint8_t* bytes, int count, uint8_t packet[5]);

private:
    uint8_t bytes_[5] = {};
    int have_ = 0;
};

// The motion and transitions of one packet.
struct GrMouseStep {
    int flags = 0; // GrPointerMotion and transition flags
    int dx = 0, dy = 0;
};
// Sums the two movements (y turned to grow downwards), doubles a movement above 5 in size (the
// acceleration a hand-moved mouse wants; `accelerate` false leaves it out), and finds the button
// transitions against the previous button byte.
GrMouseStep GrDecodeMousePacket(const uint8_t packet[5], uint8_t previous_buttons, bool accelerate = true);

class GrMouse {
public:
    GrMouse() = default;
    ~GrMouse() { stop(); }
    GrMouse(const GrMouse&) = delete;
    GrMouse& operator=(const GrMouse&) = delete;

    // Takes the descriptor of the packet source (the repeater device, or a pipe from the input
    // script) and starts the reader; the pointer starts at the centre of a width x height screen.
    // The mutex and the wake-up pipe exist before the thread starts.
    bool start(int data_fd, int width, int height);
    // Motion taken 1:1, without the acceleration: for a pointing device that reports where it
    // points (a tablet, QEMU's usb-tablet), whose moves the server hands on in screen pixels.
    void setAcceleration(bool on) { accelerate_ = on; }
    // A tablet whose moves come in `units` parts of a pixel, without acceleration (0: a mouse). Its
    // position is reckoned in those units over 0 .. units x the screen's size, as the kernel's
    // mouse device reckons it (so the two stay together at the edges too), from the centre; the
    // pointer is on the pixel whose last unit it is in (a position of 2x - 1 or 2x halves is
    // pixel x: the kernel rounds a position down, and so does the viewer that gave it). Before start.
    void setTabletUnits(int units);
    // Stops the reader through its stop pipe, joins it and closes the descriptors.
    void stop();
    bool running() const { return running_; }

    // A transition is queued or the pointer moved since the last motion event.
    bool pending();
    bool nextEvent(GrPointerEvent& event);
    void state(int& x, int& y, int& buttons);
    // The reader's queueing step (also for tests that feed packets without a thread).
    void queue(int flags, int raw_buttons, int x, int y);
    // One packet as the reader handles it: decode, clamp to the screen, queue, wake the display.
    void handlePacket(const uint8_t packet[5]);

    // Readable when the reader has queued something; the display waits on it.
    int wakeDescriptor() const { return wake_[0]; }
    // Empties the wake-up pipe after a wake-up.
    void clearWake();
    // Bytes of the source the reader has taken so far.
    uint64_t bytesRead() const { return bytes_read_.load(); }

    // Called with each new position, outside the mouse lock (the software pointer's move).
    void setMoveHook(void (*hook)(int x, int y)) { move_hook_ = hook; }

private:
    void run();

    std::mutex mutex_;
    std::thread reader_;
    int data_fd_ = -1;
    int stop_[2] = {-1, -1};
    int wake_[2] = {-1, -1};
    std::atomic<bool> running_{false};
    std::atomic<bool> accelerate_{true};
    bool wake_flag_ = false;
    int width_ = 0, height_ = 0;
    int units_ = 0;   // a tablet's units per pixel; 0 for a mouse
    int ux_ = 0, uy_ = 0; // a tablet's position in its units
    int x_ = 0, y_ = 0;
    int last_x_ = 0, last_y_ = 0;
    int button_byte_ = 0;
    uint8_t previous_buttons_ = 7;
    struct Entry {
        int flags, x, y, word;
    };
    Entry ring_[GrMouseRingSize] = {};
    int head_ = 0, tail_ = 0;
    std::atomic<uint64_t> bytes_read_{0};
    void (*move_hook_)(int, int) = nullptr;
};

// The display's mouse: probes gpm's control socket and reads its repeater device, or reads the
// mouse lines of the input script when WIPER_INPUT is set. Without either there is no mouse.
// WIPER_MOUSE=tablet (set by the boot environment's init when the pointing device reports
// positions, scaled by the kernel to the screen's pixels) takes motion without acceleration, so
// that the pointer stays where the device points; WIPER_MOUSE=tablet:N when the kernel scales them
// to N times the screen's size (N from 1 to 64). With a tablet the pointer then goes to where the
// tablet last pointed (GrResendTabletPosition), not to the centre.
bool GrStartMouse(int width, int height);
// The units per pixel WIPER_MOUSE's text names: 0 for a mouse (no text, or not "tablet").
int GrTabletUnitsOf(const char* text);
void GrStopMouse();
bool GrMousePending();
bool GrNextMouseEvent(GrPointerEvent& event);
void GrGetMouseState(int& x, int& y, int& buttons);
GrMouse& GrTheMouse();
