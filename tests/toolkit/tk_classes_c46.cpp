// Sliders, colour wells, tab bars, tab books and tab items in `tk-driver run`'s class table:
//
//   new FXSlider NAME PARENT [opts= x= y= w= h= padLeft= padRight= padTop= padBottom=]
//   new FXColorWell NAME PARENT [color=WORD] [the same]
//   new FXTabBar NAME PARENT [the same]          (also FXTabBook)
//   new FXTabItem NAME TABBAR [text=T] [the same]
//
// `query` fields: value, minimum, maximum, increment, headPos, headSize, headLow, travel and
// repeating (sliders); rgba, overWhite, overBlack, opaqueOnly, ownsSelection and dragging
// (colour wells); current (tab bars and books); pressed (FLAG_PRESSED) of each.
// `call` members: setRange LO HI, setValue V, setIncrement N, setTickDelta N, setHeadSize N,
// setSliderStyle BITS (sliders); setRGBA WORD (hexadecimal or decimal), setOpaqueOnly 0|1
// (wells); setCurrent INDEX [NOTIFY], setTabStyle BITS (bars and books); setTabOrientation BITS
// (tab items).
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXColorWell.h"
#include "toolkit/FXSlider.h"
#include "toolkit/FXTabBar.h"

#include <cstdlib>
#include <string>

namespace {

// Builds sliders, colour wells, tab bars, tab books and tab items from the parameters of a `new`
// line, and lets scripts read and change them afterwards. A maker checks the parent, takes its
// parameters by name with a fallback for those left out, and hands them to tk_make, which picks
// the plain or the recording form. Queries go through c46_fields, which finds a window's class by
// dynamic_cast, and calls go through the member tables, which check the arguments before they
// touch the window. The constants at namespace scope do the registering in their constructors,
// before main.
struct Pads {
    FXint pl, pr, pt, pb;
};
// The one fallback serves all four sides, and each side can be overridden alone: padLeft=5 with
// fallback 0 gives 5, 0, 0, 0. Asking for a parameter also marks it as taken, so a maker that
// skipped this call would make a line with padLeft= fail.
Pads pads(TkParams& params, FXint fallback) {
    return {params.integer("padLeft", fallback), params.integer("padRight", fallback),
            params.integer("padTop", fallback), params.integer("padBottom", fallback)};
}

FXWindow* make_slider(TkNew& n) {
    FXComposite* parent = n.composite();
    // composite() has already set n.error here, so returning null is enough to report the problem.
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    Pads p = pads(n.params, 0);
    // The target and selector stay null and 0 because `new` sets them itself once the window
    // exists.
    return tk_make<FXSlider>(n, parent, nullptr, 0, f.opts, f.x, f.y, f.w, f.h, p.pl, p.pr, p.pt, p.pb);
}

FXWindow* make_color_well(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    // A colour word, in hexadecimal ("0xff0000ff") or decimal.
    std::string word;
    // Taken as text, not through integer(): a word such as 0xff0000ff is 4278190335, above the
    // largest signed 32-bit integer.
    n.params.text("color").toUTF8String(word);
    // Base 0 lets the prefix choose the notation: 0x means hexadecimal, a leading 0 octal (010 is
    // 8), anything else decimal. When color= is left out there are no digits to read and the
    // colour is 0.
    const FXColor color = FXColor(std::strtoul(word.c_str(), nullptr, 0));
    TkFrame f = tk_frame(n.params);
    Pads p = pads(n.params, DEFAULT_WELL_PAD);
    return tk_make<FXColorWell>(n, parent, color, nullptr, 0, f.opts, f.x, f.y, f.w, f.h, p.pl, p.pr, p.pt, p.pb);
}

// One maker serves bars and books, since both constructors take the same arguments in the same
// order.
template <typename T> FXWindow* make_tab_bar(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    Pads p = pads(n.params, DEFAULT_SPACING);
    return tk_make<T>(n, parent, nullptr, 0, f.opts, f.x, f.y, f.w, f.h, p.pl, p.pr, p.pt, p.pb);
}

FXWindow* make_tab_item(TkNew& n) {
    // The cast replaces composite() because an item needs a bar, not just any container. It also
    // gives null for a null parent, so "-" on the line ends in the same error.
    auto* bar = dynamic_cast<FXTabBar*>(n.parent);
    if (!bar) {
        n.error = "a tab item's parent is a tab bar or tab book";
        return nullptr;
    }
    const FXWString text = n.params.text("text");
    TkFrame f = tk_frame(n.params);
    // tk_frame gives 0 both for a missing opts= and for an explicit opts=0, so has() tells them
    // apart: only the missing one gets the normal top tab style.
    if (!n.params.has("opts")) f.opts = TAB_TOP_NORMAL;
    Pads p = pads(n.params, DEFAULT_PAD);
    return tk_make<FXTabItem>(n, bar, text, nullptr, f.opts, f.x, f.y, f.w, f.h, p.pl, p.pr, p.pt, p.pb);
}

// Adds only the fields that fit the window's class; a window of another class leaves the map as it
// was. The lambdas keep the raw pointer and read the value when they are called, so they must not
// be run after the window is deleted.
void c46_fields(FXWindow* window, TkFieldMap& fields) {
    if (auto* s = dynamic_cast<FXSlider*>(window)) {
        fields["value"] = [s] { return FXlong(s->getValue()); };
        fields["minimum"] = [s] { return FXlong(s->getMinimum()); };
        fields["maximum"] = [s] { return FXlong(s->getMaximum()); };
        fields["increment"] = [s] { return FXlong(s->getIncrement()); };
        fields["headPos"] = [s] { return FXlong(s->getHeadPos()); };
        fields["headSize"] = [s] { return FXlong(s->getHeadSize()); };
        fields["headLow"] = [s] { return FXlong(s->headLow()); };
        fields["travel"] = [s] { return FXlong(s->headTravel()); };
        fields["repeating"] = [s] { return FXlong(s->isRepeating()); };
    }
    if (auto* w = dynamic_cast<FXColorWell*>(window)) {
        fields["rgba"] = [w] { return FXlong(w->getRGBA()); };
        fields["overWhite"] = [w] { return FXlong(w->getWellColor(0)); };
        fields["overBlack"] = [w] { return FXlong(w->getWellColor(1)); };
        fields["opaqueOnly"] = [w] { return FXlong(w->isOpaqueOnly()); };
        fields["ownsSelection"] = [w] { return FXlong(w->hasSelection()); };
        fields["dragging"] = [w] { return FXlong(w->isDragging()); };
    }
    if (auto* b = dynamic_cast<FXTabBar*>(window)) fields["current"] = [b] { return FXlong(b->getCurrent()); };
    // Tab bars and books get no pressed field; sliders, wells and tab items share this one, as the
    // flag is read through FXWindow.
    if (dynamic_cast<FXSlider*>(window) || dynamic_cast<FXColorWell*>(window) || dynamic_cast<FXTabItem*>(window))
        fields["pressed"] = [window] { return FXlong((window->getFlags() & FLAG_PRESSED) != 0); };
}

// A member taking `count` integers.
template <typename T> typename TkClassMembers<T>::Call ints(size_t count, void (*act)(T&, const std::vector<FXint>&)) {
    return [count, act](T& object, const TkCallArgs& a) -> std::string {
        std::vector<FXint> values;
        if (std::string error = a.integers(values); !error.empty()) return error;
        // The count is checked before act runs, which is what makes a[0] and a[1] valid inside it.
        // For example, setRange with the single number 5 returns "2 numbers" and leaves the slider
        // unchanged.
        if (values.size() != count) return std::to_string(count) + " numbers";
        act(object, values);
        return {};
    };
}

const TkQueryFields c46_query{c46_fields};
const TkClassMembers<FXSlider> slider_members{{
    {"setRange", ints<FXSlider>(2, [](FXSlider& s, const std::vector<FXint>& a) { s.setRange(a[0], a[1]); })},
    {"setValue", ints<FXSlider>(1, [](FXSlider& s, const std::vector<FXint>& a) { s.setValue(a[0]); })},
    {"setIncrement", ints<FXSlider>(1, [](FXSlider& s, const std::vector<FXint>& a) { s.setIncrement(a[0]); })},
    {"setTickDelta", ints<FXSlider>(1, [](FXSlider& s, const std::vector<FXint>& a) { s.setTickDelta(a[0]); })},
    {"setHeadSize", ints<FXSlider>(1, [](FXSlider& s, const std::vector<FXint>& a) { s.setHeadSize(a[0]); })},
    {"setSliderStyle",
     ints<FXSlider>(1, [](FXSlider& s, const std::vector<FXint>& a) { s.setSliderStyle(a[0]); })},
}};
const TkClassMembers<FXColorWell> well_members{{
    // A colour word in hexadecimal ("0x80ff0000") or decimal.
    {"setRGBA",
     [](FXColorWell& w, const TkCallArgs& a) -> std::string {
         if (a.size() != 1) return "one colour word";
         // Parsed from the text for the same reason as color= above: 0x80ff0000 is 2164195328, too
         // large for a signed 32-bit integer.
         w.setRGBA(FXColor(std::strtoul(a.text(0).c_str(), nullptr, 0)));
         return {};
     }},
    {"setOpaqueOnly",
     ints<FXColorWell>(1, [](FXColorWell& w, const std::vector<FXint>& a) { w.setOpaqueOnly(a[0] != 0); })},
}};
const TkClassMembers<FXTabBar> tab_bar_members{{
    {"setCurrent",
     [](FXTabBar& b, const TkCallArgs& a) -> std::string {
         std::vector<FXint> v;
         if (std::string error = a.integers(v); !error.empty()) return error;
         if (v.empty() || v.size() > 2) return "INDEX [NOTIFY]";
         // NOTIFY is off unless a second, nonzero number is given: "2" selects item 2 with false,
         // "2 1" with true.
         b.setCurrent(v[0], v.size() == 2 && v[1] != 0);
         return {};
     }},
    {"setTabStyle", ints<FXTabBar>(1, [](FXTabBar& b, const std::vector<FXint>& a) { b.setTabStyle(a[0]); })},
}};
const TkClassMembers<FXTabItem> tab_item_members{{
    {"setTabOrientation",
     ints<FXTabItem>(1, [](FXTabItem& t, const std::vector<FXint>& a) { t.setTabOrientation(a[0]); })},
}};

const TkWindowClass slider_class{"FXSlider", make_slider};
const TkWindowClass color_well_class{"FXColorWell", make_color_well};
const TkWindowClass tab_bar_class{"FXTabBar", make_tab_bar<FXTabBar>};
const TkWindowClass tab_book_class{"FXTabBook", make_tab_bar<FXTabBook>};
const TkWindowClass tab_item_class{"FXTabItem", make_tab_item};

// These names join one table shared by all classes, so opts= accepts them on a `new` line of any
// class, not only the ones made here.
const TkOptionNames c46_options{
    {"SLIDER_HORIZONTAL", SLIDER_HORIZONTAL},
    {"SLIDER_VERTICAL", SLIDER_VERTICAL},
    {"SLIDER_HEAD_UP", SLIDER_HEAD_UP},
    {"SLIDER_HEAD_DOWN", SLIDER_HEAD_DOWN},
    {"SLIDER_HEAD_INSIDE", SLIDER_HEAD_INSIDE},
    {"SLIDER_TICKS_BEFORE", SLIDER_TICKS_BEFORE},
    {"SLIDER_TICKS_AFTER", SLIDER_TICKS_AFTER},
    {"COLORWELL_OPAQUEONLY", COLORWELL_OPAQUEONLY},
    {"COLORWELL_NODIALOG", COLORWELL_NODIALOG},
    {"TABBAR_TOP", TABBAR_TOP},
    {"TABBAR_BOTTOM", TABBAR_BOTTOM},
    {"TABBAR_LEFT", TABBAR_LEFT},
    {"TABBAR_RIGHT", TABBAR_RIGHT},
    {"TAB_TOP", TAB_TOP},
    {"TAB_LEFT", TAB_LEFT},
    {"TAB_RIGHT", TAB_RIGHT},
    {"TAB_BOTTOM", TAB_BOTTOM},
    {"TAB_TOP_NORMAL", TAB_TOP_NORMAL},
    {"TAB_BOTTOM_NORMAL", TAB_BOTTOM_NORMAL},
    {"TAB_LEFT_NORMAL", TAB_LEFT_NORMAL},
    {"TAB_RIGHT_NORMAL", TAB_RIGHT_NORMAL},
};

} // namespace
