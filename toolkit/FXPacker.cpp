/*
 * Holds the packer's geometry and colours and hands the layout arithmetic to shared functions.
 * Layout and both default-size queries give those functions the same two things, a view of the
 * children and a FXLayoutBox copied from the members, so the size asked for and the placement
 * follow the same numbers. Setters change a member and then request what it affects: geometry
 * needs recalc() and update(), colours only update(). The border width is derived from the frame
 * style and has to be kept in step with it.
 */
#include "toolkit/FXPacker.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxlayoutwindows.h"

FXDEFMAP(FXPacker) FXPackerMap[] = {
    FXMAPFUNC(SEL_FOCUS_UP, 0, FXPacker::onFocusUp),
    FXMAPFUNC(SEL_FOCUS_DOWN, 0, FXPacker::onFocusDown),
    FXMAPFUNC(SEL_FOCUS_LEFT, 0, FXPacker::onFocusLeft),
    FXMAPFUNC(SEL_FOCUS_RIGHT, 0, FXPacker::onFocusRight),
};
FXIMPLEMENT(FXPacker, FXComposite, FXPackerMap, ARRAYNUMBER(FXPackerMap))

namespace {

// The darkest line of the double frames and the colour of the line frame. The image theme has a
// colour of its own for it; the plain look uses the shadow colour.
FXColor frame_border_color(const FXApp* a) {
    return a->getShadowColor();
}

} // namespace

// Colours, spacings and border keep their zero initialisers here; load() can fill them in
// afterwards.
FXPacker::FXPacker() {
    flags |= FLAG_SHOWN;
}

FXPacker::FXPacker(FXComposite* p, FXuint opts, FXint x, FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt,
                   FXint pb, FXint hs, FXint vs)
    : FXComposite(p, opts, x, y, w, h) {
    flags |= FLAG_SHOWN;
    FXApp* a = getApp();
    baseColor = a->getBaseColor();
    hiliteColor = a->getHiliteColor();
    shadowColor = a->getShadowColor();
    borderColor = frame_border_color(a);
    padTop = pt;
    padBottom = pb;
    padLeft = pl;
    padRight = pr;
    hSpacing = hs;
    vSpacing = vs;
    // The border is worked out from the frame bits now because layoutBox() reads the stored width
    // and does not look at the style.
    border = fxframeborder(opts);
}

// A fresh copy on each call, so a changed padding or hint counts from the next layout or size
// query on. The two uniform hints become plain booleans.
FXLayoutBox FXPacker::layoutBox() const {
    FXLayoutBox box;
    box.width = width;
    box.height = height;
    box.border = border;
    box.padLeft = padLeft;
    box.padRight = padRight;
    box.padTop = padTop;
    box.padBottom = padBottom;
    box.hSpacing = hSpacing;
    box.vSpacing = vSpacing;
    box.uniformWidth = (options & PACK_UNIFORM_WIDTH) != 0;
    box.uniformHeight = (options & PACK_UNIFORM_HEIGHT) != 0;
    return box;
}

// ------------------------------------------------------------------------------------- layout

void FXPacker::layout() {
    FXWindowLayoutView view(this);
    fxpackerlayout(view.children(), layoutBox());
    releasePaintBuffer();
    // Cleared after the children are placed, which marks this layout as done.
    flags &= ~FLAG_DIRTY;
}

FXint FXPacker::getDefaultWidth() {
    FXWindowLayoutView view(this);
    return fxpackerdefaultwidth(view.children(), layoutBox());
}

FXint FXPacker::getDefaultHeight(FXint w) {
    FXWindowLayoutView view(this);
    // The width is passed on as given, including the default of -1.
    return fxpackerdefaultheight(view.children(), layoutBox(), w);
}

// ------------------------------------------------------------------------------------ setters

void FXPacker::setFrameStyle(FXuint style) {
    options = (options & ~FRAME_MASK) | (style & FRAME_MASK);
    // The border must follow the new style before recalc(), since the default size and the child
    // positions include it.
    border = fxframeborder(options);
    recalc();
    update();
}

void FXPacker::setPackingHints(FXuint hints) {
    // Only the two packing bits are taken from hints; the other options stay. With 0x8000 set and
    // hints 0x10000, the first bit goes and the second comes. Passing the current hints again
    // leaves the word equal and costs no layout.
    FXuint changed = (options & ~PACK_MASK) | (hints & PACK_MASK);
    if (changed == options) return;
    options = changed;
    recalc();
    update();
}

// The field is a reference to one of the members, which lets six setters share this test. Setting
// a padding of 4 to 4 returns at once; setting it to 6 stores it and asks for a new layout and a
// repaint.
void FXPacker::changeSpacing(FXint& field, FXint value) {
    if (field == value) return;
    field = value;
    recalc();
    update();
}

void FXPacker::changeColor(FXColor& field, FXColor value) {
    field = value;
    update();
}

void FXPacker::setPadTop(FXint pt) {
    changeSpacing(padTop, pt);
}
void FXPacker::setPadBottom(FXint pb) {
    changeSpacing(padBottom, pb);
}
void FXPacker::setPadLeft(FXint pl) {
    changeSpacing(padLeft, pl);
}
void FXPacker::setPadRight(FXint pr) {
    changeSpacing(padRight, pr);
}
void FXPacker::setHSpacing(FXint hs) {
    changeSpacing(hSpacing, hs);
}
void FXPacker::setVSpacing(FXint vs) {
    changeSpacing(vSpacing, vs);
}
void FXPacker::setBaseColor(FXColor c) {
    changeColor(baseColor, c);
}
void FXPacker::setHiliteColor(FXColor c) {
    changeColor(hiliteColor, c);
}
void FXPacker::setShadowColor(FXColor c) {
    changeColor(shadowColor, c);
}
void FXPacker::setBorderColor(FXColor c) {
    changeColor(borderColor, c);
}

// ---------------------------------------------------------------------------------- persistence

void FXPacker::save(FXStream& store) const {
    // The base part goes first, and load() must read the same fields in the same order. The border
    // is stored as well, so loading does not derive it again from the style.
    FXComposite::save(store);
    store << baseColor << hiliteColor << shadowColor << borderColor;
    store << padTop << padBottom << padLeft << padRight << hSpacing << vSpacing << border;
}

void FXPacker::load(FXStream& store) {
    FXComposite::load(store);
    store >> baseColor >> hiliteColor >> shadowColor >> borderColor;
    store >> padTop >> padBottom >> padLeft >> padRight >> hSpacing >> vSpacing >> border;
}

// The first flag picks the vertical axis and the second the forward direction: up is TRUE, FALSE
// and right is FALSE, TRUE.
long FXPacker::onFocusUp(FXObject*, FXSelector sel, void* data) {
    return moveFocusByPosition(sel, data, TRUE, FALSE);
}

long FXPacker::onFocusDown(FXObject*, FXSelector sel, void* data) {
    return moveFocusByPosition(sel, data, TRUE, TRUE);
}

long FXPacker::onFocusLeft(FXObject*, FXSelector sel, void* data) {
    return moveFocusByPosition(sel, data, FALSE, FALSE);
}

long FXPacker::onFocusRight(FXObject*, FXSelector sel, void* data) {
    return moveFocusByPosition(sel, data, FALSE, TRUE);
}
