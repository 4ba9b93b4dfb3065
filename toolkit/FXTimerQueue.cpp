/*
 * Keeps one-shot timers and idle chores as index-linked lists inside a growing vector of records,
 * with freed records chained for reuse. Adding takes a record from the pool, links it into the
 * live list (by due time for timers, at the end for chores) and returns a handle made of slot and
 * serial. A record is unlinked before it goes back to the pool, because the same next field then
 * links the free list. Parking moves live records to a second list, where they cannot fire but
 * their handles stay valid.
 */
#include "toolkit/FXTimerQueue.h"

template <typename Handle> FXuint FXRecordPool<Handle>::take(const FXQueuedMessage& message, FXTime due) {
    FXuint slot = free_;
    if (slot != NONE) {
        free_ = records_[slot].next;
    } else {
        slot = FXuint(records_.size());
        records_.emplace_back();
    }
    // Bound only after the vector may have grown, since growth moves the records.
    Record& record = records_[slot];
    record.message = message;
    record.due = due;
    // Counting up before use makes the first serial 1, which leaves 0 to mark free records and
    // null handles.
    record.serial = ++serial_;
    record.next = NONE;
    return slot;
}

template <typename Handle> void FXRecordPool<Handle>::give(FXuint slot) {
    Record& record = records_[slot];
    // From here on find() rejects the handles to this record, as their serial is not 0.
    record.serial = 0;
    record.message = FXQueuedMessage();
    record.next = free_;
    free_ = slot;
}

template <typename Handle> FXuint FXRecordPool<Handle>::find(Handle handle) const {
    if (handle.serial_ == 0 || handle.slot_ >= records_.size()) return NONE;
    // A reused slot is told apart by its serial: slot 0 taken as serial 1, given back and taken
    // again as serial 2 no longer answers to the first handle.
    return records_[handle.slot_].serial == handle.serial_ ? handle.slot_ : NONE;
}

template class FXRecordPool<FXTimer>;
template class FXRecordPool<FXChore>;

namespace {

template <typename Pool> size_t list_length(const Pool& pool, FXuint head) {
    size_t n = 0;
    for (FXuint s = head; s != Pool::NONE; s = pool[s].next)
        ++n;
    return n;
}

// Unlinks slot from the list starting at head; FALSE when it is not there.
template <typename Pool> FXbool unlink_from(Pool& pool, FXuint& head, FXuint slot) {
    // link points at the index to rewrite, the head or a record's next, so the first record needs
    // no separate case.
    for (FXuint* link = &head; *link != Pool::NONE; link = &pool[*link].next) {
        if (*link == slot) {
            *link = pool[slot].next;
            pool[slot].next = Pool::NONE;
            return TRUE;
        }
    }
    return FALSE;
}

// The list's last link (where an append goes).
template <typename Pool> FXuint* tail_of(Pool& pool, FXuint& head) {
    FXuint* link = &head;
    while (*link != Pool::NONE)
        link = &pool[*link].next;
    return link;
}

// Takes the head of a list out, handing over its message; the record goes back to the pool.
template <typename Pool> FXbool take_head(Pool& pool, FXuint& head, FXQueuedMessage& message) {
    if (head == Pool::NONE) return FALSE;
    FXuint slot = head;
    head = pool[slot].next;
    // The message is copied out before give() resets it.
    message = pool[slot].message;
    pool.give(slot);
    return TRUE;
}

// Removes the record a handle names from whichever list holds it; FALSE when the handle is stale.
template <typename Pool, typename Handle>
FXbool remove_named(Pool& pool, Handle handle, FXuint& live, FXuint& parked) {
    FXuint slot = pool.find(handle);
    if (slot == Pool::NONE) return FALSE;
    if (!unlink_from(pool, live, slot) && !unlink_from(pool, parked, slot)) return FALSE;
    pool.give(slot);
    return TRUE;
}

} // namespace

FXTimer FXTimerQueue::add(FXTime due, FXObject* target, FXuint message) {
    FXuint slot = pool_.take(FXQueuedMessage{target, message}, due);
    insertSorted(slot);
    return pool_.handleOf(slot);
}

void FXTimerQueue::insertSorted(FXuint slot) {
    FXuint* link = &live_;
    // Strictly less stops at the first equal due time: a new 20 put into 10, 20, 30 lands between
    // 10 and the old 20.
    while (*link != Pool::NONE && pool_[*link].due < pool_[slot].due)
        link = &pool_[*link].next;
    pool_[slot].next = *link;
    *link = slot;
}

FXbool FXTimerQueue::remove(FXTimer timer) {
    return remove_named(pool_, timer, live_, parked_);
}

FXbool FXTimerQueue::isWaiting(FXTimer timer) const {
    return pool_.find(timer) != Pool::NONE;
}

FXbool FXTimerQueue::firstDue(FXTime& due) const {
    if (live_ == Pool::NONE) return FALSE;
    due = pool_[live_].due;
    return TRUE;
}

FXbool FXTimerQueue::takeDue(FXTime now, FXQueuedMessage& fired) {
    if (live_ != Pool::NONE && pool_[live_].due > now) return FALSE;
    return take_head(pool_, live_, fired);
}

void FXTimerQueue::park() {
    // Timers parked earlier stay parked; this list joins them in due order.
    FXuint moving = live_;
    // The parked list stands in as the live one so that insertSorted() can work on it.
    live_ = parked_;
    parked_ = Pool::NONE;
    while (moving != Pool::NONE) {
        // Read first, because insertSorted() overwrites next.
        FXuint next = pool_[moving].next;
        insertSorted(moving);
        moving = next;
    }
    parked_ = live_;
    live_ = Pool::NONE;
}

void FXTimerQueue::unpark() {
    // Merge: the timers added while parked are newer, so they stay ahead among equal due times.
    FXuint merged = Pool::NONE;
    FXuint* tail = &merged;
    // With live 5, 9 and parked 5, 7 the result is live 5, parked 5, parked 7, live 9.
    while (live_ != Pool::NONE || parked_ != Pool::NONE) {
        FXuint* from;
        if (parked_ == Pool::NONE)
            from = &live_;
        else if (live_ == Pool::NONE)
            from = &parked_;
        else
            from = pool_[parked_].due < pool_[live_].due ? &parked_ : &live_;
        FXuint slot = *from;
        *from = pool_[slot].next;
        pool_[slot].next = Pool::NONE;
        *tail = slot;
        tail = &pool_[slot].next;
    }
    live_ = merged;
}

size_t FXTimerQueue::liveCount() const {
    return list_length(pool_, live_);
}

size_t FXTimerQueue::parkedCount() const {
    return list_length(pool_, parked_);
}

FXChore FXChoreQueue::add(FXObject* target, FXuint message) {
    // take() comes before tail_of(), whose pointer may lie inside the vector that take() can grow.
    FXuint slot = pool_.take(FXQueuedMessage{target, message}, 0);
    *tail_of(pool_, live_) = slot;
    return pool_.handleOf(slot);
}

FXbool FXChoreQueue::remove(FXChore chore) {
    return remove_named(pool_, chore, live_, parked_);
}

FXbool FXChoreQueue::isWaiting(FXChore chore) const {
    return pool_.find(chore) != Pool::NONE;
}

FXbool FXChoreQueue::takeFirst(FXQueuedMessage& chore) {
    return take_head(pool_, live_, chore);
}

void FXChoreQueue::park() {
    *tail_of(pool_, parked_) = live_;
    live_ = Pool::NONE;
}

void FXChoreQueue::unpark() {
    *tail_of(pool_, live_) = parked_;
    parked_ = Pool::NONE;
}

size_t FXChoreQueue::liveCount() const {
    return list_length(pool_, live_);
}
