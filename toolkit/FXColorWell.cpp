/*
 * Shows one colour in a small sunken frame and lets the user change it, reporting to a target. The
 * colour word is the master; two blended copies of it, over white and over black, are what gets
 * painted, and they are renewed together with it. Changes made by the user go through messages the
 * well sends itself: a change stores the colour and tells the target, a command then reports
 * whatever is stored, so the change has to come first. A double click runs a colour dialog whose
 * messages come back under an id of their own. Setting the colour directly only repaints.
 */
#include "toolkit/FXColorWell.h"

#include "files/catalogue.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXColorDialog.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxcolorexchange.h"
#include "toolkit/fxtextquery.h"

#include <cstdint>

// Entries with id 0 are events and the messages the well sends itself through notifySelf(). The
// dialog reports under ID_COLORDIALOG instead, so its SEL_CHANGED and SEL_COMMAND do not end up in
// onChanged and onCommand.
FXDEFMAP(FXColorWell) FXColorWellMap[] = {
    FXMAPFUNC(SEL_FOCUSIN, 0, FXColorWell::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXColorWell::onFocusOut),
    FXMAPFUNC(SEL_SELECTION_GAINED, 0, FXColorWell::onSelectionGained),
    FXMAPFUNC(SEL_SELECTION_LOST, 0, FXColorWell::onSelectionLost),
    FXMAPFUNC(SEL_SELECTION_REQUEST, 0, FXColorWell::onSelectionRequest),
    FXMAPFUNC(SEL_DND_ENTER, 0, FXColorWell::onDNDEnter),
    FXMAPFUNC(SEL_DND_LEAVE, 0, FXColorWell::onDNDLeave),
    FXMAPFUNC(SEL_DND_MOTION, 0, FXColorWell::onDNDMotion),
    FXMAPFUNC(SEL_DND_DROP, 0, FXColorWell::onDNDDrop),
    FXMAPFUNC(SEL_DND_REQUEST, 0, FXColorWell::onDNDRequest),
    FXMAPFUNC(SEL_BEGINDRAG, 0, FXColorWell::onBeginDrag),
    FXMAPFUNC(SEL_DRAGGED, 0, FXColorWell::onDragged),
    FXMAPFUNC(SEL_ENDDRAG, 0, FXColorWell::onEndDrag),
    FXMAPFUNC(SEL_MOTION, 0, FXColorWell::onMotion),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXColorWell::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXColorWell::onLeftBtnRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXColorWell::onMiddleBtnPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXColorWell::onMiddleBtnRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXColorWell::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXColorWell::onKeyRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXColorWell::onUngrabbed),
    FXMAPFUNC(SEL_CHANGED, 0, FXColorWell::onChanged),
    FXMAPFUNC(SEL_COMMAND, 0, FXColorWell::onCommand),
    FXMAPFUNC(SEL_CLICKED, 0, FXColorWell::onClicked),
    FXMAPFUNC(SEL_DOUBLECLICKED, 0, FXColorWell::onDoubleClicked),
    FXMAPFUNC(SEL_TRIPLECLICKED, 0, FXColorWell::onTripleClicked),
    FXMAPFUNC(SEL_CHANGED, FXColorWell::ID_COLORDIALOG, FXColorWell::onChgColorDialog),
    FXMAPFUNC(SEL_COMMAND, FXColorWell::ID_COLORDIALOG, FXColorWell::onCmdColorDialog),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXColorWell::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXColorWell::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXColorWell::onCmdGetIntValue),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXColorWell::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXColorWell::onQueryHelp),
};
FXIMPLEMENT(FXColorWell, FXFrame, FXColorWellMap, ARRAYNUMBER(FXColorWellMap))

FXDragType FXColorWell::colorType = 0;
FXDragType FXColorWell::textType = 0;

namespace {
constexpr FXuint WELL_FLAGS = FLAG_ENABLED | FLAG_DROPTARGET | FLAG_ENTER;
// Of these 19 pixels, 5 on each side go to the margin and the sunken frame, which leaves 9 by 9
// for the colour at the default size.
constexpr FXint WELL_INSIDE = 19;
// The catalogue text of the colour dialog's title.
constexpr int COLOR_DIALOG_TITLE = 181;

// The colour is packed into the pointer value, so receivers must convert it back with as_color()
// and not follow it as an address.
void* as_data(FXColor clr) {
    return reinterpret_cast<void*>(uintptr_t(clr));
}
FXColor as_color(const void* ptr) {
    return FXColor(reinterpret_cast<uintptr_t>(ptr));
}
} // namespace

FXColorWell::FXColorWell() {
    flags |= WELL_FLAGS;
}

FXColorWell::FXColorWell(FXComposite* p, FXColor clr, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y,
                         FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {
    flags |= WELL_FLAGS;
    target = tgt;
    message = sel;
    // The opaque-only option applies from the first setRGBA on.
    rgba = clr;
    oldColor = clr;
    wellColor[0] = fxblendoverwhite(rgba);
    wellColor[1] = fxblendoverblack(rgba);
    // When the application has no such cursor, the one set by the base class stays.
    if (FXCursor* hand = getApp()->getDefaultCursor(DEF_MOVE_CURSOR)) setDefaultCursor(hand);
}

void FXColorWell::create() {
    FXFrame::create();
    // The drag types are shared by all wells, and 0 means not yet registered, so only the first
    // create() registers them.
    if (!colorType) colorType = getApp()->registerDragType(dragTypeColor);
    if (!textType) textType = getApp()->registerDragType(dragTypeText);
}

void FXColorWell::detach() {
    FXFrame::detach();
    // Back to 0, so that the next create() registers the type again.
    colorType = 0;
    textType = 0;
}

FXint FXColorWell::getDefaultWidth() {
    return padleft + padright + WELL_INSIDE;
}

FXint FXColorWell::getDefaultHeight(FXint) {
    return padtop + padbottom + WELL_INSIDE;
}

void FXColorWell::setRGBA(FXColor clr) {
    // Alpha is forced before the comparison, so a translucent form of the opaque colour already
    // shown counts as no change and causes no repaint.
    if (options & COLORWELL_OPAQUEONLY) clr |= FXRGBA(0, 0, 0, 255);
    if (clr == rgba) return;
    rgba = clr;
    // paint() reads only these two blends, so they must be renewed whenever `rgba` changes. An
    // opaque colour gives two equal halves; with alpha 0 the upper half is white and the lower one
    // black.
    wellColor[0] = fxblendoverwhite(rgba);
    wellColor[1] = fxblendoverblack(rgba);
    update();
}

void FXColorWell::setOpaqueOnly(FXbool forced) {
    if (forced) {
        options |= COLORWELL_OPAQUEONLY;
        // Passing the present colour through setRGBA() applies the forced alpha at once. Switching
        // the option off later does not bring the former alpha back.
        setRGBA(rgba);
    } else {
        options &= ~COLORWELL_OPAQUEONLY;
    }
}

void FXColorWell::paint(FXDCWindow& dc, const FXRectangle&) {
    const FXint W = width, H = height;
    const FXint pl = padleft, pr = padright, pt = padtop, pb = padbottom;
    if (!(flags & FLAG_WINDOWLESS)) {
        dc.setForeground(backColor);
        // Four bands cover the padding and a 3 pixel margin and leave out the middle, which is
        // painted below. With no padding and a 19 pixel square, the side bands run from row 3 for
        // 13 rows and meet the bottom band at row 16.
        dc.fillRectangle(0, 0, W, pt + 3);
        dc.fillRectangle(0, pt + 3, pl + 3, H - pt - pb - 6);
        dc.fillRectangle(W - pr - 3, pt + 3, pr + 3, H - pt - pb - 6);
        dc.fillRectangle(0, H - pb - 3, W, pb + 3);
    }
    if (hasSelection()) {
        dc.setForeground(borderColor);
        dc.drawRectangle(pl + 1, pt + 1, W - pl - pr - 3, H - pt - pb - 3);
    }
    auto point = [](FXint x, FXint y) { return FXPoint{FXshort(x), FXshort(y)}; };
    // The triangles share the diagonal from bottom left to top right: the upper left one shows the
    // colour over white, the lower right one over black. Their corners lie 5 pixels in, just
    // inside the double frame that starts at 3.
    const FXPoint upper[3] = {point(pl + 5, pt + 5), point(pl + 5, H - pb - 5), point(W - pr - 5, pt + 5)};
    const FXPoint lower[3] = {point(pl + 5, H - pb - 5), point(W - pr - 5, H - pb - 5), point(W - pr - 5, pt + 5)};
    dc.setForeground(wellColor[0]);
    dc.fillPolygon(upper, 3);
    dc.setForeground(wellColor[1]);
    dc.fillPolygon(lower, 3);
    drawDoubleSunkenRectangle(dc, pl + 3, pt + 3, W - pl - pr - 6, H - pt - pb - 6);
    if (hasFocus()) drawFocusRectangle(dc, pl, pt, W - pl - pr, H - pt - pb);
}

void FXColorWell::save(FXStream& store) const {
    FXFrame::save(store);
    // load() must read these in exactly this order, after the base class part. The blends are
    // stored too, so loading fills them directly without going through setRGBA().
    store << wellColor[0] << wellColor[1] << rgba << tip << help;
}

void FXColorWell::load(FXStream& store) {
    FXFrame::load(store);
    store >> wellColor[0] >> wellColor[1] >> rgba >> tip >> help;
}

// ------------------------------------------------------------------------------------ colour messages

long FXColorWell::notifySelf(FXuint type, FXColor clr) {
    return handle(this, FXSEL(type, 0), as_data(clr));
}

long FXColorWell::onChanged(FXObject*, FXSelector, void* ptr) {
    const FXColor clr = as_color(ptr);
    if (clr == rgba) return 1;
    setRGBA(clr);
    // `rgba` is sent rather than the incoming colour, because setRGBA() may have forced its alpha.
    // A colour equal to the current one has already returned above, without a message.
    notify(SEL_CHANGED, as_data(rgba));
    return 1;
}

long FXColorWell::onCommand(FXObject*, FXSelector, void*) {
    return notify(SEL_COMMAND, as_data(rgba));
}

long FXColorWell::onClicked(FXObject*, FXSelector, void*) {
    // The target is asked first; only if it does not handle the click does the well claim the
    // selection, offering the colour as text and as a colour. A well that already owns the
    // selection does not claim it again.
    if (!notify(SEL_CLICKED, as_data(rgba)) && !hasSelection()) {
        const FXDragType types[2] = {stringType, colorType};
        acquireSelection(types, 2);
    }
    return 1;
}

long FXColorWell::onDoubleClicked(FXObject*, FXSelector, void*) {
    // A target that handles the double click replaces the dialog, as does the no-dialog option.
    if (notify(SEL_DOUBLECLICKED, as_data(rgba))) return 1;
    if (options & COLORWELL_NODIALOG) return 1;
    // Kept before the dialog runs, because `rgba` follows the dialog while it is open and could
    // not serve for going back.
    const FXColor old = rgba;
    FXColorDialog dialog(this, FXWString(reinterpret_cast<const UChar*>(message_texts[COLOR_DIALOG_TITLE])));
    dialog.setTarget(this);
    dialog.setSelector(ID_COLORDIALOG);
    dialog.setRGBA(old);
    dialog.setOpaqueOnly(isOpaqueOnly());
    // The well follows the dialog live through ID_COLORDIALOG; a cancelled run puts the old colour
    // back and says so.
    if (!dialog.execute(PLACEMENT_CURSOR)) {
        // The change goes first because onCommand reports the stored colour. If the colour never
        // moved, onChanged stops early and the target hears only the SEL_COMMAND.
        notifySelf(SEL_CHANGED, old);
        notifySelf(SEL_COMMAND, old);
    }
    return 1;
}

long FXColorWell::onTripleClicked(FXObject*, FXSelector, void*) {
    return notify(SEL_TRIPLECLICKED, as_data(rgba));
}

long FXColorWell::onChgColorDialog(FXObject*, FXSelector, void* ptr) {
    // With the flag cleared, the update pass does not ask the target to refresh the well, which
    // could overwrite the colour being tried out. onCmdColorDialog sets it again.
    flags &= ~FLAG_UPDATE;
    setRGBA(as_color(ptr));
    notify(SEL_CHANGED, ptr);
    return 1;
}

long FXColorWell::onCmdColorDialog(FXObject*, FXSelector, void* ptr) {
    setRGBA(as_color(ptr));
    notify(SEL_COMMAND, ptr);
    flags |= FLAG_UPDATE;
    return 1;
}

long FXColorWell::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    setRGBA(as_color(ptr));
    return 1;
}

long FXColorWell::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    // Unlike ID_SETVALUE, the data here is the address of an integer. An opaque colour is negative
    // when seen as a signed FXint, but the conversion keeps its bits, so what ID_GETINTVALUE hands
    // out can be set again unchanged.
    setRGBA(FXColor(*static_cast<const FXint*>(ptr)));
    return 1;
}

long FXColorWell::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    *static_cast<FXint*>(ptr) = FXint(rgba);
    return 1;
}

long FXColorWell::onQueryTip(FXObject* sender, FXSelector, void*) {
    return fxanswertextquery(this, sender, tip, (flags & FLAG_TIP) != 0);
}

long FXColorWell::onQueryHelp(FXObject* sender, FXSelector, void*) {
    return fxanswertextquery(this, sender, help, (flags & FLAG_HELP) != 0);
}
