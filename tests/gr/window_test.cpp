// Window scenarios played step by step over a memory display. After each step the test checks the
// events the callback saw, the VALID region against what a pixel-by-pixel model of the window tree
// says the step uncovered, and, once every exposure is handed out and painted, the screen against
// the model's rendering (each window one colour, shadows darkening what lies below them).
#include "gr/context.h"
#include "gr/display.h"
#include "gr/event_wait.h"
#include "gr/image.h"
#include "gr/window.h"
#include "tests/gr/memory_display.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A PixelSet holds one flag per screen pixel at index y * W + x, so pixel (10, 2) is entry 2 * 96
// + 10 = 202.
constexpr int W = 96, H = 72;

// The model: the tree as the steps say it should be, shapes as rectangle lists.
struct Node {
    // The root keeps 0, which is also the number the steps use to name it as a parent.
    int id = 0;
    // Null marks the root, and the area and visibility tests depend on that to tell it from
    // ordinary windows.
    Node* parent = nullptr;
    std::vector<Node*> children; // topmost first
    std::vector<GrRect> shape;   // absolute
    int x = 0, y = 0;            // the corner: the shape's top left, kept while the shape is empty
    bool mapped = false, shadow = false;
    uint32_t color = 0;
    // Created by the create step and deleted by the destroy step or at the end of the test. For
    // the root it points at the library's own root window, which is never deleted here.
    GrWindow* window = nullptr;

    // Rectangles are half open: {10,10,60,50} holds x from 10 to 59 and y from 10 to 49. An empty
    // list holds nothing.
    bool inShape(int x, int y) const {
        for (const GrRect& r : shape)
            if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
        return false;
    }
    // The shape moved by the shadow offset, minus the shape.
    bool inShadow(int x, int y) const {
        // Instead of moving the rectangles, the pixel is moved back by the offset and looked up in
        // the unmoved shape.
        return shadow && !inShape(x, y) && inShape(x - GrShadowOffset, y - GrShadowOffset);
    }
    bool inArea(int x, int y, bool shadows) const {
        // The root has no rectangles of its own; its area is the screen.
        if (!parent) return x >= 0 && y >= 0 && x < W && y < H;
        return inShape(x, y) || (shadows && inShadow(x, y));
    }
};

using PixelSet = std::vector<bool>;

class Model {
public:
    Model() { root.color = 0x303030; }
    Node root;
    // Owns every node but the root. Parent and child links are raw pointers, so a node must leave
    // its parent's list before it is erased here.
    std::map<int, std::unique_ptr<Node>> nodes;

    // The visible area of n at a pixel, walking its children down to `stop` (none: all excluded).
    bool visible(const Node& n, int x, int y, const Node* stop, bool shadows) const {
        if (!n.mapped && n.parent) return false;
        // The parent is asked with n as the stop, so only siblings stacked above n can hide it.
        // The recursion also clips n to each ancestor in turn.
        if (n.parent && !(visible(*n.parent, x, y, &n, shadows) && n.inArea(x, y, shadows))) return false;
        if (!n.parent && !n.inArea(x, y, shadows)) return false;
        for (const Node* c : n.children) {
            // Children are listed topmost first, so those from the stop onwards lie at or below it
            // and hide nothing. A null stop never matches, and then every mapped child cuts its
            // area out.
            if (c == stop) break;
            if (c->mapped && c->inArea(x, y, shadows)) return false;
        }
        return true;
    }
    PixelSet area(const Node& n, bool children_included, bool shadows) const {
        PixelSet s(W * H);
        // Stopping at the first child ends the walk before any child is excluded, so the result
        // includes what the children cover. Without children there is nothing to exclude, and null
        // gives the same answer.
        const Node* stop = children_included && !n.children.empty() ? n.children.front() : nullptr;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                s[y * W + x] = visible(n, x, y, stop, shadows);
        return s;
    }
    // The deepest window whose area holds the point, topmost first.
    const Node* at(int x, int y, bool shadows) const {
        // Each level is entered only through a mapped window that holds the point, so a child
        // reaching outside its parent is found only inside the parent. When no child matches, the
        // last window entered is the answer.
        const Node* result = &root;
        const std::vector<Node*>* level = &root.children;
        for (bool descended = true; descended;) {
            descended = false;
            for (const Node* c : *level)
                if (c->mapped && c->inArea(x, y, shadows)) {
                    result = c;
                    level = &c->children;
                    descended = true;
                    break;
                }
        }
        return result;
    }
    // What the screen should show.
    uint32_t pixel(int x, int y, uint32_t (*darken)(uint32_t)) const {
        // The two lookups differ where the point is reached only through a shadow. With window 1's
        // shadow falling on the root, owner is window 1 and plain is the root, so the root's
        // colour is darkened. It is darkened once, even where several shadows overlap.
        const Node* plain = at(x, y, false);
        const Node* owner = at(x, y, true);
        return owner != plain ? darken(plain->color) : plain->color;
    }
};

// Exposures are not listed in events, because the callback paints them without recording them. An
// empty string means that the step must report no other event.
struct Step {
    std::string op;     // as the scenario table writes it
    std::string events; // the window events the callback must see, "code:id ..."
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};
// GoogleTest finds this by argument-dependent lookup and prints the scenario's name as the
// parameter value.
void PrintTo(const Scenario& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

GrRegion region_of(const std::vector<GrRect>& rects) {
    GrRegion r;
    for (const GrRect& rect : rects)
        r.uniteRectangle(rect);
    return r;
}

// Comparing pixel by pixel makes two regions equal when they cover the same screen pixels, however
// each is divided into rectangles. Anything outside the screen is ignored.
PixelSet window_pixels(const GrRegion& region) {
    PixelSet s(W * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            s[y * W + x] = region.contains(x, y);
    return s;
}

// Turns an index back into coordinates, so entry 202 reads (10,2). An empty set gives 0 pixels and
// (-1,-1).
std::string describe(const PixelSet& s) {
    int n = 0, fx = -1, fy = -1;
    for (int i = 0; i < W * H; ++i)
        if (s[i]) {
            if (!n) fx = i % W, fy = i / W;
            ++n;
        }
    return std::to_string(n) + " pixels, first at (" + std::to_string(fx) + "," + std::to_string(fy) + ")";
}

// Applies each step both to the model and to the real windows, and answers what the model says
// must lose its painted state. Only one player may exist at a time, since the callback finds it
// through a static pointer.
class Player {
public:
    explicit Player(Model& model) : model_(model) {
        // Set before the callback is registered, because the callback dereferences it; the
        // destructor undoes the two in the opposite order.
        instance = this;
        GrSetEventCallback(&Player::callback);
        model_.root.window = GrRootWindow();
        model_.root.mapped = true;
    }
    ~Player() {
        GrSetEventCallback(nullptr);
        instance = nullptr;
    }

    // Takes the shadow colour from the library's own blend, black at 40 over one pixel, so the
    // model rounds as blendRectangle does. The context is declared after the image and is
    // therefore released before it.
    static uint32_t darken(uint32_t color) {
        GrImage image;
        image.create(1, 1, 0);
        std::unique_ptr<GrContextI> c(image.createContext());
        c->setForeground(color);
        c->fillRegion(GrRegion(GrRect{0, 0, 1, 1}));
        c->setForeground(0);
        c->blendRectangle(GrRegion(GrRect{0, 0, 1, 1}), 40);
        return c->readPixel(0, 0);
    }

    // Plays one step; answers the pixels it should have marked unpainted.
    PixelSet play(const std::string& text) {
        std::vector<std::string> a = words(text);
        const std::string& op = a[0];
        // A create step names a number that has no node yet, and looking it up would throw.
        Node* n = op == "create" ? nullptr : node(a.at(1));
        PixelSet marked(W * H);
        // The shadow flag reaches every window in the visibility test, not just m. For a window
        // without a shadow, pixels under a higher sibling's shadow therefore still count as its
        // own; for a shadowed one they do not.
        auto whole = [&](const Node& m) { return model_.area(m, true, m.shadow); };
        auto unite = [&](const PixelSet& s) {
            for (int i = 0; i < W * H; ++i)
                marked[i] = marked[i] || s[i];
        };
        if (op == "create") {
            // create ID X0 Y0 X1 Y1 PARENT
            auto made = std::make_unique<Node>();
            made->id = std::stoi(a[1]);
            made->parent = node(a[6]);
            made->shape = {GrRect{std::stoi(a[2]), std::stoi(a[3]), std::stoi(a[4]), std::stoi(a[5])}};
            made->x = made->shape[0].x0;
            made->y = made->shape[0].y0;
            // The multiplication is done before the exclusive or: window 1 gets 0x102030 ^
            // 0x4080C0 = 0x50A0F0, window 2 gets 0x60C0A0.
            made->color = 0x102030u * uint32_t(made->id) ^ 0x4080C0u;
            made->window = new GrWindow;
            // A new window goes on top of its siblings. It is not mapped yet, so the step marks
            // nothing.
            made->parent->children.insert(made->parent->children.begin(), made.get());
            Node* raw = made.get();
            model_.nodes[raw->id] = std::move(made);
            const GrRect& r = raw->shape[0];
            // The node is complete and in the map before this call, because events raised by it
            // reach the callback, which reads the node through the owner pointer. The corners
            // become a position and a size: 10 10 60 50 is passed as 10, 10, 50, 40.
            raw->window->create(raw->parent->window, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, raw);
        } else if (op == "map" || op == "unmap") {
            // An unmapped window has no visible area, so unmap must measure before the flag
            // changes and map after it. Unmapping twice marks nothing the second time.
            if (op == "unmap" && n->mapped) unite(whole(*n));
            n->mapped = op == "map";
            if (op == "map") {
                n->window->map();
                unite(whole(*n));
            } else {
                n->window->unmap();
            }
        } else if (op == "move") {
            // The target is an absolute corner: a window at (10,10) moved to 0 0 shifts by -10,
            // -10. A zero shift marks nothing; any other marks both the place left and the place
            // reached.
            const int dx = std::stoi(a[2]) - n->x, dy = std::stoi(a[3]) - n->y;
            if (dx || dy) unite(whole(*n));
            moveSubtree(*n, dx, dy);
            n->window->move(std::stoi(a[2]), std::stoi(a[3]));
            if (dx || dy) unite(whole(*n));
        } else if (op == "shape") {
            // shape ID x0,y0,x1,y1+... (window coordinates)
            unite(whole(*n));
            // The rectangles in the step are relative to the corner as it was before this step, so
            // it is saved before being recomputed.
            const int ox = n->x, oy = n->y;
            std::vector<GrRect> rects;
            std::istringstream parts(a[2]);
            // A lone "-" skips the loop and leaves an empty shape.
            for (std::string part; a[2] != "-" && std::getline(parts, part, '+');) {
                int v[4];
                if (std::sscanf(part.c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) != 4)
                    ADD_FAILURE() << "bad rectangle " << part;
                else
                    rects.push_back({v[0], v[1], v[2], v[3]});
            }
            GrRegion relative = region_of(rects);
            n->shape.clear();
            for (const GrRect& r : rects)
                n->shape.push_back({r.x0 + ox, r.y0 + oy, r.x1 + ox, r.y1 + oy});
            // The corner is the smallest x0 and y0 over all rectangles, not the first one's:
            // 10,0,30,40+0,10,40,30 on a window at (0,0) keeps the corner at (0,0). An empty shape
            // leaves the corner alone, so a later 0,0,30,30 on a window last at (10,10) lands at
            // 10,10,40,40.
            if (!n->shape.empty()) {
                n->x = n->shape[0].x0;
                n->y = n->shape[0].y0;
                for (const GrRect& r : n->shape) {
                    n->x = std::min(n->x, r.x0);
                    n->y = std::min(n->y, r.y0);
                }
            }
            n->window->setShape(relative);
            unite(whole(*n));
        } else if (op == "shadow") {
            const bool on = a[2] == "on";
            // The area is measured while the flag is on, before switching off or after switching
            // on, so that it includes the shadow. Setting the state it already has marks nothing.
            if (on != n->shadow) {
                if (!on) unite(model_.area(*n, true, true));
                n->shadow = on;
                if (on) unite(model_.area(*n, true, true));
            }
            n->window->setShadow(on);
        } else if (op == "raise" || op == "lower") {
            PixelSet before = model_.area(*n, true, true);
            auto& siblings = n->parent->children;
            siblings.erase(std::find(siblings.begin(), siblings.end(), n));
            if (op == "raise")
                siblings.insert(siblings.begin(), n);
            else
                siblings.push_back(n);
            PixelSet after = model_.area(*n, true, true);
            // Raising marks only the pixels the window gains, lowering only those it gives up.
            // Raising a window that is already on top changes no area and marks nothing.
            for (int i = 0; i < W * H; ++i)
                marked[i] = op == "raise" ? after[i] && !before[i] : before[i] && !after[i];
            if (op == "raise")
                n->window->raise();
            else
                n->window->lower();
        } else if (op == "reparent") {
            Node* to = node(a[2]);
            if (n->mapped) unite(whole(*n));
            auto& siblings = n->parent->children;
            siblings.erase(std::find(siblings.begin(), siblings.end(), n));
            // The window becomes the topmost child of its new parent and keeps its absolute
            // position; what it shows is then clipped by the new parent.
            to->children.insert(to->children.begin(), n);
            n->parent = to;
            n->window->reparent(to->window);
            if (n->mapped) unite(whole(*n));
        } else if (op == "destroy") {
            if (n->mapped) unite(whole(*n));
            auto& siblings = n->parent->children;
            siblings.erase(std::find(siblings.begin(), siblings.end(), n));
            // The callback reads the node's id while this runs, so the node is erased only
            // afterwards. Its children must be gone already, since their parent pointers would
            // dangle.
            n->window->destroy();
            delete n->window;
            n->window = nullptr;
            model_.nodes.erase(n->id);
        } else {
            ADD_FAILURE() << "unknown step " << text;
        }
        return marked;
    }

    // Every exposure handed out and painted; answers the pixels their rectangles cover.
    PixelSet drain() {
        PixelSet covered(W * H);
        GrEvent event;
        // A zero timeout makes each wait a poll, so the loop ends as soon as no event is ready.
        const timeval poll{0, 0};
        int guard = 0;
        while (GrWaitEvent(&event, &poll)) {
            EXPECT_EQ(event.code, GrEventExpose);
            EXPECT_LT(++guard, 10000) << "the exposures never end";
            // Leaves the loop once the limit is reached, so exposures that keep coming fail the
            // test instead of hanging it.
            if (guard >= 10000) break;
            GrWindow* w = event.window;
            // Exposure rectangles are relative to the window: 0,0,5,5 in a window at (10,10)
            // covers pixels 10 to 14 each way. Windows may reach past the screen, hence the bounds
            // test before indexing.
            for (int y = event.y0 + w->y0; y < event.y1 + w->y0; ++y)
                for (int x = event.x0 + w->x0; x < event.x1 + w->x0; ++x)
                    if (x >= 0 && y >= 0 && x < W && y < H) covered[y * W + x] = true;
            paint(event);
        }
        return covered;
    }

    std::vector<std::string> events;

private:
    static void callback(GrEvent* e) { instance->onEvent(*e); }
    void onEvent(const GrEvent& e) {
        if (e.code == GrEventExpose) {
            paint(e); // shadow composition: into the cached context
            return;
        }
        const Node* n = static_cast<const Node*>(e.window->owner);
        events.push_back(std::to_string(e.code) + ":" + std::to_string(n ? n->id : 0));
        if (e.code == GrEventCreated || e.code == GrEventConfigured) {
            GrRect r{e.x0, e.y0, e.x1, e.y1};
            // Unlike exposures, these events carry the window's absolute bounds.
            EXPECT_EQ(r, (GrRect{e.window->x0, e.window->y0, e.window->x1, e.window->y1}));
        }
    }
    void paint(const GrEvent& e) {
        // The root's node is chosen by comparing windows, not through the owner pointer, which the
        // player sets only for windows it creates.
        const Node* n = e.window == GrRootWindow() ? &model_.root : static_cast<const Node*>(e.window->owner);
        GrContext* c = e.window->getContext();
        c->setClipRegion(GrRegion(GrRect{e.x0, e.y0, e.x1, e.y1}));
        c->setForeground(n->color);
        c->fillRegion(GrRegion(GrRect{e.x0, e.y0, e.x1, e.y1}));
        // The clip is removed before the context is given back, so it does not outlast this paint.
        c->resetClip();
        e.window->releaseContext(c);
    }
    // An unknown number throws from at instead of yielding null.
    Node* node(const std::string& id) {
        if (id == "0") return &model_.root;
        return model_.nodes.at(std::stoi(id)).get();
    }
    // Shapes are absolute, so moving a window has to shift the rectangles and corners of all its
    // descendants too.
    static void moveSubtree(Node& n, int dx, int dy) {
        n.x += dx;
        n.y += dy;
        for (GrRect& r : n.shape)
            r = {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
        for (Node* c : n.children)
            moveSubtree(*c, dx, dy);
    }

    static Player* instance;
    Model& model_;
};

Player* Player::instance = nullptr;

// Steps starting with "nodrain " leave the exposures pending for the next step.
const Scenario scenarios[] = {
    {"overlapping windows uncover each other",
     {{"create 1 10 10 60 50 0", "258:1 260:1"},
      {"map 1", "261:1"},
      {"create 2 30 20 80 60 0", "258:2 260:2"},
      {"map 2", "261:2"},
      {"move 2 40 30", "260:2"},
      {"move 2 40 30", ""},
      {"unmap 2", "262:2"},
      {"unmap 2", ""},
      {"map 2", "261:2"},
      {"move 1 0 0", "260:1"}}},
    {"raise and lower",
     {{"create 1 5 5 50 40 0", "258:1 260:1"},
      {"map 1", "261:1"},
      {"create 2 25 15 70 55 0", "258:2 260:2"},
      {"map 2", "261:2"},
      {"create 3 40 30 90 70 0", "258:3 260:3"},
      {"map 3", "261:3"},
      {"raise 1", ""},
      {"raise 1", ""},
      {"lower 1", ""},
      {"lower 1", ""},
      {"lower 3", ""},
      {"raise 2", ""}}},
    {"shadowed windows",
     {{"create 1 10 10 50 40 0", "258:1 260:1"},
      {"shadow 1 on", ""},
      {"map 1", "261:1"},
      {"create 2 30 25 70 60 0", "258:2 260:2"},
      {"shadow 2 on", ""},
      {"map 2", "261:2"},
      {"move 2 20 15", "260:2"},
      {"lower 2", ""},
      {"raise 2", ""},
      {"shadow 1 off", ""},
      {"move 1 45 30", "260:1"},
      {"shadow 2 off", ""},
      {"unmap 1", "262:1"}}},
    {"shaped windows",
     {{"create 1 10 10 70 60 0", "258:1 260:1"},
      {"map 1", "261:1"},
      {"shape 1 0,0,20,50+20,30,60,50", "260:1"},
      {"create 2 0 0 40 40 0", "258:2 260:2"},
      {"shadow 2 on", ""},
      {"map 2", "261:2"},
      {"shape 2 10,0,30,40+0,10,40,30", "260:2"},
      {"move 2 30 5", "260:2"},
      {"lower 2", ""},
      {"shape 1 -", "260:1"},
      {"shape 1 0,0,30,30", "260:1"}}},
    {"children, reparenting and destroy",
     {{"create 1 5 5 60 50 0", "258:1 260:1"},
      {"map 1", "261:1"},
      {"create 2 10 10 30 30 1", "258:2 260:2"},
      {"map 2", "261:2"},
      {"create 3 20 20 45 40 1", "258:3 260:3"},
      {"map 3", "261:3"},
      {"create 4 40 30 90 70 0", "258:4 260:4"},
      {"shadow 4 on", ""},
      {"map 4", "261:4"},
      {"move 1 15 10", "260:1"},
      {"lower 3", ""},
      {"reparent 2 4", ""},
      {"move 4 30 20", "260:4"},
      {"destroy 2", "259:2"},
      {"destroy 3", "259:3"},
      {"destroy 1", "259:1"},
      {"destroy 4", "259:4"}}},
    {"changes that pile up before they are painted",
     {{"create 1 10 10 50 50 0", "258:1 260:1"},
      {"map 1", "261:1"},
      {"create 2 30 30 80 70 0", "258:2 260:2"},
      {"nodrain map 2", "261:2"},
      {"nodrain move 2 35 25", "260:2"},
      {"nodrain move 1 0 0", "260:1"},
      {"nodrain raise 1", ""},
      {"unmap 2", "262:2"},
      {"nodrain shadow 1 on", ""},
      {"move 1 20 20", "260:1"}}},
};

class WindowScenario : public MemoryDisplay, public ::testing::WithParamInterface<Scenario> {};

TEST_P(WindowScenario, ExposuresCoverWhatWasUncoveredAndTheScreenMatchesTheModel) {
    open(std::to_string(W) + "x" + std::to_string(H) + "x32");
    Model model;
    Player player(model);
    // The first exposures paint the whole screen: the root where no window is.
    player.drain();
    // Every later comparison starts from a fully painted screen, so the test stops here if that
    // does not hold.
    ASSERT_EQ(window_pixels(GrValidRegion()), window_pixels(GrRegion(GrRect{0, 0, W, H})));
    GrRegion valid_before;
    valid_before.assign(GrValidRegion());
    // Collects the marks of successive nodrain steps until a draining step checks them against the
    // exposures and clears them.
    PixelSet pending(W * H);
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.op);
        std::string op = step.op;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the prefix is 8 characters long.
        const bool drain = op.rfind("nodrain ", 0) != 0;
        if (!drain) op = op.substr(8);
        player.events.clear();
        PixelSet marked = player.play(op);
        std::string seen;
        for (const std::string& e : player.events)
            seen += (seen.empty() ? "" : " ") + e;
        EXPECT_EQ(seen, step.events);

        // VALID lost exactly what the step marked.
        PixelSet expected = window_pixels(valid_before);
        for (int i = 0; i < W * H; ++i) {
            // Pixels that were already unpainted stay so, which matters when nodrain steps pile
            // up.
            if (marked[i]) expected[i] = false;
            pending[i] = pending[i] || marked[i];
        }
        PixelSet valid = window_pixels(GrValidRegion());
        if (valid != expected) {
            PixelSet extra(W * H), missing(W * H);
            for (int i = 0; i < W * H; ++i) {
                extra[i] = valid[i] && !expected[i];
                missing[i] = !valid[i] && expected[i];
            }
            ADD_FAILURE() << "VALID keeps " << describe(extra) << " it should have lost, and lost "
                          << describe(missing) << " it should keep";
        }
        // Taken after undrained steps as well, so each step is judged only by what it changed
        // itself.
        valid_before.assign(GrValidRegion());
        if (!drain) continue;

        // The exposures reach every pixel that was marked (shadows are painted by the layer), and
        // each one lies in the marked area.
        PixelSet covered = player.drain();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (pending[y * W + x] && !covered[y * W + x] &&
                    model.at(x, y, true) == model.at(x, y, false)) {
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") was uncovered but never exposed";
                    // Ends the outer loop too, so only the first missed pixel is reported.
                    y = H;
                    break;
                }
        std::fill(pending.begin(), pending.end(), false);
        EXPECT_EQ(window_pixels(GrValidRegion()), window_pixels(GrRegion(GrRect{0, 0, W, H})));
        valid_before.assign(GrValidRegion());

        // The screen shows what the model renders.
        std::vector<uint8_t> rgb(W * H * 3);
        ASSERT_TRUE(GrReadScreen(rgb.data()));
        int wrong = 0;
        std::string first;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = &rgb[(y * W + x) * 3];
                // The first byte is the lowest: F0 A0 50 reads as 0x50A0F0, the colour of window
                // 1. The model's colour is masked to the same 24 bits.
                const uint32_t got = p[0] | p[1] << 8 | uint32_t(p[2]) << 16;
                const uint32_t want = model.pixel(x, y, &Player::darken) & 0xFFFFFF;
                // Every differing pixel is counted, but only the first is described.
                if (got != want && !wrong++) {
                    char text[96];
                    std::snprintf(text, sizeof text, "(%d,%d) shows %06X, the model %06X", x, y, got, want);
                    first = text;
                }
            }
        EXPECT_EQ(wrong, 0) << "pixels differ, first " << first;
    }
    // The tree links agree with the model's stacking order.
    std::vector<const Node*> stack{&model.root};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        const GrWindow* c = n->window->firstChild;
        for (const Node* child : n->children) {
            // Stops the test on a mismatch, so c is known to be a real window when its next link
            // is read. The check after the loop catches windows the model does not have.
            ASSERT_EQ(c, child->window);
            stack.push_back(child);
            c = c->next;
        }
        EXPECT_EQ(c, nullptr);
    }
    // Children go before their parents.
    std::vector<Node*> order;
    for (auto& entry : model.nodes)
        order.push_back(entry.second.get());
    auto depth = [](const Node* n) {
        int d = 0;
        for (; n->parent; n = n->parent)
            ++d;
        return d;
    };
    // Sorting by depth is needed because numbers do not follow the tree: after reparent 2 4,
    // window 2 is a child of window 4. The nodes stay in the model while destroy reports its
    // events.
    std::sort(order.begin(), order.end(), [&](const Node* a, const Node* b) { return depth(a) > depth(b); });
    for (Node* n : order) {
        n->window->destroy();
        delete n->window;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WindowScenario, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             std::string name;
                             // GoogleTest does not accept spaces or punctuation in test names, so
                             // each such character becomes an underscore: "raise and lower" turns
                             // into raise_and_lower.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace

namespace {

// Windows that reach outside their parents, shapes that are empty and shadows over nothing: the
// exposures still come to an end, and the whole screen is painted afterwards.
TEST_F(MemoryDisplay, ExposuresAlwaysComeToAnEnd) {
    open("64x48x16");
    GrWindow parent, child, empty, tiny;
    // Here the last two numbers are a width and a height. The child is far larger than its parent,
    // and tiny, at (58,40) and 10 by 10, reaches past both the child and the 64 by 48 screen.
    parent.create(GrRootWindow(), 10, 10, 20, 20, nullptr);
    child.create(&parent, 0, 0, 60, 45, nullptr);
    empty.create(GrRootWindow(), 30, 30, 10, 10, nullptr);
    tiny.create(&child, 58, 40, 10, 10, nullptr);
    for (GrWindow* w : {&parent, &child, &empty, &tiny}) {
        w->setShadow(true);
        w->map();
    }
    empty.setShape(GrRegion());
    // A 20 by 20 square with a 10 by 10 hole, through which what lies behind the parent shows.
    GrRegion ring(GrRect{0, 0, 20, 20});
    ring.subtractRectangle(GrRect{5, 5, 15, 15});
    parent.setShape(ring);
    for (int round = 0; round < 3; ++round) {
        int n = 0;
        // Nothing is painted in this test: taking the exposures is enough for the checks below to
        // find the screen valid.
        GrEvent e;
        while (GrNextExpose(&e))
            ASSERT_LT(++n, 5000) << "the exposures never end";
        GrRegion screen(GrRect{0, 0, 64, 48});
        GrRegion valid;
        valid.assign(GrValidRegion());
        // Nothing may be left once the screen is subtracted, so the valid region must not extend
        // past its edges.
        valid.subtract(screen);
        EXPECT_FALSE(valid.notEmpty());
        EXPECT_TRUE(GrValidRegion().contains(0, 0) && GrValidRegion().contains(63, 47));
        // The parent goes to (0,0), (7,5) and (14,10) in turn, and marking the screen gives the
        // next round everything to expose again. What the last round leaves pending is not taken.
        parent.move(round * 7, round * 5);
        GrMarkScreenUnpainted();
    }
    // Children are destroyed before their parents: tiny before child, child before parent.
    for (GrWindow* w : {&tiny, &empty, &child, &parent})
        w->destroy();
}

} // namespace
