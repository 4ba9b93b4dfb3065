/*
 * Chooses the text of a one-line label afresh at each update by asking other windows in turn, with
 * the idle text as the last resort. The questions carry the status line as sender, so a window can
 * answer by sending ID_SETSTRINGVALUE back, which ends in setText. The idle text is stored apart
 * from the label's text, so a passing message does not overwrite it.
 */
#include "toolkit/FXStatusline.h"

#include "files/catalogue.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxutils.h"

FXDEFMAP(FXStatusline) FXStatuslineMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXStatusline::onUpdate),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE, FXStatusline::onCmdSetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE, FXStatusline::onCmdGetStringValue),
};
FXIMPLEMENT(FXStatusline, FXLabel, FXStatuslineMap, ARRAYNUMBER(FXStatuslineMap))

namespace {

constexpr int IDLE_TEXT = 1326;

} // namespace

// The text is fixed at the first call; a catalogue loaded later does not change it.
const FXWString& FXStatusline::defaultNormalText() {
    // Read on first use rather than before main, so that it does not depend on whether the
    // catalogue was loaded before this file's initialisers ran.
    static const FXWString text(
        message_texts[IDLE_TEXT] ? reinterpret_cast<const UChar*>(message_texts[IDLE_TEXT]) : u"");
    return text;
}

FXStatusline::FXStatusline() {
    flags |= FLAG_SHOWN;
}

FXStatusline::FXStatusline(FXComposite* p, FXObject* tgt, FXSelector sel)
    : FXLabel(p, FXWString(), nullptr, JUSTIFY_LEFT | FRAME_LINE | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 2,
              2) {
    flags |= FLAG_SHOWN;
    setTextMode(LABEL_ONELINE | LABEL_ELLIPSIS);
    normalText = defaultNormalText();
    FXTheme* theme = getApp()->getTheme();
    if (theme && theme->isThemed()) {
        // Drawn over the bar's picture without a frame; the border's room stays.
        options &= ~FRAME_MASK;
    } else if ((options & (FRAME_SUNKEN | FRAME_RAISED)) && !(options & FRAME_THICK)) {
        // A thin line frame is drawn in the shadow colour; thick frames keep the border colour
        // they have.
        borderColor = getApp()->getShadowColor();
    }
    target = tgt;
    message = sel;
}

void FXStatusline::create() {
    FXWindow::create();
    if (font) font->create();
}

void FXStatusline::detach() {
    FXWindow::detach();
    if (font) font->detach();
}

FXint FXStatusline::getDefaultWidth() {
    // Small but not zero: the bar shares out its spare width in proportion to default widths, so
    // this is the line's weight beside other stretching children. With padding of 4 on each side
    // and a border of 1 it is 18.
    return padleft + padright + 2 * border + 8;
}

FXint FXStatusline::getDefaultHeight(FXint) {
    return font->getFontHeight() + padtop + padbottom + 2 * border;
}

void FXStatusline::setNormalText(const FXWString& text) {
    if (normalText == text) return;
    normalText = text;
    update(border, border, width - 2 * border, height - 2 * border);
    repaint(border, border, width - 2 * border, height - 2 * border);
}

long FXStatusline::onUpdate(FXObject* sender, FXSelector sel, void* data) {
    FXWindow::onUpdate(sender, sel, data);
    FXApp* a = getApp();
    // The first window to return nonzero ends the search, and setText is not called here in that
    // case, so whoever answers must already have set the text.
    const FXSelector query = FXSEL(SEL_UPDATE, ID_QUERY_HELP);
    if (FXWindow* under = a->getCursorWindow())
        if (under->handle(this, query, nullptr)) return 1;
    if (FXWindow* active = a->getActiveWindow())
        if (FXWindow* focused = active->getFocusWindow())
            if (focused->handle(this, query, nullptr)) return 1;
    if (target && target->handle(this, FXSEL(SEL_UPDATE, message), nullptr)) return 1;
    setText(normalText);
    return 1;
}

long FXStatusline::onCmdSetStringValue(FXObject*, FXSelector, void* data) {
    // fxerror must not return here, because data is dereferenced next.
    if (!data) fxerror("%s::onCmdSetStringValue: NULL pointer.\n", getClassName());
    setText(*static_cast<const FXWString*>(data));
    return 1;
}

long FXStatusline::onCmdGetStringValue(FXObject*, FXSelector, void* data) {
    if (!data) fxerror("%s::onCmdGetStringValue: NULL pointer.\n", getClassName());
    *static_cast<FXWString*>(data) = getText();
    return 1;
}

void FXStatusline::save(FXStream& store) const {
    // Goes straight to FXFrame, past FXLabel; load must call the same base, or it would read the
    // idle text from the wrong place.
    FXFrame::save(store);
    store << normalText;
}

void FXStatusline::load(FXStream& store) {
    FXFrame::load(store);
    store >> normalText;
}
