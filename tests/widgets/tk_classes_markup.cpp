// The mark-up text view in `tk-driver run`'s class table, and the lines that give it its text and
// show how it laid the text out:
//
//   new FXQTextView NAME PARENT [opts=...] [x= y= w= h=] [target=NAME selector=N]
//   markupfill NAME "PATTERN" "OUTSIDE"
//                                 setText with the pattern's "{}" replaced by the outside text as
//                                 escapeMarkup makes it; prints {"view":NAME,"taken":0|1,"text":PLAIN}
//   markuplines NAME              prints {"view":NAME,"lines":[TEXT,...],"x":[X,...]}: the text of
//                                 each laid-out line and the x of its first segment
//
// In the quoted texts of markupfill "\n" stands for a line feed, "\t" for a tab, "\s" for a blank
// (the script joins words with one blank) and "\\" for a backslash.
//
// `call` members: setText "MARKUP", setTextColor N, setLinkColor N. `query` getters: getText (the
// plain text), numLines, numParagraphs, textWidth, wrapWidth, hotKey, links, link I (a URL).
// Link clicks reach the target as SEL_COMMAND with the URL: `valuetarget` prints them.
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_query.h"
#include "widgets/FXQTextView.h"

namespace {

FXWindow* make_text_view(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    const TkFrame f = tk_frame(n.params);
    return tk_make<FXQTextView>(n, parent, nullptr, 0, f.opts, f.x, f.y, f.w, f.h);
}

const TkWindowClass text_view_class{"FXQTextView", make_text_view};
const TkOptionNames text_view_options{{"TEXTVIEW_BASECOLOR", TEXTVIEW_BASECOLOR},
                                      {"TEXTVIEW_JUSTIFY", TEXTVIEW_JUSTIFY}};

FXWString unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 's' ? ' ' : c;
    }
    return FXWString(icu::UnicodeString::fromUTF8(out));
}

std::string view_of(TkScript& script, const TkArgs& args, FXQTextView*& view) {
    if (args.empty()) return "wrong arguments";
    view = dynamic_cast<FXQTextView*>(script.find(args[0]));
    return view ? std::string() : "not a mark-up text view: " + args[0];
}

std::string set_markup(TkScript& script, const std::string& name, FXQTextView* view, const FXWString& markup) {
    const FXbool taken = view->setText(markup);
    script.print("{\"view\":" + tk_json_string(name) + ",\"taken\":" + (taken ? "1" : "0") +
                 ",\"text\":" + tk_json_string(view->getText()) + "}");
    return {};
}

std::string run_markupfill(TkScript& script, const TkArgs& args) {
    FXQTextView* view = nullptr;
    if (std::string error = view_of(script, args, view); !error.empty()) return error;
    size_t index = 1;
    std::string pattern, outside;
    if (!tk_quoted_text(args, index, pattern) || !tk_quoted_text(args, index, outside))
        return "the pattern and the outside text must be quoted";
    if (index != args.size()) return "wrong arguments";
    FXWString markup = unescaped(pattern);
    const FXint at = markup.indexOf(FXWString("{}"));
    if (at < 0) return "the pattern has no {}";
    markup.replace(at, 2, escapeMarkup(unescaped(outside)));
    return set_markup(script, args[0], view, markup);
}

std::string run_markuplines(TkScript& script, const TkArgs& args) {
    FXQTextView* view = nullptr;
    if (std::string error = view_of(script, args, view); !error.empty()) return error;
    if (args.size() != 1) return "wrong arguments";
    std::string texts, xs;
    for (const TextLine& l : view->getLines()) {
        const TextSegment& a = view->getSegments()[size_t(l.first)];
        const TextSegment& b = view->getSegments()[size_t(l.last)];
        texts += (texts.empty() ? "" : ",") +
                 tk_json_string(FXWString(view->getText().tempSubString(a.start, b.end - a.start)));
        xs += (xs.empty() ? "" : ",") + std::to_string(a.x);
    }
    script.print("{\"view\":" + tk_json_string(args[0]) + ",\"lines\":[" + texts + "],\"x\":[" + xs + "]}");
    return {};
}

const TkScriptRegistration markupfill_command{"markupfill", "NAME \"PATTERN\" \"OUTSIDE\"", run_markupfill};
const TkScriptRegistration markuplines_command{"markuplines", "NAME", run_markuplines};

// A getter of one number of the view.
std::pair<const char*, TkClassMembers<FXQTextView>::Query> number(const char* name, FXint (FXQTextView::*get)() const) {
    return {name, [get](FXQTextView& v, const TkCallArgs& a, TkValue& value) -> std::string {
                if (a.size() != 0) return "no arguments";
                value = FXlong((v.*get)());
                return {};
            }};
}

const TkClassMembers<FXQTextView> text_view_members{
    {{"setText",
      [](FXQTextView& v, const TkCallArgs& a) -> std::string {
          if (a.size() != 1) return "one text";
          return v.setText(a.wide(0)) ? std::string() : std::string("not taken");
      }},
     {"setTextColor",
      [](FXQTextView& v, const TkCallArgs& a) -> std::string {
          FXint c;
          if (a.size() != 1 || !a.integer(0, c)) return "one colour";
          v.setTextColor(FXColor(c));
          return {};
      }},
     {"setLinkColor",
      [](FXQTextView& v, const TkCallArgs& a) -> std::string {
          FXint c;
          if (a.size() != 1 || !a.integer(0, c)) return "one colour";
          v.setLinkColor(FXColor(c));
          return {};
      }}},
    {{"getText",
      [](FXQTextView& v, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          value = utf8(v.getText());
          return {};
      }},
     number("numLines", &FXQTextView::getNumLines),
     number("numParagraphs", &FXQTextView::getNumParagraphs),
     number("textWidth", &FXQTextView::getTextWidth),
     number("wrapWidth", &FXQTextView::getWrapWidth),
     {"hotKey",
      [](FXQTextView& v, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          value = FXlong(v.getHotKey());
          return {};
      }},
     {"active",
      [](FXQTextView& v, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          value = FXlong((v.getFlags() & FLAG_ACTIVE) ? 1 : 0);
          return {};
      }},
     {"links",
      [](FXQTextView& v, const TkCallArgs& a, TkValue& value) -> std::string {
          if (a.size() != 0) return "no arguments";
          value = FXlong(v.getLinks().size());
          return {};
      }},
     {"link", [](FXQTextView& v, const TkCallArgs& a, TkValue& value) -> std::string {
          FXint i;
          if (a.size() != 1 || !a.integer(0, i)) return "one index";
          if (i < 0 || size_t(i) >= v.getLinks().size()) return "no such link";
          value = utf8(v.getLinks()[size_t(i)]);
          return {};
      }}}};

}  // namespace
