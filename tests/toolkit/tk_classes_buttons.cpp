// Labels and push buttons in `tk-driver run`'s class table.
//
//   new FXLabel NAME PARENT [text=T] [icon=ICON] [opts=...] [x= y= w= h=] [padLeft= padRight=
//       padTop= padBottom=]
//   new FXButton NAME PARENT ... the same (target= and selector= as every class takes them)
//   (icons for icon= come from the `icon NAME FILE.png` line of tk_script_image.cpp)
//
// `query` fields of labels: textX textY textWidth textHeight iconX iconY lines hotkey hotoff
// textMode, isDefault (FLAG_DEFAULT), focused (the end of its top-level window's focus chain)
// and enabled, buttonFaces (whether the push buttons' face pictures exist); of buttons also state
// and pressed (FLAG_PRESSED).
// `call` members: setState N, setTextMode N, setJustify BITS, setIconPosition BITS, check and
// uncheck (the ID_CHECK and ID_UNCHECK commands), accelTable (gives the window an accelerator
// table of its own; hot keys go into the nearest one when their control is created) and delete
// (deletes the window and its children); setText "TEXT" and the getter getText.
//
// Texts take "\t" for the tab that separates label, tip and help, "\n" for a new line and "\s"
// for a space.
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXAccelTable.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXIcon.h"

namespace {

struct LabelParams {
    FXWString text;
    FXIcon* icon;
    TkFrame frame;
    FXint pl, pr, pt, pb;
};

LabelParams label_params(TkNew& n, FXuint defaultOptions) {
    LabelParams p{n.params.text("text"), nullptr, tk_frame(n.params), 0, 0, 0, 0};
    if (!n.params.has("opts")) p.frame.opts = defaultOptions;
    if (FXObject* icon = n.params.object("icon")) {
        p.icon = dynamic_cast<FXIcon*>(icon);
        if (!p.icon) n.error = "icon: not an icon";
    }
    p.pl = n.params.integer("padLeft", DEFAULT_LABEL_PAD);
    p.pr = n.params.integer("padRight", DEFAULT_LABEL_PAD);
    p.pt = n.params.integer("padTop", DEFAULT_LABEL_PAD);
    p.pb = n.params.integer("padBottom", DEFAULT_LABEL_PAD);
    return p;
}

FXWindow* make_label(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    LabelParams p = label_params(n, LABEL_NORMAL);
    if (!n.error.empty()) return nullptr;
    const TkFrame& f = p.frame;
    return tk_make<FXLabel>(n, parent, p.text, p.icon, f.opts, f.x, f.y, f.w, f.h, p.pl, p.pr, p.pt, p.pb);
}

FXWindow* make_button(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    LabelParams p = label_params(n, BUTTON_NORMAL);
    if (!n.error.empty()) return nullptr;
    const TkFrame& f = p.frame;
    // The target and selector are set by `new` itself.
    return tk_make<FXButton>(n, parent, p.text, p.icon, nullptr, 0, f.opts, f.x, f.y, f.w, f.h, p.pl, p.pr,
                             p.pt, p.pb);
}

void label_fields(FXWindow* window, TkFieldMap& fields) {
    auto* label = dynamic_cast<FXLabel*>(window);
    if (!label) return;
    fields["textX"] = [label] { return FXlong(label->getTextRect().x); };
    fields["textY"] = [label] { return FXlong(label->getTextRect().y); };
    fields["textWidth"] = [label] { return FXlong(label->getTextRect().w); };
    fields["textHeight"] = [label] { return FXlong(label->getTextRect().h); };
    fields["iconX"] = [label] { return FXlong(label->getIconRect().x); };
    fields["iconY"] = [label] { return FXlong(label->getIconRect().y); };
    fields["lines"] = [label] { return FXlong(label->getNumLines()); };
    fields["hotkey"] = [label] { return FXlong(label->getHotKey()); };
    fields["hotoff"] = [label] { return FXlong(label->getHotOff()); };
    fields["textMode"] = [label] { return FXlong(label->getTextMode()); };
    // The end of its top-level window's focus chain (the keys go there when the window is active).
    fields["focused"] = [label] {
        FXWindow* leaf = label->getShell();
        while (leaf && leaf->getFocus())
            leaf = leaf->getFocus();
        return FXlong(leaf == label);
    };
    fields["enabled"] = [label] { return FXlong(label->isEnabled()); };
    fields["isDefault"] = [label] { return FXlong(label->isDefault()); };
    // Whether the push buttons' face pictures of the image look exist (any label answers).
    fields["buttonFaces"] = [] { return FXlong(FXButton::faceImage() != nullptr); };
    if (auto* button = dynamic_cast<FXButton*>(window)) {
        fields["state"] = [button] { return FXlong(button->getState()); };
        fields["pressed"] = [button] { return FXlong((button->getFlags() & FLAG_PRESSED) != 0); };
    }
}

// A member that takes one integer and calls a setter of labels (or buttons).
template <typename T, typename V>
TkMember setter(void (T::*set)(V)) {
    return [set](FXWindow* w, const std::vector<FXint>& a) -> std::string {
        auto* object = dynamic_cast<T*>(w);
        if (!object) return std::string("not a ") + T::metaClass.getClassName();
        if (a.size() != 1) return "one argument";
        (object->*set)(V(a[0]));
        return {};
    };
}

TkMember command(FXuint id) {
    return [id](FXWindow* w, const std::vector<FXint>& a) -> std::string {
        if (!a.empty()) return "no arguments";
        w->handle(w, FXSEL(SEL_COMMAND, id), nullptr);
        return {};
    };
}

const TkQueryFields label_query{label_fields};
const TkMembers label_members{
    {"setState", setter(&FXButton::setState)},
    {"setTextMode", setter(&FXLabel::setTextMode)},
    {"setJustify", setter(&FXLabel::setJustify)},
    {"setIconPosition", setter(&FXLabel::setIconPosition)},
    {"check", command(FXWindow::ID_CHECK)},
    {"uncheck", command(FXWindow::ID_UNCHECK)},
    {"accelTable", [](FXWindow* w, const std::vector<FXint>& a) -> std::string {
         if (!a.empty()) return "no arguments";
         if (!w->getAccelTable()) w->setAccelTable(new FXAccelTable);
         return {};
     }},
    {"delete", [](FXWindow* w, const std::vector<FXint>& a) -> std::string {
         if (!a.empty()) return "no arguments";
         delete w;
         return {};
     }},
};

// setText "TEXT" and the getter getText (a button finds its label's).
const TkClassMembers<FXLabel> label_text_members{
    {{"setText", [](FXLabel& l, const TkCallArgs& a) -> std::string {
          if (a.size() != 1) return "one text";
          l.setText(a.wide(0));
          return {};
      }}},
    {{"getText", [](FXLabel& l, const TkCallArgs& a, TkValue& v) -> std::string {
          if (a.size() != 0) return "no arguments";
          std::string text;
          l.getText().toUTF8String(text);
          v = text;
          return {};
      }}}};

const TkWindowClass label_class{"FXLabel", make_label};
const TkWindowClass button_class{"FXButton", make_button};

const TkOptionNames label_options{
    {"JUSTIFY_NORMAL", JUSTIFY_NORMAL},
    {"JUSTIFY_CENTER_X", JUSTIFY_CENTER_X},
    {"JUSTIFY_CENTER_Y", JUSTIFY_CENTER_Y},
    {"JUSTIFY_LEFT", JUSTIFY_LEFT},
    {"JUSTIFY_RIGHT", JUSTIFY_RIGHT},
    {"JUSTIFY_HZ_APART", JUSTIFY_HZ_APART},
    {"JUSTIFY_TOP", JUSTIFY_TOP},
    {"JUSTIFY_BOTTOM", JUSTIFY_BOTTOM},
    {"JUSTIFY_VT_APART", JUSTIFY_VT_APART},
    {"ICON_UNDER_TEXT", ICON_UNDER_TEXT},
    {"ICON_AFTER_TEXT", ICON_AFTER_TEXT},
    {"ICON_BEFORE_TEXT", ICON_BEFORE_TEXT},
    {"ICON_ABOVE_TEXT", ICON_ABOVE_TEXT},
    {"ICON_BELOW_TEXT", ICON_BELOW_TEXT},
    {"LABEL_NORMAL", LABEL_NORMAL},
    {"BUTTON_AUTOGRAY", BUTTON_AUTOGRAY},
    {"BUTTON_AUTOHIDE", BUTTON_AUTOHIDE},
    {"BUTTON_TOOLBAR", BUTTON_TOOLBAR},
    {"BUTTON_DEFAULT", BUTTON_DEFAULT},
    {"BUTTON_INITIAL", BUTTON_INITIAL},
    {"BUTTON_NORMAL", BUTTON_NORMAL},
    {"FRAME_NONE", 0},
};

} // namespace
