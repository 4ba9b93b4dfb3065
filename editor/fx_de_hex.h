// fx_de_hex: the editor's hex view. The whole range as one dump: each sector a caption row and rows
// of an offset, the bytes in hex and the same bytes as text in the chosen encoding. Rows and
// positions are computed from 64-bit content coordinates, so any range scrolls without per-sector
// state; only the cursor's sector stays in the cache, other visible sectors are read to paint.
#pragma once

#include "editor/fx_de_view.h"

class fx_de_hex : public fx_de_view {
    FXDECLARE_ABSTRACT(fx_de_hex)
public:
    fx_de_hex(FXComposite* parent, de_switcher& switcher);

    // Bytes per row for a viewport of that many whole character cells (at least 1).
    static FXint bytesPerRowFor(FXint cells);
    // Rows of one sector's block: the caption and the data rows.
    static uint64_t rowsPerBlockFor(uint32_t sectorSize, FXint bytesPerRow);

    FXint bytesPerRow() const { return perRow_; }
    uint64_t rowsPerBlock() const;

    FXint getDefaultWidth() override;
    FXint getContentWidth() override;
    FXlong getContentHeight() override;
    void layout() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;

    // fx_de_view
    void hitTest(de_cursor& position, bool& onCaption, FXint x, FXlong y) override;
    void cellPosition(FXint& x, FXlong& y, const de_cursor& position) override;
    void moveToPointer(const FXEvent& event) override;
    void lineDown() override;
    void lineUp() override;
    void stepRightKey() override;
    void stepLeftKey() override;
    void switchColumn() override;
    void backspace() override;
    void sectorEnd() override;
    void sectorStart() override;
    void pageDown() override;
    void rangeEnd() override;
    void pageUp() override;
    void rangeStart() override;
    void typeChar(uint8_t c) override;

    // de_control
    void repaintAt(const de_cursor& position) override;
    FXint extraWidth() override;
    void repaintOwnCursor(bool current) override;
    void repaintCursors(bool current) override;
    void scrollToCursor(const void* reason) override;
    // The target's sector caption on the top line, when the caption and the target's row fit in
    // the view together; else the target's row in the view's middle.
    void showTarget() override;
    void getSelection(de_cursor& range) override;

    long onMotion(FXObject*, FXSelector, void*);

    // The text cell of a byte: the character the text column shows for it through the converter
    // (none: ISO-8859-1), '.' for control bytes and for what does not convert to one printable
    // character. Only the one byte is read.
    static char16_t textCell(uint8_t byte, struct UConverter* converter);

private:
    // Moves by a step that may fail at the range's ends; notifies on success.
    template <class Step>
    void move(Step step);
    void page(bool down);
    FXint perRow_ = 16;
};

de_control* de_make_hex_view(de_switcher& switcher);
