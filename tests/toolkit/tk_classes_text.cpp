// Text fields and spinners in `tk-driver run`'s class table, and the lines that read and set their
// text and record what they tell their target:
//
//   new FXTextField NAME PARENT [columns=N] [opts=...] [x= y= w= h=] [padLeft= padRight= padTop=
//       padBottom=]
//   new FXSpinner NAME PARENT  the same parameters
//   fieldtext NAME        prints {"field":NAME,"text":T,"cursor":C,"anchor":A,"selected":0|1}
//                         (a spinner's field for a spinner)
//   settext NAME TEXT     setText on the field ("\s" a space); prints {"field":NAME,"taken":0|1}
//   valuetarget NAME      an object printing {"target":NAME,"sender":S,"type":"SEL_...","id":I,
//                         "text":T} for the text fields' SEL_CHANGED and SEL_COMMAND, and "value":V
//                         instead of the text for a spinner's; it answers 0 to everything
//
// `query` fields: isPosSelected POS, getText, cursor, anchor, length, selected, shift, caret (FLAG_CARET), changed
// (FLAG_CHANGED) of text fields; value, min, max, increment of spinners.
// `call` members: setText "TEXT" (and the getter getText), setCursorPos N, setSelection POS LEN, selectAll, setEditable 0|1, spinValue N,
// spinRange LO HI, spinIncrement N, spinUp, spinDown.
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXSpinner.h"
#include "toolkit/FXTextField.h"

#include <cstdint>

namespace {

struct EntryParams {
    FXint columns;
    TkFrame frame;
    FXint pl, pr, pt, pb;
};

EntryParams entry_params(TkNew& n, FXuint defaultOptions, FXint pad) {
    EntryParams p{n.params.integer("columns", 10), tk_frame(n.params), 0, 0, 0, 0};
    if (!n.params.has("opts")) p.frame.opts = defaultOptions;
    p.pl = n.params.integer("padLeft", pad);
    p.pr = n.params.integer("padRight", pad);
    p.pt = n.params.integer("padTop", pad == 2 ? 1 : pad);
    p.pb = n.params.integer("padBottom", pad == 2 ? 1 : pad);
    return p;
}

FXWindow* make_text_field(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    EntryParams p = entry_params(n, TEXTFIELD_NORMAL, 2);
    const TkFrame& f = p.frame;
    // The target and selector are set by `new` itself.
    return tk_make<FXTextField>(n, parent, p.columns, nullptr, 0, f.opts, f.x, f.y, f.w, f.h, p.pl, p.pr, p.pt,
                                p.pb);
}

FXWindow* make_spinner(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    EntryParams p = entry_params(n, SPIN_NORMAL, DEFAULT_PAD);
    const TkFrame& f = p.frame;
    return tk_make<FXSpinner>(n, parent, p.columns, nullptr, 0, f.opts, f.x, f.y, f.w, f.h, p.pl, p.pr, p.pt, p.pb);
}

// The field a line names: a text field, or a spinner's.
FXTextField* field_of(FXObject* object) {
    if (auto* spinner = dynamic_cast<FXSpinner*>(object)) return spinner->getTextField();
    return dynamic_cast<FXTextField*>(object);
}

std::string run_fieldtext(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    FXTextField* f = field_of(script.find(args[0]));
    if (!f) return "not a text field: " + args[0];
    script.print("{\"field\":" + tk_json_string(args[0]) + ",\"text\":" + tk_json_string(f->getText()) +
                 ",\"cursor\":" + std::to_string(f->getCursorPos()) + ",\"anchor\":" +
                 std::to_string(f->getAnchorPos()) + ",\"selected\":" + (f->hasSelection() ? "1" : "0") + "}");
    return {};
}

std::string run_settext(TkScript& script, const TkArgs& args) {
    if (args.size() != 2) return "wrong arguments";
    FXTextField* f = field_of(script.find(args[0]));
    if (!f) return "not a text field: " + args[0];
    std::string text;
    for (size_t i = 0; i < args[1].size(); ++i) {
        if (args[1][i] == '\\' && i + 1 < args[1].size()) {
            ++i;
            text += args[1][i] == 's' ? ' ' : args[1][i];
        } else {
            text += args[1][i];
        }
    }
    FXbool taken = f->setText(FXWString(text.c_str(), "UTF-8"));
    script.print("{\"field\":" + tk_json_string(args[0]) + ",\"taken\":" + (taken ? "1" : "0") + "}");
    return {};
}

class ValueTarget : public FXObject {
public:
    explicit ValueTarget(TkScript& script) : script_(script) {}

    long handle(FXObject* sender, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        if (type != SEL_CHANGED && type != SEL_COMMAND) return 0;
        std::string from = sender ? script_.nameOf(sender) : std::string();
        std::string line = "{\"target\":" + tk_json_string(script_.nameOf(this)) +
                           ",\"sender\":" + (from.empty() ? std::string("null") : tk_json_string(from)) +
                           ",\"type\":\"" + tk_message_name(type) + "\",\"id\":" + std::to_string(FXSELID(sel));
        if (dynamic_cast<FXSpinner*>(sender))
            line += ",\"value\":" + std::to_string(FXint(reinterpret_cast<intptr_t>(data)));
        else if (data)
            line += ",\"text\":" + tk_json_string(FXWString(static_cast<const UChar*>(data)));
        script_.print(line + "}");
        return 0;
    }

private:
    TkScript& script_;
};

std::string run_valuetarget(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    auto* target = new ValueTarget(script);
    std::string error = script.add(args[0], target);
    if (!error.empty()) delete target;
    return error;
}

void text_fields(FXWindow* window, TkFieldMap& fields) {
    if (auto* f = dynamic_cast<FXTextField*>(window)) {
        fields["cursor"] = [f] { return FXlong(f->getCursorPos()); };
        fields["anchor"] = [f] { return FXlong(f->getAnchorPos()); };
        fields["length"] = [f] { return FXlong(f->getLength()); };
        fields["selected"] = [f] { return FXlong(f->hasSelection()); };
        fields["shift"] = [f] { return FXlong(f->getShift()); };
        fields["caret"] = [f] { return FXlong((f->getFlags() & FLAG_CARET) != 0); };
        fields["changed"] = [f] { return FXlong((f->getFlags() & FLAG_CHANGED) != 0); };
    }
    if (auto* s = dynamic_cast<FXSpinner*>(window)) {
        fields["value"] = [s] { return FXlong(s->getValue()); };
        fields["min"] = [s] {
            FXint lo, hi;
            s->getRange(lo, hi);
            return FXlong(lo);
        };
        fields["max"] = [s] {
            FXint lo, hi;
            s->getRange(lo, hi);
            return FXlong(hi);
        };
        fields["increment"] = [s] { return FXlong(s->getIncrement()); };
    }
}

template <typename T> T* as(FXWindow* w, std::string& error) {
    auto* object = dynamic_cast<T*>(w);
    if (!object) error = std::string("not a ") + T::metaClass.getClassName();
    return object;
}

// A member of class T that takes `count` integers.
template <typename T> TkMember member(size_t count, void (*call)(T*, const std::vector<FXint>&)) {
    return [count, call](FXWindow* w, const std::vector<FXint>& a) -> std::string {
        std::string error;
        T* object = as<T>(w, error);
        if (!object) return error;
        if (a.size() != count) return std::to_string(count) + " arguments";
        call(object, a);
        return {};
    };
}

const TkQueryFields text_query{text_fields};
const TkMembers text_members{
    {"setCursorPos", member<FXTextField>(1, [](FXTextField* f, const std::vector<FXint>& a) { f->setCursorPos(a[0]); })},
    {"setSelection",
     member<FXTextField>(2, [](FXTextField* f, const std::vector<FXint>& a) { f->setSelection(a[0], a[1]); })},
    {"selectAll", member<FXTextField>(0, [](FXTextField* f, const std::vector<FXint>&) { f->selectAll(); })},
    {"setEditable", member<FXTextField>(1, [](FXTextField* f, const std::vector<FXint>& a) { f->setEditable(a[0]); })},
    {"spinValue", member<FXSpinner>(1, [](FXSpinner* s, const std::vector<FXint>& a) { s->setValue(a[0]); })},
    {"spinRange", member<FXSpinner>(2, [](FXSpinner* s, const std::vector<FXint>& a) { s->setRange(a[0], a[1]); })},
    {"spinIncrement", member<FXSpinner>(1, [](FXSpinner* s, const std::vector<FXint>& a) { s->setIncrement(a[0]); })},
    {"spinUp", member<FXSpinner>(0, [](FXSpinner* s, const std::vector<FXint>&) { s->increment(); })},
    {"spinDown", member<FXSpinner>(0, [](FXSpinner* s, const std::vector<FXint>&) { s->decrement(); })},
};

// setText "TEXT", getText, and isPosSelected POS as a getter with an argument.
const TkClassMembers<FXTextField> text_field_members{
    {{"setText", [](FXTextField& f, const TkCallArgs& a) -> std::string {
          if (a.size() != 1) return "one text";
          f.setText(a.wide(0));
          return {};
      }}},
    {{"getText",
      [](FXTextField& f, const TkCallArgs& a, TkValue& v) -> std::string {
          if (a.size() != 0) return "no arguments";
          std::string text;
          f.getText().toUTF8String(text);
          v = text;
          return {};
      }},
     {"isPosSelected", [](FXTextField& f, const TkCallArgs& a, TkValue& v) -> std::string {
          FXint pos;
          if (a.size() != 1 || !a.integer(0, pos)) return "one position";
          v = FXlong(f.isPosSelected(pos));
          return {};
      }}}};

const TkWindowClass text_field_class{"FXTextField", make_text_field};
const TkWindowClass spinner_class{"FXSpinner", make_spinner};
const TkScriptRegistration fieldtext_command{"fieldtext", "NAME", run_fieldtext};
const TkScriptRegistration settext_command{"settext", "NAME TEXT", run_settext};
const TkScriptRegistration valuetarget_command{"valuetarget", "NAME", run_valuetarget};

const TkOptionNames text_options{
    {"TEXTFIELD_PASSWORD", TEXTFIELD_PASSWORD},
    {"TEXTFIELD_INTEGER", TEXTFIELD_INTEGER},
    {"TEXTFIELD_REAL", TEXTFIELD_REAL},
    {"TEXTFIELD_READONLY", TEXTFIELD_READONLY},
    {"TEXTFIELD_ENTERONLY", TEXTFIELD_ENTERONLY},
    {"TEXTFIELD_LIMITED", TEXTFIELD_LIMITED},
    {"TEXTFIELD_OVERSTRIKE", TEXTFIELD_OVERSTRIKE},
    {"TEXTFIELD_NOFOCUS", TEXTFIELD_NOFOCUS},
    {"TEXTFIELD_STATIC", TEXTFIELD_STATIC},
    {"TEXTFIELD_NORMAL", TEXTFIELD_NORMAL},
    {"SPIN_NORMAL", SPIN_NORMAL},
    {"SPIN_CYCLIC", SPIN_CYCLIC},
    {"SPIN_NOTEXT", SPIN_NOTEXT},
    {"SPIN_NOMAX", SPIN_NOMAX},
    {"SPIN_NOMIN", SPIN_NOMIN},
    {"SPIN_PLAIN_DIGITS", SPIN_PLAIN_DIGITS},
};

} // namespace
