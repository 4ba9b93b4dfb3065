// The text widget's mouse: the left button places the cursor and selects by characters, words or
// rows (by its click count) while held, the middle button pastes the primary selection or drags the
// selection, the right button scrolls the text by hand; near the edges a held button scrolls by
// itself. Key releases of Shift and Control change the action of a drag under way.
#include "toolkit/FXText.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXEvent.h"

#include <cstdlib>

namespace {

const FXEvent* event_of(const void* ptr) {
    return static_cast<const FXEvent*>(ptr);
}

constexpr FXint KEY_SHIFT_L = 0xffe1;
constexpr FXint KEY_CONTROL_R = 0xffe4;

} // namespace

// Shared start of the three presses. A result of -1 tells the caller to go on; 0 (disabled) or 1
// (the target took the press) must be returned at once, hence the callers' test for done >= 0. The
// grab comes before the target is asked, so a press the target takes holds the mouse as well.
long FXText::startPress(FXuint type, void* ptr) {
    flags &= ~FLAG_TIP;
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!isEnabled()) return 0;
    grab();
    if (target && target->handle(this, FXSEL(type, message), ptr)) return 1;
    return -1;
}

long FXText::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = event_of(ptr);
    if (const long done = startPress(SEL_LEFTBUTTONPRESS, ptr); done >= 0) return done;
    // Stays clear while the button is held; the release and onUngrabbed both set it again.
    flags &= ~FLAG_UPDATE;
    if (event->click_count <= 1) {
        const FXint p = positionAt(event->win_x, event->win_y);
        setCursorPos(p, TRUE);
        makePositionVisible(p);
        // With Shift the old anchor stays and the selection is stretched from it to p; without,
        // the old selection goes and p becomes the anchor a later drag extends from.
        if (event->state & SHIFTMASK) {
            extendSelection(p, SEL_CHARS, TRUE);
        } else {
            killSelection(TRUE);
            setAnchorPos(p);
            flashMatching();
        }
        mouseMode = MOUSE_CHARS;
    } else {
        // Two clicks select words, three or more select lines. Both start from the current cursor,
        // not from this event's coordinates.
        const FXint mode = event->click_count == 2 ? SEL_WORDS : SEL_LINES;
        setAnchorPos(cursor);
        extendSelection(cursor, mode, TRUE);
        mouseMode = event->click_count == 2 ? MOUSE_WORDS : MOUSE_LINES;
    }
    return 1;
}

long FXText::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    flags |= FLAG_UPDATE;
    mouseMode = MOUSE_NONE;
    stopAutoScroll();
    if (target) target->handle(this, FXSEL(SEL_LEFTBUTTONRELEASE, message), ptr);
    return 1;
}

long FXText::onMiddleBtnPress(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = event_of(ptr);
    if (const long done = startPress(SEL_MIDDLEBUTTONPRESS, ptr); done >= 0) return done;
    const FXint p = positionAt(event->win_x, event->win_y);
    setCursorPos(p, TRUE);
    makePositionVisible(p);
    // A press on the selection may become a drag; one elsewhere only arms a paste. The text is
    // fetched at the release, so motion can still move the cursor before that.
    if (isPosSelected(p)) {
        flags &= ~FLAG_UPDATE;
        mouseMode = MOUSE_TRYDRAG;
    } else if (isEditable()) {
        flags &= ~FLAG_UPDATE;
        mouseMode = MOUSE_PASTE;
    } else {
        beep();
    }
    return 1;
}

long FXText::onMiddleBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    flags |= FLAG_UPDATE;
    stopAutoScroll();
    if (target && target->handle(this, FXSEL(SEL_MIDDLEBUTTONRELEASE, message), ptr)) return 1;
    // MOUSE_TRYDRAG, a press on the selection that never moved, matches neither branch and does
    // nothing.
    if (mouseMode == MOUSE_DRAG) {
        handle(this, FXSEL(SEL_ENDDRAG, 0), ptr);
    } else if (mouseMode == MOUSE_PASTE) {
        FXWString pasted;
        if (receivedText(FROM_SELECTION, stringType, pasted))
            handle(this, FXSEL(SEL_COMMAND, ID_INSERT_STRING), const_cast<UChar*>(pasted.text()));
    }
    mouseMode = MOUSE_NONE;
    return 1;
}

long FXText::onRightBtnPress(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = event_of(ptr);
    if (const long done = startPress(SEL_RIGHTBUTTONPRESS, ptr); done >= 0) return done;
    mouseMode = MOUSE_SCROLL;
    // Mouse position less scroll position, which onMotion subtracts again: pressed at x 120 with
    // posX -40, grabX is 160, and moving to 130 asks for position -30, so the text follows the
    // mouse by 10.
    grabX = event->win_x - posX;
    grabY = event->win_y - posY;
    flags &= ~FLAG_UPDATE;
    return 1;
}

long FXText::onRightBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    flags |= FLAG_UPDATE;
    mouseMode = MOUSE_NONE;
    if (target) target->handle(this, FXSEL(SEL_RIGHTBUTTONRELEASE, message), ptr);
    return 1;
}

long FXText::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onUngrabbed(sender, sel, ptr);
    flags |= FLAG_UPDATE;
    // Also cancels a pending paste or drag: a middle release that comes afterwards finds
    // MOUSE_NONE.
    mouseMode = MOUSE_NONE;
    stopAutoScroll();
    return 1;
}

long FXText::onMotion(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = event_of(ptr);
    // Still within the drag distance of the press point: no move yet.
    auto nearPress = [&] {
        const FXint delta = app->getDragDelta();
        return std::abs(event->win_x - event->click_x) <= delta && std::abs(event->win_y - event->click_y) <= delta;
    };
    switch (mouseMode) {
    case MOUSE_CHARS:
    case MOUSE_WORDS:
    case MOUSE_LINES: {
        // Auto scrolling is tried first; once it takes over, onAutoScroll extends the selection
        // instead.
        if (startAutoScroll(event->win_x, event->win_y, FALSE) || nearPress()) return 1;
        const FXint p = positionAt(event->win_x, event->win_y);
        // Relies on each selecting MOUSE_ mode being one greater than its SEL_ counterpart.
        extendSelection(p, mouseMode - 1, TRUE);
        setCursorPos(p, TRUE);
        return 1;
    }
    case MOUSE_SCROLL:
        setPosition(event->win_x - grabX, event->win_y - grabY);
        return 1;
    case MOUSE_DRAG:
        handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    case MOUSE_PASTE: {
        if (startAutoScroll(event->win_x, event->win_y, FALSE) || nearPress()) return 1;
        setCursorPos(positionAt(event->win_x, event->win_y), TRUE);
        return 1;
    }
    case MOUSE_TRYDRAG:
        if (event->moved) {
            // Set before asking, so a refused drag is not offered again on the next motion.
            mouseMode = MOUSE_NONE;
            if (handle(this, FXSEL(SEL_BEGINDRAG, 0), ptr)) mouseMode = MOUSE_DRAG;
        }
        return 1;
    default:
        return 0;
    }
}

long FXText::onAutoScroll(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onAutoScroll(sender, sel, ptr);
    // The base class has already scrolled. In MOUSE_PASTE that is enough here, and the cursor
    // waits for the next motion; the selecting modes must also take in the rows just scrolled to.
    if (mouseMode != MOUSE_CHARS && mouseMode != MOUSE_WORDS && mouseMode != MOUSE_LINES) return 0;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    // A scroll step brings no mouse event of its own, so the pointer is queried; the press point
    // comes from the application's current event.
    getCursorPosition(x, y, buttons);
    const FXEvent& event = app->getEvent();
    const FXint delta = app->getDragDelta();
    if (std::abs(x - event.click_x) <= delta && std::abs(y - event.click_y) <= delta) return 1;
    const FXint p = positionAt(x, y);
    extendSelection(p, mouseMode - 1, TRUE);
    setCursorPos(p, TRUE);
    return 1;
}

long FXText::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    const FXEvent* event = event_of(ptr);
    if (!isEnabled()) return 0;
    if (target && target->handle(this, FXSEL(SEL_KEYRELEASE, message), ptr)) return 1;
    if (event->code >= KEY_SHIFT_L && event->code <= KEY_CONTROL_R) {
        // Sends the drag handler a SEL_DRAGGED although the mouse has not moved; ptr is the key
        // event here, not a motion event.
        if (mouseMode == MOUSE_DRAG) handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    }
    return 0;
}
