// The follow box and the sizer in `tk-driver run`'s class table:
//
//   new FXQFollowBox NAME PARENT [target= selector= opts= x= y= w= h=]
//       (opts: FOLLOWBOX_BEGIN, FOLLOWBOX_END, FOLLOWBOX_MOVE and the frame and layout options)
//   new FXQSizer NAME PARENT [target= selector= opts= x= y= w= h=]
//
// `call` members of the follow box: setBegin V, setEnd V, setValue V, setLengthRange LO HI.
// `query` getters: begin, end, total, minLength, maxLength, barX, barWidth, trackStart,
// trackWidth, dragPart, partAt X Y.
// `call` members of the sizer: setRange LO HI, setValue V, setLeftPattern "P", setRightPattern "P".
// `query` getters: value, leftText, rightText, lastPercent.
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "widgets/FXQFollowBox.h"
#include "widgets/FXQSizer.h"

#include <vector>

namespace {

template <class T> FXWindow* make_range_control(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    FXObject* target = n.params.object("target");
    const FXSelector selector = FXSelector(n.params.integer("selector", 0));
    TkFrame f = tk_frame(n.params);
    return tk_make<T>(n, parent, target, selector, f.opts, f.x, f.y, f.w, f.h);
}

const TkWindowClass follow_box_class{"FXQFollowBox", make_range_control<FXQFollowBox>};
const TkWindowClass sizer_class{"FXQSizer", make_range_control<FXQSizer>};
const TkOptionNames follow_box_options{
    {"FOLLOWBOX_BEGIN", FOLLOWBOX_BEGIN}, {"FOLLOWBOX_END", FOLLOWBOX_END}, {"FOLLOWBOX_MOVE", FOLLOWBOX_MOVE}};

// A member taking N numbers.
template <class T> typename TkClassMembers<T>::Call numbers(size_t n, std::function<void(T&, const std::vector<FXint>&)> f) {
    return [n, f](T& object, const TkCallArgs& a) -> std::string {
        std::vector<FXint> v;
        if (!a.integers(v).empty() || v.size() != n) return std::to_string(n) + " number(s)";
        f(object, v);
        return {};
    };
}

// A getter without arguments.
template <class T> typename TkClassMembers<T>::Query plain(std::function<TkValue(T&)> get) {
    return [get](T& object, const TkCallArgs& a, TkValue& value) -> std::string {
        if (a.size() != 0) return "no arguments";
        value = get(object);
        return {};
    };
}

using Box = FXQFollowBox;
const TkClassMembers<Box> follow_box_members{
    {
        {"setBegin", numbers<Box>(1, [](Box& b, const std::vector<FXint>& v) { b.setBegin(FXuint(v[0])); })},
        {"setEnd", numbers<Box>(1, [](Box& b, const std::vector<FXint>& v) { b.setEnd(FXuint(v[0])); })},
        {"setValue", numbers<Box>(1, [](Box& b, const std::vector<FXint>& v) { b.setValue(FXuint(v[0])); })},
        {"setLengthRange",
         numbers<Box>(2, [](Box& b, const std::vector<FXint>& v) { b.setLengthRange(FXuint(v[0]), FXuint(v[1])); })},
    },
    {
        {"begin", plain<Box>([](Box& b) { return TkValue(FXlong(b.getBegin())); })},
        {"end", plain<Box>([](Box& b) { return TkValue(FXlong(b.getEnd())); })},
        {"total", plain<Box>([](Box& b) { return TkValue(FXlong(b.getTotal())); })},
        {"minLength", plain<Box>([](Box& b) { return TkValue(FXlong(b.getMinLength())); })},
        {"maxLength", plain<Box>([](Box& b) { return TkValue(FXlong(b.getMaxLength())); })},
        {"barX", plain<Box>([](Box& b) { return TkValue(FXlong(b.getBarX())); })},
        {"barWidth", plain<Box>([](Box& b) { return TkValue(FXlong(b.getBarWidth())); })},
        {"trackStart", plain<Box>([](Box& b) { return TkValue(FXlong(b.getTrackStart())); })},
        {"trackWidth", plain<Box>([](Box& b) { return TkValue(FXlong(b.getTrackWidth())); })},
        {"dragPart", plain<Box>([](Box& b) { return TkValue(FXlong(b.getDragPart())); })},
        {"partAt", [](Box& b, const TkCallArgs& a, TkValue& value) -> std::string {
             std::vector<FXint> v;
             if (!a.integers(v).empty() || v.size() != 2) return "X Y";
             value = FXlong(b.partAt(v[0], v[1]));
             return {};
         }},
    }};

const TkClassMembers<FXQSizer> sizer_members{
    {
        {"setRange", numbers<FXQSizer>(2, [](FXQSizer& s, const std::vector<FXint>& v) {
             if (v[0] <= v[1]) s.setRange(v[0], v[1]);
         })},
        {"setValue", numbers<FXQSizer>(1, [](FXQSizer& s, const std::vector<FXint>& v) { s.setValue(v[0]); })},
        {"setLeftPattern", [](FXQSizer& s, const TkCallArgs& a) -> std::string {
             if (a.size() != 1) return "\"PATTERN\"";
             s.setLeftPattern(a.wide(0));
             return {};
         }},
        {"setRightPattern", [](FXQSizer& s, const TkCallArgs& a) -> std::string {
             if (a.size() != 1) return "\"PATTERN\"";
             s.setRightPattern(a.wide(0));
             return {};
         }},
    },
    {
        {"value", plain<FXQSizer>([](FXQSizer& s) { return TkValue(FXlong(s.getValue())); })},
        {"leftText", plain<FXQSizer>([](FXQSizer& s) { return TkValue(utf8(s.getLeftText())); })},
        {"rightText", plain<FXQSizer>([](FXQSizer& s) { return TkValue(utf8(s.getRightText())); })},
        {"lastPercent", plain<FXQSizer>([](FXQSizer& s) { return TkValue(FXlong(s.getLastPercent())); })},
    }};

} // namespace
