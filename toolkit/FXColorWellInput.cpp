// The colour well's input: clicks and keys, the drag of its colour to other windows, drops of
// colours onto it, and the primary selection (owned after a click, pasted by the middle button).
#include "toolkit/FXApp.h"
#include "toolkit/FXColorWell.h"
#include "toolkit/fxcolorexchange.h"
#include "toolkit/fxcolornames.h"
#include "toolkit/fxutils.h"

#include <cstdint>

namespace {

constexpr FXint KEY_space = 0x20;
constexpr FXint KEY_Return = 0xFF0D;
constexpr FXint KEY_KP_Enter = 0xFF8D;

const FXEvent* event_of(void* ptr) {
    return static_cast<const FXEvent*>(ptr);
}

// A new colour block (for setDNDData, which takes it over); null when memory ran out.
FXuchar* color_block(FXColor clr) {
    // The caller owns the block only until it hands it to setDNDData, so nothing here frees it on
    // success.
    FXuchar* block = nullptr;
    if (!fxmalloc(&block, COLOR_EXCHANGE_SIZE)) return nullptr;
    fxcolortoexchange(clr, block);
    return block;
}

// Asks for a colour block of the origin; TRUE with the colour when one of the right size came.
FXbool received_block(FXWindow* window, FXDNDOrigin origin, FXDragType type, FXColor& clr) {
    FXuchar* data = nullptr;
    FXuint size = 0;
    // A successful call leaves an allocated block in data, and this function must free it.
    if (!window->getDNDData(origin, type, data, size)) return FALSE;
    const FXbool ok = fxcolorfromexchange(data, size, clr);
    // Freed whether or not the size check passed. The colour has been copied into clr by then, so
    // nothing points into the block afterwards.
    fxfree(&data);
    return ok;
}

// The colour as the requested type, handed to the requester; FALSE for another type.
FXbool hand_over(FXWindow* window, FXDNDOrigin origin, FXDragType requested, FXDragType blockType,
                 FXDragType nameType, FXColor clr) {
    if (requested == blockType) {
        // Built only for a request of this type. The block is not freed here because setDNDData
        // takes it over.
        FXuchar* block = color_block(clr);
        if (!block) return FALSE;
        return window->setDNDData(origin, blockType, block, COLOR_EXCHANGE_SIZE);
    }
    if (requested == nameType) return window->setDNDData(origin, nameType, fxnamefromcolor(clr));
    return FALSE;
}

} // namespace

void FXColorWell::showDragCursor(FXuint which) {
    // When the application has no such stock cursor, the drag cursor set earlier stays in place.
    if (FXCursor* cursor = getApp()->getDefaultCursor(which)) setDragCursor(cursor);
}

FXbool FXColorWell::offer(FXuint type, void* ptr) {
    // Without a target this is FALSE, so the callers go on with their own handling. Any nonzero
    // answer from the target counts as taken.
    return target && target->handle(this, FXSEL(type, message), ptr) != 0;
}

// ------------------------------------------------------------------------------------ focus, selection

long FXColorWell::onFocusIn(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onFocusIn(sender, sel, ptr);
    update();
    return 1;
}

long FXColorWell::onFocusOut(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onFocusOut(sender, sel, ptr);
    update();
    return 1;
}

long FXColorWell::onSelectionGained(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onSelectionGained(sender, sel, ptr);
    update();
    return 1;
}

long FXColorWell::onSelectionLost(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onSelectionLost(sender, sel, ptr);
    update();
    return 1;
}

long FXColorWell::onSelectionRequest(FXObject* sender, FXSelector sel, void* ptr) {
    // The base class answers first; only a request it leaves open is served with the colour. Here
    // the name goes out as stringType, whereas a drag offers it as textType.
    if (FXFrame::onSelectionRequest(sender, sel, ptr)) return 1;
    return hand_over(this, FROM_SELECTION, event_of(ptr)->target, colorType, stringType, rgba) ? 1 : 0;
}

FXbool FXColorWell::pastedColor(FXColor& clr) {
    // The colour block is tried first; the name is asked for only when no block of the right size
    // arrived.
    if (received_block(this, FROM_SELECTION, colorType, clr)) return TRUE;
    FXWString text;
    if (!getDNDData(FROM_SELECTION, stringType, text)) return FALSE;
    // A text that names no colour pastes colour 0.
    clr = fxcolorfromtext(text);
    return TRUE;
}

// ------------------------------------------------------------------------------------ drop target

long FXColorWell::onDNDEnter(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXFrame::onDNDEnter(sender, sel, ptr)) return 1;
    // Updates stay off while the drag previews its colour, until the leave or the drop turns them
    // on again.
    flags &= ~FLAG_UPDATE;
    // Kept for the whole drag: the leave restores this colour, and the drop compares with it to
    // see whether the preview changed anything.
    oldColor = rgba;
    return 1;
}

long FXColorWell::onDNDLeave(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXFrame::onDNDLeave(sender, sel, ptr)) return 1;
    flags |= FLAG_UPDATE;
    // The preview ends: the colour from before the drag comes back, and the target hears of it.
    if (oldColor != rgba) notifySelf(SEL_CHANGED, oldColor);
    return 1;
}

FXbool FXColorWell::draggedColor(FXColor& clr) {
    if (received_block(this, FROM_DRAGNDROP, colorType, clr)) return TRUE;
    // A name: as the plain-text type drags offer, else as this process's own text.
    FXWString text;
    if (!getDNDData(FROM_DRAGNDROP, textType, text) && !getDNDData(FROM_DRAGNDROP, stringType, text)) return FALSE;
    clr = fxcolorfromtext(text);
    // Colour 0 stands for "no colour" here, so a name that yields 0 is refused as well. A colour
    // block holding 0 is still accepted, because it returned above.
    return clr != 0;
}

long FXColorWell::onDNDMotion(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXFrame::onDNDMotion(sender, sel, ptr)) return 1;
    // The rectangle covers the whole well, and FALSE says that no further motion messages are
    // needed while the pointer stays inside it.
    setDragRectangle(0, 0, width, height, FALSE);
    FXColor clr = 0;
    // Returning before acceptDrop leaves the drag unaccepted, and the well keeps the colour it
    // shows.
    if (!draggedColor(clr)) return 0;
    // The preview is more than paint: it makes the offered colour the current one, which is what
    // the drop later finds in rgba.
    notifySelf(SEL_CHANGED, clr);
    acceptDrop(DRAG_COPY);
    return 1;
}

long FXColorWell::onDNDDrop(FXObject* sender, FXSelector sel, void* ptr) {
    // Set before the base class is asked, so updates resume on every path out of the drop.
    flags |= FLAG_UPDATE;
    if (FXFrame::onDNDDrop(sender, sel, ptr)) return 1;
    // The drop fetches no data itself but relies on the preview from the motion. Dropping red on a
    // well that was already red leaves both colours equal, so no command is sent.
    if (rgba == oldColor) return 0;
    notifySelf(SEL_COMMAND, rgba);
    // The dropped colour becomes the one to return to, so a later comparison with oldColor finds
    // no difference.
    oldColor = rgba;
    return 1;
}

// ------------------------------------------------------------------------------------ drag source

long FXColorWell::onDNDRequest(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXFrame::onDNDRequest(sender, sel, ptr)) return 1;
    return hand_over(this, FROM_DRAGNDROP, event_of(ptr)->target, colorType, textType, rgba) ? 1 : 0;
}

long FXColorWell::onBeginDrag(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXFrame::onBeginDrag(sender, sel, ptr)) return 1;
    const FXDragType types[2] = {colorType, textType};
    // A 0 here tells onMotion that no drag began, and FLAG_DRAGGING then stays clear.
    if (!beginDrag(types, 2)) return 0;
    showDragCursor(DEF_SWATCH_CURSOR);
    return 1;
}

long FXColorWell::onDragged(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXFrame::onDragged(sender, sel, ptr)) return 1;
    const FXEvent* ev = event_of(ptr);
    // Root coordinates are used because the pointer may be over another window. The drag is moved
    // on first, and then didAccept chooses the cursor.
    handleDrag(ev->root_x, ev->root_y, DRAG_COPY);
    showDragCursor(didAccept() == DRAG_COPY ? DEF_SWATCH_CURSOR : DEF_NOT_CURSOR);
    return 1;
}

long FXColorWell::onEndDrag(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXFrame::onEndDrag(sender, sel, ptr)) return 1;
    // The drop is carried out only if the window under the pointer accepted a copy; otherwise the
    // drag ends without one.
    endDrag(didAccept() == DRAG_COPY);
    showDragCursor(DEF_MOVE_CURSOR);
    return 1;
}

long FXColorWell::onMotion(FXObject*, FXSelector, void* ptr) {
    // A running drag is tested first, so each later motion moves it and cannot start a second one.
    if (flags & FLAG_DRAGGING) {
        handle(this, FXSEL(SEL_DRAGGED, 0), ptr);
        return 1;
    }
    if ((flags & FLAG_DRAG_ARMED) && event_of(ptr)->moved) {
        // The drag counts as running only if the begin handler returned nonzero. The armed flag is
        // cleared either way, so one press makes at most one attempt.
        if (handle(this, FXSEL(SEL_BEGINDRAG, 0), ptr)) flags |= FLAG_DRAGGING;
        flags &= ~FLAG_DRAG_ARMED;
        return 1;
    }
    return 0;
}

// ------------------------------------------------------------------------------------ buttons

long FXColorWell::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    // Focus is requested before the enabled test, so a disabled well asks for it too.
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!isEnabled()) return 1;
    // The grab comes before the target is asked, so the release is delivered here even when the
    // target takes the press.
    grab();
    if (offer(SEL_LEFTBUTTONPRESS, ptr)) return 1;
    // Only the first click of a series arms a drag; the second press of a double click does not.
    if (event_of(ptr)->click_count == 1) {
        flags &= ~FLAG_UPDATE;
        flags |= FLAG_DRAG_ARMED;
    }
    return 1;
}

long FXColorWell::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    // The flags are copied before the drag bits are cleared below, since the copy is what still
    // tells whether a drag was running.
    const FXuint was = flags;
    if (!isEnabled()) return 1;
    ungrab();
    flags |= FLAG_UPDATE;
    flags &= ~(FLAG_DRAG_ARMED | FLAG_DRAGGING);
    if (offer(SEL_LEFTBUTTONRELEASE, ptr)) return 1;
    if (was & FLAG_DRAGGING) handle(this, FXSEL(SEL_ENDDRAG, 0), ptr);
    const FXEvent* ev = event_of(ptr);
    switch (ev->click_count) {
        case 1:
            notifySelf(SEL_CLICKED, rgba);
            // A press that moved counts as a click but not as a command, so dragging the colour
            // away does not also command the target. A double click has already sent SEL_CLICKED
            // and, if unmoved, SEL_COMMAND on its first release.
            if (!ev->moved) notifySelf(SEL_COMMAND, rgba);
            break;
        case 2:
            notifySelf(SEL_DOUBLECLICKED, rgba);
            break;
        case 3:
            notifySelf(SEL_TRIPLECLICKED, rgba);
            break;
        default:
            break;
    }
    return 1;
}

long FXColorWell::onMiddleBtnPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    handle(this, FXSEL(SEL_FOCUS_SELF, 0), ptr);
    if (!isEnabled()) return 0;
    grab();
    // The target's answer is ignored here because the paste happens on release, where the target
    // is asked again.
    offer(SEL_MIDDLEBUTTONPRESS, ptr);
    return 1;
}

long FXColorWell::onMiddleBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    ungrab();
    if (offer(SEL_MIDDLEBUTTONRELEASE, ptr)) return 1;
    FXColor clr = 0;
    if (!pastedColor(clr)) return 0;
    // The change comes first and the command second, both with the pasted colour, as when a drop
    // follows its preview.
    notifySelf(SEL_CHANGED, clr);
    notifySelf(SEL_COMMAND, clr);
    return 1;
}

long FXColorWell::onUngrabbed(FXObject* sender, FXSelector sel, void* ptr) {
    FXFrame::onUngrabbed(sender, sel, ptr);
    flags &= ~(FLAG_DRAG_ARMED | FLAG_DRAGGING);
    flags |= FLAG_UPDATE;
    // Losing the grab cancels: the drag ends without a drop, and no click or command is sent.
    endDrag(FALSE);
    return 1;
}

// ------------------------------------------------------------------------------------ keys

long FXColorWell::onKeyPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 0;
    if (offer(SEL_KEYPRESS, ptr)) return 1;
    const FXint code = event_of(ptr)->code;
    if (code != KEY_space && code != KEY_Return && code != KEY_KP_Enter) return 0;
    // The press only holds off updates and claims the key. The action follows on release, so a key
    // held down does not repeat it.
    flags &= ~FLAG_UPDATE;
    return 1;
}

long FXColorWell::onKeyRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 0;
    // Restored before the target is asked, so a target that takes the release does not leave
    // updates off.
    flags |= FLAG_UPDATE;
    if (offer(SEL_KEYRELEASE, ptr)) return 1;
    const FXint code = event_of(ptr)->code;
    // Space acts as an unmoved single click, while Return and keypad Enter act as a double click.
    if (code == KEY_space) {
        notifySelf(SEL_CLICKED, rgba);
        notifySelf(SEL_COMMAND, rgba);
        return 1;
    }
    if (code == KEY_Return || code == KEY_KP_Enter) {
        notifySelf(SEL_DOUBLECLICKED, rgba);
        return 1;
    }
    return 0;
}
