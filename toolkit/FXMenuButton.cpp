/*
 * Implements a button that opens a popup and tracks it through one flag, state, which selects the
 * pressed look and decides whether a click, Return or the hot key opens or closes. Those inputs,
 * loss of focus and loss of the pointer grab go through post and unpost, which send the button
 * ID_POST and ID_UNPOST, so onCmdPost and onCmdUnpost are where popup, grabs and state change
 * together. While the popup is up, pointer motion takes the grab outside the popup chain and gives
 * it back inside. The popup is held by a live reference and looked up anew in each method, since
 * it may be deleted elsewhere.
 */
#include "toolkit/FXMenuButton.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxmenukeys.h"

#include <algorithm>

using namespace fxmenukeys;

FXDEFMAP(FXMenuButton) FXMenuButtonMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXMenuButton::onUpdate),
    FXMAPFUNC(SEL_ENTER, 0, FXMenuButton::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXMenuButton::onLeave),
    FXMAPFUNC(SEL_MOTION, 0, FXMenuButton::onMotion),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXMenuButton::onFocusIn),
    FXMAPFUNC(SEL_FOCUSOUT, 0, FXMenuButton::onFocusOut),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXMenuButton::onUngrabbed),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXMenuButton::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXMenuButton::onLeftBtnRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXMenuButton::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXMenuButton::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXMenuButton::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXMenuButton::onHotKeyRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_POST, FXMenuButton::onCmdPost),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNPOST, FXMenuButton::onCmdUnpost),
};
FXIMPLEMENT(FXMenuButton, FXLabel, FXMenuButtonMap, ARRAYNUMBER(FXMenuButtonMap))

FXMenuButton::FXMenuButton() = default;

FXMenuButton::FXMenuButton(FXComposite* p, const FXWString& text, FXIcon* ic, FXPopup* pup, FXuint opts, FXint x,
                           FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXLabel(p, text, ic, opts, x, y, w, h, pl, pr, pt, pb), pane(pup) {}

FXMenuButton::~FXMenuButton() {
    // A popup left open for a button that is gone could never be closed again.
    FXPopup* p = pane.get();
    // The popup is closed directly and not through unpost, which would also send ID_UNPOST to the
    // target from a half-destroyed button.
    if (state && p && p->shown()) p->popdown();
    if (grabbed()) ungrab();
    if (grabbedKeyboard()) ungrabKeyboard();
}

void FXMenuButton::create() {
    FXLabel::create();
    if (FXPopup* p = pane.get()) p->create();
}

void FXMenuButton::detach() {
    FXLabel::detach();
    if (FXPopup* p = pane.get()) p->detach();
}

void FXMenuButton::killFocus() {
    FXLabel::killFocus();
    unpost();
}

// The popup tests points in root coordinates, so the parent's point is translated first. A hidden
// popup, or none, contains nothing, which makes grabCheck take the grab.
FXbool FXMenuButton::contains(FXint parentx, FXint parenty) const {
    FXPopup* p = pane.get();
    if (!p || !p->shown() || !getParent()) return FALSE;
    FXint rx = 0, ry = 0;
    getParent()->translateCoordinatesTo(rx, ry, getRoot(), parentx, parenty);
    return p->contains(rx, ry);
}

// Only the reference changes: the new popup is not created here, and state stays as it is.
void FXMenuButton::setMenu(FXPopup* pup) {
    pane = FXLiveRef<FXPopup>(pup);
}

FXPopup* FXMenuButton::getMenu() const {
    return pane.get();
}

// ---------------------------------------------------------------------------------------------
// Sizes

namespace {

FXbool sideways(FXuint options) {
    const FXuint dir = options & FXMenuButton::POPUP_STYLE_MASK;
    return dir == MENUBUTTON_LEFT || dir == MENUBUTTON_RIGHT;
}

} // namespace

// The two sizes describe the same triangle turned by a quarter: 5 x 11 when it points left or
// right, 11 x 5 when it points up or down. The offsets in paint are drawn to fit these blocks.
FXint FXMenuButton::arrowWidth() const {
    if (options & MENUBUTTON_NOARROWS) return 0;
    return sideways(options) ? 5 : 11;
}

FXint FXMenuButton::arrowHeight() const {
    if (options & MENUBUTTON_NOARROWS) return 0;
    return sideways(options) ? 11 : 5;
}

FXint FXMenuButton::getIconWidth() {
    return icon ? FXLabel::getIconWidth() : arrowWidth();
}

FXint FXMenuButton::getIconHeight() {
    return icon ? FXLabel::getIconHeight() : arrowHeight();
}

FXint FXMenuButton::getDefaultWidth() {
    if (options & MENUBUTTON_THEMED) return 15;
    const FXint tw = label.isEmpty() ? 0 : wrappedTextWidth(label, -1);
    const FXint iw = getIconWidth();
    // Beside each other the widths add up with a gap of 4, otherwise the wider one counts. An
    // arrow of 11 and a text of 40 give 55 side by side and 40 stacked, before padding and
    // borders.
    FXint w = (options & (ICON_AFTER_TEXT | ICON_BEFORE_TEXT)) ? iw + tw + (label.isEmpty() ? 0 : 4) : std::max(iw, tw);
    w += padleft + padright + 2 * border;
    FXPopup* p = pane.get();
    // A popup stretched to the button takes the button's width, so the button asks for at least
    // the popup's default width. Sideways popups are stretched in height instead, which
    // getDefaultHeight covers.
    if ((options & ATTACHMENT_MASK) == MENUBUTTON_ATTACH_BOTH && !sideways(options) && p)
        w = std::max(w, p->getDefaultWidth());
    return w;
}

FXint FXMenuButton::getDefaultHeight(FXint) {
    if (options & MENUBUTTON_THEMED) return 15;
    const FXint th = label.isEmpty() ? 0 : wrappedTextHeight(label, -1);
    const FXint ih = getIconHeight();
    FXint h = (options & (ICON_ABOVE_TEXT | ICON_BELOW_TEXT)) ? ih + th : std::max(ih, th);
    h += padtop + padbottom + 2 * border;
    FXPopup* p = pane.get();
    if ((options & ATTACHMENT_MASK) == MENUBUTTON_ATTACH_BOTH && sideways(options) && p)
        h = std::max(h, p->getDefaultHeight());
    return h;
}

// ---------------------------------------------------------------------------------------------
// Painting

void FXMenuButton::paint(FXDCWindow& dc, const FXRectangle& r) {
    // A theme that returns false leaves the drawing to the code below.
    if ((options & MENUBUTTON_THEMED) && getApp()->getTheme() && getApp()->getTheme()->drawMenuButton(dc, this))
        return;
    const FXint b = border;
    const FXbool enabled = isEnabled();
    const FXbool posted = state != 0;
    const FXbool thick = (options & FRAME_THICK) != 0;
    auto inside = [&](FXColor color) {
        dc.setForeground(color);
        dc.fillRectangle(b, b, width - 2 * b, height - 2 * b);
    };
    auto raised = [&] {
        if (thick)
            drawDoubleRaisedRectangle(dc, 0, 0, width, height);
        else
            drawRaisedRectangle(dc, 0, 0, width, height);
    };
    auto sunken = [&] {
        if (thick)
            drawDoubleSunkenRectangle(dc, 0, 0, width, height);
        else
            drawSunkenRectangle(dc, 0, 0, width, height);
    };
    // The frame decides first: without a raised or sunken frame the button is flat whatever its
    // toolbar option says, and only the fill colour shows that it is posted.
    if (!(options & (FRAME_RAISED | FRAME_SUNKEN))) {
        dc.setForeground(enabled && posted ? hiliteColor : backColor);
        dc.fillRectangle(0, 0, width, height);
    } else if (options & MENUBUTTON_TOOLBAR) {
        // A toolbar button shows its raised frame only while the pointer is over it; repaintHot
        // asks for the repaint on enter and leave.
        if (enabled && underCursor() && !posted) {
            inside(backColor);
            raised();
        } else if (enabled && posted) {
            inside(hiliteColor);
            sunken();
        } else {
            dc.setForeground(backColor);
            dc.fillRectangle(0, 0, width, height);
        }
    } else if (enabled && posted) {
        inside(hiliteColor);
        sunken();
    } else {
        inside(backColor);
        raised();
    }
    // textRect and iconRect are read just below, so a pending placement has to be done first.
    if (flags & FLAG_RECALC) placeContents();
    // The pressed look: the contents move one pixel right and down.
    const FXint shift = posted ? 1 : 0;
    const FXint tx = textRect.x + shift, ty = textRect.y + shift, tw = textRect.w, th = textRect.h;
    const FXint ix = iconRect.x + shift, iy = iconRect.y + shift;
    if (icon) {
        const FXuint opts = icon->getOptions();
        // A windowless button draws on a surface it shares, so its icon is drawn without the
        // opaque option; otherwise the option is switched on. The change is made on the icon
        // object itself.
        icon->setOptions(isWindowless() ? (opts & ~IMAGE_OPAQUE) : (opts | IMAGE_OPAQUE));
        if (enabled)
            dc.drawIcon(icon, ix, iy);
        else
            dc.drawIconSunken(icon, ix, iy);
    } else if (!(options & MENUBUTTON_NOARROWS)) {
        dc.setForeground(enabled ? textColor : shadowColor);
        auto pt = [](FXint x, FXint y) { return FXPoint{FXshort(x), FXshort(y)}; };
        FXPoint arrow[3];
        switch (options & POPUP_STYLE_MASK) {
        case MENUBUTTON_RIGHT:
            // The point of the triangle faces the popup. With ix 10 and iy 20 the corners are
            // (10,20), (10,30) and the tip (15,25).
            arrow[0] = pt(ix, iy), arrow[1] = pt(ix, iy + 10), arrow[2] = pt(ix + 5, iy + 5);
            break;
        case MENUBUTTON_LEFT:
            arrow[0] = pt(ix + 5, iy), arrow[1] = pt(ix + 5, iy + 10), arrow[2] = pt(ix, iy + 5);
            break;
        case MENUBUTTON_UP:
            arrow[0] = pt(ix + 5, iy - 1), arrow[1] = pt(ix, iy + 5), arrow[2] = pt(ix + 11, iy + 5);
            break;
        default:
            arrow[0] = pt(ix + 1, iy), arrow[1] = pt(ix + 5, iy + 5), arrow[2] = pt(ix + 10, iy);
            break;
        }
        dc.fillPolygon(arrow, 3);
    }
    if (label.isEmpty()) return;
    dc.setTextFont(font);
    if (enabled) {
        dc.setForeground(textColor);
        drawLabel(dc, r, label, hotoff, tx, ty, tw, th, TRUE);
        // Inset by the border plus 2 on each side: width 80 and border 2 give a left edge of 4 and
        // a width of 72.
        if (hasFocus()) drawFocusRectangle(dc, b + 2, b + 2, width - 2 * b - 4, height - 2 * b - 4);
    } else {
        // Disabled text is drawn twice, a light copy one pixel right and down and then the dark
        // one over it, for an engraved look. The order matters, as the dark copy must end on top.
        dc.setForeground(hiliteColor);
        drawLabel(dc, r, label, hotoff, tx + 1, ty + 1, tw, th, TRUE);
        dc.setForeground(shadowColor);
        drawLabel(dc, r, label, hotoff, tx, ty, tw, th, TRUE);
    }
}

// ---------------------------------------------------------------------------------------------
// Accessors

namespace {

// Bits outside the mask are ignored, so one setter cannot disturb another's options. Going from
// MENUBUTTON_RIGHT to MENUBUTTON_LEFT turns 0xC000000 into 0x8000000 and leaves the rest alone; an
// unchanged value causes no repaint.
void replaceBits(FXWindow& w, FXuint& options, FXuint mask, FXuint bits) {
    const FXuint opts = (options & ~mask) | (bits & mask);
    if (opts == options) return;
    options = opts;
    w.update();
}

} // namespace

void FXMenuButton::setButtonStyle(FXuint style) {
    replaceBits(*this, options, BUTTON_STYLE_MASK, style);
}

void FXMenuButton::setPopupStyle(FXuint style) {
    replaceBits(*this, options, POPUP_STYLE_MASK, style);
}

void FXMenuButton::setAttachment(FXuint att) {
    replaceBits(*this, options, ATTACHMENT_MASK, att);
}

void FXMenuButton::setState(FXint s) {
    if (s == state) return;
    state = s;
    update();
}

// ---------------------------------------------------------------------------------------------
// Posting

void FXMenuButton::post() {
    // Sent as a message rather than called directly, so a request from elsewhere and the button's
    // own take the same path.
    handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
}

void FXMenuButton::unpost() {
    handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), nullptr);
}

// Needs a popup, since pane is used unchecked; onCmdPost calls it only after that test. It starts
// from the button's corner in root coordinates, aligns along one axis, then places the popup
// beside the button on the other. Positive offsets along the opening direction move the popup away
// from the button, which is why left and up subtract them.
void FXMenuButton::popupGeometry(FXint& x, FXint& y, FXint& w, FXint& h) {
    FXPopup* p = pane.get();
    FXint rx = 0, ry = 0;
    translateCoordinatesTo(rx, ry, getRoot(), 0, 0);
    const FXint W = width, H = height;
    const FXint rh = getRoot() ? getRoot()->getHeight() : 0;
    const FXuint att = options & ATTACHMENT_MASK;
    x = rx;
    y = ry;
    w = p->getShrinkWrap() ? p->getDefaultWidth() : p->getWidth();
    h = p->getShrinkWrap() ? p->getDefaultHeight(0) : p->getHeight();
    auto alignY = [&] {
        if (att == MENUBUTTON_ATTACH_BOTH)
            h = H;
        else if (att == MENUBUTTON_ATTACH_CENTER)
            y += (H - h) / 2;
        else if (att == MENUBUTTON_ATTACH_BOTTOM)
            y += H - h;
    };
    // With the button at x 100 and 80 wide, a popup 120 wide starts at 100 for left, 80 for centre
    // and 60 for right alignment; stretched, it stays at 100 and becomes 80 wide.
    auto alignX = [&] {
        if (att == MENUBUTTON_ATTACH_BOTH)
            w = W;
        else if (att == MENUBUTTON_ATTACH_CENTER)
            x += (W - w) / 2;
        else if (att == MENUBUTTON_ATTACH_RIGHT)
            x += W - w;
    };
    switch (options & POPUP_STYLE_MASK) {
    case MENUBUTTON_RIGHT:
        alignY();
        x = rx + W + offsetX;
        y += offsetY;
        break;
    case MENUBUTTON_LEFT:
        alignY();
        x = rx - offsetX - p->getWidth();
        y += offsetY;
        break;
    case MENUBUTTON_UP:
        alignX();
        x += offsetX;
        y = ry - offsetY - p->getHeight();
        break;
    default:
        // A downward popup takes its default height even without shrink wrap, and the fit test
        // below relies on that height.
        h = p->getDefaultHeight(0);
        alignX();
        x += offsetX;
        y = ry + H + offsetY;
        // Above the button when it does not fit below.
        if (y + h > rh) y = ry - offsetY - h;
        break;
    }
}

// Does nothing when the grab is already held, and takes none when the cursor position cannot be
// read.
void FXMenuButton::grabCheck() {
    if (grabbed()) return;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    if (!getCursorPosition(x, y, buttons)) return;
    // Into the parent's coordinates, where contains takes its point.
    if (!contains(x + xpos, y + ypos)) grab();
}

long FXMenuButton::onCmdPost(FXObject*, FXSelector, void*) {
    if (FXPopup* p = pane.get()) {
        FXint x = 0, y = 0, w = 0, h = 0;
        popupGeometry(x, y, w, h);
        if (state) {
            // Already posted: the popup is only moved to its newly computed place, and the grabs
            // stay as they are.
            p->position(x, y, w, h);
        } else {
            // The popup must be up before grabCheck runs, because contains answers FALSE for a
            // hidden popup and the pointer would then be grabbed even over its entries.
            p->popup(this, x, y, w, h);
            state = 1;
            grabCheck();
            if (!grabbedKeyboard()) grabKeyboard();
        }
        update();
    }
    if (target) target->handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
    return 1;
}

long FXMenuButton::onCmdUnpost(FXObject*, FXSelector, void* data) {
    if (state) {
        if (FXPopup* p = pane.get())
            if (p->shown()) p->popdown();
        // Also when the popup went away meanwhile: no grab stays with a closed button.
        if (grabbed()) ungrab();
        if (grabbedKeyboard()) ungrabKeyboard();
        // The release of the press that posted may have gone to an entry: the pressed mark goes
        // with the popup, so the button never stays pressed.
        flags &= ~FLAG_PRESSED;
        flags |= FLAG_UPDATE;
        state = 0;
        update();
    }
    // Sent even when nothing was posted, for instance from killFocus on a closed button, so a
    // target must accept an ID_UNPOST without a matching ID_POST.
    if (target) target->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), data);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Messages

long FXMenuButton::onUpdate(FXObject* sender, FXSelector sel, void* data) {
    // A nonzero result means the update was answered; the automatic hiding and graying apply only
    // when it was not. Hiding also needs recalc, so that the parent's layout can take up the freed
    // space.
    if (FXLabel::onUpdate(sender, sel, data)) return 1;
    if ((options & MENUBUTTON_AUTOHIDE) && shown()) {
        hide();
        recalc();
    }
    if (options & MENUBUTTON_AUTOGRAY) disable();
    return 1;
}

namespace {

// The looks that follow the pointer: the toolbar's raised frame and the theme's hot look.
void repaintHot(FXMenuButton& button) {
    // A disabled button looks the same with or without the pointer over it.
    if (!button.isEnabled()) return;
    if (button.getOptions() & MENUBUTTON_TOOLBAR) button.update();
    FXTheme* theme = button.getApp()->getTheme();
    if (theme && theme->isThemed()) button.update();
}

} // namespace

long FXMenuButton::onEnter(FXObject* sender, FXSelector sel, void* data) {
    FXLabel::onEnter(sender, sel, data);
    repaintHot(*this);
    return 1;
}

long FXMenuButton::onLeave(FXObject* sender, FXSelector sel, void* data) {
    FXLabel::onLeave(sender, sel, data);
    const FXEvent* event = static_cast<const FXEvent*>(data);
    FXPopup* p = pane.get();
    if (event && event->code == 0 && p && p->shown()) grabCheck();
    repaintHot(*this);
    return 1;
}

long FXMenuButton::onMotion(FXObject*, FXSelector, void* data) {
    FXPopup* p = pane.get();
    const FXEvent* event = static_cast<const FXEvent*>(data);
    // Without a posted popup the motion is reported as unhandled. The event's root coordinates go
    // straight to the popup, so no translation through the parent is needed here.
    if (!state || !p || !event) return 0;
    // The grab is held only while the pointer is outside the popup chain.
    if (p->contains(event->root_x, event->root_y)) {
        if (grabbed()) ungrab();
    } else if (!grabbed()) {
        grab();
    }
    return 1;
}

long FXMenuButton::onFocusIn(FXObject* sender, FXSelector sel, void* data) {
    FXLabel::onFocusIn(sender, sel, data);
    // The focus rectangle lies wholly inside the border, so the frame need not be repainted.
    update(border, border, width - 2 * border, height - 2 * border);
    return 1;
}

long FXMenuButton::onFocusOut(FXObject* sender, FXSelector sel, void* data) {
    FXLabel::onFocusOut(sender, sel, data);
    update(border, border, width - 2 * border, height - 2 * border);
    return 1;
}

long FXMenuButton::onUngrabbed(FXObject* sender, FXSelector sel, void* data) {
    FXLabel::onUngrabbed(sender, sel, data);
    unpost();
    // onCmdUnpost resets these flags only when the popup was posted; repeating it here covers a
    // grab lost while nothing was open.
    flags &= ~FLAG_PRESSED;
    flags |= FLAG_UPDATE;
    return 1;
}

long FXMenuButton::onLeftBtnPress(FXObject*, FXSelector, void* data) {
    flags &= ~FLAG_TIP;
    // Focus is asked for before the target sees the press. A target that handles the press stops
    // the button from opening or closing.
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), data);
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONPRESS, message), data)) return 1;
    const FXEvent* event = static_cast<const FXEvent*>(data);
    // While the pointer is grabbed, presses elsewhere arrive here too, with coordinates off the
    // button. For a width of 80, win_x 0 to 79 is inside, and -1 or 80 closes the popup.
    const FXbool outside =
        event && (event->win_x < 0 || event->win_y < 0 || event->win_x >= width || event->win_y >= height);
    if (state || outside) {
        unpost();
    } else if (isEnabled()) {
        post();
        flags |= FLAG_PRESSED;
    }
    // Comes last because unpost may just have set FLAG_UPDATE. The release on an enabled button
    // sets it again.
    flags &= ~FLAG_UPDATE;
    return 1;
}

long FXMenuButton::onLeftBtnRelease(FXObject*, FXSelector, void* data) {
    if (!isEnabled()) return 0;
    flags &= ~FLAG_PRESSED;
    flags |= FLAG_UPDATE;
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONRELEASE, message), data)) return 1;
    const FXEvent* event = static_cast<const FXEvent*>(data);
    // The release of the click that opened the popup leaves it open.
    if (event && event->moved) unpost();
    return 1;
}

long FXMenuButton::onKeyPress(FXObject*, FXSelector sel, void* data) {
    flags &= ~FLAG_TIP;
    FXPopup* p = pane.get();
    // The open popup sees the key first, since the button holds the keyboard for it; then the
    // target, and only then does Return toggle the popup.
    if (p && p->shown() && p->handle(this, sel, data)) return 1;
    if (target && target->handle(this, FXSEL(SEL_KEYPRESS, message), data)) return 1;
    const FXEvent* event = static_cast<const FXEvent*>(data);
    if (event && FXuint(event->code) == KEY_Return) {
        if (state)
            unpost();
        else if (isEnabled())
            post();
    }
    // While the button has the keyboard no key press goes further.
    return 1;
}

long FXMenuButton::onKeyRelease(FXObject*, FXSelector sel, void* data) {
    FXPopup* p = pane.get();
    if (p && p->shown() && p->handle(this, sel, data)) return 1;
    if (!isEnabled()) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYRELEASE, message), data)) return 1;
    const FXEvent* event = static_cast<const FXEvent*>(data);
    // Only the space keys count as handled here; other releases are reported as unhandled, unlike
    // presses, which all stop at this button.
    return event && (FXuint(event->code) == space || FXuint(event->code) == KP_Space) ? 1 : 0;
}

long FXMenuButton::onHotKeyPress(FXObject*, FXSelector, void* data) {
    flags &= ~FLAG_TIP;
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), data);
    if (state)
        unpost();
    else if (isEnabled())
        post();
    return 1;
}

// Swallows the release that belongs to the press handled above, which has already done the work.
long FXMenuButton::onHotKeyRelease(FXObject*, FXSelector, void*) {
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void FXMenuButton::save(FXStream& store) const {
    FXLabel::save(store);
    // load reads in this same order: label, popup, offsets. state is not written, so whether the
    // popup was open is not kept.
    store.saveObject(pane.get());
    store << offsetX << offsetY;
}

void FXMenuButton::load(FXStream& store) {
    FXLabel::load(store);
    FXPopup* p = nullptr;
    store.loadObject(p);
    pane = FXLiveRef<FXPopup>(p);
    store >> offsetX >> offsetY;
}
