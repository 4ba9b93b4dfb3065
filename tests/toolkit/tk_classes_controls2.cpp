// Vertical frames, switchers, check and radio buttons, arrow buttons, progress bars, drag corners
// and the tooltip in `tk-driver run`'s class table:
//
//   new FXVerticalFrame NAME PARENT [opts= x= y= w= h= padLeft= padRight= padTop= padBottom=
//       hSpacing= vSpacing=]
//   new FXSwitcher NAME PARENT [opts= x= y= w= h= padLeft= padRight= padTop= padBottom=]
//   new FXCheckButton NAME PARENT [text=T opts= x= y= w= h= padLeft= ...]   (also FXRadioButton)
//   new FXArrowButton NAME PARENT [opts= x= y= w= h= padLeft= ...]
//   new FXProgressBar NAME PARENT [opts= x= y= w= h= padLeft= ...]
//   new FXDragCorner NAME PARENT
//   new FXTooltip NAME - [opts=]
//
// `query` fields: check (check and radio buttons); state and repeating (arrow buttons);
// progress, total and percent (progress bars); current (switchers); armed and waiting
// (tooltips); dragging (drag corners).
// `call` members: setCheck N; setProgress N, incrementProgress N, setTotal N, setBarStyle BITS,
// showNumber, hideNumber; setCurrent N [NOTIFY]; setArrowStyle BITS; placeNear X Y.
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXArrowButton.h"
#include "toolkit/FXCheckButton.h"
#include "toolkit/FXDragCorner.h"
#include "toolkit/FXProgressBar.h"
#include "toolkit/FXRadioButton.h"
#include "toolkit/FXSwitcher.h"
#include "toolkit/FXTooltip.h"
#include "toolkit/FXVerticalFrame.h"

namespace {

struct Pads {
    FXint pl, pr, pt, pb;
};
Pads pads(TkParams& params, FXint fallback) {
    return {params.integer("padLeft", fallback), params.integer("padRight", fallback),
            params.integer("padTop", fallback), params.integer("padBottom", fallback)};
}
FXuint opts_or(TkNew& n, const TkFrame& f, FXuint fallback) {
    return n.params.has("opts") ? f.opts : fallback;
}

FXWindow* make_vertical_frame(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    TkSpacing s = tk_spacing(n.params);
    return tk_make<FXVerticalFrame>(n, parent, f.opts, f.x, f.y, f.w, f.h, s.pl, s.pr, s.pt, s.pb, s.hs, s.vs);
}

FXWindow* make_switcher(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    Pads p = pads(n.params, DEFAULT_PAD);
    return tk_make<FXSwitcher>(n, parent, f.opts, f.x, f.y, f.w, f.h, p.pl, p.pr, p.pt, p.pb);
}

template <typename T> FXWindow* make_box_button(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    Pads p = pads(n.params, DEFAULT_LABEL_PAD);
    return tk_make<T>(n, parent, n.params.text("text"), nullptr, 0, opts_or(n, f, CHECKBUTTON_NORMAL), f.x, f.y, f.w,
                      f.h, p.pl, p.pr, p.pt, p.pb);
}

FXWindow* make_arrow_button(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    Pads p = pads(n.params, DEFAULT_PAD);
    return tk_make<FXArrowButton>(n, parent, nullptr, 0, opts_or(n, f, ARROW_NORMAL), f.x, f.y, f.w, f.h, p.pl, p.pr,
                                  p.pt, p.pb);
}

FXWindow* make_progress_bar(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    Pads p = pads(n.params, DEFAULT_PAD);
    return tk_make<FXProgressBar>(n, parent, nullptr, 0, opts_or(n, f, PROGRESSBAR_NORMAL), f.x, f.y, f.w, f.h, p.pl,
                                  p.pr, p.pt, p.pb);
}

FXWindow* make_drag_corner(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    return tk_make<FXDragCorner>(n, parent);
}

FXWindow* make_tooltip(TkNew& n) {
    if (n.parent) {
        n.error = "a tooltip belongs to the application: its parent is -";
        return nullptr;
    }
    return tk_make<FXTooltip>(n, &n.script.app(), n.params.options("opts", 0));
}

void control_fields(FXWindow* window, TkFieldMap& fields) {
    if (auto* b = dynamic_cast<FXBoxButton*>(window)) fields["check"] = [b] { return FXlong(b->getCheck()); };
    if (auto* a = dynamic_cast<FXArrowButton*>(window)) {
        fields["state"] = [a] { return FXlong(a->getState()); };
        fields["repeating"] = [a] { return FXlong(a->isRepeating()); };
    }
    if (auto* p = dynamic_cast<FXProgressBar*>(window)) {
        fields["progress"] = [p] { return FXlong(p->getProgress()); };
        fields["total"] = [p] { return FXlong(p->getTotal()); };
        fields["percent"] = [p] { return FXlong(p->percentage()); };
    }
    if (auto* s = dynamic_cast<FXSwitcher*>(window)) fields["current"] = [s] { return FXlong(s->getCurrent()); };
    if (auto* t = dynamic_cast<FXTooltip*>(window)) {
        fields["armed"] = [t] { return FXlong(t->isArmed()); };
        fields["waiting"] = [t] { return FXlong(t->isWaiting()); };
    }
    if (auto* d = dynamic_cast<FXDragCorner*>(window)) fields["dragging"] = [d] { return FXlong(d->isDragging()); };
}

// A member of class T taking `count` integers.
template <typename T>
TkMember member_of(size_t count, void (*act)(T*, const std::vector<FXint>&)) {
    return [count, act](FXWindow* w, const std::vector<FXint>& a) -> std::string {
        auto* object = dynamic_cast<T*>(w);
        if (!object) return std::string("not a ") + T::metaClass.getClassName();
        if (a.size() != count) return "wrong number of arguments";
        act(object, a);
        return {};
    };
}

const TkQueryFields control_query{control_fields};
const TkMembers control_members{
    {"setCheck", member_of<FXBoxButton>(1, [](FXBoxButton* b, const std::vector<FXint>& a) { b->setCheck(a[0]); })},
    {"setProgress",
     member_of<FXProgressBar>(1, [](FXProgressBar* p, const std::vector<FXint>& a) { p->setProgress(a[0]); })},
    {"incrementProgress",
     member_of<FXProgressBar>(1, [](FXProgressBar* p, const std::vector<FXint>& a) { p->increment(a[0]); })},
    {"setTotal", member_of<FXProgressBar>(1, [](FXProgressBar* p, const std::vector<FXint>& a) { p->setTotal(a[0]); })},
    {"setBarStyle",
     member_of<FXProgressBar>(1, [](FXProgressBar* p, const std::vector<FXint>& a) { p->setBarStyle(a[0]); })},
    {"showNumber", member_of<FXProgressBar>(0, [](FXProgressBar* p, const std::vector<FXint>&) { p->showNumber(); })},
    {"hideNumber", member_of<FXProgressBar>(0, [](FXProgressBar* p, const std::vector<FXint>&) { p->hideNumber(); })},
    {"setCurrent", [](FXWindow* w, const std::vector<FXint>& a) -> std::string {
         auto* s = dynamic_cast<FXSwitcher*>(w);
         if (!s) return "not a switcher";
         if (a.empty() || a.size() > 2) return "INDEX [NOTIFY]";
         s->setCurrent(a[0], a.size() == 2 && a[1] != 0);
         return {};
     }},
    {"setArrowStyle",
     member_of<FXArrowButton>(1, [](FXArrowButton* b, const std::vector<FXint>& a) { b->setArrowStyle(a[0]); })},
    {"placeNear",
     member_of<FXTooltip>(2, [](FXTooltip* t, const std::vector<FXint>& a) { t->placeNear(a[0], a[1]); })},
};

const TkWindowClass vertical_frame_class{"FXVerticalFrame", make_vertical_frame};
const TkWindowClass switcher_class{"FXSwitcher", make_switcher};
const TkWindowClass check_button_class{"FXCheckButton", make_box_button<FXCheckButton>};
const TkWindowClass radio_button_class{"FXRadioButton", make_box_button<FXRadioButton>};
const TkWindowClass arrow_button_class{"FXArrowButton", make_arrow_button};
const TkWindowClass progress_bar_class{"FXProgressBar", make_progress_bar};
const TkWindowClass drag_corner_class{"FXDragCorner", make_drag_corner};
const TkWindowClass tooltip_class{"FXTooltip", make_tooltip};

const TkOptionNames control_options{
    {"CHECKBUTTON_AUTOGRAY", CHECKBUTTON_AUTOGRAY},
    {"CHECKBUTTON_AUTOHIDE", CHECKBUTTON_AUTOHIDE},
    {"RADIOBUTTON_AUTOGRAY", RADIOBUTTON_AUTOGRAY},
    {"RADIOBUTTON_AUTOHIDE", RADIOBUTTON_AUTOHIDE},
    {"ARROW_UP", ARROW_UP},
    {"ARROW_DOWN", ARROW_DOWN},
    {"ARROW_LEFT", ARROW_LEFT},
    {"ARROW_RIGHT", ARROW_RIGHT},
    {"ARROW_REPEAT", ARROW_REPEAT},
    {"ARROW_AUTOGRAY", ARROW_AUTOGRAY},
    {"ARROW_AUTOHIDE", ARROW_AUTOHIDE},
    {"ARROW_TOOLBAR", ARROW_TOOLBAR},
    {"PROGRESSBAR_VERTICAL", PROGRESSBAR_VERTICAL},
    {"PROGRESSBAR_PERCENTAGE", PROGRESSBAR_PERCENTAGE},
    {"PROGRESSBAR_DIAL", PROGRESSBAR_DIAL},
    {"TOOLTIP_NOTIMEOUT", TOOLTIP_NOTIMEOUT},
    {"TOOLTIP_BYLENGTH", TOOLTIP_BYLENGTH},
};

} // namespace
