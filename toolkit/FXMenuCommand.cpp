/*
 * Lets a menu entry send a message to a target when it is chosen by mouse, Return, hot key or
 * accelerator. The first three end in choose, which closes the menu and then calls fire; the
 * accelerator calls fire directly. The constructor enters the accelerator in the table of the
 * window owning the menu, and the destructor takes it out again. A small state value, 0 for no
 * mark, 1 for a check and 2 for a radio dot, is changed by methods and messages and read by paint.
 */
#include "toolkit/FXMenuCommand.h"

#include "toolkit/FXAccelTable.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxmenukeys.h"
#include "toolkit/fxutils.h"

#include <cstdint>

using namespace fxmenukeys;

FXDEFMAP(FXMenuCommand) FXMenuCommandMap[] = {
    FXMAPFUNC(SEL_ENTER, 0, FXMenuCommand::onEnter),
    FXMAPFUNC(SEL_LEAVE, 0, FXMenuCommand::onLeave),
    FXMAPFUNC(SEL_ACTIVATE, 0, FXMenuCommand::onActivate),
    FXMAPFUNC(SEL_DEACTIVATE, 0, FXMenuCommand::onDeactivate),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXMenuCommand::onButtonPress),
    FXMAPFUNC(SEL_MIDDLEBUTTONPRESS, 0, FXMenuCommand::onButtonPress),
    FXMAPFUNC(SEL_RIGHTBUTTONPRESS, 0, FXMenuCommand::onButtonPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXMenuCommand::onButtonRelease),
    FXMAPFUNC(SEL_MIDDLEBUTTONRELEASE, 0, FXMenuCommand::onButtonRelease),
    FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, 0, FXMenuCommand::onButtonRelease),
    FXMAPFUNC(SEL_KEYPRESS, 0, FXMenuCommand::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, FXMenuCommand::onKeyRelease),
    FXMAPFUNC(SEL_KEYPRESS, FXWindow::ID_HOTKEY, FXMenuCommand::onHotKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, FXWindow::ID_HOTKEY, FXMenuCommand::onHotKeyRelease),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_CHECK, FXMenuCommand::onCheck),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNCHECK, FXMenuCommand::onUncheck),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXMenuCommand::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXMenuCommand::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXMenuCommand::onCmdGetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_ACCEL, FXMenuCommand::onCmdAccel),
};
FXIMPLEMENT(FXMenuCommand, FXMenuCaption, FXMenuCommandMap, ARRAYNUMBER(FXMenuCommandMap))

FXMenuCommand::FXMenuCommand(FXComposite* p, const FXWString& text, FXIcon* ic, FXObject* tgt, FXSelector sel,
                             FXuint opts)
    : FXMenuCaption(p, text, ic, opts) {
    flags |= FLAG_ENABLED;
    defaultCursor = getApp()->getDefaultCursor(DEF_MOVE_CURSOR);
    target = tgt;
    message = sel;
    // For "&Open\tCtrl+O\tOpen a file" this keeps Ctrl+O, which serves both as the text shown at
    // the right and as the source of the key code.
    accelText = text.extract(1, u'\t');
    accel = fxparseaccel(accelText);
    // The accelerator works from the window that owns the menu, without opening it.
    FXWindow* shell = getShell();
    FXWindow* menuOwner = shell ? shell->getOwner() : nullptr;
    // Without a key, an owner window or a table nothing is entered, and accelOwner stays empty,
    // which tells the destructor that there is nothing to remove.
    if (accel && menuOwner && menuOwner->getAccelTable()) {
        menuOwner->getAccelTable()->addAccel(accel, this, FXSEL(SEL_COMMAND, ID_ACCEL), 0);
        accelOwner = FXLiveRef<FXWindow>(menuOwner);
    }
}

FXMenuCommand::~FXMenuCommand() {
    // A later key press must never reach a deleted command; an entry another window has taken
    // over since is left alone.
    FXWindow* menuOwner = accelOwner.get();
    // The owner may have been deleted or have lost its table since construction, so both are
    // looked up afresh.
    FXAccelTable* table = menuOwner ? menuOwner->getAccelTable() : nullptr;
    if (table && table->targetOfAccel(accel) == this) table->removeAccel(accel);
}

// ---------------------------------------------------------------------------------------------
// Sizes and painting

FXint FXMenuCommand::getDefaultWidth() {
    const FXint tw = label.isEmpty() ? 0 : font->getTextWidth(label);
    FXint aw = accelText.isEmpty() ? 0 : font->getTextWidth(accelText);
    // The 5 is the gap between the two texts. A label of 60 and an accelerator of 40 without an
    // icon give 60 + 45 + 22 + 16 = 143; drawLabel then starts the accelerator at 143 - 40 - 16 =
    // 87, and the label ends at 82.
    if (aw && tw) aw += 5;
    return tw + aw + textX() + 16;
}

FXint FXMenuCommand::getDefaultHeight(FXint) {
    const FXint th = (label.isEmpty() && accelText.isEmpty()) ? 0 : font->getFontHeight() + 5;
    const FXint ih = icon ? icon->getFrameHeight() + 5 : 0;
    return th > ih ? th : ih;
}

namespace {

// The check mark at (a, b): three strokes down and three up, each three pixels thick.
void drawCheckShape(FXDCWindow& dc, FXint a, FXint b) {
    auto s = [](FXint x1, FXint y1, FXint x2, FXint y2) {
        return FXSegment{FXshort(x1), FXshort(y1), FXshort(x2), FXshort(y2)};
    };
    // At (5, 8) the first down stroke runs from (6, 11) to (8, 13) and the first up stroke from
    // (8, 13) to (12, 9). The others repeat them one and two rows lower, which gives the
    // thickness.
    const FXSegment segments[6] = {s(a + 1, b + 3, a + 3, b + 5), s(a + 1, b + 4, a + 3, b + 6),
                                   s(a + 1, b + 5, a + 3, b + 7), s(a + 3, b + 5, a + 7, b + 1),
                                   s(a + 3, b + 6, a + 7, b + 2), s(a + 3, b + 7, a + 7, b + 3)};
    dc.drawLineSegments(segments, 6);
}

// The radio dot at (a, b): five rows, 3, 5, 5, 5 and 3 pixels wide.
void drawDotShape(FXDCWindow& dc, FXint a, FXint b) {
    auto s = [](FXint x1, FXint y1, FXint x2, FXint y2) {
        return FXSegment{FXshort(x1), FXshort(y1), FXshort(x2), FXshort(y2)};
    };
    const FXSegment segments[5] = {s(a + 1, b, a + 3, b), s(a, b + 1, a + 4, b + 1), s(a, b + 2, a + 4, b + 2),
                                   s(a, b + 3, a + 4, b + 3), s(a + 1, b + 4, a + 3, b + 4)};
    dc.drawLineSegments(segments, 5);
}

} // namespace

void FXMenuCommand::paint(FXDCWindow& dc, const FXRectangle& r) {
    const FXbool active = isActive();
    const FXbool enabled = isEnabled();
    const FXColor fill = active ? selbackColor : backColor;
    dc.setForeground(fill);
    // A windowless entry leaves out the fill, so what lies behind it stays visible.
    if (!isWindowless()) dc.fillRectangle(r.x, r.y, r.w, r.h);
    if (icon) {
        const FXuint opts = icon->getOptions();
        icon->setOptions(isWindowless() ? (opts & ~0x10u) : (opts | 0x10u));
        dc.setBackground(fill);
        const FXint iy = (height - icon->getFrameHeight()) / 2;
        if (!enabled)
            dc.drawIconSunken(icon, 3, iy);
        else if (active)
            dc.drawIconShaded(icon, 3, iy);
        else
            dc.drawIcon(icon, 3, iy);
    }
    drawLabel(dc, textX(), textBaseline());
    const FXint h = height;
    // With height 24 the check is drawn at (5, 8) and the radio dot at (7, 9). When disabled, a
    // light copy goes first, one pixel right and down at (6, 9) or (8, 10), so that the dark mark
    // lies on top of it.
    if (state == 1) {
        if (!enabled) {
            dc.setForeground(hiliteColor);
            drawCheckShape(dc, 6, (h - 8) / 2 + 1);
        }
        dc.setForeground(enabled ? textColor : shadowColor);
        drawCheckShape(dc, 5, (h - 8) / 2);
    } else if (state == 2) {
        if (!enabled) {
            dc.setForeground(hiliteColor);
            drawDotShape(dc, 8, (h - 5) / 2 + 1);
        }
        dc.setForeground(enabled ? textColor : shadowColor);
        drawDotShape(dc, 7, (h - 5) / 2);
    }
}

// ---------------------------------------------------------------------------------------------
// State

void FXMenuCommand::setFocus() {
    FXMenuCaption::setFocus();
    setActive(TRUE);
}

void FXMenuCommand::killFocus() {
    FXMenuCaption::killFocus();
    setActive(FALSE);
}

// This changes the shown text and the size only. The key code parsed by the constructor and its
// table entry stay as they are.
void FXMenuCommand::setAccelText(const FXWString& text) {
    if (text == accelText) return;
    accelText = text;
    recalc();
    update();
}

namespace {

void changeState(FXMenuCommand& command, FXuchar& state, FXuchar value) {
    if (state == value) return;
    state = value;
    command.update();
}

} // namespace

void FXMenuCommand::check() {
    changeState(*this, state, 1);
}

void FXMenuCommand::uncheck() {
    changeState(*this, state, 0);
}

void FXMenuCommand::checkRadio() {
    changeState(*this, state, 2);
}

// Both unchecking methods store 0, so either one clears a check as well as a radio dot.
void FXMenuCommand::uncheckRadio() {
    changeState(*this, state, 0);
}

// ---------------------------------------------------------------------------------------------
// Choosing

void FXMenuCommand::unpostMenu() {
    if (FXWindow* pane = getParent()) pane->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), reinterpret_cast<void*>(1));
}

// A command without a target sends nothing, so choosing it merely closes the menu.
void FXMenuCommand::fire() {
    if (target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(1));
}

// The menu closes first, so the target runs with it hidden; closing may delete the command (a
// target that rebuilds the menu), which then sends nothing.
long FXMenuCommand::choose() {
    // The live reference must exist before the menu closes, since it is what reveals a deletion.
    // After unpostMenu no member may be touched until self has been tested.
    FXLiveRef<FXMenuCommand> self(this);
    unpostMenu();
    if (self.get()) fire();
    return 1;
}

// A disabled command still clears the highlight of the entry left behind. Unlike a cascade, this
// one may deactivate itself here, because it has no submenu to lose and is activated again right
// after.
long FXMenuCommand::onEnter(FXObject* sender, FXSelector sel, void* data) {
    FXMenuCaption::onEnter(sender, sel, data);
    if (FXWindow* pane = getParent())
        if (FXWindow* active = pane->findActiveChild()) active->handle(this, FXSEL(SEL_DEACTIVATE, 0), nullptr);
    if (isEnabled()) handle(this, FXSEL(SEL_ACTIVATE, 0), nullptr);
    return 1;
}

long FXMenuCommand::onLeave(FXObject* sender, FXSelector sel, void* data) {
    FXMenuCaption::onLeave(sender, sel, data);
    handle(this, FXSEL(SEL_DEACTIVATE, 0), nullptr);
    return 1;
}

long FXMenuCommand::onActivate(FXObject*, FXSelector, void* data) {
    // Data is the pane's question whether the entry can become active: always yes.
    if (!data) setActive(TRUE);
    return 1;
}

long FXMenuCommand::onDeactivate(FXObject*, FXSelector, void*) {
    setActive(FALSE);
    return 1;
}

long FXMenuCommand::onButtonPress(FXObject*, FXSelector, void*) {
    // The press is claimed but does nothing more; the choice is made on release, so the user can
    // still drag away.
    return isEnabled() ? 1 : 0;
}

long FXMenuCommand::onButtonRelease(FXObject*, FXSelector, void*) {
    if (!isEnabled()) return 0;
    // Only a release over the active command chooses it; any release closes the menu.
    if (isActive()) return choose();
    unpostMenu();
    return 1;
}

long FXMenuCommand::onKeyPress(FXObject*, FXSelector, void* data) {
    const FXEvent* event = static_cast<const FXEvent*>(data);
    if (!event || !isEnabled() || !isReturn(event->code)) return 0;
    return choose();
}

long FXMenuCommand::onKeyRelease(FXObject*, FXSelector, void* data) {
    const FXEvent* event = static_cast<const FXEvent*>(data);
    return event && isEnabled() && isReturn(event->code) ? 1 : 0;
}

// A disabled command swallows its hot key and leaves the menu open. Otherwise the highlight is
// removed while the object surely exists, since choose may end with it deleted.
long FXMenuCommand::onHotKeyPress(FXObject*, FXSelector, void*) {
    if (!isEnabled()) return 1;
    handle(this, FXSEL(SEL_DEACTIVATE, 0), nullptr);
    return choose();
}

long FXMenuCommand::onHotKeyRelease(FXObject*, FXSelector, void*) {
    return 1;
}

long FXMenuCommand::onCheck(FXObject*, FXSelector, void*) {
    check();
    return 1;
}

long FXMenuCommand::onUncheck(FXObject*, FXSelector, void*) {
    uncheck();
    return 1;
}

long FXMenuCommand::onCmdSetValue(FXObject*, FXSelector, void* data) {
    // Here the pointer itself is the value and is not followed: 0 unchecks and 5 checks.
    // onCmdSetIntValue instead reads an integer through its pointer.
    if (reinterpret_cast<std::intptr_t>(data) != 0)
        check();
    else
        uncheck();
    return 1;
}

long FXMenuCommand::onCmdSetIntValue(FXObject*, FXSelector, void* data) {
    // Without a value to read the message is refused.
    if (!data) return 0;
    if (*static_cast<const FXint*>(data))
        check();
    else
        uncheck();
    return 1;
}

long FXMenuCommand::onCmdGetIntValue(FXObject*, FXSelector, void* data) {
    // A check reads as 1; both no mark and a radio dot, states 0 and 2, read as 0.
    if (!data) return 0;
    *static_cast<FXint*>(data) = state == 1 ? 1 : 0;
    return 1;
}

long FXMenuCommand::onCmdAccel(FXObject*, FXSelector, void*) {
    // A disabled command reports the accelerator as unhandled, whereas its hot key is claimed even
    // then.
    if (!isEnabled()) return 0;
    // The menu is not involved.
    fire();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void FXMenuCommand::save(FXStream& store) const {
    // The base class has already written accelText, so the key code and the mark follow, in the
    // order load reads them.
    FXMenuCaption::save(store);
    store << accel << state;
}

void FXMenuCommand::load(FXStream& store) {
    FXMenuCaption::load(store);
    store >> accel >> state;
}
