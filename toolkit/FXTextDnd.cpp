// The text widget as a drag source (the selection, dragged with the middle button: copied, or
// moved with Shift or within the widget itself) and as a drop target for text.
#include "toolkit/FXText.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXEvent.h"
#include "toolkit/fxutils.h"

namespace {

// The application's stock cursors a drag shows.
constexpr FXuint CURSOR_TEXT = 2;
constexpr FXuint CURSOR_REFUSED = 12;
constexpr FXuint CURSOR_COPY = 13;
constexpr FXuint CURSOR_MOVE = 14;

} // namespace

long FXText::onBeginDrag(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXScrollArea::onBeginDrag(sender, sel, ptr)) return 1;
    if (!beginDrag(&textType, 1)) return 0;
    if (FXCursor* c = app->getDefaultCursor(CURSOR_REFUSED)) setDragCursor(c);
    return 1;
}

long FXText::onDragged(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXScrollArea::onDragged(sender, sel, ptr)) return 1;
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    FXDragAction action = DRAG_COPY;
    if (isEditable() && ((event->state & SHIFTMASK) || (isDropTarget() && !(event->state & CONTROLMASK))))
        action = DRAG_MOVE;
    handleDrag(event->root_x, event->root_y, action);
    const FXDragAction accepted = didAccept();
    const FXuint shape = accepted == DRAG_MOVE ? CURSOR_MOVE : accepted == DRAG_COPY ? CURSOR_COPY : CURSOR_REFUSED;
    if (FXCursor* c = app->getDefaultCursor(shape)) setDragCursor(c);
    return 1;
}

long FXText::onEndDrag(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXScrollArea::onEndDrag(sender, sel, ptr)) return 1;
    endDrag(didAccept() != DRAG_REJECT);
    if (FXCursor* c = app->getDefaultCursor(CURSOR_TEXT)) setDragCursor(c);
    return 1;
}

long FXText::onDNDEnter(FXObject* sender, FXSelector sel, void* ptr) {
    FXScrollArea::onDNDEnter(sender, sel, ptr);
    return 1;
}

long FXText::onDNDLeave(FXObject* sender, FXSelector sel, void* ptr) {
    stopAutoScroll();
    FXScrollArea::onDNDLeave(sender, sel, ptr);
    return 1;
}

long FXText::onDNDMotion(FXObject* sender, FXSelector sel, void* ptr) {
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    if (startAutoScroll(event->win_x, event->win_y, TRUE)) return 1;
    if (FXScrollArea::onDNDMotion(sender, sel, ptr)) return 1;
    if (!offeredDNDType(FROM_DRAGNDROP, textType)) return 0;
    const FXDragAction action = inquireDNDAction();
    if (!isEditable() || (action != DRAG_COPY && action != DRAG_MOVE)) return 1;
    const FXint p = positionAt(event->win_x, event->win_y);
    setCursorPos(p, TRUE);
    makePositionVisible(p);
    // Dropping the selection into itself would change nothing (or, as a move, lose it).
    if (!isPosSelected(p)) acceptDrop(action);
    return 1;
}

long FXText::onDNDDrop(FXObject* sender, FXSelector sel, void* ptr) {
    stopAutoScroll();
    if (FXScrollArea::onDNDDrop(sender, sel, ptr)) return 1;
    if (!isEditable()) return 0;
    FXWString dropped;
    if (!receivedText(FROM_DRAGNDROP, textType, dropped)) return 1;
    FXint at = cursor;
    if (inquireDNDAction() == DRAG_MOVE) {
        // Moved within this widget: the text lands where it was dropped, counted in the text as it
        // is once the selection is gone.
        if (isDragging() && selStart < selEnd && at >= selEnd) at -= selEnd - selStart;
        FXuchar* data = nullptr;
        FXuint size = 0;
        if (getDNDData(FROM_DRAGNDROP, deleteType, data, size)) fxfree(&data);
        setCursorPos(at, TRUE);
    }
    handle(this, FXSEL(SEL_COMMAND, ID_INSERT_STRING), const_cast<UChar*>(dropped.text()));
    return 1;
}

long FXText::onDNDRequest(FXObject* sender, FXSelector sel, void* ptr) {
    if (FXScrollArea::onDNDRequest(sender, sel, ptr)) return 1;
    const FXEvent* event = static_cast<const FXEvent*>(ptr);
    if (event->target == textType) {
        FXWString selected;
        extractText(selected, selStart, selEnd - selStart);
        setDNDData(FROM_DRAGNDROP, stringType, selected);
        return 1;
    }
    if (event->target == deleteType) {
        if (isEditable()) handle(this, FXSEL(SEL_COMMAND, ID_DELETE_SEL), nullptr);
        return 1;
    }
    return 0;
}
