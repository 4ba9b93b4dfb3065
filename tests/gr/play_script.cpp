/*
 * Plays a text script against the display library and writes what happens as lines of JSON. The
 * script is read line by line, split into words and carried out by a single Player, which keeps
 * the windows the script has made under the script's own ids. Events come back either through a
 * static callback or from explicit waits, and both ways lead to the same handler, which prints the
 * event and, for an exposure, repaints the window by replaying its recorded drawing lines. The
 * display must be opened before windows can be used, and the first failing line ends the run.
 */
#include "tests/gr/play_script.h"

#include "gr/context.h"
#include "gr/display.h"
#include "gr/console_keyboard.h"
#include "gr/event_wait.h"
#include "gr/input_devices.h"
#include "gr/input_script.h"
#include "gr/pointer.h"
#include "gr/window.h"
#include "tests/gr/draw_script.h"
#include "tests/gr/input_json.h"

#include <chrono>
#include <cstdlib>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Thrown for a malformed line or a library call that fails; run_play_script turns it into a
// message with the line's number.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The script's side of a window. For the root, `window` is borrowed from GrRootWindow(); for the
// others it is a plain pointer that Player::destroy deletes.
struct PlayWindow {
    int id = 0;
    GrWindow* window = nullptr;
    std::vector<std::string> drawing; // the lines drawn into it, painted again on each exposure
};

// Holds the state that lasts from one script line to the next. Events reach it through the one
// static instance_, so two players must not exist at once.
class Player {
public:
    explicit Player(std::ostream& out) : out_(out), scripted_input_(std::getenv("WIPER_INPUT") != nullptr) {
        instance_ = this;
        root_.id = 0;
        // Input only from a script: no run of the driver may take over the machine's console.
        GrSetInputHooks(scripted_input_ ? GrDeviceInputHooks() : GrInputHooks{});
    }
    // The callback goes before instance_ is cleared, because it dereferences instance_ without a
    // check. The cursor is taken off the display here because cursor_ is freed only after this
    // body.
    ~Player() {
        GrSetCursor(nullptr);
        GrSetEventCallback(nullptr);
        instance_ = nullptr;
    }
    void run(const std::vector<std::string>& a, const std::string& line);

private:
    static void callback(GrEvent* event) { instance_->event(*event); }
    void event(const GrEvent& e);
    void print(const GrEvent& e);
    void printInput(const GrEvent& e);
    void setPointer(const std::string& on_off);
    void paint(PlayWindow& w, GrContext& context, const GrRect& rect);
    PlayWindow& find(const std::string& text);
    int number(const std::string& text) const;
    void destroy(PlayWindow& w);
    void until(int code, int keysym);
    void needOpen() const {
        if (!GrDisplayOpen()) throw Failure("the display is not open");
    }

    static Player* instance_;
    std::ostream& out_;
    PlayWindow root_;
    std::map<int, std::unique_ptr<PlayWindow>> windows_;
    // Finds the script's window from the library's, which is all an event carries. It must be kept
    // in step with windows_: the window command fills both and destroy() erases from both.
    std::map<const GrWindow*, PlayWindow*> by_record_;
    const bool scripted_input_;
    bool console_input_ = false;
    std::unique_ptr<GrCursor> cursor_;
};

// The range test relies on the pointer codes lying side by side, from motion to the middle
// button's release; a code placed between them would be printed as pointer input.
bool is_input_event(int code) {
    return (code >= GrEventMotion && code <= GrEventMiddleRelease) || code == GrEventKeyPress ||
           code == GrEventKeyRelease;
}

Player* Player::instance_ = nullptr;

// Takes a whole decimal word within 2^28 either way: "12x" fails because strtol stops at the x,
// and a value too large for long is clamped beyond the bound and fails too. The bound also lets
// callers subtract two results without overflowing an int.
int Player::number(const std::string& text) const {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < -(1L << 28) || v > (1L << 28)) throw Failure("bad number '" + text + "'");
    return int(v);
}

PlayWindow& Player::find(const std::string& text) {
    int id = number(text);
    if (id == 0) {
        // Looked up afresh on each use, since a script may close the display and open it again.
        root_.window = GrRootWindow();
        return root_;
    }
    auto it = windows_.find(id);
    if (it == windows_.end()) throw Failure("no window " + text);
    return *it->second;
}

void Player::print(const GrEvent& e) {
    out_ << "{\"code\":" << e.code << ",\"window\":";
    // A window that is neither the root nor in by_record_ is printed as null rather than failing.
    auto it = by_record_.find(e.window);
    if (e.window == GrRootWindow())
        out_ << 0;
    else if (it != by_record_.end())
        out_ << it->second->id;
    else
        out_ << "null";
    out_ << ",\"rect\":[" << e.x0 << "," << e.y0 << "," << e.x1 << "," << e.y1 << "]}\n";
}

// Repacks the event into the key or pointer structure that the JSON helpers take. The modifier
// state travels inside the key structure but beside the pointer one.
void Player::printInput(const GrEvent& e) {
    if (e.code == GrEventKeyPress || e.code == GrEventKeyRelease) {
        GrKeyEvent key;
        key.code = e.code;
        key.keysym = uint32_t(e.keysym);
        key.text[0] = uint16_t(e.text1);
        key.text[1] = uint16_t(e.text2);
        key.textCount = e.textCount;
        key.repeat = e.repeat != 0;
        key.state = uint32_t(e.state);
        out_ << key_event_json(key) << "\n";
        return;
    }
    GrPointerEvent pointer;
    pointer.code = e.code;
    pointer.x = e.x;
    pointer.y = e.y;
    pointer.buttons = e.buttons;
    out_ << pointer_event_json(pointer, uint32_t(e.state)) << "\n";
}

// An arrow: a black edge around a white inside, its tip at the hot spot.
void Player::setPointer(const std::string& on_off) {
    if (on_off == "off") {
        GrSetCursor(nullptr);
        return;
    }
    if (on_off != "on") throw Failure("pointer on|off");
    // The cursor is built on the first "on" and kept through "off", so a later "on" only sets it
    // again; closing the display frees it.
    if (!cursor_) {
        constexpr int w = 8, h = 12;
        auto* image = new GrImage;
        auto* mask = new GrBitmap;
        if (!image->create(w, h, 0) || !mask->create(w, h)) {
            delete image;
            delete mask;
            throw Failure("no memory for the pointer");
        }
        // Starts as opaque white. The edge pixels below clear only the three colour bytes, so
        // their alpha stays 255.
        std::vector<uint8_t> rgba(w * h * 4, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x <= std::min(y, w - 1); ++x) {
                // The left column, the diagonal and the bottom row are the edge: in row 3, which
                // covers x 0 to 3, pixels 0 and 3 turn black while 1 and 2 stay white.
                if (x == 0 || x == y || y == h - 1)
                    for (int c = 0; c < 3; ++c)
                        rgba[(y * w + x) * 4 + c] = 0;
                // The lowest bit of a mask byte is its leftmost pixel: x = 3 sets 0x08. Pixels
                // outside the arrow keep their bit as create() left it.
                mask->bits[std::size_t(y) * mask->rowBytes() + std::size_t(x / 8)] |= uint8_t(1 << (x % 8));
            }
        std::unique_ptr<GrContextI> context(image->createContext());
        context->importRGBA(rgba.data(), 4);
        cursor_.reset(GrCreateCursor(image, mask, 0, 0));
    }
    GrSetCursor(cursor_.get());
}

// Replays the recorded lines clipped to the exposed rectangle. Their output is thrown away, since
// it was printed when the line first ran, and errors are passed over because only lines that
// succeeded are recorded.
void Player::paint(PlayWindow& w, GrContext& context, const GrRect& rect) {
    std::ostringstream ignored;
    for (const std::string& line : w.drawing) {
        // Set again before each line, so a line that changes the clip cannot widen or narrow the
        // next one's.
        context.setClipRegion(GrRegion(rect));
        std::string error;
        run_draw_line(context, GrScreenWidth(), GrScreenHeight(), line, ignored, error);
    }
    context.resetClip();
}

void Player::event(const GrEvent& e) {
    if (is_input_event(e.code)) {
        printInput(e);
        return;
    }
    // Printed before painting, so the exposure is reported even when the window has no record or
    // no context.
    print(e);
    if (e.code != GrEventExpose || !e.window) return;
    PlayWindow* w = e.window == GrRootWindow() ? &root_ : nullptr;
    if (!w) {
        auto it = by_record_.find(e.window);
        if (it == by_record_.end()) return;
        w = it->second;
    }
    GrContext* context = e.window->getContext();
    if (!context) return;
    paint(*w, *context, GrRect{e.x0, e.y0, e.x1, e.y1});
    e.window->releaseContext(context);
}

// Events as they come until one of `code` (and `keysym`, when not 0) has been handled. Input from the
// machine's own devices arrives when it arrives; a wait that sees none for a minute has failed.
void Player::until(int code, int keysym) {
    // A bound against a script that waits for ever, not a measure of the machine: an emulated machine
    // on a loaded host may take minutes to pass a click from QEMU through the kernel and gpm, and the
    // harness that sends it bounds its own wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    for (;;) {
        GrEvent event;
        const timeval slice{1, 0};
        if (GrWaitEvent(&event, &slice)) {
            // Handled before the comparison, so the awaited event is printed as well. The deadline
            // is looked at only after a one-second slice that brought nothing.
            this->event(event);
            if (event.code == code && (keysym == 0 || event.keysym == keysym)) return;
        } else if (std::chrono::steady_clock::now() > deadline) {
            throw Failure("no event " + std::to_string(code) + " within ten minutes");
        }
    }
}

// Destroys the children first, deepest first. The loop ends because each child's destruction must
// take it off firstChild; at() throws for a child the script did not make.
void Player::destroy(PlayWindow& w) {
    while (GrWindow* child = w.window->firstChild)
        destroy(*by_record_.at(child));
    w.window->destroy();
    // Erased only after the window's own destroy(), so an event delivered during that call still
    // finds its id.
    by_record_.erase(w.window);
    delete w.window;
    // This frees the record `w` refers to; neither this function nor its caller may use it
    // afterwards.
    windows_.erase(w.id);
}

void Player::run(const std::vector<std::string>& a, const std::string& line) {
    const std::string& op = a[0];
    // Counts the words after the command itself: need(2) wants a.size() to be 3.
    auto need = [&](std::size_t n) {
        if (a.size() != n + 1) throw Failure(op + " takes " + std::to_string(n) + " arguments");
    };
    if (op == "console") {
        // The machine's console keyboard and gpm: only ever asked for by the boot image's scripts.
        need(0);
        if (GrDisplayOpen()) throw Failure("console comes before open");
        GrSetInputHooks(GrDeviceInputHooks());
        console_input_ = true;
        return;
    }
    if (op == "mark") {
        need(1);
        // std::endl flushes, so whoever follows the output sees the mark, and the events before
        // it, while the script is still running.
        out_ << "{\"mark\":\"" << a[1] << "\"}" << std::endl;
        return;
    }
    if (op == "open") {
        need(0);
        int w = 800, h = 600, d = 16;
        if (!GrOpenDisplay(w, h, d, 0)) throw Failure("the display does not open");
        root_.window = GrRootWindow();
        GrSetEventCallback(callback);
        return;
    }
    if (op == "close") {
        need(0);
        // Asks for the first child anew each time, because destroy() has just deleted the last
        // one.
        for (GrWindow* top; (top = GrRootWindow()->firstChild) != nullptr;)
            destroy(*by_record_.at(top));
        GrSetCursor(nullptr);
        cursor_.reset();
        GrCloseDisplay();
        return;
    }
    // The commands above deal with the display's state themselves or do not need it; the ones
    // below work on an open display.
    needOpen();
    if (op == "window") {
        // window ID X0 Y0 X1 Y1 [parent ID] [shadow]
        if (a.size() < 6 || a.size() > 9) throw Failure("window ID X0 Y0 X1 Y1 [parent ID] [shadow]");
        const int id = number(a[1]);
        if (id <= 0 || windows_.count(id)) throw Failure("window ids are new numbers above 0");
        PlayWindow* parent = &root_;
        root_.window = GrRootWindow();
        bool shadow = false;
        for (std::size_t i = 6; i < a.size(); ++i) {
            // "parent" takes the next word as its id; as the last word it falls through to the
            // unknown-word failure.
            if (a[i] == "parent" && i + 1 < a.size())
                parent = &find(a[++i]);
            else if (a[i] == "shadow")
                shadow = true;
            else
                throw Failure("unknown word '" + a[i] + "'");
        }
        auto w = std::make_unique<PlayWindow>();
        w->id = id;
        w->window = new GrWindow;
        // Registered before create(), so events delivered while the window is being made already
        // print its id.
        by_record_[w->window] = w.get();
        PlayWindow& made = *w;
        windows_[id] = std::move(w);
        const int x0 = number(a[2]), y0 = number(a[3]);
        // The script gives corners and create() takes a size: 10 20 110 70 becomes 100 by 50 at
        // (10, 20).
        made.window->create(parent->window, x0, y0, number(a[4]) - x0, number(a[5]) - y0, &made);
        if (shadow) made.window->setShadow(true);
    } else if (op == "shape") {
        need(2);
        GrRegion region;
        // "-" stands for an empty region. Otherwise rectangles are joined by "+", as in
        // 0,0,10,10+20,0,30,10, and `extra` catches anything left after a rectangle's fourth
        // number.
        if (a[2] != "-") {
            std::istringstream parts(a[2]);
            std::string part;
            while (std::getline(parts, part, '+')) {
                int x0, y0, x1, y1;
                char c1, c2, c3, extra;
                std::istringstream r(part);
                if (!(r >> x0 >> c1 >> y0 >> c2 >> x1 >> c3 >> y1) || c1 != ',' || c2 != ',' || c3 != ',' ||
                    (r >> extra))
                    throw Failure("bad region '" + a[2] + "'");
                region.uniteRectangle(GrRect{x0, y0, x1, y1});
            }
        }
        find(a[1]).window->setShape(region);
    } else if (op == "show" || op == "hide" || op == "raise" || op == "lower" || op == "destroy") {
        need(1);
        PlayWindow& w = find(a[1]);
        if (w.id == 0) throw Failure(op + " does not apply to the root");
        if (op == "show") w.window->map();
        if (op == "hide") w.window->unmap();
        if (op == "raise") w.window->raise();
        if (op == "lower") w.window->lower();
        // Must stay the last of these tests, since `w` is gone after it.
        if (op == "destroy") destroy(w);
    } else if (op == "move" || op == "resize") {
        need(3);
        PlayWindow& w = find(a[1]);
        if (w.id == 0) throw Failure(op + " does not apply to the root");
        // A resize replaces the whole shape with one rectangle from the window's origin, so an
        // earlier "shape" does not survive it.
        if (op == "move")
            w.window->move(number(a[2]), number(a[3]));
        else
            w.window->setShape(GrRegion(GrRect{0, 0, number(a[2]), number(a[3])}));
    } else if (op == "draw") {
        if (a.size() < 3) throw Failure("draw ID OPERATION ...");
        PlayWindow& w = find(a[1]);
        // The operation is the rest of the line after the window's id.
        std::size_t at = line.find(a[1], line.find("draw") + 4) + a[1].size();
        // Cut from the raw line so that its spacing is kept: for "draw 3 X  5" the search starts
        // past "draw", finds the 3 and leaves " X  5".
        const std::string operation = line.substr(at);
        GrContext* context = w.window->getContext();
        if (!context) throw Failure("no drawing context");
        std::string error;
        const bool ok = run_draw_line(*context, GrScreenWidth(), GrScreenHeight(), operation, out_, error);
        // Released before the failure is thrown, so a bad operation does not keep the context.
        w.window->releaseContext(context);
        if (!ok) throw Failure(error);
        w.drawing.push_back(operation);
    } else if (op == "wait") {
        need(0);
        // Everything the input script has given so far is taken in before the pending events. Its
        // `idle` lines go on only from an event wait about to block: while the script holds one,
        // what it gave before is taken by short blocking waits, which answer it once nothing is left.
        if (scripted_input_) {
            GrEvent pending;
            while (!GrInputScriptFinished()) {
                if (GrInputScriptIdleWanted() == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                // Not zero, because a wait that only polls never blocks and the script's idle line
                // would not go on.
                timeval slice{0, 10000};
                if (GrWaitEvent(&pending, &slice)) this->event(pending);
            }
            GrInputScriptSettle();
        }
        GrEvent event;
        // A zero timeout returns false as soon as nothing is pending, so the loop drains the
        // queue, including exposures caused by the events it handles.
        const timeval poll{0, 0};
        while (GrWaitEvent(&event, &poll))
            this->event(event);
    } else if (op == "until") {
        if (a.size() != 2 && a.size() != 3) throw Failure("until CODE [KEYSYM]");
        // Fails at once instead of sitting out the deadline for input that has no source.
        if (!scripted_input_ && !console_input_) throw Failure("until needs input devices");
        until(number(a[1]), a.size() == 3 ? number(a[2]) : 0);
    } else if (op == "layout") {
        need(1);
        // The cast gives null both for no keyboard and for one of another kind, so one test covers
        // both.
        auto* keyboard = dynamic_cast<GrSmartKeyboard*>(GrCurrentKeyboard());
        if (!keyboard) throw Failure("no keyboard (WIPER_INPUT is not set)");
        const int index = number(a[1]);
        // The sign is tested before the conversion, which would turn -1 into a huge index.
        if (index < 0 || !keyboard->selectLayout(std::size_t(index))) throw Failure("no layout " + a[1]);
    } else if (op == "pointer") {
        need(1);
        setPointer(a[1]);
    } else if (op == "screenshot") {
        need(0);
        if (!std::getenv("WIPER_SCREENSHOT")) throw Failure("WIPER_SCREENSHOT is not set");
        if (!GrScreenshot()) throw Failure("the screenshot cannot be written");
    } else {
        throw Failure("unknown command '" + op + "'");
    }
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

} // namespace

bool run_play_script(std::istream& script, std::ostream& out, std::ostream& err) {
    Player player(out);
    std::string line;
    // Blank and comment lines are counted too, so the number in an error message is the line's
    // place in the script.
    for (int number = 1; std::getline(script, line); ++number) {
        std::vector<std::string> a = words(line);
        // The empty test comes first because run() and a[0][0] need at least one word.
        if (a.empty() || a[0][0] == '#') continue;
        try {
            player.run(a, line);
        } catch (const std::exception& e) {
            err << "line " << number << ": " << e.what() << "\n";
            return false;
        }
    }
    return true;
}
