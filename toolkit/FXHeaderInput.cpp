// The header's pointer handling: pressing button items, dragging borders, tips and help.
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXHeader.h"

#include <algorithm>
#include <cstdint>

// The timer entry answers to the same ID_TIPTIMER that onMotion hands to addTimeout.
FXDEFMAP(FXHeader) FXHeaderMap[] = {
    FXMAPFUNC(SEL_MOTION, 0, FXHeader::onMotion),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXHeader::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXHeader::onLeftBtnRelease),
    FXMAPFUNC(SEL_UNGRABBED, 0, FXHeader::onUngrabbed),
    FXMAPFUNC(SEL_TIMEOUT, FXHeader::ID_TIPTIMER, FXHeader::onTipTimer),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXHeader::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXHeader::onQueryHelp),
};
FXIMPLEMENT(FXHeader, FXFrame, FXHeaderMap, ARRAYNUMBER(FXHeaderMap))

namespace {

// Pixels on either side of an item's far border that grab the border; the button zone of an item
// is its inside less as much at each end.
constexpr FXint BORDER_ZONE = 8;

// The index itself travels in the pointer's bits. A target casts it back through intptr_t and must
// not dereference it.
void* index_data(FXint index) {
    return reinterpret_cast<void*>(intptr_t(index));
}

} // namespace

FXCursor* FXHeader::splitCursor() const {
    return getApp()->getDefaultCursor((options & HEADER_VERTICAL) ? DEF_VSPLIT_CURSOR : DEF_HSPLIT_CURSOR);
}

// Works from the position and size recorded at the press or the last drag step, without measuring
// again. The range test covers -1, before any press, and an index left over from a longer list.
void FXHeader::repaintActive() const {
    if (active < 0 || active >= getNumItems()) return;
    if (options & HEADER_VERTICAL)
        update(0, activePos, width, activeSize);
    else
        update(activePos, 0, activeSize, height);
}

// Inverting the same pixels twice restores them, so this one routine both draws the line and
// removes it. Calls must come in pairs with the same position and direction.
void FXHeader::invertSplit(FXint at) {
    FXWindow* p = getParent();
    if (!p || !p->id()) return;
    FXDCWindow dc(p);
    // The header is itself a child of this parent, so clipping to children would keep the line
    // from crossing it.
    dc.clipChildren(FALSE);
    dc.setFunction(BLT_NOT_DST);
    if (options & HEADER_VERTICAL)
        dc.fillRectangle(0, at, p->getWidth(), 2);
    else
        dc.fillRectangle(at, 0, 2, p->getHeight());
}

// The old line goes before the new one is drawn, so at most one is on the screen.
void FXHeader::drawSplit(FXint pos) {
    hideSplit();
    FXint px = 0, py = 0;
    if (options & HEADER_VERTICAL)
        translateCoordinatesTo(px, py, getParent(), 0, pos);
    else
        translateCoordinatesTo(px, py, getParent(), pos, 0);
    // For a header 10 pixels from its parent's left edge, a border at 50 is kept as 60.
    splitAt = (options & HEADER_VERTICAL) ? py : px;
    invertSplit(splitAt);
}

void FXHeader::hideSplit() {
    if (splitAt == NO_SPLIT) return;
    invertSplit(splitAt);
    splitAt = NO_SPLIT;
}

// Leaves the grab alone, so that onUngrabbed can use it once the grab has already gone.
void FXHeader::endPress() {
    hideSplit();
    if (pressed) {
        // Cleared before the repaint, so that isItemPressed answers false when the item is drawn.
        pressed = FALSE;
        repaintActive();
    }
    if (flags & FLAG_DRAGGING) setDragCursor(getApp()->getDefaultCursor(DEF_ARROW_CURSOR));
    flags &= ~(FLAG_PRESSED | FLAG_CHANGED | FLAG_DRAGGING);
    flags |= FLAG_UPDATE;
}

void FXHeader::abandonPress() {
    // Callers such as insertItem and hide come here whether or not anything is held; an idle
    // header keeps its flags and cursor.
    if (!(flags & (FLAG_PRESSED | FLAG_DRAGGING)) && !pressed && splitAt == NO_SPLIT) return;
    endPress();
    if (grabbed()) ungrab();
}

// Decides between a button press and a border drag by walking the shown items, and records the
// item with its position and size for onMotion and onLeftBtnRelease. A point in neither zone holds
// nothing, but the press still counts as handled.
long FXHeader::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    const auto* event = static_cast<const FXEvent*>(ptr);
    flags &= ~FLAG_TIP;
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!isEnabled()) return 0;
    // A press while another is held (a second button) starts afresh.
    abandonPress();
    grab();
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONPRESS, message), ptr)) return 1;
    const FXint coord = along(event->win_x, event->win_y);
    FXint pos = 0;
    for (FXint i = 0; i < getNumItems(); ++i) {
        if (!isItemShown(i)) continue;
        const FXint span = spanOf(i);
        // An item at 0 with a span of 50 is a button from 8 to 41, and its border takes 42 to 57.
        // A span of 16 or less leaves no button zone.
        if ((options & HEADER_BUTTON_ITEMS) && pos + BORDER_ZONE <= coord && coord < pos + span - BORDER_ZONE) {
            active = i;
            activePos = pos;
            activeSize = span;
            pressed = TRUE;
            repaintActive();
            flags &= ~FLAG_UPDATE;
            flags |= FLAG_PRESSED;
            break;
        }
        // The zone inside the far border ends the scan; the one beyond it lets a following item
        // whose own border zone also holds the point take over.
        const bool inside = pos + span - BORDER_ZONE <= coord && coord < pos + span;
        const bool beyond = pos + span <= coord && coord < pos + span + BORDER_ZONE;
        // With spans 50 and 0, a press at 52 is beyond both borders. The scan goes on after item 0
        // and ends with item 1 active, so an item shrunk to nothing can be dragged open again.
        if (inside || beyond) {
            setDragCursor(splitCursor());
            active = i;
            activePos = pos;
            activeSize = span;
            flags &= ~FLAG_UPDATE;
            flags |= FLAG_PRESSED | FLAG_DRAGGING;
            if (inside) break;
        }
        pos += span;
    }
    if (flags & FLAG_DRAGGING) {
        // How far from the border the pointer took hold. With the border at 50 and a press at 52
        // this is 2, and moving to 72 gives a size of 72 - 2 - 0 = 70, so the border does not jump
        // to the pointer.
        offset = coord - activePos - activeSize;
        if (!(options & HEADER_LIVE_RESIZE)) drawSplit(activePos + activeSize);
    }
    return 1;
}

long FXHeader::onMotion(FXObject*, FXSelector, void* ptr) {
    const auto* event = static_cast<const FXEvent*>(ptr);
    const FXuint oldFlags = flags;
    flags &= ~FLAG_TIP;
    const FXint coord = along(event->win_x, event->win_y);
    // A held button item follows the pointer: it is drawn up when the pointer leaves it and down
    // again when it returns, and the release reads the result from pressed.
    if ((flags & FLAG_PRESSED) && !(flags & FLAG_DRAGGING)) {
        const FXint across = (options & HEADER_VERTICAL) ? event->win_x : event->win_y;
        const FXint thickness = (options & HEADER_VERTICAL) ? width : height;
        const FXbool inside = activePos <= coord && coord < activePos + activeSize && 0 <= across &&
                              across < thickness;
        if (inside != pressed) {
            pressed = inside;
            repaintActive();
        }
        return 1;
    }
    if (flags & FLAG_DRAGGING) {
        // Dragging back past the item's start stops at size 0.
        const FXint size = std::max(coord - offset - activePos, 0);
        if (size == activeSize) return 1;
        activeSize = size;
        if (!(options & HEADER_LIVE_RESIZE)) {
            drawSplit(activePos + size);
        } else {
            // The size is stored before the message, so the target reads the new one. This happens
            // at each change of size, which is why the release sends nothing more in live mode.
            setItemSize(active, size);
            notify(SEL_CHANGED, index_data(active));
        }
        return 1;
    }
    if (isEnabled()) {
        FXint pos = 0;
        for (FXint i = 0; i < getNumItems(); ++i) {
            if (!isItemShown(i)) continue;
            pos += spanOf(i);
            // The same 8 pixels on either side as in onLeftBtnPress, so the resize cursor shows
            // where a press would start a drag.
            if (pos - BORDER_ZONE <= coord && coord < pos + BORDER_ZONE) {
                setDefaultCursor(splitCursor());
                return 1;
            }
        }
    }
    setDefaultCursor(getApp()->getDefaultCursor(DEF_ARROW_CURSOR));
    if (tipTimer) getApp()->removeTimeout(tipTimer);
    // Each motion that gets here restarts the wait, so the tip comes only after the pointer has
    // rested for the whole pause.
    tipTimer = getApp()->addTimeout(FXint(getApp()->getMenuPause()), this, ID_TIPTIMER);
    // Nonzero when a tip was due before this motion cleared the flag.
    return (oldFlags & FLAG_TIP) != 0;
}

long FXHeader::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_PRESSED;
    flags |= FLAG_UPDATE;
    if (!isEnabled()) return 0;
    ungrab();
    // FLAG_DRAGGING is still set here, as endPress needs it to know that the cursor must be put
    // back.
    if (target && target->handle(this, FXSEL(SEL_LEFTBUTTONRELEASE, message), ptr)) {
        // The target took the release: whatever was held ends without a command or a new size.
        endPress();
        return 1;
    }
    if (!(flags & FLAG_DRAGGING)) {
        // Still set only if the pointer is over the item at the release; sliding off first cancels
        // the click.
        if (pressed) {
            pressed = FALSE;
            repaintActive();
            notify(SEL_COMMAND, index_data(active));
        }
        return 1;
    }
    setDragCursor(getApp()->getDefaultCursor(DEF_ARROW_CURSOR));
    flags &= ~FLAG_DRAGGING;
    if (!(options & HEADER_LIVE_RESIZE)) {
        hideSplit();
        // The drag moved only the line, so this is where the item gets its new size. SEL_CHANGED
        // follows even if the border was let go where it was taken.
        setItemSize(active, activeSize);
        notify(SEL_CHANGED, index_data(active));
    }
    return 1;
}

long FXHeader::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onUngrabbed(sender, sel, ptr);
    // The press or resize ends here: no line left on the screen, no item left looking pressed.
    endPress();
    return 1;
}

long FXHeader::onTipTimer(FXObject*, FXSelector, void*) {
    flags |= FLAG_TIP;
    // The timeout has fired, so onMotion and the destructor must not try to remove it.
    tipTimer = nullptr;
    return 1;
}

// Uses the item under the pointer now, not the one it was over when the timer started. With no
// item there the query goes unanswered.
long FXHeader::onQueryTip(FXObject* sender, FXSelector, void*) {
    if (!(flags & FLAG_TIP) || !sender) return 0;
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    getCursorPosition(x, y, buttons);
    const FXint index = getItemAt(along(x, y));
    if (index < 0) return 0;
    FXWString tip = items[size_t(index)]->getText();
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &tip);
    return 1;
}

long FXHeader::onQueryHelp(FXObject* sender, FXSelector, void*) {
    if (help.isEmpty() || !(flags & FLAG_HELP) || !sender) return 0;
    // A copy is handed over, so the receiver gets a pointer to a local string and not to the
    // header's own text.
    FXWString text = help;
    sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &text);
    return 1;
}
