// The application's one-shot timers, kept in due order, and its idle chores, first in first out.
//
// A handle names one timer or chore for as long as it waits. Once it has fired or been removed the
// handle is stale: removing it again finds nothing, and no later timer or chore ever answers to it,
// although the records themselves are recycled so that a steady stream of timers allocates nothing.
#pragma once

#include "toolkit/FXEventSource.h"

#include <cstddef>
#include <vector>

class FXObject;

template <typename Handle> class FXRecordPool;

template <typename Tag> class FXQueueHandle {
public:
    FXQueueHandle() = default;
    FXQueueHandle(std::nullptr_t) {}
    explicit operator bool() const { return serial_ != 0; }
    bool operator==(const FXQueueHandle&) const = default;

private:
    template <typename> friend class FXRecordPool;
    FXQueueHandle(FXuint slot, FXulong serial) : slot_(slot), serial_(serial) {}
    FXuint slot_ = 0;
    FXulong serial_ = 0; // never 0 for a real record; unique for the queue's lifetime
};

using FXTimer = FXQueueHandle<struct FXTimerTag>;
using FXChore = FXQueueHandle<struct FXChoreTag>;

// What a queue hands out when a timer fires or a chore runs.
struct FXQueuedMessage {
    FXObject* target = nullptr;
    FXuint message = 0;
};

// Records linked by index, recycled through a free list.
template <typename Handle> class FXRecordPool {
public:
    static constexpr FXuint NONE = 0xFFFFFFFFu;
    struct Record {
        FXQueuedMessage message;
        FXTime due = 0;
        FXulong serial = 0; // 0 while the record is free
        FXuint next = NONE;
    };

    FXuint take(const FXQueuedMessage& message, FXTime due);
    void give(FXuint slot);
    // The record a handle names, NONE when the handle is stale.
    FXuint find(Handle handle) const;
    Handle handleOf(FXuint slot) const { return Handle(slot, records_[slot].serial); }
    Record& operator[](FXuint slot) { return records_[slot]; }
    const Record& operator[](FXuint slot) const { return records_[slot]; }
    size_t capacity() const { return records_.size(); }

private:
    std::vector<Record> records_;
    FXuint free_ = NONE;
    FXulong serial_ = 0;
};

class FXTimerQueue {
public:
    // A timer due at the given time. It goes ahead of timers due at the same time, so timers
    // added for one moment fire in the reverse order of their adding.
    FXTimer add(FXTime due, FXObject* target, FXuint message);
    // FALSE when the handle is stale (or null). Parked timers are found too.
    FXbool remove(FXTimer timer);
    FXbool isWaiting(FXTimer timer) const;
    // Due time of the first live timer; FALSE when none waits.
    FXbool firstDue(FXTime& due) const;
    // Takes the first live timer when it is due at now (equal counts as due); its handle is stale
    // from then on.
    FXbool takeDue(FXTime now, FXQueuedMessage& fired);
    // Moves every live timer aside (none fires) / back, merged in due order with the timers
    // added meanwhile; those, being newer, go first among equal due times.
    void park();
    void unpark();
    size_t liveCount() const;
    size_t parkedCount() const;
    // Records ever made: stays put while timers come and go at a steady rate.
    size_t recordCapacity() const { return pool_.capacity(); }

private:
    using Pool = FXRecordPool<FXTimer>;
    void insertSorted(FXuint slot);

    Pool pool_;
    FXuint live_ = Pool::NONE;
    FXuint parked_ = Pool::NONE;
};

class FXChoreQueue {
public:
    // Appended after every chore that waits.
    FXChore add(FXObject* target, FXuint message);
    FXbool remove(FXChore chore);
    FXbool isWaiting(FXChore chore) const;
    FXbool takeFirst(FXQueuedMessage& chore);
    FXbool empty() const { return live_ == Pool::NONE; }
    // Parked chores come back after the last chore added meanwhile.
    void park();
    void unpark();
    size_t liveCount() const;

private:
    using Pool = FXRecordPool<FXChore>;
    Pool pool_;
    FXuint live_ = Pool::NONE;
    FXuint parked_ = Pool::NONE;
};
