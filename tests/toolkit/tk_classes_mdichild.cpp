// Framed windows, their title buttons and the window menu in `tk-driver run`'s class table:
//
//   new FXMDIChild NAME CLIENT [text=TITLE] [menu=POPUP] [opts x y w h]   a frame in an MDI client
//   new FXMDIMenu NAME OWNER|- [target=...]                               the window menu (its
//                                        entries' target is the menu's target; owner "-": root)
//   new FXMDIDeleteButton|FXMDIRestoreButton|FXMDIMaximizeButton|FXMDIMinimizeButton NAME PARENT
//   new FXMDIWindowButton NAME PARENT
//                                        title buttons (opts x y w h; target= and selector= as
//                                        every class)
#include "tests/toolkit/tk_classes.h"
#include "toolkit/FXMDIButton.h"
#include "toolkit/FXMDIChild.h"
#include "toolkit/FXMDIClient.h"
#include "toolkit/FXMDIMenu.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXRootWindow.h"

namespace {

FXWindow* make_mdi_child(TkNew& n) {
    auto* client = dynamic_cast<FXMDIClient*>(n.parent);
    if (!client) {
        n.error = "the parent of a frame is an MDI client";
        return nullptr;
    }
    FXPopup* menu = nullptr;
    if (n.params.has("menu")) {
        menu = dynamic_cast<FXPopup*>(n.params.object("menu"));
        if (!menu) {
            n.error = "menu= names no popup";
            return nullptr;
        }
    }
    TkFrame f = tk_frame(n.params);
    return tk_make<FXMDIChild>(n, client, n.params.text("text"), nullptr, menu, f.opts, f.x, f.y, f.w, f.h);
}

FXWindow* make_mdi_menu(TkNew& n) {
    FXWindow* owner = n.parent ? n.parent : n.script.app().getRootWindow();
    // The entries send to the menu's target, given here rather than to the pane itself.
    FXObject* target = n.params.object("target");
    return tk_make<FXMDIMenu>(n, owner, target);
}

template <typename T> FXWindow* make_title_button(TkNew& n, FXuint defaultOpts) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    return tk_make<T>(n, parent, nullptr, 0, n.params.has("opts") ? f.opts : defaultOpts, f.x, f.y, f.w, f.h);
}

FXWindow* make_delete(TkNew& n) {
    return make_title_button<FXMDIDeleteButton>(n, FRAME_RAISED);
}
FXWindow* make_restore(TkNew& n) {
    return make_title_button<FXMDIRestoreButton>(n, FRAME_RAISED);
}
FXWindow* make_maximize(TkNew& n) {
    return make_title_button<FXMDIMaximizeButton>(n, FRAME_RAISED);
}
FXWindow* make_minimize(TkNew& n) {
    return make_title_button<FXMDIMinimizeButton>(n, FRAME_RAISED);
}
FXWindow* make_window_button(TkNew& n) {
    return make_title_button<FXMDIWindowButton>(n, 0);
}

const TkWindowClass mdi_child_class{"FXMDIChild", make_mdi_child};
const TkWindowClass mdi_menu_class{"FXMDIMenu", make_mdi_menu};
const TkWindowClass mdi_delete_class{"FXMDIDeleteButton", make_delete};
const TkWindowClass mdi_restore_class{"FXMDIRestoreButton", make_restore};
const TkWindowClass mdi_maximize_class{"FXMDIMaximizeButton", make_maximize};
const TkWindowClass mdi_minimize_class{"FXMDIMinimizeButton", make_minimize};
const TkWindowClass mdi_window_class{"FXMDIWindowButton", make_window_button};

const TkOptionNames mdi_options{
    {"MDI_MAXIMIZED", MDI_MAXIMIZED},     {"MDI_MINIMIZED", MDI_MINIMIZED},
    {"MDI_TOPMAXIMIZED", MDI_TOPMAXIMIZED}, {"MDI_TOPFRAME", MDI_TOPFRAME},
    {"DECOR_TITLE", DECOR_TITLE},         {"DECOR_MINIMIZE", DECOR_MINIMIZE},
    {"DECOR_MAXIMIZE", DECOR_MAXIMIZE},   {"DECOR_CLOSE", DECOR_CLOSE},
    {"DECOR_BORDER", DECOR_BORDER},       {"DECOR_RESIZE", DECOR_RESIZE},
    {"DECOR_MENU", DECOR_MENU},           {"DECOR_SMALLTITLE", DECOR_SMALLTITLE},
};

}  // namespace
