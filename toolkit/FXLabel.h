// FXLabel: a frame showing a text, an icon or both. The text is given as "label\ttip\thelp"; an '&'
// in the label marks its hot key (Alt and the character), which the label enters into the nearest
// accelerator table when it is created and takes out again when its text changes or it is
// destroyed. Pressing the hot key moves the focus to the next widget that can take it, so a label
// names the field after it. The text wraps at word boundaries to the width given (unless a one-line
// mode is set); justification and icon-position option bits place the icon and the text, and the
// placement is kept from one layout to the next paint.
//
// Where the bodies live:
//   FXLabel.cpp        construction, accessors, messages, default size and placement, persistence
//   FXLabelText.cpp    line breaking, measuring and drawing the lines of text (drawLabel)
//   FXLabelPaint.cpp   painting
#pragma once

#include <vector>

#include "toolkit/FXFrame.h"
#include "toolkit/FXRectangle.h"
#include "toolkit/FXWString.h"

class FXApp;
class FXFont;
class FXIcon;

// Justification of the contents (with both bits of a pair, icon and text go to opposite edges).
constexpr FXuint JUSTIFY_NORMAL = 0;
constexpr FXuint JUSTIFY_CENTER_X = 0;
constexpr FXuint JUSTIFY_CENTER_Y = 0;
constexpr FXuint JUSTIFY_LEFT = 0x8000;
constexpr FXuint JUSTIFY_RIGHT = 0x10000;
constexpr FXuint JUSTIFY_HZ_APART = JUSTIFY_LEFT | JUSTIFY_RIGHT;
constexpr FXuint JUSTIFY_TOP = 0x20000;
constexpr FXuint JUSTIFY_BOTTOM = 0x40000;
constexpr FXuint JUSTIFY_VT_APART = JUSTIFY_TOP | JUSTIFY_BOTTOM;
constexpr FXuint JUSTIFY_MASK = 0x78000;

// Where the icon goes relative to the text; none of them: the two overlap.
constexpr FXuint ICON_UNDER_TEXT = 0;
constexpr FXuint ICON_AFTER_TEXT = 0x80000;
constexpr FXuint ICON_BEFORE_TEXT = 0x100000;
constexpr FXuint ICON_ABOVE_TEXT = 0x200000;
constexpr FXuint ICON_BELOW_TEXT = 0x400000;
constexpr FXuint ICON_MASK = 0x780000;
constexpr FXuint LABEL_NORMAL = JUSTIFY_NORMAL | ICON_BEFORE_TEXT;

// Text modes (setTextMode).
constexpr FXuint LABEL_MULTILINE = 0;
constexpr FXuint LABEL_ONELINE = 0x1;  // no wrapping; a text wider than the room is cut
constexpr FXuint LABEL_ELLIPSIS = 0x2; // one line, a cut text ends in "..."

// Padding of labels and buttons unless given.
constexpr FXint DEFAULT_LABEL_PAD = 2;

// The label's bit: the one line was cut and "..." is drawn after it.
constexpr FXuint LABEL_CUT = 0x1;

class FXLabel : public FXFrame {
    FXDECLARE(FXLabel)
public:
    FXLabel(FXComposite* p, const FXWString& text, FXIcon* ic = nullptr, FXuint opts = LABEL_NORMAL, FXint x = 0,
            FXint y = 0, FXint w = 0, FXint h = 0, FXint pl = DEFAULT_LABEL_PAD, FXint pr = DEFAULT_LABEL_PAD,
            FXint pt = DEFAULT_LABEL_PAD, FXint pb = DEFAULT_LABEL_PAD);
    // Takes the hot key out of the accelerator table it was entered into.
    ~FXLabel() override;

    // ------------------------------------------------------------------ virtual operations added
    // Room for text in a label w pixels wide (w < 0: the current width).
    virtual FXint getTextSpaceWidth(FXint w);
    // The icon's width (check and radio buttons: their box).
    virtual FXint getIndicatorWidth();
    // Lays the text out for a label w pixels wide; the block's size into r.w and r.h.
    virtual void measureText(FXint w, FXRectangle& r);
    // Nothing when equal; a change of the ellipsis bit lays out again. No repaint.
    virtual void setTextMode(FXuint mode);
    virtual FXint getMaxDefaultWidth();
    virtual FXint getMaxDefaultHeight();
    virtual FXint getIconWidth();
    // One picture of the icon.
    virtual FXint getIconHeight();

    // ------------------------------------------------------------------ overrides
    // Enters the hot key, then creates the window, the font and the icon.
    void create() override;
    void detach() override;
    // Takes the hot key out of its table before the window goes.
    void destroy() override;
    void resize(FXint w, FXint h) override;
    void position(FXint x, FXint y, FXint w, FXint h) override;
    void recalc() override;
    // Places icon and text for the current size.
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void enable() override;
    void disable() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // ------------------------------------------------------------------ accessors
    // A new text (with its '&' mark and tip and help fields ignored) replaces the hot key.
    void setText(const FXWString& text);
    const FXWString& getText() const { return label; }
    void setIcon(FXIcon* ic);
    FXIcon* getIcon() const { return icon; }
    // A null font is refused (the label keeps its font).
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const { return textColor; }
    void setJustify(FXuint mode);
    FXuint getJustify() const { return options & JUSTIFY_MASK; }
    void setIconPosition(FXuint mode);
    FXuint getIconPosition() const { return options & ICON_MASK; }
    void setTipText(const FXWString& text) { tip = text; }
    const FXWString& getTipText() const { return tip; }
    void setHelpText(const FXWString& text) { help = text; }
    const FXWString& getHelpText() const { return help; }
    FXuint getTextMode() const { return textMode; }
    FXHotKey getHotKey() const { return hotkey; }
    FXint getHotOff() const { return hotoff; }
    const FXRectangle& getTextRect() const { return textRect; }
    const FXRectangle& getIconRect() const { return iconRect; }
    FXint getNumLines() const { return nlines; }
    FXuint getLabelFlags() const { return labelFlags; }

    // ------------------------------------------------------------------ for derived classes and
    // the theme
    // The widest line of the text wrapped at w (w -1: the width hint given at construction).
    FXint wrappedTextWidth(const FXWString& text, FXint w);
    // The height of the text wrapped at w.
    FXint wrappedTextHeight(const FXWString& text, FXint w);
    // Draws the lines of the line table, taken from text, into the block (tx, ty, tw, th); the
    // character at hotoff is underlined.
    void drawLabel(FXDC& dc, const FXRectangle& exposed, const FXWString& text, FXint hotoff, FXint tx, FXint ty,
                   FXint tw, FXint th, FXbool transparent);
    // How many of the n characters go on the first line of width w (w <= 1: only newlines break).
    static FXint findLineBreak(FXApp* app, FXFont* font, const UChar* text, FXint n, FXint w);
    // What a caption's hot key does: the first enabled, focusable widget from the caption's next
    // sibling on (looking into containers) is asked to take the focus.
    static void focusFieldAfter(FXWindow* caption, void* ptr);

    // ------------------------------------------------------------------ message handlers
    long onHotKeyPress(FXObject*, FXSelector, void*);
    long onHotKeyRelease(FXObject*, FXSelector, void*);
    long onCmdSetStringValue(FXObject*, FXSelector, void*);
    long onCmdGetStringValue(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);

protected:
    // Class factories, before load.
    FXLabel();
    // Wraps the text at w into the line table; the widest line.
    FXint wrapText(const FXWString& text, FXint w);
    // Places icon and text for the current width and height.
    void placeContents();
    // The hot key into / out of the nearest accelerator table (out only while the entry is ours).
    void enterHotKey();
    void removeHotKey();

    FXWString label;
    FXIcon* icon = nullptr;
    FXFont* font = nullptr;
    FXHotKey hotkey = 0;
    FXint hotoff = -1;
    FXColor textColor = 0;
    FXWString tip;
    FXWString help;
    FXshort textWidthHint = 1;
    FXshort textHeightHint = 1;
    std::vector<FXint> lines;
    FXint nlines = 0;
    FXint wrapWidth = 0;
    FXint maxLineWidth = 0;
    FXRectangle textRect;
    FXRectangle iconRect;
    FXuint textMode = 0;
    FXuint labelFlags = 0;
};
