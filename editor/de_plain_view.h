// The editor's plain view: the range shown as rows of 16 bytes in hexadecimal, with the shared
// cursor, typing of hex digits into the byte under the cursor (through the write gate), cursor
// keys, and Shift to mark a block. It is the view the switcher shows until the hex view with its
// text column takes its place.
#pragma once

#include "editor/FXScrollAreaLong.h"
#include "editor/de_control.h"

class FXFont;

class de_plain_view : public FXScrollAreaLong, public de_control {
    FXDECLARE_ABSTRACT(de_plain_view)
public:
    static constexpr FXint BYTES_PER_ROW = 16;

    de_plain_view(FXComposite* parent, de_control_host& host);
    ~de_plain_view() override;

    FXbool canFocus() const override { return TRUE; }
    FXint getContentWidth() override;
    FXlong getContentHeight() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    // de_control
    void refresh() override { update(); }
    void repaintAt(const de_cursor&) override { update(); }
    FXint extraWidth() override { return 40; }
    void ungrab() override;
    FXWindow* window() override { return this; }
    void repaintOwnCursor(bool) override { update(); }
    void repaintCursors(bool) override { update(); }
    void scrollToCursor(const void* reason) override;
    void getSelection(de_cursor& range) override;

    // Row height in pixels; rows of the range.
    FXint rowHeight() const { return rowHeight_; }
    FXlong rows() const;
    // The rows painted by the last paint (first, last), for the tests.
    FXlong firstPaintedRow = -1, lastPaintedRow = -1;

    long onKeyPress(FXObject*, FXSelector, void*);
    long onFocusSelf(FXObject*, FXSelector, void*);

private:
    // Moves the cursor by a step function and lets the control react.
    template <class Step>
    void moveBy(Step step, bool shift);
    void typeDigit(FXuint digit);

    FXint rowHeight_ = 16;
    FXint charWidth_ = 8;
};
