/*
 * Keeps one offer per origin and passes data between owner and asker through a single answer
 * block. getData opens a request, the owner's handler fills the block by calling setData, and
 * getData hands it to the caller. A drag uses the third offer plus the current target's state,
 * which handleDrag, acceptDrop and endDrag share. Handlers run inside these calls and may call
 * back in, so state is generally updated before a message is sent and tested again afterwards.
 */
#include "toolkit/FXExchange.h"

#include "toolkit/FXEvent.h"
#include "toolkit/FXObject.h"
#include "toolkit/fxutils.h"

#include <cstring>

namespace {

// One past the last origin, so it matches none of them in setData.
constexpr FXuint NO_REQUEST = 3;

FXuint index_of(FXDNDOrigin origin) {
    return origin <= FROM_DRAGNDROP ? FXuint(origin) : FXuint(FROM_DRAGNDROP);
}

} // namespace

void FXExchange::Offer::clear() {
    owner = nullptr;
    fxfree(&types);
    count = 0;
}

// Frees the old list first, so from must not point into it. A failed copy leaves an empty list;
// the owner field is the caller's to set.
FXbool FXExchange::Offer::copyFrom(const FXDragType* from, FXuint n) {
    fxfree(&types);
    count = 0;
    if (!fxmemdup(&types, size_t(n) * sizeof(FXDragType), from)) return FALSE;
    count = n;
    return TRUE;
}

FXExchange::FXExchange(FXObject* application, FXEvent& event) : application_(application), event_(event) {}

FXExchange::~FXExchange() {
    for (Offer& offer : offers_)
        offer.clear();
    fxfree(&exchangeData_);
}

FXuint FXExchange::lostMessage(FXDNDOrigin origin) {
    return origin == FROM_SELECTION ? SEL_SELECTION_LOST : SEL_CLIPBOARD_LOST;
}

FXuint FXExchange::gainedMessage(FXDNDOrigin origin) {
    return origin == FROM_SELECTION ? SEL_SELECTION_GAINED : SEL_CLIPBOARD_GAINED;
}

FXuint FXExchange::requestMessage(FXDNDOrigin origin) {
    switch (origin) {
    case FROM_SELECTION:
        return SEL_SELECTION_REQUEST;
    case FROM_CLIPBOARD:
        return SEL_CLIPBOARD_REQUEST;
    default:
        return SEL_DND_REQUEST;
    }
}

FXbool FXExchange::acquire(FXDNDOrigin origin, FXObject* owner, const FXDragType* types, FXuint count) {
    if (origin == FROM_DRAGNDROP || !owner) return FALSE;
    Offer& offer = offers_[origin];
    if (FXObject* old = offer.owner) {
        offer.clear();
        // Cleared before the message, so that a lost handler that acquires again is seen below.
        old->handle(application_, FXSEL(lostMessage(origin), 0), &event_);
    }
    // Set only if the lost handler acquired the exchange again. That owner stays and the requested
    // one is not recorded, although the answer is TRUE.
    if (offer.owner) return TRUE;
    // The lost handler may have destroyed the new owner, so it is checked before it is stored and
    // sent a message.
    if (!FXObject::isAlive(owner) || !offer.copyFrom(types, count)) return FALSE;
    offer.owner = owner;
    owner->handle(owner, FXSEL(gainedMessage(origin), 0), &event_);
    return TRUE;
}

FXbool FXExchange::release(FXDNDOrigin origin, FXObject* owner) {
    if (origin == FROM_DRAGNDROP || !owner || offers_[origin].owner != owner) return FALSE;
    // Cleared before the message, so the handler already sees the exchange as free and an acquire
    // made there is kept.
    offers_[origin].clear();
    owner->handle(owner, FXSEL(lostMessage(origin), 0), &event_);
    return TRUE;
}

FXObject* FXExchange::ownerOf(FXDNDOrigin origin) const {
    return offers_[index_of(origin)].owner;
}

void FXExchange::setData(FXDNDOrigin origin, const void* data, FXuint size) {
    // Accepts data only while getData is waiting on this same origin. A second call within one
    // request replaces the first answer.
    if (requesting_ != FXuint(origin)) return;
    fxfree(&exchangeData_);
    exchangeSize_ = 0;
    if (!data && size) return;
    if (fxmemdup(&exchangeData_, size, data)) exchangeSize_ = size;
}

void FXExchange::setText(FXDNDOrigin origin, const FXWString& text) {
    FXint units = text.length();
    // The extra unit stays zero as the terminator: a text of 2 units is sent as 3 units, or 6
    // bytes.
    std::vector<UChar> block(size_t(units) + 1, 0);
    text.extract(0, units, block.data());
    setData(origin, block.data(), FXuint(block.size() * sizeof(UChar)));
}

FXbool FXExchange::getData(FXDNDOrigin origin, FXDragType type, FXuchar*& data, FXuint& size) {
    data = nullptr;
    size = 0;
    FXObject* owner = offers_[index_of(origin)].owner;
    // A request made from inside another is refused, since both would use the same answer block.
    if (!owner || requesting_ != NO_REQUEST) return FALSE;
    FXuint message = requestMessage(origin);
    event_.type = message;
    // Tells the owner's handler which data type is wanted.
    event_.target = type;
    fxfree(&exchangeData_);
    exchangeSize_ = 0;
    requesting_ = origin;
    owner->handle(application_, FXSEL(message, 0), &event_);
    requesting_ = NO_REQUEST;
    data = exchangeData_;
    size = exchangeSize_;
    // The block now belongs to the caller; dropping the pointer keeps the next request or the
    // destructor from freeing it.
    exchangeData_ = nullptr;
    exchangeSize_ = 0;
    return data != nullptr;
}

FXbool FXExchange::getText(FXDNDOrigin origin, FXDragType type, FXWString& text) {
    FXuchar* data = nullptr;
    FXuint size = 0;
    if (!getData(origin, type, data, size)) return FALSE;
    // Whole units only: a block of 7 bytes yields 3 units and the last byte is ignored.
    std::vector<UChar> units(size / sizeof(UChar));
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(UChar));
    text = FXWString(units.data(), FXint(units.size()));
    fxfree(&data);
    return TRUE;
}

FXbool FXExchange::inquireTypes(FXDNDOrigin origin, FXDragType*& types, FXuint& count) const {
    types = nullptr;
    count = 0;
    const Offer& offer = offers_[index_of(origin)];
    if (!offer.owner || !offer.count) return FALSE;
    if (!fxmemdup(&types, size_t(offer.count) * sizeof(FXDragType), offer.types)) return FALSE;
    count = offer.count;
    return TRUE;
}

FXbool FXExchange::offered(FXDNDOrigin origin, FXDragType type) const {
    const Offer& offer = offers_[index_of(origin)];
    if (!offer.owner) return FALSE;
    for (FXuint i = 0; i < offer.count; ++i)
        if (offer.types[i] == type) return TRUE;
    return FALSE;
}

FXbool FXExchange::beginDrag(FXObject* source, const FXDragType* types, FXuint count) {
    Offer& offer = offers_[FROM_DRAGNDROP];
    if (!source || offer.owner == source) return FALSE;
    // Also ends a drag by another source, without a message to its target. If the copy below
    // fails, no drag remains.
    resetDrag();
    if (!offer.copyFrom(types, count)) return FALSE;
    offer.owner = source;
    return TRUE;
}

void FXExchange::resetDrag() {
    offers_[FROM_DRAGNDROP].clear();
    dropTargetDisplayWindow_ = nullptr;
    dropTarget_ = nullptr;
    dropWindow_ = nullptr;
    acceptedAction_ = DRAG_REJECT;
    motionDelivered_ = FALSE;
    dragX_ = dragY_ = dragW_ = dragH_ = 0;
}

FXbool FXExchange::handleDrag(FXObject* source, void* sourceData, FXint x, FXint y, FXDragAction action,
                              const FXDropSite& site) {
    if (!source || offers_[FROM_DRAGNDROP].owner != source) return FALSE;
    dragAction_ = action;
    FXbool changed = FALSE;
    // Compares display windows, not toolkit windows, so a site without a toolkit window still ends
    // the visit to the old target.
    if (site.displayWindow != dropTargetDisplayWindow_) {
        if (dropTargetDisplayWindow_ && dropTarget_)
            dropTarget_->handle(source, FXSEL(SEL_DND_LEAVE, 0), sourceData);
        dropTargetDisplayWindow_ = site.displayWindow;
        dropTarget_ = site.window;
        dropWindow_ = site.window;
        acceptedAction_ = DRAG_REJECT;
        motionDelivered_ = FALSE;
        // Set before the enter message, so that the handler can replace it with a larger
        // rectangle. Left as it is, it silences only repeats at the same pixel.
        setDragRectangle(x, y, 1, 1);
        if (dropTargetDisplayWindow_ && dropTarget_)
            dropTarget_->handle(source, FXSEL(SEL_DND_ENTER, 0), sourceData);
        changed = TRUE;
    }
    // Nothing lies under the pointer, or the target was forgotten while handling the enter
    // message.
    if (!dropTargetDisplayWindow_) return TRUE;
    // The right and bottom edges are outside: dragX_ 100 with dragW_ 50 covers 100 to 149. The
    // sums are made in 64 bits, and a width or height of 0 contains no point, so each motion is
    // reported.
    FXbool inside = FXlong(x) >= dragX_ && FXlong(x) < FXlong(dragX_) + dragW_ && FXlong(y) >= dragY_ &&
                    FXlong(y) < FXlong(dragY_) + dragH_;
    // The first motion after entering is sent even inside the rectangle, because endDrag drops
    // only on a target that has been sent a motion.
    if (!changed && inside) return TRUE;
    if (dropTarget_) {
        FXEvent motion;
        motion.type = SEL_DND_MOTION;
        motion.root_x = x;
        motion.root_y = y;
        motion.win_x = x - site.x;
        motion.win_y = y - site.y;
        // Set before the message, so that a forget called from the handler can still clear it.
        motionDelivered_ = TRUE;
        dropTarget_->handle(source, FXSEL(SEL_DND_MOTION, 0), &motion);
    }
    return TRUE;
}

FXbool FXExchange::endDrag(FXObject* source, void* sourceData, FXbool drop) {
    if (!source || offers_[FROM_DRAGNDROP].owner != source) return FALSE;
    // The source stays the drag's owner while the target handles the drop, so that the target
    // can fetch the data; a target that began a drag of its own meanwhile keeps that one.
    FXObject* target = dropTarget_;
    // A target that was entered but sent no motion, or that has not accepted, gets the leave
    // message instead.
    FXbool dropping = motionDelivered_ && drop && acceptedAction_ != DRAG_REJECT;
    if (target && dropping)
        target->handle(source, FXSEL(SEL_DND_DROP, 0), sourceData);
    else if (target)
        target->handle(source, FXSEL(SEL_DND_LEAVE, 0), sourceData);
    if (offers_[FROM_DRAGNDROP].owner == source) resetDrag();
    return FALSE;
}

// DRAG_ACCEPT takes whatever the source last proposed, so with DRAG_MOVE proposed the answer
// becomes DRAG_MOVE. The answer holds for later motions over the same window until it is given
// again.
void FXExchange::acceptDrop(FXDragAction action) {
    if (action == DRAG_REJECT)
        acceptedAction_ = DRAG_REJECT;
    else if (action == DRAG_ACCEPT)
        acceptedAction_ = dragAction_;
    else
        acceptedAction_ = action;
}

void FXExchange::setDragRectangle(FXint x, FXint y, FXint w, FXint h) {
    dragX_ = x;
    dragY_ = y;
    dragW_ = w;
    dragH_ = h;
}

void FXExchange::forget(FXObject* object) {
    if (!object) return;
    // Clears the offers without a lost message, as the object is going away and must not be
    // called.
    for (FXDNDOrigin origin : {FROM_SELECTION, FROM_CLIPBOARD})
        if (offers_[origin].owner == object) offers_[origin].clear();
    if (offers_[FROM_DRAGNDROP].owner == object) resetDrag();
    if (dropTarget_ == object) {
        // The drag leaves the window with it: the next motion enters whatever lies under the
        // pointer then, even a new window at the same place.
        dropTargetDisplayWindow_ = nullptr;
        dropTarget_ = nullptr;
        motionDelivered_ = FALSE;
        acceptedAction_ = DRAG_REJECT;
    }
    if (dropWindow_ == object) dropWindow_ = nullptr;
}
