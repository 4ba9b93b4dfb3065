// FXTextField: the one-line text entry. A framed window holding one text, shown in one font with
// a blinking caret and a selection; it edits from the keyboard and the mouse, exchanges text
// through the primary selection and the clipboard, filters integer, real and length-limited
// input, masks passwords and reports every change to its target.
//
// Soundness beyond the classic behaviour:
// - A password field hands nothing of its text to anyone: cut and copy are refused, and what the
//   selection gets is glyphs. Every buffer the field fills with its text is wiped before it is
//   given back (fxsecret.h), whether the text is read out, replaced or the field goes.
// - A read-only field refuses every editing command, whichever message reaches it.
// - The number filters and the length limit hold for programmatic text (setText and the value
//   messages) as well as for typed and pasted text.
//
// Where the bodies live:
//   FXTextField.cpp          construction, settings, the text and caret operations, geometry,
//                            painting, persistence
//   FXTextFieldMessages.cpp  the message map: keys, mouse, timers, exchange, editing commands
#pragma once

#include "toolkit/FXFrame.h"
#include "toolkit/FXLabel.h" // the justify bits
#include "toolkit/FXTimerQueue.h"
#include "toolkit/fxsecret.h"

class FXFont;

// Text-field styles.
enum : FXuint {
    TEXTFIELD_PASSWORD = 0x800000,
    TEXTFIELD_INTEGER = 0x1000000,
    TEXTFIELD_REAL = 0x2000000,
    TEXTFIELD_READONLY = 0x4000000,
    TEXTFIELD_ENTERONLY = 0x8000000,
    TEXTFIELD_LIMITED = 0x10000000,
    TEXTFIELD_OVERSTRIKE = 0x20000000,
    TEXTFIELD_NOFOCUS = 0x40000000,
    TEXTFIELD_STATIC = 0x80000000,
    TEXTFIELD_NORMAL = 0x1000 | 0x4000, // FRAME_SUNKEN | FRAME_THICK
};

class FXTextField : public FXFrame {
    FXDECLARE(FXTextField)
public:
    enum {
        ID_BLINK = 14,
        ID_CURSOR_HOME = FXWindow::ID_LAST,
        ID_CURSOR_END,
        ID_CURSOR_RIGHT,
        ID_CURSOR_LEFT,
        ID_MARK,
        ID_EXTEND,
        ID_SELECT_ALL,
        ID_DESELECT_ALL,
        ID_CUT_SEL,
        ID_COPY_SEL,
        ID_PASTE_SEL,
        ID_DELETE_SEL,
        ID_OVERST_STRING,
        ID_INSERT_STRING,
        ID_BACKSPACE,
        ID_DELETE_CHAR,
        ID_TOGGLE_EDITABLE,
        ID_TOGGLE_OVERSTRIKE,
        ID_LAST,
    };
    static constexpr FXuint TEXTFIELD_MASK = 0x3f800000;

    // FRAME_THICK is dropped from opts: the border is one pixel or none.
    FXTextField(FXComposite* p, FXint ncols, FXObject* tgt = nullptr, FXSelector sel = 0,
                FXuint opts = TEXTFIELD_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
                FXint pl = 2, FXint pr = 2, FXint pt = 1, FXint pb = 1);
    // Stops the blink and auto-scroll timers; the text's buffers are wiped.
    ~FXTextField() override;

    // ---------------------------------------------------------------- text and caret
    // Positions are character (UTF-16 unit) indexes, clamped to 0..length.
    // Nothing when equal; a text the field's own filters refuse (limit, integer, real) is not
    // taken and answers FALSE. No message to the target.
    FXbool setText(const FXWString& text);
    // A copy that shares no buffer with the field's.
    FXWString getText() const;
    FXint getLength() const { return contents.length(); }
    void setCursorPos(FXint pos);
    FXint getCursorPos() const { return cursor; }
    void setAnchorPos(FXint pos);
    FXint getAnchorPos() const { return anchor; }
    FXbool extendSelection(FXint pos);
    FXbool selectAll();
    FXbool setSelection(FXint pos, FXint len);
    FXbool killSelection();
    FXbool isPosSelected(FXint pos) const;
    FXbool isPosVisible(FXint pos) const;
    void makePositionVisible(FXint pos);
    // The position nearest to window x; the window x of position pos's left edge.
    FXint positionAt(FXint x) const;
    FXint positionX(FXint pos) const;
    // Whether the whole text would pass the field's own filters (limit, integer, real).
    FXbool acceptsText(const UChar* text, FXint length) const;

    // ---------------------------------------------------------------- settings
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const { return textColor; }
    void setSelBackColor(FXColor clr);
    FXColor getSelBackColor() const { return selbackColor; }
    void setSelTextColor(FXColor clr);
    FXColor getSelTextColor() const { return seltextColor; }
    void setNumColumns(FXint cols);
    FXint getNumColumns() const { return columns; }
    void setHelpText(const FXWString& text) { helpText = text; }
    const FXWString& getHelpText() const { return helpText; }
    void setTipText(const FXWString& text) { tipText = text; }
    const FXWString& getTipText() const { return tipText; }
    void setEditable(FXbool edit = TRUE);
    FXbool isEditable() const { return (options & TEXTFIELD_READONLY) == 0; }
    void setTextStyle(FXuint style);
    FXuint getTextStyle() const { return options & TEXTFIELD_MASK; }
    void setJustify(FXuint mode);
    FXuint getJustify() const { return options & JUSTIFY_MASK; }
    FXint getShift() const { return shift; }
    FXbool isPassword() const { return (options & TEXTFIELD_PASSWORD) != 0; }
    // The one-character text a password field shows for each character (U+25CF).
    static const FXWString& passwordGlyph();

    // ---------------------------------------------------------------- window operations
    void create() override;
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXbool canFocus() const override { return (options & TEXTFIELD_NOFOCUS) == 0; }
    void setFocus() override;
    void killFocus() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void enable() override;
    void disable() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // ---------------------------------------------------------------- message handlers
    long onMotion(FXObject*, FXSelector, void*);
    long onAutoScroll(FXObject*, FXSelector, void*);
    long onBlink(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMiddleBtnPress(FXObject*, FXSelector, void*);
    long onMiddleBtnRelease(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onVerify(FXObject*, FXSelector, void*);
    long onSelectionLost(FXObject*, FXSelector, void*);
    long onSelectionGained(FXObject*, FXSelector, void*);
    long onSelectionRequest(FXObject*, FXSelector, void*);
    long onClipboardLost(FXObject*, FXSelector, void*);
    long onClipboardGained(FXObject*, FXSelector, void*);
    long onClipboardRequest(FXObject*, FXSelector, void*);
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onFocusSelf(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);
    long onUpdToggleEditable(FXObject*, FXSelector, void*);
    long onUpdToggleOverstrike(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdSetRealValue(FXObject*, FXSelector, void*);
    long onCmdSetStringValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetRealValue(FXObject*, FXSelector, void*);
    long onCmdGetStringValue(FXObject*, FXSelector, void*);
    long onCmdCursorHome(FXObject*, FXSelector, void*);
    long onCmdCursorEnd(FXObject*, FXSelector, void*);
    long onCmdCursorRight(FXObject*, FXSelector, void*);
    long onCmdCursorLeft(FXObject*, FXSelector, void*);
    long onCmdMark(FXObject*, FXSelector, void*);
    long onCmdExtend(FXObject*, FXSelector, void*);
    long onCmdSelectAll(FXObject*, FXSelector, void*);
    long onCmdDeselectAll(FXObject*, FXSelector, void*);
    long onCmdCutSel(FXObject*, FXSelector, void*);
    long onCmdCopySel(FXObject*, FXSelector, void*);
    long onCmdPasteSel(FXObject*, FXSelector, void*);
    long onCmdDeleteSel(FXObject*, FXSelector, void*);
    long onCmdOverstString(FXObject*, FXSelector, void*);
    long onCmdInsertString(FXObject*, FXSelector, void*);
    long onCmdBackspace(FXObject*, FXSelector, void*);
    long onCmdDelete(FXObject*, FXSelector, void*);
    long onCmdToggleEditable(FXObject*, FXSelector, void*);
    long onCmdToggleOverstrike(FXObject*, FXSelector, void*);

protected:
    // Class factories, before load.
    FXTextField();

    // Shows (FLAG_CARET) or hides (0) the caret.
    void drawCursor(FXuint state);
    void drawTextRange(FXDC& dc, FXint from, FXint to);
    // A text fragment [a, b) at the text's origin.
    void drawTextFragment(FXDC& dc, FXint x, FXint y, FXint a, FXint b);
    // Font width of the text's units [a, b), glyphs in password mode.
    FXint textWidth(FXint a, FXint b) const;
    FXint textLeft() const { return border + padleft; }
    FXint textRight() const { return width - border - padright; }
    FXint textY() const;
    // The inside of the border repainted.
    void updateInside() const;
    // The text replaced by a copy of the units (the old buffer wiped).
    void replaceContents(const UChar* units, FXint length);
    // FLAG_CHANGED and FLAG_UPDATE set; the target gets SEL_CHANGED with the text.
    void changed();
    // The target gets the message with a terminated copy of the text, wiped afterwards.
    long notifyText(FXuint type);
    // The start both button presses share: the focus, the grab and the target's offer. -1 when
    // the field goes on to handle the press, else the handler's answer.
    long beginPress(FXuint type, void* ptr);
    // A beep when the field is not editable (answers FALSE then).
    FXbool editableOrBeep();
    void startBlinking();
    void stopBlinking();
    void beep() const;
    // A proposed new text through SEL_VERIFY to the field itself; TRUE when accepted.
    FXbool verify(FXSecretString& proposed);
    // Insert (overstrike FALSE) or overstrike the units at the cursor.
    void putString(const UChar* units, FXint n, FXbool overstrike);
    // The units [st, en) taken out of the text.
    void removeRange(FXint st, FXint en);

    FXWString contents;
    FXFont* font = nullptr;
    FXColor textColor = 0;
    FXColor selbackColor = 0;
    FXColor seltextColor = 0;
    FXint cursor = 0;
    FXint anchor = 0;
    FXTimer blinker;
    FXint columns = 0;
    FXint shift = 0;
    FXWString clipboardText;
    FXWString helpText;
    FXWString tipText;
    // The auto-scroll timer while a drag selection is outside the text; one at a time.
    FXTimer scroller;
};
