// Scroll bars, scroll areas, scroll windows and separators in `tk-driver run`'s class table. The
// bar takes opts x y w h and target/selector as every class; areas and windows take opts x y w h;
// separators take opts x y w h and padLeft padRight padTop padBottom (0 when left out).
#include "tests/toolkit/tk_classes.h"
#include "toolkit/FXScrollWindow.h"
#include "toolkit/FXSeparator.h"
#include "toolkit/FXScrollbar.h"

namespace {

FXWindow* make_scrollbar(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    return tk_make<FXScrollbar>(n, parent, nullptr, 0, f.opts, f.x, f.y, f.w, f.h);
}

template <typename T> FXWindow* make_area(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    return tk_make<T>(n, parent, f.opts, f.x, f.y, f.w, f.h);
}

template <typename T> FXWindow* make_separator(TkNew& n, FXuint fill) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    FXuint opts = n.params.has("opts") ? f.opts : SEPARATOR_GROOVE | fill;
    return tk_make<T>(n, parent, opts, f.x, f.y, f.w, f.h, n.params.integer("padLeft", 0),
                      n.params.integer("padRight", 0), n.params.integer("padTop", 0), n.params.integer("padBottom", 0));
}

FXWindow* make_hseparator(TkNew& n) {
    return make_separator<FXHorizontalSeparator>(n, LAYOUT_FILL_X);
}
FXWindow* make_vseparator(TkNew& n) {
    return make_separator<FXVerticalSeparator>(n, LAYOUT_FILL_Y);
}

const TkWindowClass scrollbar_class{"FXScrollbar", make_scrollbar};
const TkWindowClass scroll_area_class{"FXScrollArea", make_area<FXScrollArea>};
const TkWindowClass scroll_window_class{"FXScrollWindow", make_area<FXScrollWindow>};
const TkWindowClass hseparator_class{"FXHorizontalSeparator", make_hseparator};
const TkWindowClass vseparator_class{"FXVerticalSeparator", make_vseparator};

const TkOptionNames scroll_options{
    {"SCROLLBAR_VERTICAL", SCROLLBAR_VERTICAL},
    {"SCROLLBAR_HORIZONTAL", SCROLLBAR_HORIZONTAL},
    {"HSCROLLER_ALWAYS", HSCROLLER_ALWAYS},
    {"HSCROLLER_NEVER", HSCROLLER_NEVER},
    {"VSCROLLER_ALWAYS", VSCROLLER_ALWAYS},
    {"VSCROLLER_NEVER", VSCROLLER_NEVER},
    {"HSCROLLING_OFF", HSCROLLING_OFF},
    {"VSCROLLING_OFF", VSCROLLING_OFF},
    {"SCROLLERS_DONT_TRACK", SCROLLERS_DONT_TRACK},
    {"SEPARATOR_NONE", SEPARATOR_NONE},
    {"SEPARATOR_GROOVE", SEPARATOR_GROOVE},
    {"SEPARATOR_RIDGE", SEPARATOR_RIDGE},
    {"SEPARATOR_LINE", SEPARATOR_LINE},
};

}  // namespace
