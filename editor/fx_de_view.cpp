/*
 * Translates key, mouse, focus and timer events into the cursor operations of the derived view. A
 * key press is first turned into a byte of the chosen encoding, then run as a navigation command
 * or passed on as typed input. A left press starts a drag that holds the pointer grab, and the
 * auto-scroll repeats line steps while it lasts. Button release, loss of focus and loss of the
 * grab all end the drag by clearing dragging and stopping the timer.
 */
#include "editor/fx_de_view.h"

#include <unicode/ucnv.h>

#include "editor/FXScrollbarLong.h"
#include "editor/de_switcher.h"
#include "editor/de_views.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXEvent.h"

namespace {

constexpr FXuint KEY_BackSpace = 0xFF08;
constexpr FXuint KEY_Escape = 0xFF1B;

// The keys whose releases the view consumes along with their presses.
bool own_key(FXuint code) {
    switch (code) {
    case KEY_BackSpace:
    case KEY_Tab:
    case KEY_Escape:
    case KEY_Home:
    case KEY_Left:
    case KEY_Up:
    case KEY_Right:
    case KEY_Down:
    case KEY_Page_Up:
    case KEY_Page_Down:
    case KEY_End: return true;
    default: return code >= 32 && code <= 127;
    }
}

} // namespace

FXDEFMAP(fx_de_view) fx_de_viewMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, fx_de_view::onKeyPress),
    FXMAPFUNC(SEL_KEYRELEASE, 0, fx_de_view::onKeyRelease),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, fx_de_view::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, fx_de_view::onLeftBtnRelease),
    FXMAPFUNC(SEL_TIMEOUT, fx_de_view::ID_SCROLL_UP, fx_de_view::onScrollUp),
    FXMAPFUNC(SEL_TIMEOUT, fx_de_view::ID_SCROLL_DOWN, fx_de_view::onScrollDown),
    FXMAPFUNC(SEL_CHORE, fx_de_view::ID_SCROLL_CHORE, fx_de_view::onScrollChore),
    FXMAPFUNC(SEL_FOCUSOUT, 0, fx_de_view::onFocusOut),
    FXMAPFUNC(SEL_UNGRABBED, 0, fx_de_view::onUngrabbed),
    FXMAPFUNC(SEL_FOCUS_SELF, 0, fx_de_view::onFocusSelf),
};

FXIMPLEMENT_ABSTRACT(fx_de_view, FXScrollAreaLong, fx_de_viewMap, ARRAYNUMBER(fx_de_viewMap))

fx_de_view::fx_de_view(FXComposite* parent, de_switcher& sw)
    : FXScrollAreaLong(parent, LAYOUT_FILL_X | LAYOUT_FILL_Y), de_control(sw), switcher_(sw) {
    flags |= FLAG_ENABLED;
    backColor = app->getBackColor();
    vertical->setLine(de_line_height());
    // The view takes the keyboard focus within its parent.
    setFocus();
}

fx_de_view::~fx_de_view() {
    // The timer sends its message to this object, so it must not outlive it.
    stopScrollTimer();
}

void fx_de_view::layout() {
    FXScrollAreaLong::layout();
    if (initialLayoutPending) {
        // Cleared before the calls below, so that a layout they set off does not run them again.
        // They wait for the first layout because showing the cursor needs a viewport size.
        initialLayoutPending = false;
        cursorMoved(nullptr);
        // A view made for a jump (another view chosen for the target, Back) shows its cursor as
        // a jump does.
        showTarget();
    }
}

void fx_de_view::ungrab() {
    // The call is qualified because a plain ungrab() would come back to this override without end.
    if (grabbed()) FXWindow::ungrab();
}

FXint fx_de_view::visibleRowsHeight() const {
    return viewportHeight;
}

long fx_de_view::onKeyPress(FXObject*, FXSelector, void* ptr) {
    // Shift extends the block for this key only: a later move by a command or the pointer must not
    // find it still set.
    const long handled = keyPress(*static_cast<const FXEvent*>(ptr));
    extend = false;
    return handled;
}

long fx_de_view::keyPress(const FXEvent& event) {
    const FXEvent* ev = &event;
    if (ev->state & ALTMASK) return 0;
    extend = (ev->state & SHIFTMASK) != 0;
    const bool ctrl = (ev->state & CONTROLMASK) != 0;
    // The key's character in the chosen encoding (ISO-8859-1 without a converter).
    const UChar ch = ev->text.length() > 0 ? UChar(ev->text.charAt(0)) : 0;
    // A key without text leaves ch at 0, which encodes as a zero byte, so arrows and the like
    // still reach the switch below.
    char encoded[4] = {};
    int32_t length = 0;
    if (UConverter* cnv = switcher_.converter()) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(cnv);
        // With the stop callback a character that the encoding lacks is reported as an error
        // instead of being replaced by a substitute, which would otherwise be typed into the data.
        // The reset drops any state left by an earlier conversion.
        ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        length = ucnv_fromUChars(cnv, encoded, sizeof encoded, &ch, 1, &status);
        // The warning means the output filled all four bytes and left no room for the terminator;
        // such a key is refused too.
        if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING) return 0;
    } else {
        if (ch > 0xFF) return 0;
        encoded[0] = char(ch);
        length = 1;
    }
    switch (FXuint(ev->code)) {
    case KEY_BackSpace: backspace(); return 1;
    case KEY_Tab: switchColumn(); return 1;
    case KEY_Home: ctrl ? rangeStart() : sectorStart(); return 1;
    case KEY_End: ctrl ? rangeEnd() : sectorEnd(); return 1;
    case KEY_Page_Up: ctrl ? rangeStart() : pageUp(); return 1;
    case KEY_Page_Down: ctrl ? rangeEnd() : pageDown(); return 1;
    case KEY_Left: stepLeftKey(); return 1;
    case KEY_Right: stepRightKey(); return 1;
    case KEY_Up: lineUp(); return 1;
    case KEY_Down: lineDown(); return 1;
    default: break;
    }
    if (ctrl || length < 1) return 0;
    const uint8_t b = uint8_t(encoded[0]);
    if (b < 32) return 0;
    // Shift is part of typing a capital letter, so here it must not extend the block.
    extend = false;
    typeChar(b);
    return 1;
}

long fx_de_view::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    if (ev->state & (CONTROLMASK | ALTMASK)) return 0;
    return own_key(FXuint(ev->code)) ? 1 : 0;
}

long fx_de_view::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    extend = false;
    dragging = true;
    clearBlock();
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    grab();
    moveToPointer(*static_cast<const FXEvent*>(ptr));
    // Set after the move, so the block starts at the byte under the pointer and not at the old
    // cursor position.
    blockAnchor.moveTo(*cursor);
    return 1;
}

long fx_de_view::onLeftBtnRelease(FXObject*, FXSelector, void*) {
    dragging = false;
    ungrab();
    stopScrollTimer();
    return 1;
}

long fx_de_view::onScrollUp(FXObject*, FXSelector, void*) {
    autoScroll(true);
    return 1;
}

long fx_de_view::onScrollDown(FXObject*, FXSelector, void*) {
    autoScroll(false);
    return 1;
}

void fx_de_view::autoScroll(bool up) {
    de_control::scrollTimer = nullptr;
    // While a chore is pending the step is left to onScrollChore, which sends the stored message
    // again once it finds no timer running. The handle is cleared above for that test.
    if (scrollChore) return;
    if (up) lineUp();
    else lineDown();
    // The timer is started anew after each step, so the scrolling ends by itself once dragging is
    // false.
    if (dragging) startScrollTimer(20, this, up ? ID_SCROLL_UP : ID_SCROLL_DOWN);
}

long fx_de_view::onScrollChore(FXObject*, FXSelector, void* ptr) {
    scrollChore = nullptr;
    if (!de_control::scrollTimer && scrollMessage) handle(this, scrollMessage, ptr);
    return 1;
}

long fx_de_view::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    dragging = false;
    ungrab();
    stopScrollTimer();
    return FXWindow::onFocusOut(sender, sel, ptr);
}

long fx_de_view::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    // The grab is already gone here, so unlike onFocusOut this does not call ungrab.
    dragging = false;
    stopScrollTimer();
    return FXWindow::onUngrabbed(sender, sel, ptr);
}

long fx_de_view::onFocusSelf(FXObject*, FXSelector, void*) {
    setFocus();
    return 1;
}
