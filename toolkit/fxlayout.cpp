/*
 * Computes default sizes and child positions for four layout managers: packer, horizontal frame,
 * matrix and vertical frame. Each has functions that add up what the shown children ask for, and a
 * layout function that divides the given box among them and places them. The functions keep no
 * state of their own; only the horizontal frame leaves results in the children's layout slots,
 * which its layout and default-height functions then read. Sums run in a wide integer and are
 * clamped when they are handed to a child or returned. Hints are tested in order of precedence, so
 * the order of the conditions matters.
 */
#include "toolkit/fxlayout.h"

#include <algorithm>
#include <vector>

namespace {

using Wide = FXlong;

// The layout hints as these managers read them (the window's own names live with the window).
namespace hint {
constexpr FXuint SIDE_BOTTOM = 0x1; // also the matrix's stretch-column bit
constexpr FXuint SIDE_LEFT = 0x2;   // also the matrix's stretch-row bit
constexpr FXuint RIGHT = 0x4;
constexpr FXuint CENTER_X = 0x8;
// Equals RIGHT and CENTER_X together, so it has to be tested with has() or before those two bits.
constexpr FXuint FIX_X = 0xc;
constexpr FXuint BOTTOM = 0x10;
constexpr FXuint CENTER_Y = 0x20;
// Equals BOTTOM and CENTER_Y together, with the same consequence.
constexpr FXuint FIX_Y = 0x30;
constexpr FXuint IGNORE_WIDTH = 0x80;
constexpr FXuint FIX_WIDTH = 0x100;
constexpr FXuint FIX_HEIGHT = 0x200;
constexpr FXuint FILL_X = 0x400;
constexpr FXuint FILL_Y = 0x800;
constexpr FXuint STRETCH_COLUMN = 0x1;
constexpr FXuint STRETCH_ROW = 0x2;
} // namespace hint

// True only when all the bits are set. A plain h & FIX_X would also be true for a child that is
// merely right-aligned.
bool has(FXuint hints, FXuint bits) {
    return (hints & bits) == bits;
}

// Clamping waits until this point, so positions may run past the 16-bit range while they are being
// worked out.
void place(FXLayoutChild* child, Wide x, Wide y, Wide w, Wide h) {
    child->place(fxlayoutclamp(x), fxlayoutclamp(y), fxlayoutclamp(w), fxlayoutclamp(h));
}

// Room shared among stretchable items in proportion to the sizes they ask for (or evenly when
// they all ask for nothing); the remainders of the divisions are collected and handed out one
// pixel at a time, so the shares add up to the room exactly.
class ShareOut {
public:
    // Make one object per pass and call next() once per stretchable item. The shares fill the room
    // only if the sizes passed to next() are those that made up sumAsked.
    ShareOut(Wide room, Wide sumAsked, Wide count) : room_(room), sum_(sumAsked), count_(count) {}
    Wide next(Wide asked) {
        Wide numerator = sum_ > 0 ? room_ * asked : room_;
        Wide divisor = sum_ > 0 ? sum_ : count_;
        if (divisor == 0) return 0; // no stretchable item asks for a share
        Wide share = numerator / divisor;
        // Room 100 for three items asking 10 each: 1000 / 30 is 33 with remainder 10. The carry
        // reaches 10, 20 and then 30, so the shares are 33, 33 and 34.
        carry_ += numerator % divisor;
        if (carry_ >= divisor) {
            carry_ -= divisor;
            share += 1;
        }
        return share;
    }

private:
    Wide room_;
    Wide sum_;
    Wide count_;
    Wide carry_ = 0;
};

// Width of a child for a default-size sum: fixed, uniform, ignored or its default.
Wide summed_width(FXLayoutChild* child, const FXLayoutBox& box, Wide mw) {
    FXuint h = child->hints();
    // A fixed width wins over the uniform one, and the uniform one over IGNORE_WIDTH, which makes
    // the child claim nothing.
    if (h & hint::FIX_WIDTH) return child->width();
    if (box.uniformWidth) return mw;
    if (h & hint::IGNORE_WIDTH) return 0;
    return child->defaultWidth();
}

// Height of a child for a default-size sum at the inner width iw.
Wide summed_height(FXLayoutChild* child, const FXLayoutBox& box, Wide mh, FXint iw) {
    if (child->hints() & hint::FIX_HEIGHT) return child->height();
    if (box.uniformHeight) return mh;
    return child->defaultHeight(iw);
}

Wide frame_width(const FXLayoutBox& box) {
    return Wide(box.padLeft) + box.padRight + 2 * Wide(box.border);
}

Wide frame_height(const FXLayoutBox& box) {
    return Wide(box.padTop) + box.padBottom + 2 * Wide(box.border);
}

Wide uniform_width(FXLayoutChildren children, const FXLayoutBox& box) {
    // The 0 is a filler that callers read only when the option is on; without the option no child
    // is asked for its size here.
    return box.uniformWidth ? fxmaxchildwidth(children) : 0;
}

Wide uniform_height(FXLayoutChildren children, const FXLayoutBox& box, Wide width) {
    return box.uniformHeight ? fxmaxchildheight(children, fxlayoutclamp(width)) : 0;
}

} // namespace

// Keeps values in the signed 16-bit range, which the casts to FXshort for the layout slots depend
// on: 40000 becomes 32767.
FXint fxlayoutclamp(FXlong value) {
    return FXint(std::clamp<FXlong>(value, -32768, 32767));
}

// A child with FIX_WIDTH counts with its current width instead of its default. Hidden children are
// left out, and an empty list gives 0.
FXint fxmaxchildwidth(FXLayoutChildren children) {
    Wide most = 0;
    for (FXLayoutChild* child : children)
        if (child->isShown())
            most = std::max<Wide>(most, (child->hints() & hint::FIX_WIDTH) ? child->width() : child->defaultWidth());
    return fxlayoutclamp(most);
}

FXint fxmaxchildheight(FXLayoutChildren children, FXint width) {
    Wide most = 0;
    for (FXLayoutChild* child : children)
        if (child->isShown())
            most = std::max<Wide>(most, (child->hints() & hint::FIX_HEIGHT) ? child->height()
                                                                           : child->defaultHeight(width));
    return fxlayoutclamp(most);
}

// ------------------------------------------------------------------------------------------ packer

void fxpackerlayout(FXLayoutChildren children, const FXLayoutBox& box) {
    // These four edges bound the cavity still free. Each child packed against a side moves that
    // side inwards, so the order of the children decides the result.
    Wide left = Wide(box.border) + box.padLeft;
    Wide right = Wide(box.width) - box.border - box.padRight;
    Wide top = Wide(box.border) + box.padTop;
    Wide bottom = Wide(box.height) - box.border - box.padBottom;
    Wide mw = uniform_width(children, box);
    // Asked at the full inner width, before any child has narrowed the cavity.
    Wide mh = uniform_height(children, box, right - left);
    for (FXLayoutChild* child : children) {
        if (!child->isShown()) continue;
        FXuint h = child->hints();
        Wide x = child->x();
        Wide y = child->y();
        // Filling means the width of the cavity that is left now, not of the whole box.
        Wide w = (h & hint::FIX_WIDTH) ? child->width()
                 : box.uniformWidth    ? mw
                 : (h & hint::FILL_X)  ? right - left
                                       : child->defaultWidth();
        // The width has to be settled first, because a child's default height may depend on it.
        Wide ht = (h & hint::FIX_HEIGHT) ? child->height()
                  : box.uniformHeight    ? mh
                  : (h & hint::FILL_Y)   ? bottom - top
                                         : child->defaultHeight(fxlayoutclamp(w));
        // The two lowest bits name the side: 0 top, 1 bottom, 2 left, 3 right. This bit picks the
        // axis and SIDE_BOTTOM the far end of it.
        if (h & hint::SIDE_LEFT) {
            // Against the left or right side.
            if (!has(h, hint::FIX_Y)) {
                y = (h & hint::CENTER_Y) ? top + (bottom - top - ht) / 2 : (h & hint::BOTTOM) ? bottom - ht : top;
            }
            if (!has(h, hint::FIX_X)) {
                if (h & hint::CENTER_X) {
                    // A centred child, like one with a fixed x, takes nothing off the cavity, so
                    // later children may be given the same area.
                    x = left + (right - left - w) / 2;
                } else if (h & hint::SIDE_BOTTOM) {
                    x = right - w;
                    // With right at 200, a child 50 wide and spacing 4, the child sits at 150 and
                    // the next one has room up to 146.
                    right -= w + box.hSpacing;
                } else {
                    x = left;
                    left += w + box.hSpacing;
                }
            }
        } else {
            // Against the top or bottom side.
            if (!has(h, hint::FIX_X)) {
                x = (h & hint::CENTER_X) ? left + (right - left - w) / 2 : (h & hint::RIGHT) ? right - w : left;
            }
            if (!has(h, hint::FIX_Y)) {
                if (h & hint::CENTER_Y) {
                    // As on the other axis, centring leaves top and bottom where they were.
                    y = top + (bottom - top - ht) / 2;
                } else if (h & hint::SIDE_BOTTOM) {
                    y = bottom - ht;
                    bottom -= ht + box.vSpacing;
                } else {
                    y = top;
                    top += ht + box.vSpacing;
                }
            }
        }
        place(child, x, y, w, ht);
    }
}

FXint fxpackerdefaultwidth(FXLayoutChildren children, const FXLayoutBox& box) {
    Wide mw = uniform_width(children, box);
    Wide wcum = 0, wmax = 0;
    // From the last child: a child packed early on a side adds its width to all packed after it.
    for (size_t i = children.size(); i-- > 0;) {
        FXLayoutChild* child = children[i];
        if (!child->isShown()) continue;
        FXuint h = child->hints();
        Wide w = summed_width(child, box, mw);
        if (has(h, hint::FIX_X)) {
            // A child with a fixed x only needs the box to reach its right edge; it competes with
            // the packed width instead of adding to it.
            wmax = std::max(wmax, child->x() + w);
        } else if (h & hint::SIDE_LEFT) {
            wcum += w;
            // The last child in the list has nothing packed after it and so adds no spacing.
            if (i + 1 < children.size()) wcum += box.hSpacing;
        } else {
            // A child at the top or bottom spans whatever is packed after it, so the wider of the
            // two counts. A left child of 50 followed by a top child of 80 with spacing 4 gives
            // 80, then 80 + 50 + 4 = 134.
            wcum = std::max(wcum, w);
        }
    }
    return fxlayoutclamp(std::max(wmax, wcum) + frame_width(box));
}

FXint fxpackerdefaultheight(FXLayoutChildren children, const FXLayoutBox& box, FXint width) {
    // All children are asked for their height at this full inner width, including those that side
    // children will narrow in the layout.
    FXint iw = fxlayoutclamp(Wide(width) - frame_width(box));
    Wide mh = uniform_height(children, box, iw);
    Wide hcum = 0, hmax = 0;
    for (size_t i = children.size(); i-- > 0;) {
        FXLayoutChild* child = children[i];
        if (!child->isShown()) continue;
        FXuint h = child->hints();
        Wide ht = summed_height(child, box, mh, iw);
        if (has(h, hint::FIX_Y)) {
            hmax = std::max(hmax, child->y() + ht);
        } else if (!(h & hint::SIDE_LEFT)) {
            // The mirror of the width sum: here top and bottom children add up, and side children
            // only raise the maximum.
            hcum += ht;
            if (i + 1 < children.size()) hcum += box.vSpacing;
        } else {
            hcum = std::max(hcum, ht);
        }
    }
    return fxlayoutclamp(std::max(hmax, hcum) + frame_height(box));
}

// ------------------------------------------------------------------------------- horizontal frame

void fxarrangehorizontally(FXLayoutChildren children, FXbool uniformWidth, FXint width, FXint leftInset,
                           FXint rightInset, FXint spacing) {
    // Works out only x and width and stores them in the layout slots without moving a child. That
    // lets the default height be computed from the widths the children would get. The first pass
    // measures, the second hands out the room.
    Wide leftEdge = leftInset;
    Wide rightEdge = Wide(width) - rightInset;
    Wide iw = rightEdge - leftEdge;
    // Becomes the room for stretchable children, once the other widths and the spacing are taken
    // off.
    Wide avail = iw;
    Wide mw = uniformWidth ? fxmaxchildwidth(children) : 0;
    std::vector<Wide> wanted(children.size(), 0);
    Wide n = 0, nstretch = 0, sumstretch = 0;
    auto stretchable = [](FXuint h) {
        // A centred child takes a share even with a fixed width, as empty room around it. FIX_X
        // contains the CENTER_X bit, so such children must be sorted out before this test.
        return (h & hint::CENTER_X) || ((h & hint::FILL_X) && !(h & hint::FIX_WIDTH));
    };
    for (size_t i = 0; i < children.size(); ++i) {
        FXLayoutChild* child = children[i];
        FXuint h = child->hints();
        if (!child->isShown() || has(h, hint::FIX_X)) continue;
        // Only a default width is limited to the inner width; fixed and uniform widths are taken
        // as they are.
        Wide w = (h & hint::FIX_WIDTH) ? child->width()
                 : uniformWidth        ? mw
                                       : std::min<Wide>(child->defaultWidth(), iw);
        // Kept for the second pass, so that the shares are worked out from the same widths that
        // were summed here.
        wanted[i] = w;
        child->setLayoutSlot(child->layoutX(), FXshort(fxlayoutclamp(w)));
        if (stretchable(h)) {
            nstretch += 1;
            sumstretch += w;
        } else {
            avail -= w;
        }
        n += 1;
    }
    if (n > 1) avail -= Wide(spacing) * (n - 1);
    ShareOut shares(avail, sumstretch, nstretch);
    for (size_t i = 0; i < children.size(); ++i) {
        FXLayoutChild* child = children[i];
        FXuint h = child->hints();
        if (!child->isShown()) {
            // Clears a slot left from a time when the child was shown.
            child->setLayoutSlot(0, 0);
            continue;
        }
        if (has(h, hint::FIX_X)) {
            // Its width is whatever the last pass left there.
            child->setLayoutSlot(FXshort(fxlayoutclamp(child->x())), child->layoutWidth());
            continue;
        }
        Wide w = wanted[i];
        Wide slack = 0, offset = 0;
        if (stretchable(h)) {
            Wide share = shares.next(w);
            // Filling wins when a child has both hints: the share becomes its width.
            if ((h & hint::FILL_X) && !(h & hint::FIX_WIDTH)) {
                w = share;
            } else {
                slack = share - w;
                // With a share of 60 and a width of 40 the slack is 20, and the child starts 10
                // in. An odd pixel ends up on the far side.
                offset = slack / 2;
            }
        }
        Wide x;
        // Right-hand children are placed from the right edge inwards, so the first of them in the
        // list is the outermost.
        if (h & hint::RIGHT) {
            x = rightEdge - w - offset;
            rightEdge -= w + spacing + slack;
        } else {
            x = leftEdge + offset;
            leftEdge += w + spacing + slack;
        }
        child->setLayoutSlot(FXshort(fxlayoutclamp(x)), FXshort(fxlayoutclamp(w)));
    }
}

void fxhframelayout(FXLayoutChildren children, const FXLayoutBox& box) {
    Wide top = Wide(box.border) + box.padTop;
    Wide bottom = Wide(box.height) - box.border - box.padBottom;
    Wide ih = bottom - top;
    Wide mh = uniform_height(children, box, Wide(box.width) - frame_width(box));
    // Has to run before the loop below, which reads each child's x and width back from its layout
    // slot and asks for heights at that width.
    fxarrangehorizontally(children, box.uniformWidth, box.width, fxlayoutclamp(Wide(box.border) + box.padLeft),
                          fxlayoutclamp(Wide(box.border) + box.padRight), box.hSpacing);
    for (FXLayoutChild* child : children) {
        if (!child->isShown()) continue;
        FXuint h = child->hints();
        Wide ht = (h & hint::FIX_HEIGHT) ? child->height()
                  : box.uniformHeight    ? mh
                  : (h & hint::FILL_Y)   ? ih
                                         : std::min<Wide>(child->defaultHeight(child->layoutWidth()), ih);
        // FIX_Y goes first since it contains both bits tested after it. A centred child that is
        // too tall starts at the top instead of above it.
        Wide y = has(h, hint::FIX_Y)     ? child->y()
                 : (h & hint::CENTER_Y) ? (ht < ih ? top + (ih - ht) / 2 : top)
                 : (h & hint::BOTTOM)   ? bottom - ht
                                        : top;
        place(child, child->layoutX(), y, child->layoutWidth(), ht);
    }
}

FXint fxhframedefaultwidth(FXLayoutChildren children, const FXLayoutBox& box) {
    Wide mw = uniform_width(children, box);
    Wide sum = 0, wmax = 0, n = 0;
    for (FXLayoutChild* child : children) {
        if (!child->isShown()) continue;
        Wide w = summed_width(child, box, mw);
        if (has(child->hints(), hint::FIX_X)) {
            // A child placed by its own x stands outside the row: it needs x + w in all and adds
            // neither width nor spacing to the sum.
            w += child->x();
        } else {
            sum += w;
            n += 1;
        }
        wmax = std::max(wmax, w);
    }
    if (n > 1) sum += (n - 1) * Wide(box.hSpacing);
    return fxlayoutclamp(std::max(wmax, sum) + frame_width(box));
}

FXint fxhframedefaultheight(FXLayoutChildren children, const FXLayoutBox& box, FXint width, FXbool dirty) {
    // Heights are asked at the slot widths, so stale slots must be redone for this width first.
    // Without dirty the slots of the last arrangement are used, whatever width is passed.
    if (dirty) {
        fxarrangehorizontally(children, box.uniformWidth, width, fxlayoutclamp(Wide(box.border) + box.padLeft),
                              fxlayoutclamp(Wide(box.border) + box.padRight), box.hSpacing);
    }
    Wide mh = uniform_height(children, box, Wide(width) - frame_width(box));
    Wide hmax = 0;
    for (FXLayoutChild* child : children) {
        if (!child->isShown()) continue;
        FXuint h = child->hints();
        Wide ht = (h & hint::FIX_HEIGHT) ? child->height()
                  : box.uniformHeight    ? mh
                                         : child->defaultHeight(child->layoutWidth());
        if (has(h, hint::FIX_Y)) ht += child->y();
        hmax = std::max(hmax, ht);
    }
    // With no height to show, the frame gives 0 and does not claim its padding and border either.
    return hmax == 0 ? 0 : fxlayoutclamp(hmax + frame_height(box));
}

// ------------------------------------------------------------------------------------------ matrix

namespace {

// Sizes of the columns (or rows) as the children ask for them, in tables as long as the grid.
struct Lines {
    std::vector<Wide> size;
    std::vector<bool> stretch;
    Wide count = 0; // lines wider than 0
    // A negative count makes empty tables. Every line starts as stretchable, and one shown child
    // without the stretch bit takes that away.
    explicit Lines(FXint n) : size(size_t(std::max(n, 0)), 0), stretch(size_t(std::max(n, 0)), true) {}
    void widen(FXint line, Wide want) {
        if (want > size[size_t(line)]) {
            // Counts a line once, when it first gets a size; the spacing is later worked out from
            // the lines in use. The line must be within the table, as nothing here checks it.
            if (size[size_t(line)] == 0) count += 1;
            size[size_t(line)] = want;
        }
    }
    // Where each line starts, the room given to stretchable lines shared out among them, and
    // the end behind the last line.
    std::vector<Wide> starts(Wide origin, Wide room, Wide spacing) const {
        Wide sum = 0, n = 0;
        for (size_t i = 0; i < size.size(); ++i) {
            if (size[i] <= 0) continue;
            if (stretch[i]) {
                sum += size[i];
                n += 1;
            } else {
                room -= size[i];
            }
        }
        // Only lines in use have spacing between them.
        if (count > 1) room -= (count - 1) * spacing;
        ShareOut shares(room, sum, n);
        // One entry more than there are lines, so that line i always ends at start[i + 1] less the
        // spacing. Unstretched sizes 40, 0 and 60 from origin 5 with spacing 4 give 5, 49, 49 and
        // 113.
        std::vector<Wide> start(size.size() + 1, 0);
        Wide at = origin;
        for (size_t i = 0; i < size.size(); ++i) {
            start[i] = at;
            if (size[i] <= 0) continue; // takes neither room nor spacing
            Wide extent = stretch[i] ? shares.next(size[i]) : size[i];
            at += extent + spacing;
        }
        start[size.size()] = at;
        return start;
    }
};

FXint index_of(size_t i) {
    // The grid counts in FXint, so a larger index is held at the largest int instead of wrapping.
    return FXint(std::min<size_t>(i, 0x7FFFFFFF));
}

} // namespace

FXint fxmatrixdefaultwidth(FXLayoutChildren children, const FXLayoutBox& box, const FXMatrixGrid& grid) {
    Wide mw = uniform_width(children, box);
    Lines columns(grid.columns(index_of(children.size())));
    for (size_t k = 0; k < children.size(); ++k) {
        FXLayoutChild* child = children[k];
        // Only skipped, not renumbered: k goes on counting, so a hidden child keeps its cell and
        // the others stay where they are.
        if (!child->isShown()) continue;
        columns.widen(grid.columnOf(index_of(k)), summed_width(child, box, mw));
    }
    Wide total = 0;
    for (Wide w : columns.size)
        total += w;
    if (columns.count > 1) total += (columns.count - 1) * Wide(box.hSpacing);
    return fxlayoutclamp(total + frame_width(box));
}

FXint fxmatrixdefaultheight(FXLayoutChildren children, const FXLayoutBox& box, const FXMatrixGrid& grid,
                            FXint width) {
    // Heights are asked at the whole inner width, not at the width of the child's column.
    FXint iw = fxlayoutclamp(Wide(width) - frame_width(box));
    Wide mh = uniform_height(children, box, iw);
    Lines rows(grid.rows(index_of(children.size())));
    for (size_t k = 0; k < children.size(); ++k) {
        FXLayoutChild* child = children[k];
        if (!child->isShown()) continue;
        rows.widen(grid.rowOf(index_of(k)), summed_height(child, box, mh, iw));
    }
    Wide total = 0;
    for (Wide h : rows.size)
        total += h;
    if (rows.count > 1) total += (rows.count - 1) * Wide(box.vSpacing);
    return fxlayoutclamp(total + frame_height(box));
}

void fxmatrixlayout(FXLayoutChildren children, const FXLayoutBox& box, const FXMatrixGrid& grid) {
    Wide iw = Wide(box.width) - frame_width(box);
    Wide ih = Wide(box.height) - frame_height(box);
    Wide mw = uniform_width(children, box);
    Wide mh = uniform_height(children, box, iw);
    FXint n = index_of(children.size());
    Lines columns(grid.columns(n));
    Lines rows(grid.rows(n));
    for (size_t k = 0; k < children.size(); ++k) {
        FXLayoutChild* child = children[k];
        if (!child->isShown()) continue;
        FXuint h = child->hints();
        FXint r = grid.rowOf(index_of(k));
        FXint c = grid.columnOf(index_of(k));
        // The first pass only measures, and its widths, unlike those of the default-width sum, do
        // not heed IGNORE_WIDTH.
        Wide w = (h & hint::FIX_WIDTH) ? child->width()
                 : box.uniformWidth    ? mw
                                       : std::min<Wide>(child->defaultWidth(), iw);
        Wide ht = (h & hint::FIX_HEIGHT) ? child->height()
                  : box.uniformHeight    ? mh
                                         : child->defaultHeight(fxlayoutclamp(w));
        columns.widen(c, w);
        rows.widen(r, ht);
        // One child without the bit fixes the whole column. A column with only hidden children
        // stays marked, but its size of 0 keeps it out of the sharing.
        if (!(h & hint::STRETCH_COLUMN)) columns.stretch[size_t(c)] = false;
        if (!(h & hint::STRETCH_ROW)) rows.stretch[size_t(r)] = false;
    }
    // Both tables must be complete before any child is placed, since a child late in the list can
    // still widen the first column or row.
    std::vector<Wide> colStart = columns.starts(Wide(box.border) + box.padLeft, iw, box.hSpacing);
    std::vector<Wide> rowStart = rows.starts(Wide(box.border) + box.padTop, ih, box.vSpacing);
    for (size_t k = 0; k < children.size(); ++k) {
        FXLayoutChild* child = children[k];
        if (!child->isShown()) continue;
        FXuint h = child->hints();
        size_t r = size_t(grid.rowOf(index_of(k)));
        size_t c = size_t(grid.columnOf(index_of(k)));
        // The distance between two starts includes the spacing, which is not part of the cell.
        Wide cw = colStart[c + 1] - colStart[c] - box.hSpacing;
        Wide ch = rowStart[r + 1] - rowStart[r] - box.vSpacing;
        // Filling the cell ranks above the uniform width here; in the packer and the vertical
        // frame it is the other way round.
        Wide w = (h & hint::FIX_WIDTH) ? child->width()
                 : (h & hint::FILL_X)  ? cw
                 : box.uniformWidth    ? mw
                                       : child->defaultWidth();
        // In a cell 100 wide starting at 20, a centred child of 40 gets 20 + 30 = 50. FIX_X
        // contains the CENTER_X bit, so it centres the child as well.
        Wide x = (h & hint::CENTER_X) ? colStart[c] + (cw - w) / 2
                 : (h & hint::RIGHT)  ? colStart[c] + cw - w
                                      : colStart[c];
        // Asked again at the final width, which filling may have made different from the measured
        // one.
        Wide ht = (h & hint::FIX_HEIGHT) ? child->height()
                  : (h & hint::FILL_Y)   ? ch
                  : box.uniformHeight    ? mh
                                         : child->defaultHeight(fxlayoutclamp(w));
        Wide y = (h & hint::CENTER_Y) ? rowStart[r] + (ch - ht) / 2
                 : (h & hint::BOTTOM) ? rowStart[r] + ch - ht
                                      : rowStart[r];
        place(child, x, y, w, ht);
    }
}

// --------------------------------------------------------------------------------- vertical frame

FXint fxvframedefaultwidth(FXLayoutChildren children, const FXLayoutBox& box) {
    Wide mw = uniform_width(children, box);
    Wide most = 0;
    for (FXLayoutChild* child : children) {
        if (!child->isShown()) continue;
        Wide w = summed_width(child, box, mw);
        // The children lie below each other, so the widest one decides; a fixed x counts as part
        // of the reach.
        if (has(child->hints(), hint::FIX_X)) w += child->x();
        most = std::max(most, w);
    }
    return fxlayoutclamp(most + frame_width(box));
}

FXint fxvframedefaultheight(FXLayoutChildren children, const FXLayoutBox& box, FXint width) {
    // A frame that has no width yet claims no height: its wrapping children would claim a line
    // per character.
    if (width <= 1) return 0;
    FXint cw = fxlayoutclamp(Wide(width) - frame_width(box));
    Wide mh = uniform_height(children, box, cw);
    Wide sum = 0, most = 0, n = 0;
    for (FXLayoutChild* child : children) {
        if (!child->isShown()) continue;
        Wide ht = summed_height(child, box, mh, cw);
        if (has(child->hints(), hint::FIX_Y)) {
            // Such a child stands outside the column: its lower edge counts towards the maximum,
            // not the sum.
            ht += child->y();
        } else {
            sum += ht;
            n += 1;
        }
        most = std::max(most, ht);
    }
    if (n > 1) sum += (n - 1) * Wide(box.vSpacing);
    return fxlayoutclamp(std::max(most, sum) + frame_height(box));
}

void fxvframelayout(FXLayoutChildren children, const FXLayoutBox& box) {
    const Wide left = Wide(box.border) + box.padLeft;
    const Wide right = Wide(box.width) - box.border - box.padRight;
    // Unlike left and right, top and bottom move inwards as children are placed.
    Wide top = Wide(box.border) + box.padTop;
    Wide bottom = Wide(box.height) - box.border - box.padBottom;
    const Wide cw = Wide(box.width) - frame_width(box);
    const Wide avail = bottom - top;
    // Ends up as the room for expanding children, after the other heights and the spacing.
    Wide remain = avail;
    const Wide mw = uniform_width(children, box);
    const Wide mh = uniform_height(children, box, cw);
    auto expanding = [](FXuint h) {
        // A centred child expands even with a fixed height, by taking room around itself. FIX_Y
        // contains the CENTER_Y bit, so both loops deal with FIX_Y before it matters.
        return (h & hint::CENTER_Y) || ((h & hint::FILL_Y) && !(h & hint::FIX_HEIGHT));
    };
    auto height_at = [&](FXLayoutChild* child, Wide w) -> Wide {
        FXuint h = child->hints();
        if (h & hint::FIX_HEIGHT) return child->height();
        if (box.uniformHeight) return mh;
        // Only a default height is limited to the room inside the frame.
        return std::min<Wide>(child->defaultHeight(fxlayoutclamp(w)), avail);
    };
    Wide sumExpand = 0, numExpand = 0, numc = 0;
    for (FXLayoutChild* child : children) {
        FXuint h = child->hints();
        if (!child->isShown() || has(h, hint::FIX_Y)) continue;
        // Measured at the full inner width, as the child's own width is chosen only in the second
        // pass.
        Wide ht = height_at(child, cw);
        if (expanding(h)) {
            sumExpand += ht;
            numExpand += 1;
        } else {
            remain -= ht;
        }
        numc += 1;
    }
    if (numc > 1) remain -= (numc - 1) * Wide(box.vSpacing);
    ShareOut shares(remain, sumExpand, numExpand);
    for (FXLayoutChild* child : children) {
        if (!child->isShown()) continue;
        FXuint h = child->hints();
        Wide w = (h & hint::FIX_WIDTH) ? child->width()
                 : box.uniformWidth    ? mw
                 : (h & hint::FILL_X)  ? cw
                                       : std::min<Wide>(child->defaultWidth(), cw);
        // A child at least as wide as the frame's inside is not centred but starts at the left, so
        // it never begins outside the padding.
        Wide x = has(h, hint::FIX_X)   ? child->x()
                 : (h & hint::CENTER_X) ? (w < cw ? left + (cw - w) / 2 : left)
                 : (h & hint::RIGHT)    ? right - w
                                        : left;
        // The height is asked at the width the child gets, which wrapping children care about.
        Wide ht = height_at(child, w);
        Wide y;
        if (has(h, hint::FIX_Y)) {
            y = child->y();
        } else {
            Wide extra = 0, slack = 0;
            if ((h & hint::FILL_Y) && !(h & hint::FIX_HEIGHT)) {
                // The share replaces the height the child asked for.
                ht = shares.next(ht);
            } else if (h & hint::CENTER_Y) {
                // A child of 20 with a share of 50 keeps its height, has a slack of 30 and starts
                // 15 further in.
                slack = shares.next(ht) - ht;
                extra = slack / 2;
            }
            if (h & hint::BOTTOM) {
                y = bottom - ht - extra;
                // Bottom children stack upwards, the first of them lowest. The slack is taken off
                // as well, so the next child starts beyond the whole share.
                bottom -= ht + box.vSpacing + slack;
            } else {
                y = top + extra;
                top += ht + box.vSpacing + slack;
            }
        }
        place(child, x, y, w, ht);
    }
}
