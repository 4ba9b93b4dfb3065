// The popups, menu panes and menu entries in `tk-driver run`'s class table.
//
// Popups and panes take their owner as the line's parent (`new FXMenuPane file main`) and opts=
// (FXPopup also x y w h); entries take the pane as parent, text= (label, accelerator text and help
// separated by "\t"; "\s" for a space), opts=, and commands target= and selector=; a cascade names
// its submenu with popup=NAME. The menu button takes the label's parameters (text= opts= x= y= w= h=
// padLeft= padRight= padTop= padBottom=, 2 each when left out), popup=NAME, target= and selector=.
#include "tests/toolkit/tk_classes.h"
#include "toolkit/FXMenuButton.h"
#include "toolkit/FXMenuCascade.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXMenuSeparator.h"

namespace {

FXWindow* owner_of(TkNew& n, const char* what) {
    if (!n.parent) n.error = std::string(what) + " needs an owner window";
    return n.parent;
}

FXWindow* make_popup(TkNew& n) {
    FXWindow* owner = owner_of(n, "a popup");
    if (!owner) return nullptr;
    TkFrame f = tk_frame(n.params);
    return tk_make<FXPopup>(n, owner, n.params.has("opts") ? f.opts : FRAME_RAISED | FRAME_THICK, f.x, f.y, f.w, f.h);
}

FXWindow* make_pane(TkNew& n) {
    FXWindow* owner = owner_of(n, "a menu pane");
    if (!owner) return nullptr;
    return tk_make<FXMenuPane>(n, owner, n.params.options("opts", 0));
}

// The submenu popup=NAME names; null (and the error) when it is not a popup.
FXPopup* submenu(TkNew& n) {
    if (!n.params.has("popup")) return nullptr;
    FXObject* named = n.params.object("popup");
    FXPopup* popup = dynamic_cast<FXPopup*>(named);
    if (named && !popup) n.error = "popup: not a popup";
    return popup;
}

FXWindow* make_caption(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    return tk_make<FXMenuCaption>(n, parent, n.params.text("text"), nullptr, n.params.options("opts", 0));
}

FXWindow* make_command(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    FXWString text = n.params.text("text");
    FXObject* target = n.params.object("target");
    FXSelector selector = FXSelector(n.params.integer("selector", 0));
    return tk_make<FXMenuCommand>(n, parent, text, nullptr, target, selector, n.params.options("opts", 0));
}

FXWindow* make_separator(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    return tk_make<FXMenuSeparator>(n, parent, n.params.options("opts", 0));
}

FXWindow* make_cascade(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    FXWString text = n.params.text("text");
    FXPopup* pane = submenu(n);
    if (!n.error.empty()) return nullptr;
    return tk_make<FXMenuCascade>(n, parent, text, nullptr, pane, n.params.options("opts", 0));
}

FXWindow* make_menu_button(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    FXWString text = n.params.text("text");
    FXPopup* pane = submenu(n);
    if (!n.error.empty()) return nullptr;
    TkFrame f = tk_frame(n.params);
    const FXuint opts = n.params.has("opts") ? f.opts : JUSTIFY_NORMAL | ICON_BEFORE_TEXT | MENUBUTTON_DOWN;
    FXint pl = n.params.integer("padLeft", DEFAULT_LABEL_PAD), pr = n.params.integer("padRight", DEFAULT_LABEL_PAD);
    FXint pt = n.params.integer("padTop", DEFAULT_LABEL_PAD), pb = n.params.integer("padBottom", DEFAULT_LABEL_PAD);
    FXMenuButton* button = tk_make<FXMenuButton>(n, parent, text, nullptr, pane, opts, f.x, f.y, f.w, f.h, pl, pr, pt, pb);
    button->setTarget(n.params.object("target"));
    button->setSelector(FXSelector(n.params.integer("selector", 0)));
    return button;
}

const TkWindowClass popup_class{"FXPopup", make_popup};
const TkWindowClass menu_pane_class{"FXMenuPane", make_pane};
const TkWindowClass menu_caption_class{"FXMenuCaption", make_caption};
const TkWindowClass menu_command_class{"FXMenuCommand", make_command};
const TkWindowClass menu_separator_class{"FXMenuSeparator", make_separator};
const TkWindowClass menu_cascade_class{"FXMenuCascade", make_cascade};
const TkWindowClass menu_button_class{"FXMenuButton", make_menu_button};

const TkOptionNames menu_options{
    {"POPUP_VERTICAL", POPUP_VERTICAL},
    {"POPUP_HORIZONTAL", POPUP_HORIZONTAL},
    {"POPUP_ROWLAYOUT", POPUP_ROWLAYOUT},
    {"POPUP_AUTOSIZE", POPUP_AUTOSIZE},
    {"POPUP_SHRINKWRAP", POPUP_SHRINKWRAP},
    {"MENU_AUTOGRAY", MENU_AUTOGRAY},
    {"MENU_AUTOHIDE", MENU_AUTOHIDE},
    {"MENU_GRAY_UNHANDLED", MENU_GRAY_UNHANDLED},
    {"MENU_HIDE_UNHANDLED", MENU_HIDE_UNHANDLED},
    {"MENU_OWNSPANE", MENU_OWNSPANE},
    {"MENUBUTTON_AUTOGRAY", MENUBUTTON_AUTOGRAY},
    {"MENUBUTTON_AUTOHIDE", MENUBUTTON_AUTOHIDE},
    {"MENUBUTTON_TOOLBAR", MENUBUTTON_TOOLBAR},
    {"MENUBUTTON_DOWN", MENUBUTTON_DOWN},
    {"MENUBUTTON_UP", MENUBUTTON_UP},
    {"MENUBUTTON_LEFT", MENUBUTTON_LEFT},
    {"MENUBUTTON_RIGHT", MENUBUTTON_RIGHT},
    {"MENUBUTTON_NOARROWS", MENUBUTTON_NOARROWS},
    {"MENUBUTTON_ATTACH_LEFT", MENUBUTTON_ATTACH_LEFT},
    {"MENUBUTTON_ATTACH_RIGHT", MENUBUTTON_ATTACH_RIGHT},
    {"MENUBUTTON_ATTACH_CENTER", MENUBUTTON_ATTACH_CENTER},
    {"MENUBUTTON_ATTACH_BOTH", MENUBUTTON_ATTACH_BOTH},
    {"MENUBUTTON_THEMED", MENUBUTTON_THEMED},
    {"ICON_BEFORE_TEXT", ICON_BEFORE_TEXT},
    {"ICON_AFTER_TEXT", ICON_AFTER_TEXT},
    {"ICON_ABOVE_TEXT", ICON_ABOVE_TEXT},
    {"ICON_BELOW_TEXT", ICON_BELOW_TEXT},
    {"JUSTIFY_LEFT", JUSTIFY_LEFT},
    {"JUSTIFY_RIGHT", JUSTIFY_RIGHT},
};

} // namespace
