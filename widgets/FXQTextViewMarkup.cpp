// The mark-up of FXQTextView: reading tags into the plain text and its attribute runs, cutting
// the plain text into segments at the line-break opportunities, and escaping outside texts.
#include <unicode/brkiter.h>

#include <memory>
#include <set>

#include "toolkit/FXWindow.h"
#include "toolkit/fxutils.h"
#include "widgets/FXQTagTable.h"
#include "widgets/FXQTextView.h"

namespace {

constexpr UChar LINE_FEED = 0x0A;
constexpr UChar TAB = 0x09;
constexpr UChar BLANK = 0x20;
constexpr UChar LESS = 0x3C;
constexpr UChar GREATER = 0x3E;
constexpr UChar SLASH = 0x2F;

// Indents and tab points are counted in widths of "x"; larger values only push text off any
// screen, and keeping them small keeps the layout's pixel sums far from overflow.
constexpr FXint MAX_UNITS = 1000;

// The line-break iterator of the default locale, made once and re-targeted on every use (views
// are laid out on the GUI thread only). Null when ICU cannot make one.
icu::BreakIterator* lineBreaker() {
    static std::unique_ptr<icu::BreakIterator> breaker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createLineInstance(icu::Locale::getDefault(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    return breaker.get();
}

enum class Tag {
    Align,      // opens an alignment: flags |= bit
    AlignOff,   // clears the alignment
    Bold,
    BoldOff,
    Indent,
    IndentOff,
    TabPoint,
    TabPointOff,
    Tab,
    Link,
    LinkOff,
    NoWrap,
    NoWrapOff,
    HotKey,
    HotKeyOff,
    Less,
};

struct TagWord {
    const char* word;
    Tag tag;
    FXint bit;
};

const TagWord TAG_WORDS[] = {
    {"left", Tag::AlignOff, 0},      {"l", Tag::AlignOff, 0},          {"/left", Tag::AlignOff, 0},
    {"/l", Tag::AlignOff, 0},        {"center", Tag::Align, TEXTATTR_CENTER}, {"c", Tag::Align, TEXTATTR_CENTER},
    {"/center", Tag::AlignOff, 0},   {"/c", Tag::AlignOff, 0},         {"width", Tag::Align, TEXTATTR_JUSTIFY},
    {"w", Tag::Align, TEXTATTR_JUSTIFY}, {"/width", Tag::AlignOff, 0}, {"/w", Tag::AlignOff, 0},
    {"right", Tag::Align, TEXTATTR_RIGHT}, {"r", Tag::Align, TEXTATTR_RIGHT}, {"/right", Tag::AlignOff, 0},
    {"/r", Tag::AlignOff, 0},        {"bold", Tag::Bold, 0},           {"b", Tag::Bold, 0},
    {"/bold", Tag::BoldOff, 0},      {"/b", Tag::BoldOff, 0},          {"indent", Tag::Indent, 0},
    {"/indent", Tag::IndentOff, 0},  {"link", Tag::Link, 0},           {"/link", Tag::LinkOff, 0},
    {"nowrap", Tag::NoWrap, 0},      {"/nowrap", Tag::NoWrapOff, 0},   {"hotkey", Tag::HotKey, 0},
    {"/hotkey", Tag::HotKeyOff, 0},  {"tabpoint", Tag::TabPoint, 0},   {"/tabpoint", Tag::TabPointOff, 0},
    {"tab", Tag::Tab, 0},            {"lt", Tag::Less, 0},
};

const TagWord* findTagWord(const UChar* chars, FXint n) {
    for (const TagWord& t : TAG_WORDS) {
        FXint i = 0;
        while (i < n && t.word[i] && UChar(t.word[i]) == chars[i])
            ++i;
        if (i == n && !t.word[i]) return &t;
    }
    return nullptr;
}

bool startsTag(UChar c) {
    return (c >= 'a' && c <= 'z') || c == SLASH;
}

// The value of the attribute name=value in the tag's attribute text: from the character after
// the name's next character to the next blank; empty when the name is not there.
FXWString attributeValue(const FXWString& attrs, const char* name) {
    const FXWString key(name);
    const FXint at = attrs.indexOf(key);
    if (at < 0) return FXWString();
    FXint from = at + key.length() + 1;
    if (from > attrs.length()) return FXWString();
    FXint to = from;
    while (to < attrs.length() && attrs[to] != BLANK)
        ++to;
    return FXWString(attrs.tempSubString(from, to - from));
}

FXint unitsValue(const FXWString& value) {
    FXint v = FXIntVal(value, 10);
    return v < 0 ? 0 : (v > MAX_UNITS ? MAX_UNITS : v);
}

}  // namespace

FXWString escapeMarkup(const FXWString& text) {
    static const UChar lt[] = {'<', 'l', 't', '>'};
    FXWString out;
    for (FXint i = 0; i < text.length(); ++i) {
        if (text[i] == LESS)
            out.append(lt, 4);
        else
            out.append(text[i]);
    }
    return out;
}

TextAttr FXQTextView::defaultStyle() const {
    TextAttr a;
    a.flags = (options & TEXTVIEW_JUSTIFY) ? TEXTATTR_JUSTIFY : 0;
    return a;
}

void FXQTextView::registerHotKey(UChar letter) {
    FXWString mnemonic;
    mnemonic.append(UChar('&'));
    mnemonic.append(letter);
    if (hotKey) remHotKey(hotKey);
    hotKey = fxparsehotkey(mnemonic);
    if (hotKey) addHotKey(hotKey);
}

FXbool FXQTextView::setText(const FXWString& markup) {
    icu::BreakIterator* breaker = lineBreaker();
    if (!breaker) return FALSE;
    const UChar* in = markup.getBuffer();
    const FXint n = markup.length();
    FXWString out;
    attributes.clear();
    style = defaultStyle();
    attributes[0] = style;
    links.clear();

    FXint i = 0;
    while (i < n) {
        const UChar c = in[i];
        if (c != LESS || i + 1 >= n || !startsTag(in[i + 1])) {
            out.append(c);
            ++i;
            continue;
        }
        // A tag ends at its '>' on the same line, before any other '<'; a candidate that does not
        // is ordinary text, so that a stray '<' never hides what follows it.
        FXint close = -1, blank = -1;
        for (FXint j = i + 1; j < n; ++j) {
            const UChar d = in[j];
            if (d == GREATER) {
                close = j;
                break;
            }
            if (d == LESS || d == LINE_FEED) break;
            if (d == BLANK && blank < 0) blank = j;
        }
        const FXint wordEnd = blank >= 0 ? blank : close;
        // The tag table decides what is a tag; the word's effect is looked up after.
        const FXint nameLength = wordEnd - i - 1;
        const bool known = close >= 0 && isMarkupTag(reinterpret_cast<const char16_t*>(in + i + 1), nameLength);
        const TagWord* word = known ? findTagWord(in + i + 1, nameLength) : nullptr;
        if (!word) {
            out.append(c);
            ++i;
            continue;
        }
        const bool hasAttrs = blank >= 0;
        const FXWString attrs = hasAttrs ? FXWString(markup.tempSubString(blank + 1, close - blank - 1)) : FXWString();
        const FXint o = out.length();
        switch (word->tag) {
        case Tag::Less:
            // A character, not a run change: no attribute entry.
            out.append(LESS);
            i = close + 1;
            continue;
        case Tag::Align:
            style.flags |= word->bit;
            break;
        case Tag::AlignOff:
            style.flags &= ~TEXTATTR_ALIGN_MASK;
            break;
        case Tag::Bold:
            style.flags |= TEXTATTR_BOLD;
            break;
        case Tag::BoldOff:
            style.flags &= ~TEXTATTR_BOLD;
            break;
        case Tag::Indent:
            style.flags |= TEXTATTR_INDENT;
            if (hasAttrs) {
                const FXWString value = attributeValue(attrs, "value");
                style.indent = value.isEmpty() ? 4 : unitsValue(value);
            }
            break;
        case Tag::IndentOff:
            style.flags &= ~TEXTATTR_INDENT;
            break;
        case Tag::TabPoint: {
            const FXWString value = attributeValue(attrs, "value");
            if (!value.isEmpty()) style.tabPoint = unitsValue(value);
            break;
        }
        case Tag::TabPointOff:
            style.tabPoint = 8;
            break;
        case Tag::Tab:
            break;
        case Tag::Link:
            links.push_back(attributeValue(attrs, "url"));
            style.flags |= TEXTATTR_LINK | TEXTATTR_UNDERLINE;
            style.link = FXint(links.size() - 1);
            style.color = FXint(linkColor);
            break;
        case Tag::LinkOff:
            style.flags &= ~(TEXTATTR_LINK | TEXTATTR_UNDERLINE);
            style.color = -1;
            break;
        case Tag::NoWrap:
            style.flags |= TEXTATTR_NOWRAP;
            break;
        case Tag::NoWrapOff:
            style.flags &= ~TEXTATTR_NOWRAP;
            break;
        case Tag::HotKey:
            style.flags |= TEXTATTR_UNDERLINE;
            if (close + 1 < n) registerHotKey(in[close + 1]);
            break;
        case Tag::HotKeyOff:
            style.flags &= ~TEXTATTR_UNDERLINE;
            break;
        }
        attributes[o] = style;
        if (word->tag == Tag::Tab) {
            out.append(TAB);
        } else if (word->tag == Tag::Align || word->tag == Tag::AlignOff) {
            // A block tag ends the line, unless the mark-up has just ended it.
            if (i > 0 && in[i - 1] != LINE_FEED) out.append(LINE_FEED);
        }
        i = close + 1;
    }
    text = out;
    cutSegments(*breaker);
    numParagraphs = numLines;
    flags |= FLAG_RECALC;
    recalc();
    update();
    return TRUE;
}

void FXQTextView::cutSegments(icu::BreakIterator& breaker) {
    segments.clear();
    numLines = 1;
    const UChar* chars = text.getBuffer();
    breaker.setText(text);
    FXint carried = 0;
    FXint previous = breaker.first();
    for (FXint d = breaker.next(); d != icu::BreakIterator::DONE; d = breaker.next()) {
        TextSegment s;
        s.start = previous;
        s.end = d;
        s.flags = carried;
        previous = d;
        if (s.end > s.start && chars[s.end - 1] == LINE_FEED) {
            ++numLines;
            s.flags |= SEGMENT_HARDBREAK;
            --s.end;
        }
        carried = 0;
        if (s.end > s.start && chars[s.end - 1] == TAB) {
            --s.end;
            carried = SEGMENT_TAB;
        }
        if (s.end > s.start && chars[s.end - 1] == BLANK) {
            const FXint blank = s.end - 1;
            if (blank > s.start && attributes.count(blank)) {
                // A run that changes at the blank: the blank goes on its own, so that an underline
                // stops with the word. The word stays glued to its blank, and the blank carries
                // the segment's end marks.
                TextSegment word = s;
                word.end = blank;
                word.flags = (s.flags & ~SEGMENT_HARDBREAK) | SEGMENT_GLUED;
                segments.push_back(word);
                s.start = blank;
                s.flags &= SEGMENT_HARDBREAK;
            }
            s.flags |= SEGMENT_BLANK;
        }
        segments.push_back(s);
    }
}
