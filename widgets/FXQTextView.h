// FXQTextView: the read-only rich-text window of the program's dialogs and wizard pages. It shows
// a text written in a small tag mark-up (alignment, bold, indents, links, no-wrap runs, hot-key
// letters, tabs and tab points), wraps it to its width at the Unicode line-break opportunities,
// scrolls it, and reports clicks on links to its target; it never acts on a link by itself.
//
// The mark-up: a tag is '<', a tag word, optionally a blank and name=value attributes, and '>'.
// Tag words: "left"/"l", "center"/"c", "width"/"w" (justified), "right"/"r" and their closing
// forms (each ends the current line), "bold"/"b", "indent" [value=N], "tabpoint" [value=N],
// "link" url=U, "nowrap", "hotkey" and their closing forms, "tab" (a tab character) and "lt" (a
// literal '<'). Anything that is not such a tag, an unknown word or a '<' without its '>' among
// them, stays in the text as typed.
//
// Texts from outside the program's own catalogue (labels, paths, names read from disks or the
// network) go into mark-up only through escapeMarkup, so that they cannot add tags.
#pragma once

#include "toolkit/FXScrollArea.h"
#include "toolkit/FXWString.h"

#include <unicode/uversion.h>

#include <map>
#include <vector>

class FXFont;
U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

// The text shown literally by an FXQTextView when placed into mark-up: every '<' becomes the
// "<lt>" tag, so no part of it can start a tag.
FXWString escapeMarkup(const FXWString& text);

// Options, above the scroll area's.
enum : FXuint {
    // The back colour is the application's base colour instead of its back colour.
    TEXTVIEW_BASECOLOR = 0x100000,
    // Text is justified unless a tag says otherwise.
    TEXTVIEW_JUSTIFY = 0x200000,
};

// Attribute flags of a run.
enum : FXint {
    TEXTATTR_RIGHT = 0x1,
    TEXTATTR_CENTER = 0x2,
    TEXTATTR_JUSTIFY = 0x4,
    // The alignment is the value under this mask: 1 right, 2 centred, 4 justified, else left.
    TEXTATTR_ALIGN_MASK = 0xf,
    TEXTATTR_BOLD = 0x20,
    TEXTATTR_UNDERLINE = 0x80,
    TEXTATTR_LINK = 0x100,
    TEXTATTR_INDENT = 0x200,
    TEXTATTR_NOWRAP = 0x400,
};

// The attributes in force from a position of the plain text on.
struct TextAttr {
    FXint flags = 0;
    FXint color = -1;      // -1: the view's text colour
    FXint backColor = -1;  // -1: the window's back colour
    FXint indent = 4;      // in widths of "x"
    FXint tabPoint = 8;    // in widths of "x"; 0: no tab stops
    FXint link = 0;        // index into the view's links
};

// Segment flags.
enum : FXint {
    SEGMENT_HARDBREAK = 0x1,  // ended with a line feed
    SEGMENT_WRAPPED = 0x2,    // the layout broke the line after it
    SEGMENT_NOBREAK = 0x4,    // no break allowed after it
    SEGMENT_BLANK = 0x8,      // ends with a blank
    SEGMENT_TAB = 0x10,       // begins at the next tab stop
    SEGMENT_GLUED = 0x20,     // a word whose blank was cut off into the next segment: no break
};

// A piece of the plain text between two line-break opportunities; its line feed and trailing tab
// are not inside.
struct TextSegment {
    FXint start = 0;
    FXint end = 0;
    FXint x = 0;
    FXint width = 0;
    FXint flags = 0;
};

// First and last segment of a laid-out line, inclusive.
struct TextLine {
    FXint first = 0;
    FXint last = 0;
};

class FXQTextView : public FXScrollArea {
    FXDECLARE(FXQTextView)
public:
    enum { ID_OPEN_LINK = FXScrollArea::ID_LAST, ID_LAST };

    FXQTextView(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = 0, FXint x = 0,
                FXint y = 0, FXint w = 0, FXint h = 0);
    // Gives up the hot key of the last hotkey tag.
    ~FXQTextView() override;

    // Replaces the whole content by the mark-up; FALSE (content unchanged) only when no line-break
    // iterator can be made.
    FXbool setText(const FXWString& markup);
    // The plain text: the mark-up with its tags removed, block tags turned into line feeds and
    // "tab" into tab characters.
    const FXWString& getText() const { return text; }
    void setTextColor(FXColor clr) { textColor = clr; }
    FXColor getTextColor() const { return textColor; }
    // Applies to links read by later setText calls.
    void setLinkColor(FXColor clr) { linkColor = clr; }
    FXColor getLinkColor() const { return linkColor; }

    // What setText and the layout produced, for the dialogs and the tests.
    const std::map<FXint, TextAttr>& getAttributes() const { return attributes; }
    const std::vector<TextSegment>& getSegments() const { return segments; }
    const std::vector<TextLine>& getLines() const { return lines; }
    const std::vector<FXWString>& getLinks() const { return links; }
    // The run in force at a position of the plain text.
    const TextAttr& runAt(FXint position) const;
    // The segment at a window point, -1 for none.
    FXint segmentAt(FXint px, FXint py) const;
    // The run of the character at a window point; null off the text.
    const TextAttr* runAtPoint(FXint px, FXint py) const;
    FXuint getHotKey() const { return hotKey; }
    FXint getTextWidth() const { return textWidth; }
    FXint getNumLines() const { return numLines; }
    FXint getNumParagraphs() const { return numParagraphs; }
    FXint getWrapWidth() const { return wrapWidth; }

    // Lays the segments out into lines at wrapWidth.
    virtual void relayout();

    void resize(FXint w, FXint h) override;
    void position(FXint x, FXint y, FXint w, FXint h) override;
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXint getContentWidth() override;
    FXint getContentHeight() override;
    FXbool canFocus() const override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    long onMotion(FXObject*, FXSelector, void*);
    long onUpdate(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onCmdOpenLink(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onHotKey(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);

protected:
    // Class factory: empty, without fonts and colours.
    FXQTextView();

    FXFont* font = nullptr;
    FXFont* boldFont = nullptr;
    FXColor textColor = 0;
    FXColor linkColor = 0xff00ff00;
    FXint textWidth = 0;
    FXint numLines = 1;
    FXint numParagraphs = 1;
    FXint wrapWidth = 0;
    FXint marginLeft = 4;
    FXint marginRight = 4;
    FXint marginTop = 4;
    FXint marginBottom = 4;
    FXWString text;
    TextAttr style;
    std::map<FXint, TextAttr> attributes;
    std::vector<TextSegment> segments;
    std::vector<TextLine> lines;
    std::vector<FXWString> links;
    FXuint hotKey = 0;

private:
    // The attribute state with which every text begins.
    TextAttr defaultStyle() const;
    void registerHotKey(UChar letter);
    // Cuts the plain text into segments at the line-break opportunities.
    void cutSegments(icu::BreakIterator& breaker);
    // Moves the segments first..last of a line to its alignment.
    void alignLine(FXint first, FXint last, FXint align, FXint blanks, FXint right);
    // Closes the line first..last: aligned (unless the last line), counted in textWidth.
    void closeLine(FXint first, FXint last, FXint blanks, FXint right, FXbool aligned);
    // The width of characters of the plain text in the run's font.
    FXint measure(FXint from, FXint to, const TextAttr& run) const;
    FXFont* fontOf(const TextAttr& run) const;
    FXColor foregroundOf(const TextAttr& run) const;
    FXColor backgroundOf(const TextAttr& run) const;
    FXint unitWidth() const;
    FXint blankWidth() const;
    FXint lineHeight() const;
};
