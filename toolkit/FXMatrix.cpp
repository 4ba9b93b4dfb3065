/*
 * Arranges children in a grid in which either the columns or the rows are fixed at `num`, while
 * the other count follows from the number of children. Placement and default sizes come from
 * shared layout functions, fed with a grid description made afresh from `num` and the options.
 * Focus movement uses the same numbering: a child's index becomes a row and column, and each step
 * turns the new cell back into a child.
 */
#include "toolkit/FXMatrix.h"

#include "toolkit/fxlayoutwindows.h"
#include "toolkit/fxutils.h"

#include <algorithm>

FXDEFMAP(FXMatrix) FXMatrixMap[] = {
    FXMAPFUNC(SEL_FOCUS_UP, 0, FXMatrix::onFocusUp),
    FXMAPFUNC(SEL_FOCUS_DOWN, 0, FXMatrix::onFocusDown),
    FXMAPFUNC(SEL_FOCUS_LEFT, 0, FXMatrix::onFocusLeft),
    FXMAPFUNC(SEL_FOCUS_RIGHT, 0, FXMatrix::onFocusRight),
};
FXIMPLEMENT(FXMatrix, FXPacker, FXMatrixMap, ARRAYNUMBER(FXMatrixMap))

FXMatrix::FXMatrix(FXComposite* p, FXint n, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr,
                   FXint pt, FXint pb, FXint hs, FXint vs)
    : FXPacker(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs), num(std::clamp(n, 1, MAX_LINES)) {}

FXMatrixGrid FXMatrix::grid() const {
    return FXMatrixGrid{num, (options & MATRIX_COUNT_COLUMNS) != 0};
}

void FXMatrix::layout() {
    FXMatrixGrid g = grid();
    FXint n = numChildren();
    // The dimension that is not fixed grows with the children, so it is checked here; the
    // constructor clamps only the fixed one.
    FXint lines = g.countColumns ? g.rows(n) : g.columns(n);
    // Too many lines gives a warning and leaves the children where they are. The dirty flag is
    // cleared in both cases.
    if (lines > MAX_LINES) {
        fxwarning("%s::layout: %d children make %d %s; a matrix holds at most %d.\n", getClassName(), n, lines,
                  g.countColumns ? "rows" : "columns", MAX_LINES);
    } else {
        FXWindowLayoutView view(this);
        fxmatrixlayout(view.children(), layoutBox(), g);
    }
    flags &= ~FLAG_DIRTY;
}

FXint FXMatrix::getDefaultWidth() {
    FXWindowLayoutView view(this);
    return fxmatrixdefaultwidth(view.children(), layoutBox(), grid());
}

FXint FXMatrix::getDefaultHeight(FXint w) {
    FXWindowLayoutView view(this);
    return fxmatrixdefaultheight(view.children(), layoutBox(), grid(), w);
}

void FXMatrix::setNumRows(FXint nr) {
    if (nr < 1 || nr > MAX_LINES) fxerror("%s::setNumRows: bad number of rows specified.\n", getClassName());
    // Takes effect only when rows are the fixed dimension; otherwise the row count follows from
    // the children and `num` means columns.
    if (!(options & MATRIX_COUNT_COLUMNS)) num = nr;
}

void FXMatrix::setNumColumns(FXint nc) {
    if (nc < 1 || nc > MAX_LINES) fxerror("%s::setNumColumns: bad number of columns specified.\n", getClassName());
    if (options & MATRIX_COUNT_COLUMNS) num = nc;
}

FXint FXMatrix::shownChildren() const {
    FXint s = 0;
    for (FXWindow* child = first; child; child = child->getNext())
        if (child->shown()) ++s;
    return s;
}

FXint FXMatrix::getNumRows() const {
    // Rounds up over the shown children: 7 of them in 3 columns give (3 + 7 - 1) / 3 = 3 rows, and
    // none give 0.
    return (options & MATRIX_COUNT_COLUMNS) ? (num + shownChildren() - 1) / num : num;
}

FXint FXMatrix::getNumColumns() const {
    return (options & MATRIX_COUNT_COLUMNS) ? num : (num + shownChildren() - 1) / num;
}

void FXMatrix::setMatrixStyle(FXuint style) {
    // Only the row-or-column bit is taken from style. `num` keeps its value and changes meaning,
    // so 3 columns become 3 rows.
    FXuint changed = (options & ~MATRIX_COUNT_COLUMNS) | (style & MATRIX_COUNT_COLUMNS);
    if (changed == options) return;
    options = changed;
    recalc();
    update();
}

FXWindow* FXMatrix::childAtRowCol(FXint r, FXint c) const {
    FXbool countColumns = (options & MATRIX_COUNT_COLUMNS) != 0;
    FXint counted = countColumns ? c : r;
    // Without this test column 3 of a 3-column matrix would give index 3, which is the first cell
    // of the next row.
    if (counted < 0 || counted >= num) return nullptr;
    // Computed in 64 bits so that a large row or column cannot overflow. With 3 columns, row 2 and
    // column 1 give index 7.
    FXlong index = countColumns ? FXlong(r) * num + c : FXlong(c) * num + r;
    if (index < 0 || index >= numChildren()) return nullptr;
    return childAtIndex(FXint(index));
}

FXint FXMatrix::rowOfChild(const FXWindow* child) const {
    FXint index = indexOfChild(child);
    if (index < 0) return -1;
    return grid().rowOf(index);
}

FXint FXMatrix::colOfChild(const FXWindow* child) const {
    FXint index = indexOfChild(child);
    if (index < 0) return -1;
    return grid().columnOf(index);
}

long FXMatrix::moveFocusByCell(FXSelector sel, void* data, FXint dr, FXint dc) {
    // With no focused child there is no cell to start from, so the children are offered focus in
    // order, forwards for down and right, backwards for up and left.
    if (!focus) return offerFocusInOrder(sel, data, dr > 0 || dc > 0);
    FXint r = rowOfChild(focus);
    FXint c = colOfChild(focus);
    for (;;) {
        r += dr;
        c += dc;
        FXWindow* child = childAtRowCol(r, c);
        // Every step moves towards an edge, so the loop ends here at the latest. Returning 0
        // leaves the message unhandled; in 3 columns with 7 children, going down from index 5
        // reaches 8 and stops.
        if (!child) return 0;
        // Hidden and unfocusable cells are stepped over.
        if (offerFocus(child, this, this, sel, data)) return 1;
    }
}

long FXMatrix::onFocusUp(FXObject*, FXSelector sel, void* data) {
    return moveFocusByCell(sel, data, -1, 0);
}

long FXMatrix::onFocusDown(FXObject*, FXSelector sel, void* data) {
    return moveFocusByCell(sel, data, 1, 0);
}

long FXMatrix::onFocusLeft(FXObject*, FXSelector sel, void* data) {
    return moveFocusByCell(sel, data, 0, -1);
}

long FXMatrix::onFocusRight(FXObject*, FXSelector sel, void* data) {
    return moveFocusByCell(sel, data, 0, 1);
}
