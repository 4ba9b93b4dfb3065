/*
 * Stores keyed values in an open-addressed table whose slot count is a power of two from 4 up.
 * Insert and replace share store, which normalises the key, hashes it and lets probe find either
 * the entry or the slot for a new one. A slot's hash field doubles as its state: zero or more is
 * live, negative is empty or deleted. Adding and removing entries can resize the table, which
 * moves entries, so slot positions and iteration hold only until the next change. Saving covers
 * the table's layout and keys but not the values.
 */
#include "toolkit/FXDict.h"

#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <algorithm>

FXIMPLEMENT(FXDict, FXObject, nullptr, 0)
FXIMPLEMENT(FXStringDict, FXDict, nullptr, 0)
FXLOADABLE(FXDict)
FXLOADABLE(FXStringDict)

namespace {

constexpr FXint min_slots = 4;

FXuint first_slot(FXuint hash, FXuint slots) {
    return (13u * hash) % slots;
}

// An odd step shares no factor with a power of two, so a probe visits each slot once before it
// repeats. With 8 slots, hash 10 starts at 130 % 8 = 2 and steps by (170 % 7) | 1 = 3, giving 2,
// 5, 0, 3, 6, 1, 4, 7.
FXuint probe_step(FXuint hash, FXuint slots) {
    return ((17u * hash) % (slots - 1)) | 1u;
}

} // namespace

FXDict::FXDict() : slots_(min_slots) {}

FXDict::~FXDict() {
    clear();
}

FXWString FXDict::normalKey(const FXWString& key) {
    FXWString upper(key);
    upper.toUpper();
    return upper;
}

// The base class keeps the caller's pointer itself and releases nothing, so the caller must keep
// the value alive while it is stored.
void* FXDict::createData(const void* data) {
    return const_cast<void*>(data);
}

void FXDict::deleteData(void*) {}

FXint FXDict::probe(const FXWString& upper, FXint hash, FXint* free) const {
    FXuint n = FXuint(slots_.size());
    if (free) *free = -1;
    if (n == 0) return -1;
    FXuint x = first_slot(FXuint(hash), n);
    FXuint step = probe_step(FXuint(hash), n);
    // The bound on visited slots ends the search when deleted slots have used up the empty ones.
    for (FXuint visited = 0; visited < n; ++visited, x = (x + step) % n) {
        const Entry& e = slots_[x];
        if (e.hash == EMPTY) {
            if (free && *free < 0) *free = FXint(x);
            return -1;
        }
        // A deleted slot does not end the search, since the key may have been placed beyond it.
        // The first one met is remembered, so a new entry reuses it, but only once the key is
        // known to be absent.
        if (e.hash == DELETED) {
            if (free && *free < 0) *free = FXint(x);
            continue;
        }
        if (e.hash == hash && e.key == upper) return FXint(x);
    }
    return -1;
}

void* FXDict::store(const char* operation, const FXWString& key, const void* data, FXbool mark,
                    bool replacing) {
    if (key.isEmpty()) fxerror("FXDict::%s: NULL key argument.\n", operation);
    // A cleared dictionary has no table; give it one rather than divide by its size.
    if (slots_.empty()) slots_.resize(min_slots);
    FXWString upper = normalKey(key);
    FXint hash = FXint(fxstrhash(upper.text()));
    FXint free = -1;
    FXint at = probe(upper, hash, &free);
    if (at >= 0) {
        Entry& e = slots_[size_t(at)];
        if (replacing && mark >= e.mark) {
            deleteData(e.data);
            e.mark = mark;
            e.data = createData(data);
        }
        return e.data;
    }
    // The table is never full (it grows at 80 %), so a free slot was met.
    void* value = createData(data);
    Entry& e = slots_[size_t(free)];
    e.data = value;
    e.hash = hash;
    e.mark = mark;
    e.key = upper;
    ++entryCount_;
    // With 4 slots the third entry gives 300 < 320 and stays; the fourth gives 400 and grows the
    // table to 8. The resize invalidates e, which is why the local value is returned.
    if (100 * entryCount_ >= 80 * size()) size(entryCount_);
    return value;
}

void* FXDict::insert(const FXWString& key, const void* data, FXbool mark) {
    return store("insert", key, data, mark, false);
}

void* FXDict::replace(const FXWString& key, const void* data, FXbool mark) {
    return store("replace", key, data, mark, true);
}

void* FXDict::remove(const FXWString& key) {
    if (key.isEmpty()) fxerror("FXDict::remove: NULL key argument.\n");
    if (entryCount_ <= 0) return nullptr;
    FXWString upper = normalKey(key);
    FXint at = probe(upper, FXint(fxstrhash(upper.text())), nullptr);
    if (at < 0) return nullptr;
    Entry& e = slots_[size_t(at)];
    void* value = e.data;
    // Marking the slot empty instead would cut off entries whose probe passed through it.
    e.hash = DELETED;
    e.mark = FALSE;
    e.key.remove();
    e.data = nullptr;
    deleteData(value);
    --entryCount_;
    // With 32 slots, dropping to 3 entries gives 300 <= 320 and shrinks the table to 16.
    if (100 * entryCount_ <= 10 * size()) size(entryCount_);
    return nullptr;
}

void* FXDict::find(const FXWString& key) const {
    if (key.isEmpty()) fxerror("FXDict::find: NULL key argument.\n");
    if (entryCount_ <= 0) return nullptr;
    FXWString upper = normalKey(key);
    FXint at = probe(upper, FXint(fxstrhash(upper.text())), nullptr);
    return at < 0 ? nullptr : slots_[size_t(at)].data;
}

// The slots keep their old pointers, so the caller must discard the table afterwards, as clear
// does.
void FXDict::releaseValues() {
    for (Entry& e : slots_)
        if (e.hash >= 0) deleteData(e.data);
}

void FXDict::clear() {
    releaseValues();
    slots_.clear();
    slots_.shrink_to_fit();
    entryCount_ = 0;
}

void FXDict::size(FXint m) {
    if (m < min_slots) m = min_slots;
    // Halving and doubling keep the count a power of two and settle it between 2m and 4m slots.
    // store and remove pass the live count, so at least half of the new table stays empty and the
    // placing loop below finds a slot.
    FXint c = std::max(size(), min_slots);
    while (c / 4 > m)
        c /= 2;
    while (c / 2 < m)
        c *= 2;
    if (c == size()) return;
    std::vector<Entry> table(static_cast<size_t>(c));
    // Entries move by their stored hash, without rehashing keys or copying values. Deleted slots
    // are dropped, which shortens later probes.
    for (Entry& e : slots_) {
        if (e.hash < 0) continue;
        FXuint x = first_slot(FXuint(e.hash), FXuint(c));
        FXuint step = probe_step(FXuint(e.hash), FXuint(c));
        while (table[x].hash != EMPTY)
            x = (x + step) % FXuint(c);
        table[x] = std::move(e);
    }
    slots_ = std::move(table);
}

FXint FXDict::first() const {
    return next(-1);
}

FXint FXDict::next(FXint pos) const {
    for (FXint i = pos + 1; i < size(); ++i)
        if (slots_[size_t(i)].hash >= 0) return i;
    return size();
}

FXint FXDict::last() const {
    return prev(size());
}

FXint FXDict::prev(FXint pos) const {
    for (FXint i = std::min(pos, size()) - 1; i >= 0; --i)
        if (slots_[size_t(i)].hash >= 0) return i;
    return -1;
}

void FXDict::save(FXStream& store) const {
    FXObject::save(store);
    store << FXint(size()) << entryCount_;
    for (const Entry& e : slots_) {
        // Empty and deleted slots are written too, as their hash alone, so that the probe paths
        // still hold after loading.
        store << e.hash;
        if (e.hash >= 0) {
            store << FXint(e.key.length()) << FXuchar(e.mark);
            store.save(reinterpret_cast<const FXushort*>(e.key.getBuffer()), FXuint(e.key.length()));
        }
    }
}

void FXDict::load(FXStream& store) {
    FXObject::load(store);
    // The old contents go first and the new table is built aside, so a failed load leaves an
    // empty, usable dictionary. Loaded entries have null data; a subclass has to restore the
    // values itself.
    clear();
    slots_.resize(min_slots);
    FXint slots = 0, entries = 0;
    store >> slots >> entries;
    if (store.status() != FXStreamOK) return;
    // A power of two no smaller than 4, each slot at least its 4-byte hash in what remains, and
    // no more entries than slots.
    if (slots < min_slots || (slots & (slots - 1)) != 0 || entries < 0 || entries > slots ||
        !store.loadable(FXulong(slots), 4)) {
        store.setError(FXStreamFormat);
        return;
    }
    std::vector<Entry> table(static_cast<size_t>(slots));
    FXint live = 0;
    for (Entry& e : table) {
        store >> e.hash;
        if (e.hash == EMPTY || e.hash == DELETED) continue;
        FXint length = 0;
        FXuchar mark = 0;
        store >> length >> mark;
        // The length is checked against what remains in the stream before a buffer of that size is
        // requested.
        if (e.hash < 0 || e.hash > 0x0FFFFFFF || length <= 0 || ++live > entries ||
            !store.loadable(FXulong(length), 2)) {
            store.setError(FXStreamFormat);
        }
        if (store.status() != FXStreamOK) return;
        UChar* units = e.key.getBuffer(length);
        store.load(reinterpret_cast<FXushort*>(units), FXuint(length));
        e.key.releaseBuffer(length);
        e.mark = mark ? TRUE : FALSE;
        // A key stored under another hash could never be found, and would be entered twice.
        if (store.status() == FXStreamOK && FXint(fxstrhash(e.key.text())) != e.hash)
            store.setError(FXStreamFormat);
    }
    if (store.status() != FXStreamOK) return;
    if (live != entries || live == slots) {
        // A table without a free slot would make every probe for an absent key go round in full.
        store.setError(FXStreamFormat);
        return;
    }
    slots_ = std::move(table);
    entryCount_ = entries;
}

FXStringDict::~FXStringDict() {
    // The base destructor can no longer reach this class's deleteData.
    clear();
}

void* FXStringDict::createData(const void* data) {
    return fxstrdup(static_cast<const UChar*>(data));
}

// fxfree gets the address of a local copy, so the slot's own pointer is left to the callers, which
// overwrite it, clear it or drop the table.
void FXStringDict::deleteData(void* data) {
    UChar* text = static_cast<UChar*>(data);
    fxfree(&text);
}
