// Scroll bars, scroll areas and scroll windows in `tk-driver run`'s class table. The bar takes
// opts x y w h and target/selector as every class; areas and windows take opts x y w h.
#include "tests/toolkit/tk_classes.h"
#include "toolkit/FXScrollWindow.h"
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

const TkWindowClass scrollbar_class{"FXScrollbar", make_scrollbar};
const TkWindowClass scroll_area_class{"FXScrollArea", make_area<FXScrollArea>};
const TkWindowClass scroll_window_class{"FXScrollWindow", make_area<FXScrollWindow>};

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
};

}  // namespace
