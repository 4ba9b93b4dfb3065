/*
 * Turns pointer, key and hot-key events on a title into post and unpost requests, and opens or
 * closes the attached pane in answer to them. Requests that concern the choice of title go to the
 * parent bar, which sends ID_POST, ID_UNPOST, SEL_ACTIVATE or SEL_DEACTIVATE back. The data
 * pointer changes the meaning: ID_POST with data only asks and changes nothing, while ID_UNPOST
 * with data drops the highlight as well as the pane. The active flag and the keyboard grab are
 * given up together, and the pane is held by a live reference, so it is looked up again at each
 * use.
 */
#include "toolkit/FXMenuTitle.h"

#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxmenukeys.h"

#include <algorithm>

using namespace fxmenukeys;

FXDEFMAP(FXMenuTitle) FXMenuTitleMap[] = {
    FXMAPFUNC(SEL_ENTER, 0, FXMenuTitle::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXMenuTitle::onLeave),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXMenuTitle::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXMenuTitle::onLeftBtnRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXMenuTitle::onIgnoredButton),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXMenuTitle::onIgnoredButton),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXMenuTitle::onIgnoredButton),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXMenuTitle::onIgnoredButton),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXMenuTitle::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXMenuTitle::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXMenuTitle::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXMenuTitle::onHotKeyRelease),
    FXMAPFUNC(SEL_ACTIVATE, 0, FXMenuTitle::onActivate),
    FXMAPFUNC(SEL_DEACTIVATE, 0, FXMenuTitle::onDeactivate),
    FXMAPFUNC(SEL_FOCUS_NEXT, 0, FXMenuTitle::onFocusNext),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_POST, FXMenuTitle::onCmdPost),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNPOST, FXMenuTitle::onCmdUnpost),
};
FXIMPLEMENT(FXMenuTitle, FXMenuCaption, FXMenuTitleMap, ARRAYNUMBER(FXMenuTitleMap))

namespace {

// The data of ID_POST and ID_UNPOST that asks a question (post) or leaves menu mode (unpost).
void* const withData = reinterpret_cast<void*>(1);

constexpr FXuint KEY_F10 = 0xFFC7;

} // namespace

FXMenuTitle::FXMenuTitle(FXComposite* p, const FXWString& text, FXIcon* ic, FXPopup* pup, FXuint opts)
    : FXMenuCaption(p, text, ic, opts), pane(pup) {
    flags |= FLAG_ENABLED;
    FXApp* a = getApp();
    textColor = a->getForeColor();
    seltextColor = a->getForeColor();
    selbackColor = a->getBaseColor();
}

FXMenuTitle::~FXMenuTitle() {
    // The reference is emptied before the pane is deleted or closed, so a message that comes back
    // to this title meanwhile finds no pane to act on.
    FXPopup* p = pane.get();
    pane = FXLiveRef<FXPopup>();
    if (!p) return;
    if (options & MENU_OWNSPANE)
        delete p;
    else if (p->shown())
        // Nobody else would close a pane whose title is gone.
        p->popdown();
}

void FXMenuTitle::create() {
    FXMenuCaption::create();
    if (FXPopup* p = pane.get()) p->create();
}

void FXMenuTitle::detach() {
    FXMenuCaption::detach();
    if (FXPopup* p = pane.get()) p->detach();
}

void FXMenuTitle::destroy() {
    FXMenuCaption::destroy();
    // Creating and detaching apply to any attached pane, but this goes further only for an owned
    // one: a pane that belongs to someone else keeps its window.
    if (options & MENU_OWNSPANE)
        if (FXPopup* p = pane.get()) p->destroy();
}

void FXMenuTitle::setMenu(FXPopup* pup) {
    // Only the reference changes. A previous pane is neither closed nor deleted here, even with
    // MENU_OWNSPANE, and the destructor will see just the new one.
    pane = FXLiveRef<FXPopup>(pup);
}

FXPopup* FXMenuTitle::getMenu() const {
    return pane.get();
}

FXbool FXMenuTitle::menuShown() const {
    FXPopup* p = pane.get();
    return p && p->shown();
}

// ------------------------------------------------------------------------------- size and look

FXint FXMenuTitle::getDefaultWidth() {
    FXint tw = label.isEmpty() ? 0 : font->getTextWidth(label);
    FXint iw = icon ? icon->getWidth() : 0;
    // With a text 30 wide and an icon 16 wide this gives 30 + 16 + 12 + 5 = 63. captionX then puts
    // the text at 16 + 11 = 27, which leaves 63 - 27 - 30 = 6 on the right, equal to the left
    // margin.
    return tw + iw + 12 + ((tw && iw) ? 5 : 0);
}

FXint FXMenuTitle::getDefaultHeight(FXint) {
    FXint th = label.isEmpty() ? 0 : font->getFontHeight();
    FXint ih = icon ? icon->getFrameHeight() : 0;
    return std::max(th, ih) + 4;
}

FXint FXMenuTitle::captionX() const {
    return icon ? icon->getWidth() + 11 : 6;
}

FXint FXMenuTitle::captionBaseline() const {
    // Centres the font's line in the title: with height 20, font height 14 and ascent 11 the
    // baseline is 11 + 3 = 14.
    return font->getFontAscent() + (height - font->getFontHeight()) / 2;
}

void FXMenuTitle::drawCaption(FXDC& dc, FXint x, FXint y) const {
    dc.setTextFont(font);
    dc.drawText(x, y, label.text(), FXuint(label.length()));
    // A text with several ampersands may mark a letter past the end of the label.
    if (hotoff >= 0 && hotoff < label.length()) {
        const UChar* t = label.text();
        // The underline starts where the text before the hot-key letter ends, is as wide as that
        // one letter, and lies one pixel below the baseline.
        dc.fillRectangle(x + font->getTextWidth(t, FXuint(hotoff)), y + 1, font->getTextWidth(t + hotoff, 1), 1);
    }
}

void FXMenuTitle::paint(FXDCWindow& dc, const FXRectangle& r) {
    // A theme that returns false leaves the whole drawing to the code below, so it must not count
    // on having its own partial drawing kept.
    if (FXTheme* theme = getApp()->getTheme())
        if (theme->drawMenuTitle(dc, this, r)) return;
    FXint x = captionX();
    FXint y = captionBaseline();
    FXint iy = icon ? (height - icon->getFrameHeight()) / 2 : 0;
    if (isEnabled()) {
        dc.setForeground(backColor);
        if (isActive()) {
            dc.fillRectangle(1, 1, width - 2, height - 2);
            dc.setForeground(shadowColor);
            dc.fillRectangle(0, height - 1, width, 1);
            dc.fillRectangle(width - 1, 0, 1, height);
            // The hilite edges are drawn after the shadow ones and so win the two corners they
            // share, top right and bottom left.
            dc.setForeground(hiliteColor);
            dc.fillRectangle(0, 0, width, 1);
            dc.fillRectangle(0, 0, 1, height);
        } else {
            dc.fillRectangle(0, 0, width, height);
        }
        if (icon) dc.drawIcon(icon, 6, iy);
        dc.setForeground(isActive() ? seltextColor : textColor);
        drawCaption(dc, x, y);
    } else {
        dc.setForeground(backColor);
        dc.fillRectangle(0, 0, width, height);
        if (icon) dc.drawIconSunken(icon, 6, iy);
        // A disabled caption is drawn twice: a hilite copy one pixel right and down, then the
        // shadow copy over it, which gives an engraved look.
        dc.setForeground(hiliteColor);
        drawCaption(dc, x + 1, y + 1);
        dc.setForeground(shadowColor);
        drawCaption(dc, x, y);
    }
}

FXbool FXMenuTitle::contains(FXint parentx, FXint parenty) const {
    if (FXWindow::contains(parentx, parenty)) return TRUE;
    FXPopup* p = pane.get();
    if (!p || !p->shown() || !getParent()) return FALSE;
    FXint rx = 0, ry = 0;
    // The pane tests points in root coordinates, while this method gets them in the bar's, so the
    // point is translated first. The bar's own contains relies on this to treat the open pane as
    // part of itself.
    getRoot()->translateCoordinatesFrom(rx, ry, getParent(), parentx, parenty);
    return p->contains(rx, ry);
}

// ---------------------------------------------------------------------------------- pointer

FXbool FXMenuTitle::targetTakes(FXuint type, void* data) {
    // The target sees the event under this title's message id. A non-zero answer ends the
    // handling, so a target can keep the menu from opening.
    return target && target->handle(this, FXSEL(type, message), data);
}

long FXMenuTitle::onEnter(FXObject* sender, FXSelector sel, void* data) {
    FXWindow::onEnter(sender, sel, data);
    if (isEnabled()) {
        // The bar decides what entering means. If another title's pane is open, this one opens in
        // its place; if nothing is open, this title is merely highlighted.
        bar()->handle(this, FXSEL(SEL_COMMAND, ID_POST), withData);
        update();
    }
    return 1;
}

long FXMenuTitle::onLeave(FXObject* sender, FXSelector sel, void* data) {
    FXWindow::onLeave(sender, sel, data);
    if (isEnabled()) {
        // A highlight without an open pane follows the pointer out. With the pane open the title
        // stays lit, since the pointer may be on its way into the pane.
        if (isActive() && !menuShown()) bar()->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), withData);
        update();
    }
    return 1;
}

long FXMenuTitle::onLeftBtnPress(FXObject*, FXSelector, void* data) {
    if (!isEnabled()) return 0;
    if (targetTakes(SEL_LEFTBUTTONPRESS, data)) return 1;
    // A second press on an open title leaves the menus altogether, through the bar. Otherwise the
    // title posts itself with null data, which really opens the pane.
    if (menuShown())
        bar()->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), withData);
    else
        handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
    return 1;
}

long FXMenuTitle::onLeftBtnRelease(FXObject*, FXSelector, void* data) {
    if (!isEnabled()) return 0;
    if (targetTakes(SEL_LEFTBUTTONRELEASE, data)) return 1;
    auto* event = static_cast<FXEvent*>(data);
    // A drag released away from every entry closes the menu; a click keeps it open.
    if (event && event->moved) bar()->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), data);
    return 1;
}

long FXMenuTitle::onIgnoredButton(FXObject*, FXSelector, void*) {
    return 0;
}

// ------------------------------------------------------------------------------------- keys

long FXMenuTitle::keyToAccelerators(FXObject* sender, FXSelector sel, FXEvent* event, FXbool press) {
    // Accelerators are tried only in menu mode without an open pane; an open pane has already been
    // offered the key by the callers.
    if (menuShown() || !grabbedKeyboard()) return 0;
    FXWindow* shell = getShell();
    FXAccelTable* table = shell ? shell->getAccelTable() : nullptr;
    if (!table) return 0;
    // Pressing a plain "f" is looked up as Alt+F, while Control+S goes through unchanged. Space
    // and control characters are not altered on a press. A release needs no text to be converted,
    // so it matches the press that was. The caller's event itself is modified.
    if (!(event->state & CONTROLMASK) && (!press || (!event->text.isEmpty() && event->text.charAt(0) > 0x20))) {
        event->state |= ALTMASK;
        event->code = FXint(FXuint(event->code) & ~codeHighBit);
    }
    return table->handle(sender, sel, event) ? 1 : 0;
}

long FXMenuTitle::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    auto* event = static_cast<FXEvent*>(data);
    if (!event) return 0;
    if (isEnabled()) {
        if (targetTakes(SEL_KEYPRESS, data)) return 1;
        // An open pane takes keys before the title does, so arrows move among its entries and
        // reach the code below only when the pane declines them.
        if (FXPopup* p = pane.get())
            if (p->shown() && p->handle(sender, sel, data)) return 1;
    }
    FXbool left = isLeft(event->code), right = isRight(event->code);
    if (left || right) {
        // Moving to a neighbour runs handlers that may delete the bar, so it is held by a live
        // reference and looked up again afterwards.
        FXLiveRef<FXWindow> b(bar());
        bar()->handle(this, FXSEL(left ? SEL_FOCUS_PREV : SEL_FOCUS_NEXT, 0), data);
        // If the newly current title has its pane open, this selects an entry there at once. With
        // a closed pane onFocusNext returns 0 and nothing happens.
        if (FXWindow* w = b.get())
            if (FXWindow* now = w->findActiveChild()) now->handle(w, FXSEL(SEL_FOCUS_NEXT, 0), nullptr);
        return 1;
    }
    return keyToAccelerators(sender, sel, event, TRUE);
}

long FXMenuTitle::onKeyRelease(FXObject* sender, FXSelector sel, void* data) {
    auto* event = static_cast<FXEvent*>(data);
    if (!event) return 0;
    if (!isEnabled()) return keyToAccelerators(sender, sel, event, FALSE);
    if (targetTakes(SEL_KEYRELEASE, data)) return 1;
    if (FXPopup* p = pane.get())
        if (p->shown() && p->handle(sender, sel, data)) return 1;
    FXuint code = FXuint(event->code);
    // These keys open the pane on release, not on press. Posting comes first because onFocusNext
    // does nothing while the pane is closed.
    if (isReturn(event->code) || isUp(event->code) || isDown(event->code)) {
        handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
        handle(this, FXSEL(SEL_FOCUS_NEXT, 0), nullptr);
        return 1;
    }
    if (code == Escape) {
        // Null data closes just the pane if it is still open; with the pane already closed the
        // same message ends menu mode.
        bar()->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), nullptr);
        return 1;
    }
    // The press has already moved to the neighbour, so the release is swallowed and does not reach
    // the accelerator table.
    if (isLeft(event->code) || isRight(event->code)) return 1;
    if (code == KEY_F10) {
        bar()->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), withData);
        return 1;
    }
    return keyToAccelerators(sender, sel, event, FALSE);
}

long FXMenuTitle::onHotKeyPress(FXObject*, FXSelector, void*) {
    // A disabled title still reports its hot key as handled, so the key does nothing else.
    if (!isEnabled()) return 1;
    handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
    handle(this, FXSEL(SEL_FOCUS_NEXT, 0), nullptr);
    return 1;
}

long FXMenuTitle::onHotKeyRelease(FXObject*, FXSelector, void*) {
    return 0;
}

// --------------------------------------------------------------------------- activation, posting

long FXMenuTitle::onActivate(FXObject*, FXSelector, void* data) {
    if (isActive()) return 0;
    flags |= FLAG_ACTIVE;
    // Data asks for the keyboard as well as the highlight. The bar passes it for menu mode but not
    // for mere hovering.
    if (data && !grabbedKeyboard()) grabKeyboard();
    update();
    return 1;
}

long FXMenuTitle::onDeactivate(FXObject*, FXSelector, void*) {
    if (!isActive()) return 0;
    // Only the highlight and the keyboard go; an open pane is left open. Closing it is the task of
    // onCmdUnpost.
    flags &= ~FLAG_ACTIVE;
    if (grabbedKeyboard()) ungrabKeyboard();
    update();
    return 1;
}

void FXMenuTitle::deactivatePaneEntry() const {
    FXPopup* p = pane.get();
    if (!p) return;
    if (FXWindow* entry = p->findActiveChild()) entry->handle(p, FXSEL(SEL_DEACTIVATE, 0), nullptr);
}

long FXMenuTitle::onFocusNext(FXObject*, FXSelector, void*) {
    FXPopup* p = pane.get();
    if (!p || !p->shown()) return 0;
    // The old entry is switched off first, so the pane's own focus step does not go on from it.
    deactivatePaneEntry();
    return p->handle(this, FXSEL(SEL_FOCUS_NEXT, 0), nullptr);
}

long FXMenuTitle::onCmdPost(FXObject*, FXSelector, void* data) {
    // The bar asks whether this title can open.
    if (data) return 1;
    FXPopup* p = pane.get();
    if (p && !p->shown()) {
        FXint x = 0, y = 0;
        getRoot()->translateCoordinatesFrom(x, y, this, 0, 0);
        // The pane starts on the title's last pixel row: a title at root y = 100 with height 20
        // puts it at 119, so no gap shows between them.
        p->popup(bar(), x, y + height - 1, 0, 0);
        deactivatePaneEntry();
        // The bar is told only after the pane is shown. If it closes another title's menu, it
        // posts back here with null data, and that nested call then skips this block instead of
        // opening the pane again.
        bar()->handle(this, FXSEL(SEL_COMMAND, ID_POST), withData);
    }
    // Reached without a pane too: such a title still lights up and takes the keyboard.
    flags |= FLAG_ACTIVE;
    if (!grabbedKeyboard()) grabKeyboard();
    update();
    return 1;
}

long FXMenuTitle::onCmdUnpost(FXObject*, FXSelector, void* data) {
    if (FXPopup* p = pane.get())
        if (p->shown()) {
            deactivatePaneEntry();
            p->popdown();
            update();
            // Closed by Escape: the title stays highlighted with the keyboard (menu mode).
            if (!data) return 1;
        }
    // The result tells the bar what was given up: 1 above means a pane was closed and the title is
    // still lit, 0 means the title has gone dark. onCmdPost of the bar uses this to decide whether
    // the next title should open.
    flags &= ~FLAG_ACTIVE;
    if (grabbedKeyboard()) ungrabKeyboard();
    update();
    return 0;
}

// ------------------------------------------------------------------------------- persistence

void FXMenuTitle::save(FXStream& store) const {
    FXMenuCaption::save(store);
    store.saveObject(pane.get());
}

void FXMenuTitle::load(FXStream& store) {
    FXMenuCaption::load(store);
    FXPopup* p = nullptr;
    store.loadObject(p);
    // The pane is read into a plain pointer first, because the stream fills a pointer and not a
    // live reference. A title saved without a pane gets a null one back.
    pane = FXLiveRef<FXPopup>(p);
}
