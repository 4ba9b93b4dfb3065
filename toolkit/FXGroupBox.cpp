/*
 * Lays out and paints a titled frame around packed children, and keeps radio buttons exclusive.
 * The title takes a strip at the top whose height comes from one helper, used by both the layout
 * and the default height, while painting runs the frame's top edge through the middle of the text.
 * Without a text or a font the strip vanishes and the box is a plain framed packer. Changes to the
 * title or its font therefore need a new layout as well as a repaint.
 */
#include "toolkit/FXGroupBox.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <algorithm>

FXDEFMAP(FXGroupBox) FXGroupBoxMap[] = {
    FXMAPFUNC(SEL_UNCHECK_OTHER, 0, FXGroupBox::onUncheckOther),
};
FXIMPLEMENT(FXGroupBox, FXPacker, FXGroupBoxMap, ARRAYNUMBER(FXGroupBoxMap))

FXGroupBox::FXGroupBox() {
    flags |= FLAG_ENABLED;
}

FXGroupBox::FXGroupBox(FXComposite* p, const FXWString& t, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                       FXint pl, FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXPacker(p, opts, x, y, w, h, pl, pr, pt, pb, hs, vs), text(t) {
    flags |= FLAG_ENABLED;
    font = getApp()->getNormalFont();
    textColor = getApp()->getForeColor();
    // A single-line frame around a title is drawn two pixels deep in the shadow colour.
    if ((opts & FRAME_LINE) && !(opts & FRAME_THICK)) {
        // Set after the base constructor has run, so these values replace the ones it chose.
        border = 2;
        borderColor = getApp()->getShadowColor();
    }
}

void FXGroupBox::create() {
    FXPacker::create();
    if (font) font->create();
}

void FXGroupBox::detach() {
    FXPacker::detach();
    if (font) font->detach();
}

FXint FXGroupBox::titleHeight() const {
    // A font height of 15 gives 19. The same test for text and font guards the painting, so no
    // room is kept for a title that is not drawn.
    return (text.isEmpty() || !font) ? 0 : font->getFontHeight() + 4;
}

void FXGroupBox::layout() {
    // The base layout knows nothing of a title, so the top padding is raised for this one pass.
    // With padding 4, title 19 and border 2 it becomes 21. It must be put back afterwards, or it
    // would grow with each layout and be saved to streams.
    FXint saved = padTop;
    if (FXint title = titleHeight()) padTop = fxlayoutclamp(FXlong(padTop) + title - border);
    FXPacker::layout();
    padTop = saved;
    flags &= ~FLAG_DIRTY;
}

FXint FXGroupBox::getDefaultWidth() {
    FXint w = FXPacker::getDefaultWidth();
    if (text.isEmpty() || !font) return w;
    // The 16 pixels match the painting: a text 60 wide needs 76, and the strip erased behind a
    // left title runs from 8 to 76.
    return std::max(w, fxlayoutclamp(FXlong(font->getTextWidth(text)) + 16));
}

FXint FXGroupBox::getDefaultHeight(FXint w) {
    return fxlayoutclamp(FXlong(FXPacker::getDefaultHeight(w)) + titleHeight());
}

void FXGroupBox::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    FXbool titled = !text.isEmpty() && font;
    FXint tw = titled ? font->getTextWidth(text) : 0;
    FXint ascent = titled ? font->getFontAscent() : 0;
    // The text's baseline is at ascent + 2, so this puts the frame's top edge halfway up the
    // ascent. An ascent of 12 gives an edge at 8 and a baseline at 14. The frame's height shrinks
    // by the same amount to keep its bottom at the window's bottom.
    FXint yt = titled ? ascent / 2 + 2 : 0;
    FXint hf = height - yt;
    // The line style is drawn with its corners cut by the border width.
    if ((options & FRAME_MASK) == FRAME_LINE)
        drawCutCornerRectangle(dc, 0, yt, width, hf, border);
    else
        drawFrame(dc, 0, yt, width, hf);
    if (!titled) return;
    // This is the left end of the erased strip; the text starts 4 pixels further in. For a width
    // of 200 and a text of 60 it is 124 at the right, 66 centred and 8 at the left. If both style
    // bits are set, the right wins.
    FXint xt = (options & GROUPBOX_TITLE_AT_RIGHT)   ? width - tw - 16
               : (options & GROUPBOX_TITLE_CENTERED) ? (width - tw) / 2 - 4
                                                     : 8;
    // Erase the frame's top lines behind the title.
    dc.setForeground(backColor);
    dc.setTextFont(font);
    dc.fillRectangle(xt, yt, tw + 8, 2);
    if (isEnabled()) {
        dc.setForeground(textColor);
        dc.drawText(xt + 4, ascent + 2, text.getBuffer(), FXuint(text.length()));
    } else {
        // A disabled title looks engraved: a highlight copy one pixel down and right, then the
        // shadow copy over it. The order matters, as the later copy covers the earlier one.
        dc.setForeground(hiliteColor);
        dc.drawText(xt + 5, ascent + 3, text.getBuffer(), FXuint(text.length()));
        dc.setForeground(shadowColor);
        dc.drawText(xt + 4, ascent + 2, text.getBuffer(), FXuint(text.length()));
    }
}

void FXGroupBox::enable() {
    if (flags & FLAG_ENABLED) return;
    FXPacker::enable();
    update();
}

void FXGroupBox::disable() {
    if (!(flags & FLAG_ENABLED)) return;
    FXPacker::disable();
    update();
}

void FXGroupBox::setText(const FXWString& t) {
    if (text == t) return;
    text = t;
    recalc();
    update();
}

void FXGroupBox::setFont(FXFont* f) {
    if (!f) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (font == f) return;
    // The pointer is only stored: the new font is not created here and the old one is not freed.
    font = f;
    recalc();
    update();
}

void FXGroupBox::setTextColor(FXColor c) {
    if (textColor == c) return;
    textColor = c;
    update();
}

void FXGroupBox::setGroupBoxStyle(FXuint style) {
    FXuint changed = (options & ~GROUPBOX_TITLE_MASK) | (style & GROUPBOX_TITLE_MASK);
    if (changed == options) return;
    options = changed;
    recalc();
    update();
}

void FXGroupBox::save(FXStream& store) const {
    FXPacker::save(store);
    store << text;
    // The font goes out as an object between text and colour, and load() relies on that order.
    store.saveObject(font);
    store << textColor;
}

void FXGroupBox::load(FXStream& store) {
    FXPacker::load(store);
    store >> text;
    store.loadObject(font);
    store >> textColor;
}

long FXGroupBox::onUncheckOther(FXObject* sender, FXSelector, void*) {
    // The sender is the button to leave on. Only direct children are visited, so buttons nested in
    // an inner container are not reached, and children of other kinds get the message too.
    for (FXWindow* child = first; child; child = child->getNext())
        if (child != sender) child->handle(sender, FXSEL(SEL_UNCHECK_RADIO, 0), nullptr);
    return 1;
}
