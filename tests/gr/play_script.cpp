#include "tests/gr/play_script.h"

#include "gr/context.h"
#include "gr/display.h"
#include "gr/event_wait.h"
#include "gr/window.h"
#include "tests/gr/draw_script.h"

#include <cstdlib>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PlayWindow {
    int id = 0;
    GrWindow* window = nullptr;
    std::vector<std::string> drawing; // the lines drawn into it, painted again on each exposure
};

class Player {
public:
    explicit Player(std::ostream& out) : out_(out) {
        instance_ = this;
        root_.id = 0;
    }
    ~Player() {
        GrSetEventCallback(nullptr);
        instance_ = nullptr;
    }
    void run(const std::vector<std::string>& a, const std::string& line);

private:
    static void callback(GrEvent* event) { instance_->event(*event); }
    void event(const GrEvent& e);
    void print(const GrEvent& e);
    void paint(PlayWindow& w, GrContext& context, const GrRect& rect);
    PlayWindow& find(const std::string& text);
    int number(const std::string& text) const;
    void destroy(PlayWindow& w);
    void needOpen() const {
        if (!GrDisplayOpen()) throw Failure("the display is not open");
    }

    static Player* instance_;
    std::ostream& out_;
    PlayWindow root_;
    std::map<int, std::unique_ptr<PlayWindow>> windows_;
    std::map<const GrWindow*, PlayWindow*> by_record_;
};

Player* Player::instance_ = nullptr;

int Player::number(const std::string& text) const {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < -(1L << 28) || v > (1L << 28)) throw Failure("bad number '" + text + "'");
    return int(v);
}

PlayWindow& Player::find(const std::string& text) {
    int id = number(text);
    if (id == 0) {
        root_.window = GrRootWindow();
        return root_;
    }
    auto it = windows_.find(id);
    if (it == windows_.end()) throw Failure("no window " + text);
    return *it->second;
}

void Player::print(const GrEvent& e) {
    out_ << "{\"code\":" << e.code << ",\"window\":";
    auto it = by_record_.find(e.window);
    if (e.window == GrRootWindow())
        out_ << 0;
    else if (it != by_record_.end())
        out_ << it->second->id;
    else
        out_ << "null";
    out_ << ",\"rect\":[" << e.x0 << "," << e.y0 << "," << e.x1 << "," << e.y1 << "]}\n";
}

void Player::paint(PlayWindow& w, GrContext& context, const GrRect& rect) {
    std::ostringstream ignored;
    for (const std::string& line : w.drawing) {
        context.setClipRegion(GrRegion(rect));
        std::string error;
        run_draw_line(context, GrScreenWidth(), GrScreenHeight(), line, ignored, error);
    }
    context.resetClip();
}

void Player::event(const GrEvent& e) {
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

void Player::destroy(PlayWindow& w) {
    while (GrWindow* child = w.window->firstChild)
        destroy(*by_record_.at(child));
    w.window->destroy();
    by_record_.erase(w.window);
    delete w.window;
    windows_.erase(w.id);
}

void Player::run(const std::vector<std::string>& a, const std::string& line) {
    const std::string& op = a[0];
    auto need = [&](std::size_t n) {
        if (a.size() != n + 1) throw Failure(op + " takes " + std::to_string(n) + " arguments");
    };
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
        for (GrWindow* top; (top = GrRootWindow()->firstChild) != nullptr;)
            destroy(*by_record_.at(top));
        GrCloseDisplay();
        return;
    }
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
        by_record_[w->window] = w.get();
        PlayWindow& made = *w;
        windows_[id] = std::move(w);
        const int x0 = number(a[2]), y0 = number(a[3]);
        made.window->create(parent->window, x0, y0, number(a[4]) - x0, number(a[5]) - y0, &made);
        if (shadow) made.window->setShadow(true);
    } else if (op == "shape") {
        need(2);
        GrRegion region;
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
        if (op == "destroy") destroy(w);
    } else if (op == "move" || op == "resize") {
        need(3);
        PlayWindow& w = find(a[1]);
        if (w.id == 0) throw Failure(op + " does not apply to the root");
        if (op == "move")
            w.window->move(number(a[2]), number(a[3]));
        else
            w.window->setShape(GrRegion(GrRect{0, 0, number(a[2]), number(a[3])}));
    } else if (op == "draw") {
        if (a.size() < 3) throw Failure("draw ID OPERATION ...");
        PlayWindow& w = find(a[1]);
        // The operation is the rest of the line after the window's id.
        std::size_t at = line.find(a[1], line.find("draw") + 4) + a[1].size();
        const std::string operation = line.substr(at);
        GrContext* context = w.window->getContext();
        if (!context) throw Failure("no drawing context");
        std::string error;
        const bool ok = run_draw_line(*context, GrScreenWidth(), GrScreenHeight(), operation, out_, error);
        w.window->releaseContext(context);
        if (!ok) throw Failure(error);
        w.drawing.push_back(operation);
    } else if (op == "wait") {
        need(0);
        GrEvent event;
        const timeval poll{0, 0};
        while (GrWaitEvent(&event, &poll))
            this->event(event);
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
    for (int number = 1; std::getline(script, line); ++number) {
        std::vector<std::string> a = words(line);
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
