#include "toolkit/FXSeparator.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/fxlayout.h"

FXIMPLEMENT(FXHorizontalSeparator, FXFrame, nullptr, 0)
FXIMPLEMENT(FXVerticalSeparator, FXFrame, nullptr, 0)

namespace {

enum class Line { none, groove, ridge, plain };

Line line_style(FXuint options) {
    if (options & SEPARATOR_GROOVE) return Line::groove;
    if (options & SEPARATOR_RIDGE) return Line::ridge;
    if (options & SEPARATOR_LINE) return Line::plain;
    return Line::none;
}

// The line's thickness across its direction.
FXint thickness(FXuint options) {
    Line style = line_style(options);
    return style == Line::groove || style == Line::ridge ? 2 : 1;
}

// The extents of a separator's box along and across its line, with the paddings and border on
// each side. The line starts after the first padding and ends on the last pixel before the
// second one, and sits in the middle of the room across.
struct Axis {
    FXint along, before, after;
    FXint across, above, below;
};

struct LinePlace {
    FXint from, to, at;
};

LinePlace place(const Axis& a, FXint border, FXint k) {
    LinePlace p;
    p.from = a.before + border;
    p.to = a.along - a.after - border - 1;
    // Integer division towards zero, so a box too small for the line keeps it near the top.
    p.at = a.above + border + (a.across - a.above - a.below - 2 * border - k) / 2;
    return p;
}

// Fills the exposed area (unless windowless), draws the frame, then the line of the style.
void paint_separator(FXFrame& frame, FXuint options, FXDCWindow& dc, const FXRectangle& r, bool horizontal,
                     const Axis& axis) {
    if (!frame.isWindowless()) {
        dc.setForeground(frame.getBackColor());
        dc.fillRectangle(r.x, r.y, r.w, r.h);
    }
    frame.drawFrame(dc, 0, 0, frame.getWidth(), frame.getHeight());
    Line style = line_style(options);
    if (style == Line::none) return;
    LinePlace p = place(axis, frame.getBorderWidth(), thickness(options));
    auto draw = [&](FXColor colour, FXint offset) {
        dc.setForeground(colour);
        if (horizontal)
            dc.drawLine(p.from, p.at + offset, p.to, p.at + offset);
        else
            dc.drawLine(p.at + offset, p.from, p.at + offset, p.to);
    };
    switch (style) {
    case Line::groove:
        draw(frame.getShadowColor(), 0);
        draw(frame.getHiliteColor(), 1);
        break;
    case Line::ridge:
        draw(frame.getHiliteColor(), 0);
        draw(frame.getShadowColor(), 1);
        break;
    default:
        draw(frame.getBorderColor(), 0);
        break;
    }
}

} // namespace

FXHorizontalSeparator::FXHorizontalSeparator(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                                             FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {
    if (opts & SEPARATOR_LINE) borderColor = getApp()->getShadowColor();
}

FXint FXHorizontalSeparator::getDefaultWidth() {
    return fxlayoutclamp(FXlong(padleft) + padright + 2 * FXlong(border));
}

FXint FXHorizontalSeparator::getDefaultHeight(FXint) {
    return fxlayoutclamp(FXlong(padtop) + padbottom + 2 * FXlong(border) + thickness(options));
}

void FXHorizontalSeparator::paint(FXDCWindow& dc, const FXRectangle& r) {
    Axis axis{width, padleft, padright, height, padtop, padbottom};
    paint_separator(*this, options, dc, r, true, axis);
}

FXVerticalSeparator::FXVerticalSeparator(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                                         FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {}

FXint FXVerticalSeparator::getDefaultWidth() {
    return fxlayoutclamp(FXlong(padleft) + padright + 2 * FXlong(border) + thickness(options));
}

FXint FXVerticalSeparator::getDefaultHeight(FXint) {
    return fxlayoutclamp(FXlong(padtop) + padbottom + 2 * FXlong(border));
}

void FXVerticalSeparator::paint(FXDCWindow& dc, const FXRectangle& r) {
    Axis axis{height, padtop, padbottom, width, padleft, padright};
    paint_separator(*this, options, dc, r, false, axis);
}
