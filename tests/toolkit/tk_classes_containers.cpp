// The containers in `tk-driver run`'s class table (composites, shells, packers, frames, matrices),
// a plain window, and TkWindow: a leaf of the driver's own whose default size, focus
// and Return handling a script chooses, to fill containers with.
//
// Parameters: opts x y w h as every constructor names them; the packers add padLeft padRight
// padTop padBottom hSpacing vSpacing, the matrix n. TkWindow takes dw and dh
// (its default size, 1 each when left out), focus=1 (it can take the focus), wantreturn=1 (it
// takes Return itself), default=1 (its shell's default widget), enabled=0 and shown=0.
#include "tests/toolkit/tk_classes.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXShell.h"

// Builds the container windows a script asks for, and a leaf window to fill them with, whose
// answers to the layout are plain values taken from the script. A builder reads the shared frame
// parameters, adds spacing or a count where the class takes them, and passes everything on in the
// constructor's order. The leaf is constructed with the usual window arguments first and gets its
// sizes, focus and flags afterwards. The constants at the end bind class names and option names to
// all this.
class TkWindow : public FXWindow {
    // Declares the run-time class information that FXIMPLEMENT defines below; the two must stay
    // paired.
    FXDECLARE(TkWindow)
public:
    TkWindow(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h)
        : FXWindow(p, opts, x, y, w, h) {
        // make_tk_window makes no call for enabled=1, so the enabled state a script gets by
        // default comes from here.
        flags |= FLAG_SHOWN | FLAG_ENABLED;
    }
    FXint getDefaultWidth() override { return defaultWidth; }
    // The width passed in is ignored, so the height stays the same however wide a layout makes the
    // window.
    FXint getDefaultHeight(FXint) override { return defaultHeight; }
    FXbool canFocus() const override { return focusable; }
    // Changes this one bit and keeps the other flags.
    void setWantReturn(bool on) { flags = on ? (flags | FLAG_WANTRETURN) : (flags & ~FLAG_WANTRETURN); }
    // Writes the bit directly and does not go through show() or hide(), so nothing else happens
    // when it changes.
    void setShown(bool on) { flags = on ? (flags | FLAG_SHOWN) : (flags & ~FLAG_SHOWN); }

    FXint defaultWidth = 1;
    FXint defaultHeight = 1;
    FXbool focusable = FALSE;

protected:
    TkWindow() = default;
};

// The null map and count of 0 mean that TkWindow handles no messages itself; they go to FXWindow's
// handlers.
FXIMPLEMENT(TkWindow, FXWindow, nullptr, 0)

namespace {

FXWindow* make_window(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    return tk_make<FXWindow>(n, parent, f.opts, f.x, f.y, f.w, f.h);
}

FXWindow* make_tk_window(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    TkWindow* window = tk_make<TkWindow>(n, parent, f.opts, f.x, f.y, f.w, f.h);
    // Until these two lines have run the window answers 1 by 1, so they come before any layout can
    // ask.
    window->defaultWidth = n.params.integer("dw", 1);
    window->defaultHeight = n.params.integer("dh", 1);
    window->focusable = n.params.integer("focus", 0) != 0;
    window->setWantReturn(n.params.integer("wantreturn", 0) != 0);
    window->setShown(n.params.integer("shown", 1) != 0);
    // Acts only on 0, as the constructor already enabled the window; likewise default=0 below
    // makes no call.
    if (n.params.integer("enabled", 1) == 0) window->disable();
    if (n.params.integer("default", 0) != 0) window->setDefault(TRUE);
    return window;
}

FXWindow* make_composite(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    return tk_make<FXComposite>(n, parent, f.opts, f.x, f.y, f.w, f.h);
}

FXWindow* make_shell(TkNew& n) {
    TkFrame f = tk_frame(n.params);
    // Tests n.parent itself where the other builders call composite(), because a shell may do
    // without a parent: with one it is owned by that window, without one it belongs directly to
    // the application.
    if (n.parent) return tk_make<FXShell>(n, n.parent, f.opts, f.x, f.y, f.w, f.h);
    return tk_make<FXShell>(n, &n.script.app(), f.opts, f.x, f.y, f.w, f.h);
}

// Fits any T whose constructor takes its arguments in FXPacker's order: frame, four pads, then the
// two spacings.
template <typename T> FXWindow* make_packer(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    TkSpacing s = tk_spacing(n.params);
    return tk_make<T>(n, parent, f.opts, f.x, f.y, f.w, f.h, s.pl, s.pr, s.pt, s.pb, s.hs, s.vs);
}

FXWindow* make_matrix(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    // The count stands between the parent and the options in FXMatrix's constructor, which is why
    // make_packer cannot build a matrix.
    FXint count = n.params.integer("n", 1);
    TkFrame f = tk_frame(n.params);
    TkSpacing s = tk_spacing(n.params);
    return tk_make<FXMatrix>(n, parent, count, f.opts, f.x, f.y, f.w, f.h, s.pl, s.pr, s.pt, s.pb, s.hs, s.vs);
}

const TkWindowClass window_class{"FXWindow", make_window};
const TkWindowClass tk_window_class{"TkWindow", make_tk_window};
const TkWindowClass composite_class{"FXComposite", make_composite};
const TkWindowClass shell_class{"FXShell", make_shell};
const TkWindowClass packer_class{"FXPacker", make_packer<FXPacker>};
const TkWindowClass hframe_class{"FXHorizontalFrame", make_packer<FXHorizontalFrame>};
const TkWindowClass matrix_class{"FXMatrix", make_matrix};

const TkOptionNames layout_options{
    {"LAYOUT_NORMAL", LAYOUT_NORMAL},
    {"LAYOUT_SIDE_TOP", LAYOUT_SIDE_TOP},
    {"LAYOUT_SIDE_BOTTOM", LAYOUT_SIDE_BOTTOM},
    {"LAYOUT_SIDE_LEFT", LAYOUT_SIDE_LEFT},
    {"LAYOUT_SIDE_RIGHT", LAYOUT_SIDE_RIGHT},
    {"LAYOUT_FILL_COLUMN", LAYOUT_FILL_COLUMN},
    {"LAYOUT_FILL_ROW", LAYOUT_FILL_ROW},
    {"LAYOUT_STRETCH_COLUMN", LAYOUT_STRETCH_COLUMN},
    {"LAYOUT_STRETCH_ROW", LAYOUT_STRETCH_ROW},
    {"LAYOUT_LEFT", LAYOUT_LEFT},
    {"LAYOUT_RIGHT", LAYOUT_RIGHT},
    {"LAYOUT_CENTER_X", LAYOUT_CENTER_X},
    {"LAYOUT_FIX_X", LAYOUT_FIX_X},
    {"LAYOUT_TOP", LAYOUT_TOP},
    {"LAYOUT_BOTTOM", LAYOUT_BOTTOM},
    {"LAYOUT_CENTER_Y", LAYOUT_CENTER_Y},
    {"LAYOUT_FIX_Y", LAYOUT_FIX_Y},
    {"LAYOUT_IGNORE_WIDTH", LAYOUT_IGNORE_WIDTH},
    {"LAYOUT_NO_DEFAULT_WIDTH", LAYOUT_NO_DEFAULT_WIDTH},
    {"LAYOUT_FIX_WIDTH", LAYOUT_FIX_WIDTH},
    {"LAYOUT_FIX_HEIGHT", LAYOUT_FIX_HEIGHT},
    {"LAYOUT_FILL_X", LAYOUT_FILL_X},
    {"LAYOUT_FILL_Y", LAYOUT_FILL_Y},
    {"LAYOUT_FILL", LAYOUT_FILL},
    {"LAYOUT_EXPLICIT", LAYOUT_EXPLICIT},
};

// The frame styles are listed here only, although other classes, such as the combo box, take them
// in opts too.
const TkOptionNames container_options{
    {"FRAME_SUNKEN", FRAME_SUNKEN},
    {"FRAME_RAISED", FRAME_RAISED},
    {"FRAME_LINE", FRAME_LINE},
    {"FRAME_THICK", FRAME_THICK},
    {"FRAME_RIDGE", FRAME_RIDGE},
    {"PACK_UNIFORM_HEIGHT", PACK_UNIFORM_HEIGHT},
    {"PACK_UNIFORM_WIDTH", PACK_UNIFORM_WIDTH},
    {"MATRIX_COUNT_COLUMNS", MATRIX_COUNT_COLUMNS},
};

} // namespace
