/*
 * Turns one tab-separated text into a label, a help text and a hot key, then measures, paints and
 * updates the resulting menu entry. The constructor enters the hot key, setText swaps it when the
 * label changes, and the destructor drops it. Painting goes from paint through textX and
 * textBaseline to drawLabel, which picks its colours from the enabled and active flags. Setters
 * that can alter the size call recalc and update, while the colour setters only repaint. A GUI
 * update that the base class reports as unanswered can hide or grey the entry.
 */
#include "toolkit/FXMenuCaption.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

FXDEFMAP(FXMenuCaption) FXMenuCaptionMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXMenuCaption::onUpdate),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXMenuCaption::onQueryHelp),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE, FXMenuCaption::onCmdSetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE, FXMenuCaption::onCmdGetStringValue),
};
FXIMPLEMENT(FXMenuCaption, FXWindow, FXMenuCaptionMap, ARRAYNUMBER(FXMenuCaptionMap))

FXMenuCaption::FXMenuCaption() = default;

// For "&Open\tCtrl+O\tOpen a file" the label becomes Open and the help text is field 2. Field 1 is
// skipped here; FXMenuCommand's constructor reads it into accelText.
FXMenuCaption::FXMenuCaption(FXComposite* p, const FXWString& text, FXIcon* ic, FXuint opts)
    : FXWindow(p, opts, 0, 0, 0, 0) {
    // Shown only: a plain caption is not enabled, so it draws as disabled text.
    flags |= FLAG_SHOWN;
    FXApp* a = getApp();
    backColor = p->getBackColor();
    icon = ic;
    font = a->getNormalFont();
    textColor = a->getForeColor();
    selbackColor = a->getSelbackColor();
    seltextColor = a->getSelforeColor();
    hiliteColor = a->getHiliteColor();
    shadowColor = a->getShadowColor();
    label = text.extract(0, u'\t', u'&');
    help = text.extract(2, u'\t');
    // Both hot-key values are taken from the raw text, since the label has already lost its
    // ampersand marks.
    hotoff = fxfindhotkey(text);
    hotkey = fxparsehotkey(text);
    addHotKey(hotkey);
}

FXMenuCaption::~FXMenuCaption() {
    dropHotKey();
}

void FXMenuCaption::dropHotKey() {
    // Only while the table still sends the key here: another window may have taken it over.
    if (hotkey) remHotKey(hotkey);
}

void FXMenuCaption::create() {
    FXWindow::create();
    if (font) font->create();
    if (icon) icon->create();
}

void FXMenuCaption::detach() {
    FXWindow::detach();
    if (font) font->detach();
    if (icon) icon->detach();
}

// ---------------------------------------------------------------------------------------------
// Sizes and painting

FXint FXMenuCaption::textX() const {
    // The 5 covers the icon's left offset of 3 in paint and a gap of 2. A 16 pixel icon gives 21,
    // so the minimum of 22 applies; a 32 pixel icon gives 37. Labels beside small icons or none
    // therefore line up.
    const FXint iw = icon ? icon->getWidth() + 5 : 0;
    return iw > 22 ? iw : 22;
}

FXint FXMenuCaption::textBaseline() const {
    // The font's line is centred in the height: with height 24, font height 16 and ascent 12 the
    // baseline is 12 + 4 = 16.
    return font->getFontAscent() + (height - font->getFontHeight()) / 2;
}

FXint FXMenuCaption::getDefaultWidth() {
    const FXint tw = label.isEmpty() ? 0 : font->getTextWidth(label);
    // A 60 pixel label without an icon needs 60 + 22 + 16 = 98. The second text is not counted;
    // FXMenuCommand overrides this method to make room for it.
    return tw + textX() + 16;
}

FXint FXMenuCaption::getDefaultHeight(FXint) {
    const FXint th = label.isEmpty() ? 0 : font->getFontHeight() + 5;
    const FXint ih = icon ? icon->getFrameHeight() + 5 : 0;
    return th > ih ? th : ih;
}

// Enabled text is drawn once, in seltextColor when active and in textColor otherwise. Disabled
// text ends up in shadowColor either way, and its light copy is left out while the entry is
// active.
void FXMenuCaption::drawLabel(FXDCWindow& dc, FXint x, FXint y) {
    if (label.isEmpty()) return;
    dc.setTextFont(font);
    const FXbool enabled = isEnabled();
    const FXbool active = isActive();
    FXColor color = textColor;
    if (enabled)
        color = active ? seltextColor : textColor;
    else if (active)
        color = shadowColor;
    else {
        // Disabled text is embossed: a light copy one pixel right and down under the dark one.
        dc.setForeground(hiliteColor);
        dc.drawText(x + 1, y + 1, label.text(), FXuint(label.length()));
        color = shadowColor;
    }
    dc.setForeground(color);
    dc.drawText(x, y, label.text(), FXuint(label.length()));
    if (!accelText.isEmpty())
        dc.drawText(width - font->getTextWidth(accelText) - 16, y, accelText.text(), FXuint(accelText.length()));
    // The marked position comes from the text with its ampersands; a text with several of them
    // may mark a position past the end of the label, which then has nothing to underline.
    if (hotoff >= 0 && hotoff < label.length()) {
        const UChar* t = label.text();
        dc.fillRectangle(x + font->getTextWidth(t, FXuint(hotoff)), y + 1, font->getTextWidth(t + hotoff, 1), 1);
    }
}

void FXMenuCaption::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    if (icon) dc.drawIcon(icon, 3, (height - icon->getFrameHeight()) / 2);
    drawLabel(dc, textX(), textBaseline());
}

// ---------------------------------------------------------------------------------------------
// State

void FXMenuCaption::enable() {
    if (flags & FLAG_ENABLED) return;
    FXWindow::enable();
    update();
}

void FXMenuCaption::disable() {
    if (!(flags & FLAG_ENABLED)) return;
    FXWindow::disable();
    update();
}

void FXMenuCaption::setActive(FXbool flag) {
    // The active entry is left out of the GUI update, so its state cannot change under the pointer.
    if (flag)
        flags = (flags | FLAG_ACTIVE) & ~FLAG_UPDATE;
    else
        flags = (flags & ~FLAG_ACTIVE) | FLAG_UPDATE;
    update();
}

// ---------------------------------------------------------------------------------------------
// Accessors

void FXMenuCaption::setText(const FXWString& text) {
    FXWString shown = text.extract(0, u'\t', u'&');
    // A change that only moves the '&' is no change.
    if (shown == label) return;
    // dropHotKey reads the hotkey member, so it has to run before the new key overwrites it;
    // otherwise the old key would stay in the table.
    dropHotKey();
    hotkey = fxparsehotkey(text);
    hotoff = fxfindhotkey(text);
    addHotKey(hotkey);
    label = shown;
    recalc();
    update();
}

void FXMenuCaption::setIcon(FXIcon* ic) {
    if (ic == icon) return;
    icon = ic;
    recalc();
    update();
}

void FXMenuCaption::setFont(FXFont* fnt) {
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (fnt == font) return;
    font = fnt;
    recalc();
    update();
}

namespace {

void changeColor(const FXWindow& w, FXColor& field, FXColor value) {
    if (field == value) return;
    field = value;
    w.update();
}

} // namespace

void FXMenuCaption::setTextColor(FXColor clr) {
    changeColor(*this, textColor, clr);
}

// The caption's own paint does not use this colour; FXMenuCascade and FXMenuCommand fill their
// background with it while active.
void FXMenuCaption::setSelBackColor(FXColor clr) {
    changeColor(*this, selbackColor, clr);
}

void FXMenuCaption::setSelTextColor(FXColor clr) {
    changeColor(*this, seltextColor, clr);
}

void FXMenuCaption::setHiliteColor(FXColor clr) {
    changeColor(*this, hiliteColor, clr);
}

void FXMenuCaption::setShadowColor(FXColor clr) {
    changeColor(*this, shadowColor, clr);
}

// ---------------------------------------------------------------------------------------------
// Messages

long FXMenuCaption::onUpdate(FXObject* sender, FXSelector sel, void* data) {
    // A nonzero result means the update was answered, so the automatic hiding and greying below is
    // skipped.
    if (FXWindow::onUpdate(sender, sel, data)) return 1;
    // Nobody answered for the entry. Nothing here ever shows or enables it again.
    if ((options & MENU_AUTOHIDE) && shown()) {
        hide();
        recalc();
    }
    if (options & MENU_AUTOGRAY) disable();
    return 1;
}

long FXMenuCaption::onQueryHelp(FXObject* sender, FXSelector, void*) {
    if (help.isEmpty() || !(flags & FLAG_HELP) || !sender) return 0;
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &help);
    return 1;
}

long FXMenuCaption::onCmdSetStringValue(FXObject*, FXSelector, void* data) {
    if (!data) fxerror("%s::onCmdSetStringValue: NULL pointer.\n", getClassName());
    setText(*static_cast<const FXWString*>(data));
    return 1;
}

// The caller gets the label without its hot-key mark. Sending it back through onCmdSetStringValue
// keeps the hot key, provided the label holds no ampersand or tab, because setText then finds it
// equal and returns early.
long FXMenuCaption::onCmdGetStringValue(FXObject*, FXSelector, void* data) {
    if (!data) fxerror("%s::onCmdGetStringValue: NULL pointer.\n", getClassName());
    *static_cast<FXWString*>(data) = label;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void FXMenuCaption::save(FXStream& store) const {
    // The values are read back by position, so this order must match load exactly: base class,
    // strings, icon and font, hot-key values and colours, and last accelText.
    FXWindow::save(store);
    store << label << help;
    store.saveObject(icon);
    store.saveObject(font);
    store << hotoff << hotkey << textColor << selbackColor << seltextColor << hiliteColor << shadowColor;
    store << accelText;
}

void FXMenuCaption::load(FXStream& store) {
    FXWindow::load(store);
    store >> label >> help;
    store.loadObject(icon);
    store.loadObject(font);
    store >> hotoff >> hotkey >> textColor >> selbackColor >> seltextColor >> hiliteColor >> shadowColor;
    store >> accelText;
}
