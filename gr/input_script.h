// Scripted input: WIPER_INPUT=PATH names a file or FIFO of lines that stand in for the console and
// gpm, so every step of the input path runs on machines without either:
//
//   key CODE             one medium-raw console byte (decimal or 0x hexadecimal)
//   keys CODE CODE ...   several
//   mouse DX DY BUTTONS  one gpm packet: DX to the right and DY downwards in pixels before the
//                        mouse's acceleration, BUTTONS the packet's button bits (4 left, 2 middle,
//                        1 right; a set bit is a button up, so 7 is all released)
//   sleep MS             a pause before the next line
//   idle                 holds the next line until the program's event loop is idle: it has
//                        taken every key byte and packet of the lines before, dispatched their
//                        events, repainted, and is about to block with nothing left to do
//   screenshot PATH      the screen as PNG into PATH (a relative name beside WIPER_SCREENSHOT's
//                        picture, or in the working directory without it); the screen as it
//                        stands, so an `idle` line before it lets the program finish drawing
//
// Empty lines and lines starting with '#' are skipped; a line that cannot be read is reported on
// the error stream and skipped: an unknown word, a missing or extra field, a number that does not
// read whole or lies outside its range (a key byte 0..255, a move -254..254, buttons 0..7, a sleep
// of 0 to GrInputSleepLimitMs), a line longer than GrInputLineLimit bytes. A thread of the script writes the key bytes and packets into two
// pipes; the keyboard and the mouse read them through their ordinary device paths. The substitute
// is chosen only by the variable, never as a fallback.
#pragma once

#include "gr/console_keyboard.h"

#include <cstdint>
#include <string>
#include <vector>

// The longest line read (a longer one is reported and skipped whole, however long it goes on), and
// the longest sleep, a day: a longer pause is no script's intent but a typing mistake, and would not
// fit a time point.
constexpr std::size_t GrInputLineLimit = 4096;
constexpr long GrInputSleepLimitMs = 24L * 60 * 60 * 1000;

// One line of a script as read, before anything is done with it.
struct GrInputLine {
    enum class Kind { skip, idle, screenshot, keys, mouse, sleep, bad };
    Kind kind = Kind::bad;
    std::vector<uint8_t> bytes; // keys: the key bytes; mouse: the gpm packet
    std::string path;           // screenshot: the name as given
    long milliseconds = 0;      // sleep
};
GrInputLine GrReadInputLine(const std::string& line);

// True when WIPER_INPUT is set; the script starts on the first call.
bool GrInputScriptActive();
// A descriptor of its own for the mouse packets (the caller closes it); -1 without a script.
int GrInputScriptMouseDescriptor();
// The keyboard over the script's key bytes.
GrLinuxKeyboard* GrCreateScriptedKeyboard();
// Waits until every line of the script has been acted on and the mouse has taken every packet, so
// that what is pending afterwards is all the script gave.
void GrInputScriptSettle();
// Whether every line of the script has been acted on (or there is no script running): what
// GrInputScriptSettle waits for, asked without waiting. A caller that is no event loop of its own
// (a test driver taking events between its steps) blocks in the event wait until then, since an
// `idle` line goes on only from a wait about to block.
bool GrInputScriptFinished();
// Stops the script's thread and closes its pipes (the display's close, and tests between scripts).
void GrInputScriptStop();

// The event wait's side of the `idle` line. Before it blocks, the wait asks whether the script is
// holding a line for idleness: a nonzero answer is the request's number (asked only once the
// mouse has taken every packet written before it). If then nothing is readable or pending, the
// wait reports that number back and the script goes on. Asking before looking makes it safe: any
// input the script wrote before its request is seen by the look that follows.
uint64_t GrInputScriptIdleWanted();
void GrInputScriptIdleReached(uint64_t request);

// The console keyboard over the script: the same byte path, LEDs kept here, and console switches
// only recorded.
class GrScriptedKeyboard : public GrLinuxKeyboard {
public:
    explicit GrScriptedKeyboard(int key_fd) : key_fd_(key_fd) {}
    ~GrScriptedKeyboard() override;

    bool open() override;
    bool close() override;
    int getLeds() override { return leds_; }
    void setLeds(int leds) override { leds_ = leds & 7; }
    int lastConsole() const { return last_console_; }
    // The LEDs a fresh scripted console starts with.
    void presetLeds(int leds) { leds_ = leds & 7; }

protected:
    void activateConsole(int number) override { last_console_ = number; }

private:
    int key_fd_;
    int leds_ = 0;
    int last_console_ = 0;
};
