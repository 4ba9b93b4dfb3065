// The arithmetic of the toolkit's layout managers: the packer, the horizontal frame and the matrix,
// over a plain view of the children, so that it reads the same with windows or with test stand-ins.
//
// Sums of many children and large paddings can leave 16 bits, and a share computed as
// avail * width can leave 32: every intermediate value is 64-bit, and only what is stored (a
// child's position and size, the horizontal frame's 16-bit scratch, a default size handed back)
// is clamped into the 16-bit range that window geometry is drawn with.
#pragma once

#include "toolkit/fxdefs.h"

#include <span>

// One child as a layout manager sees it.
class FXLayoutChild {
public:
    virtual ~FXLayoutChild() = default;
    // The child's layout hints (its options under mask 0xfbf).
    virtual FXuint hints() const = 0;
    virtual FXbool isShown() const = 0;
    virtual FXint x() const = 0;
    virtual FXint y() const = 0;
    virtual FXint width() const = 0;
    virtual FXint height() const = 0;
    virtual FXint defaultWidth() = 0;
    // The height the child wants when it is given that width.
    virtual FXint defaultHeight(FXint width) = 0;
    // Gives the child its place (sizes below 0 are the child's to turn into 0).
    virtual void place(FXint x, FXint y, FXint w, FXint h) = 0;
    // The horizontal frame's scratch: where its distribution pass put the child, 16 bits each.
    virtual FXshort layoutX() const = 0;
    virtual FXshort layoutWidth() const = 0;
    virtual void setLayoutSlot(FXshort x, FXshort w) = 0;
};

using FXLayoutChildren = std::span<FXLayoutChild* const>;

// The container's side of a layout: its size, frame, paddings, spacings and packing options.
struct FXLayoutBox {
    FXint width = 0;
    FXint height = 0;
    FXint border = 0;
    FXint padLeft = 0;
    FXint padRight = 0;
    FXint padTop = 0;
    FXint padBottom = 0;
    FXint hSpacing = 0;
    FXint vSpacing = 0;
    FXbool uniformWidth = FALSE;
    FXbool uniformHeight = FALSE;
};

// A value that has left the 16-bit range of window geometry takes the nearest one inside it.
FXint fxlayoutclamp(FXlong value);

// The widest (tallest at the given width) shown child, by its own size when fixed, else by its
// default size; 0 without shown children.
FXint fxmaxchildwidth(FXLayoutChildren children);
FXint fxmaxchildheight(FXLayoutChildren children, FXint width);

// The packer: each shown child in turn against a side of the space still free.
void fxpackerlayout(FXLayoutChildren children, const FXLayoutBox& box);
FXint fxpackerdefaultwidth(FXLayoutChildren children, const FXLayoutBox& box);
FXint fxpackerdefaultheight(FXLayoutChildren children, const FXLayoutBox& box, FXint width);

// The horizontal frame: one row, the room left over shared among the stretchable children in
// proportion to the widths they ask for, with the remainders handed out exactly. The
// distribution pass writes every child's layout slot.
void fxarrangehorizontally(FXLayoutChildren children, FXbool uniformWidth, FXint width, FXint leftInset,
                           FXint rightInset, FXint spacing);
void fxhframelayout(FXLayoutChildren children, const FXLayoutBox& box);
FXint fxhframedefaultwidth(FXLayoutChildren children, const FXLayoutBox& box);
// A frame still waiting for its layout distributes the width asked first; otherwise the slots
// of its last layout are used.
FXint fxhframedefaultheight(FXLayoutChildren children, const FXLayoutBox& box, FXint width, FXbool dirty);

// The matrix: a grid of num rows (or, counting columns, num columns) filled in child order, hidden
// children keeping their cells empty.
struct FXMatrixGrid {
    FXint num = 1;
    FXbool countColumns = FALSE;
    FXint rowOf(FXint index) const { return countColumns ? index / num : index % num; }
    FXint columnOf(FXint index) const { return countColumns ? index % num : index / num; }
    // The rows and columns that follow from that many children.
    FXint rows(FXint children) const { return countColumns ? (num + children - 1) / num : num; }
    FXint columns(FXint children) const { return countColumns ? num : (num + children - 1) / num; }
};
FXint fxmatrixdefaultwidth(FXLayoutChildren children, const FXLayoutBox& box, const FXMatrixGrid& grid);
FXint fxmatrixdefaultheight(FXLayoutChildren children, const FXLayoutBox& box, const FXMatrixGrid& grid,
                            FXint width);
void fxmatrixlayout(FXLayoutChildren children, const FXLayoutBox& box, const FXMatrixGrid& grid);

// The vertical frame: one column from the top down (LAYOUT_BOTTOM children from the bottom up),
// the height left over shared among the children that fill or centre vertically in proportion to
// the heights they ask for, the remainders handed out exactly in child order. A frame asked its
// height at a width of 1 or less (not laid out yet) answers 0.
void fxvframelayout(FXLayoutChildren children, const FXLayoutBox& box);
FXint fxvframedefaultwidth(FXLayoutChildren children, const FXLayoutBox& box);
FXint fxvframedefaultheight(FXLayoutChildren children, const FXLayoutBox& box, FXint width);
