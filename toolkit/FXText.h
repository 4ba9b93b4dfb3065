// FXText: the multi-line text widget, a scroll area that shows and edits a UTF-16 text. The text
// lives in a gap buffer (FXTextBuffer) that one edit core changes; the text is shown in rows (a row
// is a line, or with word wrap a piece of one broken at the application's line-break
// opportunities), of which the visible ones are kept in a table of their start positions. The
// widget keeps a cursor, an anchor and a selection that it owns as the primary selection, tells its
// target of every change, paints its rows with the selection and a blinking caret, and searches its
// text by collation and matches brackets.
//
// Soundness beyond the classic behaviour:
// - Rows are counted exactly: the row count, the row of the top position and of the cursor and the
//   visible-row table agree with the text after every edit, the empty row after a final newline
//   included, with and without word wrap.
// - Positions from callers are clamped into the text (an edit range too), never refused with a
//   crash; a text that would grow past FXTextBuffer::MAX_LENGTH is refused with a warning.
// - Changing the case of the selection selects the whole changed text even when the change
//   changes its length.
//
// Where the bodies live:
//   FXText.cpp        construction, settings, cursor and selection, words, streaming, messages
//   FXTextEdit.cpp    character and position operations, the edit core and its notices, shifting
//   FXTextRows.cpp    rows: wrapping, counting, measuring, recomputation, the visible-row table
//   FXTextView.cpp    sizes, layout, scrolling, mapping positions to points, painting, the caret
//   FXTextSearch.cpp  collation search, bracket matching
//   FXTextCommands.cpp keys and the cursor, selection and edit commands
//   FXTextBrackets.cpp bracket selection and jumps, the flash of the matching bracket
//   FXTextValues.cpp  the settings commands, the state answers to menus, shifting, tips and help
//   FXTextMouse.cpp   the mouse buttons, motion, auto-scroll and key releases
//   FXTextDnd.cpp     dragging the selection and dropping text
//   FXTextDialogs.cpp go to line, search for the selection, the search and replace dialogs
#pragma once

#include "toolkit/FXScrollArea.h"
#include "toolkit/FXTextBuffer.h"
#include "toolkit/fxfilematch.h" // FXCharset
#include "toolkit/fxsearchflags.h"

#include <unicode/uversion.h>

#include <vector>

U_NAMESPACE_BEGIN
class BreakIterator;
class CharacterIterator;
class CollationElementIterator;
class Collator;
U_NAMESPACE_END

class FXFont;
class FXDC;

// Text styles (the bits under 0x07F00000, beside frame, layout and scroll bits).
enum : FXuint {
    TEXT_READONLY = 0x00100000,
    TEXT_WORDWRAP = 0x00200000,
    TEXT_OVERSTRIKE = 0x00400000,
    TEXT_FIXEDWRAP = 0x00800000,
    TEXT_NO_TABS = 0x01000000,
    TEXT_AUTOINDENT = 0x02000000,
    TEXT_SHOWCONTROLS = 0x04000000,
    TEXT_CARET_IF_SCROLLABLE = 0x08000000,
    TEXT_NOSELECT = 0x10000000,
    TEXT_STYLE_MASK = 0x07F00000,
};

// Selection modes of extendSelection.
enum : FXint {
    SEL_CHARS = 0,
    SEL_WORDS = 1,
    SEL_LINES = 2,
};

// Character styles of painting.
enum : FXuint {
    STYLE_BLANK = 0x200,
    STYLE_SELECTED = 0x400,
    STYLE_CONTROL = 0x800,
};

class FXText : public FXScrollArea {
    FXDECLARE(FXText)
public:
    enum {
        ID_BLINK = 14,
        ID_CURSOR_TEXT_START = FXWindow::ID_LAST,
        ID_CURSOR_TEXT_END,
        ID_CURSOR_ROW_START,
        ID_CURSOR_ROW_END,
        ID_CURSOR_RIGHT,
        ID_CURSOR_LEFT,
        ID_CURSOR_UP,
        ID_CURSOR_DOWN,
        ID_CURSOR_WORD_LEFT,
        ID_CURSOR_WORD_RIGHT,
        ID_CURSOR_PAGE_DOWN,
        ID_CURSOR_PAGE_UP,
        ID_CURSOR_ROW_TO_TOP,
        ID_CURSOR_ROW_TO_BOTTOM,
        ID_CURSOR_ROW_TO_CENTER,
        ID_CURSOR_LINE_START,
        ID_CURSOR_LINE_END,
        ID_SCROLL_UP,
        ID_SCROLL_DOWN,
        ID_MARK,
        ID_EXTEND,
        ID_OVERST_STRING,
        ID_INSERT_STRING,
        ID_INSERT_NEWLINE,
        ID_INSERT_TAB,
        ID_CUT_SEL,
        ID_COPY_SEL,
        ID_PASTE_SEL,
        ID_DELETE_SEL,
        ID_SELECT_CHAR,
        ID_SELECT_WORD,
        ID_SELECT_ROW,
        ID_SELECT_ALL,
        ID_SELECT_MATCHING,
        ID_SELECT_BRACES,
        ID_SELECT_BRACKETS,
        ID_SELECT_PARENS,
        ID_SELECT_UNPAIRED,
        ID_DESELECT_ALL,
        ID_BACKSPACE,
        ID_BACKSPACE_WORD,
        ID_BACKSPACE_TO_ROW_START,
        ID_DELETE_CHAR,
        ID_DELETE_WORD,
        ID_DELETE_TO_ROW_END,
        ID_DELETE_ROW,
        ID_TOGGLE_EDITABLE,
        ID_TOGGLE_OVERSTRIKE,
        ID_CURSOR_ROW,
        ID_CURSOR_COLUMN,
        ID_WRAP_COLUMNS,
        ID_TAB_COLUMNS,
        ID_TEXT_COLOR,
        ID_BACK_COLOR,
        ID_SELTEXT_COLOR,
        ID_SELBACK_COLOR,
        ID_CURSOR_COLOR,
        ID_TOGGLE_HARD_TABS,
        ID_TOGGLE_AUTOINDENT,
        ID_REINDENT,
        ID_SHIFT_LEFT,
        ID_SHIFT_RIGHT,
        ID_SHIFT_TAB_LEFT,
        ID_SHIFT_TAB_RIGHT,
        ID_UPPER_CASE,
        ID_LOWER_CASE,
        ID_GOTO_MATCHING,
        ID_GOTO_SELECTED,
        ID_GOTO_LINE,
        ID_SEARCH_FORWARD_SEL,
        ID_SEARCH_BACKWARD_SEL,
        ID_SEARCH,
        ID_REPLACE,
        ID_GOTO_OPEN_BRACE,
        ID_GOTO_OPEN_BRACKET,
        ID_GOTO_OPEN_PAREN,
        ID_GOTO_OPEN_UNPAIRED,
        ID_GOTO_CLOSE_BRACE,
        ID_GOTO_CLOSE_BRACKET,
        ID_GOTO_CLOSE_PAREN,
        ID_GOTO_CLOSE_UNPAIRED,
        // The timer that ends the flash of a matching bracket.
        ID_FLASH,
        ID_LAST,
    };

    FXText(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = 0, FXint x = 0, FXint y = 0,
           FXint w = 0, FXint h = 0);
    // Removes the blink timer.
    ~FXText() override;

    // ---------------------------------------------------------------- text
    FXint getLength() const { return text.length(); }
    // The unit at pos; 0 outside the text.
    FXint getChar(FXint pos) const { return text.at(pos); }
    // Overwrites one unit; nothing is laid out again or sent. Nothing outside the text.
    void setChar(FXint pos, FXint ch) { text.set(pos, UChar(ch)); }
    // Replaces everything; no notice, the modified mark untouched. The new length.
    FXint setText(const FXWString& t);
    FXWString getText() const;
    // The n units from pos; the range is clamped into the text.
    void extractText(FXWString& out, FXint pos, FXint n) const;
    // Replaces del units at pos by ins; the number of units inserted (0 when a too long text was
    // refused). The range is clamped into the text. With notify the target gets SEL_REPLACED
    // {pos, del, inserted} before and SEL_CHANGED (the cursor) after.
    FXint replaceText(FXint pos, FXint del, const FXWString& ins, FXbool notify = FALSE);
    FXint insertText(FXint pos, const FXWString& ins, FXbool notify = FALSE);
    FXint appendText(const FXWString& ins, FXbool notify = FALSE);
    FXint removeText(FXint pos, FXint n, FXbool notify = FALSE);
    // Re-indents the lines of start..end by amount columns; the length of the replacement.
    FXint shiftText(FXint start, FXint end, FXint amount, FXbool notify = FALSE);
    // The selected text in capitals (upper) or small letters, selected again as a whole; TRUE
    // when there was a selection to change.
    FXbool changeCaseOfSelection(FXbool upper, FXbool notify = TRUE);
    FXbool isModified() const { return modified; }
    void setModified(FXbool mod = TRUE) { modified = mod; }

    // ---------------------------------------------------------------- positions
    FXint lineStart(FXint pos) const;
    FXint lineEnd(FXint pos) const;
    FXint lineFollowing(FXint pos) const;
    FXint nextLine(FXint pos, FXint n = 1) const;
    FXint prevLine(FXint pos, FXint n = 1) const;
    FXint rowStart(FXint pos);
    FXint rowEnd(FXint pos);
    FXint nextRow(FXint pos, FXint n = 1);
    FXint prevRow(FXint pos, FXint n = 1);
    // The start of the row after the one starting at start; length when the row runs to the end.
    FXint nextWrapStart(FXint start);
    FXint rewrapStart(FXint pos);
    // Rows starting in start..end-1, start being a row start; end may be length + 1 (the row
    // after a final newline then counts).
    FXint countRows(FXint start, FXint end);
    // Lines of start..end-1: the newlines, and one more when the range reaches past the end.
    FXint countLines(FXint start, FXint end) const;
    FXint columnCount(FXint start, FXint end) const;
    FXint charWidth(FXint pos, FXint indent) const;
    FXint runWidth(FXint pos, FXint n) const;
    FXbool isPosSelected(FXint pos) const;
    FXbool isPosVisible(FXint pos) const;
    FXint clampPos(FXint pos) const;
    FXint leftWordPos(FXint pos);
    FXint rightWordPos(FXint pos);
    FXint wordStartOf(FXint pos);
    FXint wordEndOf(FXint pos);
    // A character iterator over n units from pos (the gap moved to the end first); the caller's.
    icu::CharacterIterator* textIterator(FXint pos, FXint n);

    // ---------------------------------------------------------------- cursor and selection
    virtual void setCursorPos(FXint pos, FXbool notify = FALSE);
    FXint getCursorPos() const { return cursor; }
    void setCursorRow(FXint row, FXbool notify = FALSE);
    FXint getCursorRow() const { return cursorRow; }
    void setCursorColumn(FXint col, FXbool notify = FALSE);
    FXint getCursorColumn() const { return cursorColumn; }
    void setAnchorPos(FXint pos);
    FXint getAnchorPos() const { return anchor; }
    virtual FXbool extendSelection(FXint pos, FXint mode = SEL_CHARS, FXbool notify = FALSE);
    virtual FXbool killSelection(FXbool notify = FALSE);
    void selectAll(FXbool notify = FALSE);
    void setSelection(FXint pos, FXint n, FXbool notify = FALSE);
    FXint getSelStartPos() const { return selStart; }
    FXint getSelEndPos() const { return selEnd; }

    // ---------------------------------------------------------------- rows and view state
    FXint getNumRows() const { return rowCount; }
    FXint getTopRow() const { return topRow; }
    FXint getTopPos() const { return topPos; }
    FXint getVisibleRowCount() const { return visibleRowCount; }
    // Entry i of the visible-row table, 0..getVisibleRowCount().
    FXint getVisibleRowStart(FXint i) const;
    FXint getTextWidth() const { return textWidth; }
    FXint getTextHeight() const { return textHeight; }
    FXint positionAt(FXint x, FXint y);
    FXint xOfPosition(FXint pos);
    FXint yOfPosition(FXint pos);
    void makePositionVisible(FXint pos);
    void setTopLine(FXint pos);
    void setBottomLine(FXint pos);
    void setCenterLine(FXint pos);
    FXint getTopLine() const;
    FXint getBottomLine() const;
    FXbool isRowFullyVisible(FXint pos);
    void updateRange(FXint a, FXint b) const;
    void updateRows(FXDC& dc, FXint a, FXint b);

    // ---------------------------------------------------------------- search and brackets
    // Where the first match at or after start begins (before it, going back, with
    // SEARCH_BACKWARD; over the other end with SEARCH_WRAP); -1 when none or the pattern is empty.
    FXint searchText(const FXWString& pattern, FXint start, FXuint flags);
    FXint matchForward(FXint pos, FXint end, FXint open, FXint close, FXint level) const;
    FXint matchBackward(FXint pos, FXint begin, FXint open, FXint close, FXint level) const;
    FXint findMatchingBracket(FXint pos, FXint begin, FXint end, FXint ch, FXint level) const;
    // Shows the caret after the bracket matching the one before the cursor for matchTime
    // microseconds; a timer puts it back, and the cursor itself never moves, so edits meanwhile act
    // at the real cursor.
    void flashMatching();
    // Whether a flash is showing, and where the caret stands meanwhile.
    FXbool isFlashing() const { return flashPos >= 0; }
    FXint getFlashPos() const { return flashPos; }
    void setMatchTime(FXint us) { matchTime = us < 0 ? 0 : us; }
    FXint getMatchTime() const { return matchTime; }

    // ---------------------------------------------------------------- settings
    void setMarginTop(FXint n);
    FXint getMarginTop() const { return marginTop; }
    void setMarginBottom(FXint n);
    FXint getMarginBottom() const { return marginBottom; }
    void setMarginLeft(FXint n);
    FXint getMarginLeft() const { return marginLeft; }
    void setMarginRight(FXint n);
    FXint getMarginRight() const { return marginRight; }
    void setWrapColumns(FXint n);
    FXint getWrapColumns() const { return wrapColumns; }
    FXint getWrapWidth() const { return wrapWidth; }
    void setTabColumns(FXint n);
    FXint getTabColumns() const { return tabColumns; }
    FXint getTabWidth() const { return tabWidth; }
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const { return textColor; }
    void setSelBackColor(FXColor clr);
    FXColor getSelBackColor() const { return selbackColor; }
    void setSelTextColor(FXColor clr);
    FXColor getSelTextColor() const { return seltextColor; }
    void setCursorColor(FXColor clr);
    FXColor getCursorColor() const { return cursorColor; }
    void setHelpText(const FXWString& t) { helpText = t; }
    const FXWString& getHelpText() const { return helpText; }
    void setTipText(const FXWString& t) { tipText = t; }
    const FXWString& getTipText() const { return tipText; }
    void setTextStyle(FXuint style);
    FXuint getTextStyle() const { return options & TEXT_STYLE_MASK; }
    FXbool isEditable() const { return (options & TEXT_READONLY) == 0; }
    void setEditable(FXbool edit = TRUE);
    void setVisibleRows(FXint n);
    FXint getVisibleRows() const { return defaultRows; }
    void setVisibleColumns(FXint n);
    FXint getVisibleColumns() const { return defaultColumns; }
    const FXCharset& getDelimiters() const { return delimiters; }

    // ---------------------------------------------------------------- window operations
    void create() override;
    void detach() override;
    void resize(FXint w, FXint h) override;
    void position(FXint x, FXint y, FXint w, FXint h) override;
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    FXbool canFocus() const override;
    void setFocus() override;
    void killFocus() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void paintThemed(FXDCWindow& dc, const FXRectangle& r) override { paint(dc, r); }
    void enable() override;
    void disable() override;
    void recalc() override;
    FXint getContentWidth() override;
    FXint getContentHeight() override;
    void moveContents(FXint x, FXint y) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // ---------------------------------------------------------------- caret
    // state FLAG_CARET shows the caret, 0 hides it.
    void setCursorState(FXuint state);

    // ---------------------------------------------------------------- message handlers
    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onBlink(FXObject*, FXSelector, void*);
    long onSelectionLost(FXObject*, FXSelector, void*);
    long onCmdSetStringValue(FXObject*, FXSelector, void*);
    long onCmdGetStringValue(FXObject*, FXSelector, void*);
    long onCmdChangeCase(FXObject*, FXSelector, void*);
    long onUpdHaveSelection(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onCmdCursor(FXObject*, FXSelector, void*);
    long onCmdScroll(FXObject*, FXSelector, void*);
    long onCmdSelect(FXObject*, FXSelector, void*);
    long onCmdInsertString(FXObject*, FXSelector, void*);
    long onCmdInsertNewline(FXObject*, FXSelector, void*);
    long onCmdInsertTab(FXObject*, FXSelector, void*);
    long onCmdDeleteSel(FXObject*, FXSelector, void*);
    long onCmdDelete(FXObject*, FXSelector, void*);
    long onCmdToggle(FXObject*, FXSelector, void*);
    long onCmdOverstString(FXObject*, FXSelector, void*);
    long onCmdCutSel(FXObject*, FXSelector, void*);
    long onCmdCopySel(FXObject*, FXSelector, void*);
    long onCmdPasteSel(FXObject*, FXSelector, void*);
    long onClipboardLost(FXObject*, FXSelector, void*);
    long onClipboardRequest(FXObject*, FXSelector, void*);
    long onSelectionRequest(FXObject*, FXSelector, void*);
    // Brackets (FXTextBrackets.cpp).
    long onCmdSelectMatching(FXObject*, FXSelector, void*);
    long onCmdSelectBlock(FXObject*, FXSelector, void*);
    long onCmdGotoMatching(FXObject*, FXSelector, void*);
    long onCmdBlockStart(FXObject*, FXSelector, void*);
    long onCmdBlockEnd(FXObject*, FXSelector, void*);
    long onFlashEnd(FXObject*, FXSelector, void*);
    // Settings commands and state answers (FXTextValues.cpp).
    long onUpdToggleEditable(FXObject*, FXSelector, void*);
    long onUpdToggleOverstrike(FXObject*, FXSelector, void*);
    long onUpdToggleHardTabs(FXObject*, FXSelector, void*);
    long onUpdToggleAutoIndent(FXObject*, FXSelector, void*);
    long onCmdIntValue(FXObject*, FXSelector, void*);
    long onUpdIntValue(FXObject*, FXSelector, void*);
    long onCmdColor(FXObject*, FXSelector, void*);
    long onUpdColor(FXObject*, FXSelector, void*);
    long onCmdShiftText(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);
    // Mouse (FXTextMouse.cpp).
    // The start every button press shares; -1 when the press is the widget's to handle.
    long startPress(FXuint type, void* ptr);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMiddleBtnPress(FXObject*, FXSelector, void*);
    long onMiddleBtnRelease(FXObject*, FXSelector, void*);
    long onRightBtnPress(FXObject*, FXSelector, void*);
    long onRightBtnRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onAutoScroll(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    // Drag and drop (FXTextDnd.cpp).
    long onBeginDrag(FXObject*, FXSelector, void*);
    long onDragged(FXObject*, FXSelector, void*);
    long onEndDrag(FXObject*, FXSelector, void*);
    long onDNDEnter(FXObject*, FXSelector, void*);
    long onDNDLeave(FXObject*, FXSelector, void*);
    long onDNDMotion(FXObject*, FXSelector, void*);
    long onDNDDrop(FXObject*, FXSelector, void*);
    long onDNDRequest(FXObject*, FXSelector, void*);
    // Prompts and searches (FXTextDialogs.cpp).
    long onCmdGotoSelected(FXObject*, FXSelector, void*);
    long onCmdGotoLine(FXObject*, FXSelector, void*);
    long onCmdSearchSel(FXObject*, FXSelector, void*);
    long onCmdSearch(FXObject*, FXSelector, void*);
    long onCmdReplace(FXObject*, FXSelector, void*);

    // What the pointer does while a button is held.
    enum : FXint {
        MOUSE_NONE = 0,
        MOUSE_CHARS = 1,
        MOUSE_WORDS = 2,
        MOUSE_LINES = 3,
        MOUSE_SCROLL = 4,
        MOUSE_DRAG = 5,
        MOUSE_PASTE = 6,
        MOUSE_TRYDRAG = 7,
    };
    FXint getMouseMode() const { return mouseMode; }

    // Replaces every match of pattern by replacement, found in the text as it was before the first
    // replacement (so a replacement is never searched again): from start in the direction of
    // flags (SEARCH_BACKWARD), and round the other end up to start; matches do not overlap, the
    // earlier one found winning. The number of matches replaced; the cursor ends after the
    // replacement of the last one found.
    FXint replaceAll(const FXWString& pattern, const FXWString& replacement, FXint start, FXuint flags,
                     FXbool notify = TRUE);

    // The two drag types every text widget offers, registered by the first create.
    static FXDragType deleteType;
    static FXDragType textType;

protected:
    FXText();

    // Painting, added by this class.
    virtual void drawTextFragment(FXDC& dc, FXint x, FXint y, FXint w, FXint h, FXint pos, FXint n, FXuint style);
    virtual void drawTextRow(FXDC& dc, FXint row, FXint left, FXint right, FXint firstColumn, FXint lastColumn);
    // The edit core: no check and no notice.
    virtual FXint replace(FXint pos, FXint del, const FXWString& ins);
    virtual FXbool isCharShown(FXint ch) const;

    // Rows (FXTextRows.cpp).
    void recompute();
    // The rows starting in start..end-1 (end may be length + 1), their widest width and their
    // height.
    FXint measureRange(FXint start, FXint end, FXint& width, FXint& height);
    void fillVisibleRows(FXint from, FXint to);
    void adjustRows(FXint pos, FXint newSpan, FXint oldSpan, FXint newRows, FXint oldRows);
    FXint visibleRowOf(FXint pos, FXint from = 0) const;
    // The same in a table that the text no longer matches (during an edit): by its entries alone.
    FXint tableRowOf(FXint pos) const;
    // Whether the empty text or a text ending with a newline has its last row at length.
    FXbool hasRowAtEnd() const;
    // Whether visible row i holds text or is the row after a final newline.
    FXbool visibleRowExists(FXint i) const;
    // The line-break iterator set to the whole text; null without one.
    icu::BreakIterator* lineBreaker();
    icu::BreakIterator* wordBreaker();
    FXint wrapStartWith(icu::BreakIterator* breaker, FXint start);
    FXint fontHeight() const;
    FXint spaceWidth() const;

    // View (FXTextView.cpp).
    FXuint charStyle(FXint rowStart, FXint rowLength, FXint column) const;
    void drawContents(FXDCWindow& dc, FXint x, FXint y, FXint w, FXint h);
    void drawCursor(FXuint state);
    // Draws (FLAG_CARET) or erases (0) the caret on a drawing context.
    void paintCursor(FXDC& dc, FXuint state);
    // The caret's x and its top and bottom; FALSE when it is outside the view.
    FXbool caretGeometry(FXint& x, FXint& top, FXint& bottom);
    // The same with the caret's visible row.
    FXbool caretGeometry(FXint& x, FXint& top, FXint& bottom, FXint& row);
    void eraseCursorOverhang();
    FXint rowY(FXint visibleRow) const;

    // Search (FXTextSearch.cpp).
    void preparePattern(icu::Collator* collator, const FXWString& pattern);
    static FXint patternHash(icu::CollationElementIterator& it, FXint element);
    void releasePattern();
    // With the pattern prepared: the first match beginning at or after from, or with last >= 0
    // the last match beginning in from..last; -1 when none.
    FXint scanMatches(icu::Collator* collator, FXint from, FXint last, FXint patternLength);

    // Commands (FXTextCommands.cpp): the beep of a command that cannot act, and the mark an edit
    // by the user leaves.
    void beep() const;
    void edited();

    // Where searches from the cursor start: past the selection the cursor is in (before it going
    // back), else at the cursor.
    FXint searchStart(FXuint flags) const;
    // Selects the n units from p with the cursor at their end, both ends shown.
    void selectMatch(FXint p, FXint n);
    // The text another window (or this one) offers from the origin, up to a terminating zero;
    // FALSE when none came.
    FXbool receivedText(FXDNDOrigin origin, FXDragType type, FXWString& out);
    // A bracket jump's end: the cursor to pos (no notice) when found, else a beep.
    long jumpOrBeep(FXbool found, FXint pos);
    // Ends a flash of the matching bracket: the caret is back at the cursor.
    void endFlash();
    // The caret's position: the cursor, or the flashed bracket's during a flash.
    FXint caretPos() const { return flashPos >= 0 ? flashPos : cursor; }

    void startBlinking();
    void stopBlinking();
    void notifyTarget(FXuint type, void* data);
    FXbool hasScrollbarShown() const;

    FXTextBuffer text;
    // visibleRowCount + 1 entries.
    std::vector<FXint> visibleRows;
    FXint rowCount = 1;
    FXint visibleRowCount = 20;
    FXint topPos = 0;
    FXint keepPos = 0;
    FXint topRow = 0;
    FXint selStart = 0;
    FXint selEnd = 0;
    FXint anchor = 0;
    FXint cursor = 0;
    FXint cursorRow = 0;
    FXint cursorColumn = 0;
    FXint preferredColumn = -1;
    FXint marginTop = 2;
    FXint marginBottom = 2;
    FXint marginLeft = 3;
    FXint marginRight = 3;
    FXint wrapWidth = 80;
    FXint wrapColumns = 80;
    FXint tabWidth = 8;
    FXint tabColumns = 8;
    FXFont* font = nullptr;
    FXColor textColor = 0;
    FXColor selbackColor = 0;
    FXColor seltextColor = 0;
    FXColor cursorColor = 0xFF0000C0;
    FXTimer blinker = nullptr;
    FXint textWidth = 0;
    FXint textHeight = 0;
    FXWString clipboardText;
    FXCharset delimiters;
    FXint defaultRows = 0;
    FXint defaultColumns = 0;
    FXWString helpText;
    FXWString tipText;
    FXint matchTime = 0;
    FXint flashPos = -1;
    FXTimer flasher = nullptr;
    FXbool modified = FALSE;
    FXint mouseMode = 0;
    FXint grabX = 0;
    FXint grabY = 0;
    FXint patternCount = 0;
    std::vector<FXint> patternElements;
    std::vector<FXint> skipTable;
};
