// Selection, clipboard and drag-and-drop data exchanged between the windows of this process.
// The application records who owns the selection and the clipboard, who is dragging and which
// data types each offers; asking for data sends the owner a request message, and the owner answers
// with setData while the request runs.
//
// Blocks are copied on the way in and on the way out, so neither side ever frees or keeps using
// the other's memory; an owner that goes away (forget) gives up what it owned.
#pragma once

#include "toolkit/FXWString.h"
#include "toolkit/fxdefs.h"

class FXObject;
struct FXEvent;

using FXDragType = FXuint;

enum FXDNDOrigin : FXuint {
    FROM_SELECTION = 0,
    FROM_CLIPBOARD = 1,
    FROM_DRAGNDROP = 2,
};

enum FXDragAction : FXuint {
    DRAG_REJECT = 0,
    DRAG_ACCEPT = 1,
    DRAG_COPY = 2,
    DRAG_MOVE = 3,
    DRAG_LINK = 4,
    DRAG_PRIVATE = 5,
};

// What lies under the pointer during a drag: the display's window, the toolkit window that owns
// it (null when none) and the display window's absolute position.
struct FXDropSite {
    void* displayWindow = nullptr;
    FXObject* window = nullptr;
    FXint x = 0;
    FXint y = 0;
};

class FXExchange {
public:
    // Messages go out with the application as sender (where the sender is not the window
    // itself) and the current event record as data.
    FXExchange(FXObject* application, FXEvent& event);
    ~FXExchange();
    FXExchange(const FXExchange&) = delete;
    FXExchange& operator=(const FXExchange&) = delete;

    // ---- selection (FROM_SELECTION) and clipboard (FROM_CLIPBOARD)
    // The old owner, owner itself included, is told it lost the exchange; unless its handler
    // took it back, owner then offers a copy of the types and is told it gained it. The caller
    // has made sure there is at least one type.
    FXbool acquire(FXDNDOrigin origin, FXObject* owner, const FXDragType* types, FXuint count);
    // FALSE when owner does not own it; else owner is told it lost it.
    FXbool release(FXDNDOrigin origin, FXObject* owner);
    // The owner, or for FROM_DRAGNDROP the drag source; null when none.
    FXObject* ownerOf(FXDNDOrigin origin) const;

    // ---- data
    // The owner's answer to a request: the block is copied. Data given outside a request for
    // that origin is dropped.
    void setData(FXDNDOrigin origin, const void* data, FXuint size);
    // UTF-16 units and a terminating zero unit.
    void setText(FXDNDOrigin origin, const FXWString& text);
    // Asks the owner for the type: a new block (fxfree) and its size, or null and 0.
    FXbool getData(FXDNDOrigin origin, FXDragType type, FXuchar*& data, FXuint& size);
    // The block read as UTF-16 units (a zero the owner sent is kept); FALSE, text unchanged, when
    // nothing came.
    FXbool getText(FXDNDOrigin origin, FXDragType type, FXWString& text);
    // A copy (fxfree) of the offered types; FALSE with null and 0 when nothing is offered.
    FXbool inquireTypes(FXDNDOrigin origin, FXDragType*& types, FXuint& count) const;
    FXbool offered(FXDNDOrigin origin, FXDragType type) const;

    // ---- drag and drop
    // FALSE when source is already dragging.
    FXbool beginDrag(FXObject* source, const FXDragType* types, FXuint count);
    // The pointer at (x, y) on the screen over site during source's drag, proposing the action
    // (DRAG_COPY..DRAG_PRIVATE, checked by the caller). Crossing into another window tells the old
    // one it was left and the new one it was entered; motion outside the target's drag rectangle
    // is reported to it. sourceData is the data of the enter and leave messages.
    FXbool handleDrag(FXObject* source, void* sourceData, FXint x, FXint y, FXDragAction action,
                      const FXDropSite& site);
    // Drops on a target that accepted, else tells it the drag left; the drag is over either way.
    FXbool endDrag(FXObject* source, void* sourceData, FXbool drop);
    void acceptDrop(FXDragAction action);
    FXDragAction inquireAction() const { return dragAction_; }
    FXDragAction acceptedAction() const { return acceptedAction_; }
    // In screen coordinates; motion inside it is not reported to the target.
    void setDragRectangle(FXint x, FXint y, FXint w, FXint h);
    void clearDragRectangle() { setDragRectangle(0, 0, 0, 0); }
    FXObject* getDropWindow() const { return dropWindow_; }

    // An object going away: it owns nothing from now on and is sent nothing more.
    void forget(FXObject* object);

private:
    struct Offer {
        FXObject* owner = nullptr;
        FXDragType* types = nullptr;
        FXuint count = 0;
        void clear();
        FXbool copyFrom(const FXDragType* types, FXuint count);
    };
    static FXuint lostMessage(FXDNDOrigin origin);
    static FXuint gainedMessage(FXDNDOrigin origin);
    static FXuint requestMessage(FXDNDOrigin origin);
    void resetDrag();

    FXObject* application_;
    FXEvent& event_;
    Offer offers_[3];
    // The answer to the running request; requesting_ names its origin, 3 when none runs.
    FXuint requesting_ = 3;
    FXuchar* exchangeData_ = nullptr;
    FXuint exchangeSize_ = 0;

    void* dropTargetDisplayWindow_ = nullptr;
    FXObject* dropTarget_ = nullptr;
    FXObject* dropWindow_ = nullptr;
    FXDragAction dragAction_ = DRAG_REJECT;
    FXDragAction acceptedAction_ = DRAG_REJECT;
    FXbool motionDelivered_ = FALSE;
    FXint dragX_ = 0, dragY_ = 0, dragW_ = 0, dragH_ = 0;
};
