// FXMatrix: a packer that puts its children in a grid of a fixed number of rows (filled column by
// column) or, with MATRIX_COUNT_COLUMNS, of columns (filled row by row). Every column is as wide as
// its widest child and every row as high as its tallest; the space left over goes to the columns
// (rows) all of whose children carry LAYOUT_FILL_COLUMN (LAYOUT_FILL_ROW). A hidden child keeps
// its cell empty. The arrow keys move the focus one cell at a time.
#pragma once

#include "toolkit/FXPacker.h"

// Without it the matrix counts rows.
constexpr FXuint MATRIX_COUNT_COLUMNS = 0x20000;

class FXMatrix : public FXPacker {
    FXDECLARE(FXMatrix)
public:
    // The number of rows or columns a matrix counts.
    static constexpr FXint MAX_LINES = 511;

    // n is taken into 1 .. MAX_LINES.
    FXMatrix(FXComposite* p, FXint n = 1, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
             FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD, FXint pb = DEFAULT_PAD,
             FXint hs = DEFAULT_SPACING, FXint vs = DEFAULT_SPACING);

    // A grid of more than MAX_LINES rows or columns (more children than the counted lines can
    // hold) is refused with a warning, and the children stay where they are.
    void layout() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;

    // A count outside 1 .. MAX_LINES is a programming error. Each stores the count only when the
    // matrix counts that kind of line; neither asks for a layout.
    void setNumRows(FXint nr);
    void setNumColumns(FXint nc);
    // The counted number, or the number that the shown children fill.
    FXint getNumRows() const;
    FXint getNumColumns() const;
    void setMatrixStyle(FXuint style);
    FXuint getMatrixStyle() const { return options & MATRIX_COUNT_COLUMNS; }

    // Null outside the grid or past the last child.
    FXWindow* childAtRowCol(FXint r, FXint c) const;
    FXint rowOfChild(const FXWindow* child) const;
    FXint colOfChild(const FXWindow* child) const;

    long onFocusUp(FXObject*, FXSelector, void*);
    long onFocusDown(FXObject*, FXSelector, void*);
    long onFocusLeft(FXObject*, FXSelector, void*);
    long onFocusRight(FXObject*, FXSelector, void*);

protected:
    // A factory-made matrix counts one row until it is told otherwise.
    FXMatrix() = default;

    FXint num = 1;

private:
    FXMatrixGrid grid() const;
    FXint shownChildren() const;
    long moveFocusByCell(FXSelector sel, void* data, FXint dr, FXint dc);
};
