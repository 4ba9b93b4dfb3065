// The menu bar, menu titles, toolbars, grips, the toolbar shell, the status bar and the status line
// in `tk-driver run`'s class table.
//
// A toolbar or menu bar takes the packer's parameters and shell=NAME, its floating shell (none when
// left out); paddings 3, 3, 2, 2 and spacings 4 (toolbar) or 0 (menu bar) when left out. A title
// takes the bar as parent, text= and popup=NAME, its pane. A grip takes opts= (its target and
// selector=ID_TOOLBAR_GRIP are set by `new`). The toolbar shell takes its owner as the line's
// parent and opts=. The status line takes the parent only; the status bar the packer's parameters
// (paddings 3, 3, 2, 2, spacings 4 and 0 when left out).
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_ids.h"
#include "toolkit/FXMenuTitle.h"
#include "toolkit/FXMenubar.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXStatusbar.h"
#include "toolkit/FXStatusline.h"
#include "toolkit/FXToolbar.h"
#include "toolkit/FXToolbarGrip.h"
#include "toolkit/FXToolbarShell.h"

namespace {

// shell=NAME as a toolbar shell; null (and the error) when it names something else.
FXToolbarShell* floating_shell(TkNew& n) {
    if (!n.params.has("shell")) return nullptr;
    FXObject* named = n.params.object("shell");
    auto* shell = dynamic_cast<FXToolbarShell*>(named);
    if (named && !shell) n.error = "shell: not a toolbar shell";
    return shell;
}

template <typename T> FXWindow* make_bar(TkNew& n, FXint spacing) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    FXToolbarShell* shell = floating_shell(n);
    if (!n.error.empty()) return nullptr;
    TkFrame f = tk_frame(n.params);
    FXint pl = n.params.integer("padLeft", 3), pr = n.params.integer("padRight", 3);
    FXint pt = n.params.integer("padTop", 2), pb = n.params.integer("padBottom", 2);
    FXint hs = n.params.integer("hSpacing", spacing), vs = n.params.integer("vSpacing", spacing);
    return tk_make<T>(n, parent, shell, f.opts, f.x, f.y, f.w, f.h, pl, pr, pt, pb, hs, vs);
}

FXWindow* make_toolbar(TkNew& n) {
    return make_bar<FXToolbar>(n, DEFAULT_SPACING);
}

FXWindow* make_menubar(TkNew& n) {
    return make_bar<FXMenubar>(n, 0);
}

FXWindow* make_title(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    FXWString text = n.params.text("text");
    FXPopup* pane = nullptr;
    if (n.params.has("popup")) {
        FXObject* named = n.params.object("popup");
        pane = dynamic_cast<FXPopup*>(named);
        if (named && !pane) n.error = "popup: not a popup";
    }
    if (!n.error.empty()) return nullptr;
    return tk_make<FXMenuTitle>(n, parent, text, nullptr, pane, n.params.options("opts", 0));
}

FXWindow* make_grip(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    return tk_make<FXToolbarGrip>(n, parent, nullptr, 0, n.params.options("opts", 0));
}

FXWindow* make_toolbar_shell(TkNew& n) {
    if (!n.parent) {
        n.error = "a toolbar shell needs an owner window";
        return nullptr;
    }
    TkFrame f = tk_frame(n.params);
    return tk_make<FXToolbarShell>(n, n.parent, FXWString(), n.params.has("opts") ? f.opts : FRAME_RAISED | FRAME_THICK,
                                   f.x, f.y, f.w, f.h);
}

FXWindow* make_statusbar(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    FXint pl = n.params.integer("padLeft", 3), pr = n.params.integer("padRight", 3);
    FXint pt = n.params.integer("padTop", 2), pb = n.params.integer("padBottom", 2);
    FXint hs = n.params.integer("hSpacing", 4), vs = n.params.integer("vSpacing", 0);
    return tk_make<FXStatusbar>(n, parent, f.opts, f.x, f.y, f.w, f.h, pl, pr, pt, pb, hs, vs);
}

FXWindow* make_statusline(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    return tk_make<FXStatusline>(n, parent);
}

const TkWindowClass toolbar_class{"FXToolbar", make_toolbar};
const TkWindowClass menubar_class{"FXMenubar", make_menubar};
const TkWindowClass menu_title_class{"FXMenuTitle", make_title};
const TkWindowClass toolbar_grip_class{"FXToolbarGrip", make_grip};
const TkWindowClass toolbar_shell_class{"FXToolbarShell", make_toolbar_shell};
const TkWindowClass statusline_class{"FXStatusline", make_statusline};
const TkWindowClass statusbar_class{"FXStatusbar", make_statusbar};

const TkOptionNames statusbar_options{
    {"STATUSBAR_WITH_DRAGCORNER", STATUSBAR_WITH_DRAGCORNER},
};

const TkOptionNames grip_options{
    {"TOOLBARGRIP_SINGLE", TOOLBARGRIP_SINGLE},
    {"TOOLBARGRIP_DOUBLE", TOOLBARGRIP_DOUBLE},
    {"TOOLBARGRIP_FIXED", TOOLBARGRIP_FIXED},
};

const TkMessageIdNames toolbar_ids{
    {"ID_TOOLBAR_UNDOCK", FXToolbar::ID_TOOLBAR_UNDOCK},
    {"ID_TOOLBAR_DOCK_TOP", FXToolbar::ID_TOOLBAR_DOCK_TOP},
    {"ID_TOOLBAR_DOCK_BOTTOM", FXToolbar::ID_TOOLBAR_DOCK_BOTTOM},
    {"ID_TOOLBAR_DOCK_LEFT", FXToolbar::ID_TOOLBAR_DOCK_LEFT},
    {"ID_TOOLBAR_DOCK_RIGHT", FXToolbar::ID_TOOLBAR_DOCK_RIGHT},
    {"ID_TOOLBAR_GRIP", FXToolbar::ID_TOOLBAR_GRIP},
};

} // namespace
