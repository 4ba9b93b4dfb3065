// The window commands of `tk-driver run`:
//
//   window NAME X Y W H [parent NAME]   a window at (X, Y) in its parent (a top-level window
//                                       without one), created at once; it records every message
//   show NAME                           shows it (the update pass maps it once laid out)
//   focus NAME                          gives it the focus (a top-level window becomes active)
//   grab NAME                           it takes the pointer grab
//   default NAME                        makes it the default widget of its top-level window
//   accel KEYTEXT NAME                  the key (an accelerator text: "Ctrl+S") sends SEL_COMMAND
//                                       ID_ACCEL to NAME through NAME's top-level window's table
//   modal NAME                          runs a modal loop for NAME; the lines that follow run
//                                       inside it, up to `stop CODE`; prints {"modal":NAME,"code":N}
//
// The windows stand in for containers and top-level windows: they create their children, take
// the focus, pass keys down their focus chain, give Return to the default widget, offer keys to
// their accelerator table and move the focus with Tab and Shift+Tab among the focusable windows of
// their top-level window (wrapping round).
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXAccelTable.h"
#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"

#include <vector>

namespace {

constexpr FXuint KEY_TAB = 0xFF09;
constexpr FXuint KEY_LEFT_TAB = 0xFE20;
constexpr FXuint KEY_RETURN = 0xFF0D;
constexpr FXuint KEY_KP_ENTER = 0xFF8D;
constexpr FXuint SHIFT_MASK = 0x1;

class TkWindow : public FXWindow {
public:
    TkWindow(TkScript& script, FXApp* a, FXint x, FXint y, FXint w, FXint h)
        : FXWindow(a, nullptr, 0, x, y, w, h), script_(script) {
        flags |= FLAG_ENABLED;
    }
    TkWindow(TkScript& script, FXWindow* p, FXint x, FXint y, FXint w, FXint h)
        : FXWindow(p, 0, x, y, w, h), script_(script) {
        flags |= FLAG_ENABLED;
    }
    // Children go first, as a container's do.
    ~TkWindow() override {
        while (getFirst())
            delete getFirst();
    }

    long handle(FXObject* sender, FXSelector sel, void* data) override {
        script_.record(this, sel, data);
        FXLiveRef<TkWindow> self(this);
        const FXuint type = FXSELTYPE(sel);
        if (type == SEL_KEYPRESS || type == SEL_KEYRELEASE) {
            if (long handled = routeKey(sender, sel, static_cast<FXEvent*>(data))) return handled;
            if (!self) return 0;
        }
        return FXWindow::handle(sender, sel, data);
    }

    void create() override {
        FXWindow::create();
        for (FXWindow* child = getFirst(); child; child = child->getNext())
            child->create();
    }
    // Leaves take the focus; windows with children pass it on.
    FXbool canFocus() const override { return !isShell() && !getFirst(); }

    // A top-level window becomes the active window and tells its focus chain; leaving, it tells
    // the chain again and keeps it for its next turn.
    void setFocus() override {
        if (!isShell()) return FXWindow::setFocus();
        FXWindow* active = getApp()->getActiveWindow();
        if (active != this) {
            if (active) active->killFocus();
            getApp()->setActiveWindow(this);
            handle(this, FXSEL(SEL_FOCUSIN, 0), nullptr);
        }
        flags |= FLAG_HELP;
    }
    void killFocus() override {
        if (!isShell()) return FXWindow::killFocus();
        if (getApp()->getActiveWindow() == this) {
            getApp()->setActiveWindow(nullptr);
            handle(this, FXSEL(SEL_FOCUSOUT, 0), nullptr);
        }
        flags &= ~FLAG_HELP;
    }
    FXWindow* getDefaultWidget() const override { return isShell() ? findDefault(const_cast<TkWindow*>(this)) : nullptr; }

private:
    long routeKey(FXObject* sender, FXSelector sel, FXEvent* event) {
        if (!event) return 0;
        const FXuint key = FXuint(event->code);
        const FXbool enter = key == KEY_RETURN || key == KEY_KP_ENTER;
        FXWindow* fallback = getDefaultWidget();
        if (focus && focus->handle(sender, sel, event)) {
            FXWindow* leaf = focusLeaf();
            if (enter && fallback && fallback != leaf && !(leaf && (leaf->getFlags() & FLAG_WANTRETURN)))
                fallback->handle(sender, sel, event);
            return 1;
        }
        if (enter && fallback && fallback->handle(sender, sel, event)) return 1;
        if (accelTable && accelTable->handle(this, sel, event)) return 1;
        if (FXSELTYPE(sel) != SEL_KEYPRESS || !isShell()) return 0;
        if (key == KEY_TAB) return moveFocus(!(event->state & SHIFT_MASK), event);
        if (key == KEY_LEFT_TAB) return moveFocus(FALSE, event);
        return 0;
    }

    FXWindow* focusLeaf() const {
        FXWindow* w = focus;
        while (w && w->getFocus())
            w = w->getFocus();
        return w;
    }

    // The next (or previous) focusable window of this top-level window in tree order.
    long moveFocus(FXbool forward, FXEvent* event) {
        std::vector<FXWindow*> chain;
        FXWindow* w = getFirst();
        while (w) {
            if (w->shown() && w->isEnabled() && w->canFocus()) chain.push_back(w);
            if (w->getFirst() && w->shown()) {
                w = w->getFirst();
                continue;
            }
            while (w != this && !w->getNext())
                w = w->getParent();
            w = w == this ? nullptr : w->getNext();
        }
        if (chain.empty()) return 0;
        FXWindow* leaf = focusLeaf();
        size_t at = chain.size();
        for (size_t i = 0; i < chain.size(); ++i)
            if (chain[i] == leaf) at = i;
        size_t n = chain.size();
        size_t to = at == n ? (forward ? 0 : n - 1) : forward ? (at + 1) % n : (at + n - 1) % n;
        chain[to]->handle(this, FXSEL(SEL_FOCUS_SELF, 0), event);
        return 1;
    }

    TkScript& script_;
};

// Runs the lines after `modal` inside the loop, once it is idle.
class ModalLines : public FXObject {
public:
    ModalLines(TkScript& script, FXWindow* window) : script_(script), window_(window) {}
    long handle(FXObject*, FXSelector, void*) override {
        script_.runNested();
        // Lines that end (or fail) without `stop` still end the loop.
        if (!script_.leftNested()) script_.app().stopModal(window_, 0);
        return 0;
    }

private:
    TkScript& script_;
    FXWindow* window_;
};

std::string run_window(TkScript& script, const TkArgs& args) {
    FXint geometry[4];
    if ((args.size() != 5 && args.size() != 7) || (args.size() == 7 && args[5] != "parent")) return "wrong arguments";
    for (int i = 0; i < 4; ++i)
        if (!tk_parse_int(args[1 + i], geometry[i])) return "wrong arguments";
    FXWindow* parent = nullptr;
    if (args.size() == 7)
        if (std::string error = script.lookup(args, 6, parent); !error.empty()) return error;
    if (script.find(args[0])) return "name already taken: " + args[0];
    TkWindow* window = parent ? new TkWindow(script, parent, geometry[0], geometry[1], geometry[2], geometry[3])
                              : new TkWindow(script, &script.app(), geometry[0], geometry[1], geometry[2], geometry[3]);
    script.add(args[0], window);
    window->create();
    return {};
}

// The commands that only call one operation of a window.
template <void (*operation)(FXWindow&)>
std::string run_on_window(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
    operation(*window);
    return {};
}

void show(FXWindow& w) {
    w.show();
}
void focus(FXWindow& w) {
    w.setFocus();
}
void grab(FXWindow& w) {
    w.grab();
}
void make_default(FXWindow& w) {
    w.setDefault(TRUE);
}

std::string run_accel(TkScript& script, const TkArgs& args) {
    if (args.size() != 2) return "wrong arguments";
    FXHotKey code = fxparseaccel(FXWString(args[0].c_str(), "UTF-8"));
    if (!code) return "not an accelerator: " + args[0];
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 1, window); !error.empty()) return error;
    FXWindow* top = window->getShell();
    if (!top) return "no top-level window";
    if (!top->getAccelTable()) top->setAccelTable(new FXAccelTable);
    top->getAccelTable()->addAccel(code, window, FXSEL(SEL_COMMAND, FXWindow::ID_ACCEL), 0);
    return {};
}

std::string run_modal(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    FXWindow* window = nullptr;
    if (std::string error = script.lookup(args, 0, window); !error.empty()) return error;
    ModalLines lines(script, window);
    FXChore chore = script.app().addChore(&lines);
    FXint code = script.app().runModalFor(window);
    if (script.app().hasChore(chore)) script.app().removeChore(chore);
    if (script.failed()) return "a line inside the modal loop failed";
    script.print("{\"modal\":" + tk_json_string(args[0]) + ",\"code\":" + std::to_string(code) + "}");
    return {};
}

const TkScriptRegistration window_command{"window", "NAME X Y W H [parent NAME]", run_window};
const TkScriptRegistration show_command{"show", "NAME", run_on_window<show>};
const TkScriptRegistration focus_command{"focus", "NAME", run_on_window<focus>};
const TkScriptRegistration grab_command{"grab", "NAME", run_on_window<grab>};
const TkScriptRegistration default_command{"default", "NAME", run_on_window<make_default>};
const TkScriptRegistration accel_command{"accel", "KEYTEXT NAME", run_accel};
const TkScriptRegistration modal_command{"modal", "NAME", run_modal};

} // namespace
