/*
 * Keeps track of which objects exist, routes messages to handlers and finds class records by name.
 * Constructing an object enters its address and a fresh serial in a locked table, and destroying
 * it takes them out; isAlive consults that table. A class record builds its dispatch table at the
 * first message, by copying its base's table and laying its own map over it, and later messages
 * only search it. Class records enter a separate hash table during static initialisation.
 */
#include "toolkit/FXObject.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

// ---------------------------------------------------------------------------------------------
// Liveness of objects

namespace {

// Every object that exists, with its serial. Objects may be made and destroyed while the program
// starts and ends, so the table is never destroyed; a lock lets worker threads make objects too.
struct live_objects {
    std::mutex mutex;
    std::unordered_map<const FXObject*, FXulong> serials;
    // Starts at 1, so the serial 0 of an empty FXLiveRef belongs to no object.
    FXulong next_serial = 1;
};

live_objects& live() {
    static live_objects* objects = new live_objects;
    return *objects;
}

FXulong enter_live(const FXObject* object) {
    live_objects& l = live();
    std::lock_guard<std::mutex> lock(l.mutex);
    FXulong serial = l.next_serial++;
    l.serials[object] = serial;
    return serial;
}

} // namespace

// Constant-initialised, so static initialisers in other files can use the record whatever order
// they run in.
constinit FXMetaClass FXObject::metaClass("FXObject", &FXObject::manufacture, nullptr, nullptr, 0);

namespace {
[[maybe_unused]] const bool FXObject_registered = (FXMetaClass::registerClass(&FXObject::metaClass), true);
}

FXObject::FXObject() : serial_(enter_live(this)) {}

// A copy is an object of its own: it takes a new serial instead of the source's.
FXObject::FXObject(const FXObject&) : serial_(enter_live(this)) {}

FXObject::~FXObject() {
    // This runs after the derived destructors, so isAlive still answers TRUE while those are at
    // work.
    live_objects& l = live();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.serials.erase(this);
}

FXbool FXObject::isAlive(const FXObject* object) {
    if (!object) return FALSE;
    live_objects& l = live();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.serials.count(object) ? TRUE : FALSE;
}

// The pointer is only a lookup key and is not dereferenced, so a dangling one may be passed.
FXbool FXObject::isAlive(const FXObject* object, FXulong serial) {
    if (!object) return FALSE;
    live_objects& l = live();
    std::lock_guard<std::mutex> lock(l.mutex);
    auto found = l.serials.find(object);
    return found != l.serials.end() && found->second == serial ? TRUE : FALSE;
}

FXObject* FXObject::manufacture() {
    return new FXObject;
}

long FXObject::handle(FXObject* sender, FXSelector sel, void* data) {
    return onDefault(sender, sel, data);
}

long FXObject::onDefault(FXObject*, FXSelector, void*) {
    return 0;
}

void FXObject::save(FXStream&) const {}

void FXObject::load(FXStream&) {}

FXbool FXObject::isMemberOf(const FXMetaClass* record) const {
    return getMetaClass()->isSubClassOf(record);
}

// ---------------------------------------------------------------------------------------------
// Class records

FXMetaClass::~FXMetaClass() {
    delete table_;
    table_ = nullptr;
    built_ = false;
}

FXbool FXMetaClass::isSubClassOf(const FXMetaClass* other) const {
    for (const FXMetaClass* record = this; record; record = record->base_)
        if (record == other) return TRUE;
    return FALSE;
}

FXObject* FXMetaClass::makeInstance() const {
    return factory_ ? factory_() : nullptr;
}

FXuint FXMetaClass::hashClassName(const char* name) {
    FXuint h = 0;
    for (const char* p = name; p && *p; ++p) {
        h = (h << 4) + FXuint(FXint(static_cast<signed char>(*p)));
        // The top four bits are folded into bits 4 to 7 and cleared, so h stays below 2^28. "FX"
        // gives 0x46, then 0x460 + 0x58 = 0x4B8.
        FXuint g = h & 0xF0000000u;
        if (g) {
            h ^= g >> 24;
            h &= ~g;
        }
    }
    return h;
}

void FXMetaClass::registerClass(const FXMetaClass* record) {
    if (record) FXClassRegistry::process().insert(record);
}

const FXMetaClass* FXMetaClass::getMetaClassFromName(const char* name) {
    return FXClassRegistry::process().find(name);
}

void FXMetaClass::buildMessageMap() {
    if (!table_) table_ = new std::map<FXSelector, Range>;
    table_->clear();
    if (base_) {
        // Bases are records of their own, built once and then shared by every derived class.
        auto* base = const_cast<FXMetaClass*>(base_);
        if (!base->built_) base->buildMessageMap();
        *table_ = *base->table_;
    }
    std::map<FXSelector, Range>& table = *table_;
    for (FXuint e = 0; e < entries_; ++e) {
        const FXMapEntry& entry = map_[e];
        const FXSelector f = entry.first, l = entry.last;
        if (l < f) continue;
        // Keys are last selectors, so this is the first range that can overlap. With 10-20
        // inherited and a new entry 13-15, the loop adds 10-12 and trims the old range to 16-20
        // under its unchanged key 20; then 13-15 goes in. Rows of the same map overlay each other
        // likewise, the later one winning.
        auto x = table.lower_bound(f);
        while (x != table.end() && l >= x->second.first) {
            Range& inherited = x->second;
            // The part of the inherited range before the new entry keeps the inherited handler.
            if (inherited.first < f) table[f - 1] = Range{inherited.first, f - 1, inherited.handler};
            // And so does the part after it.
            if (l < inherited.last) {
                inherited.first = l + 1;
                break;
            }
            x = table.erase(x);
        }
        table[l] = Range{f, l, entry.handler};
    }
    built_ = true;
}

long FXMetaClass::dispatch(FXObject* receiver, FXObject* sender, FXSelector sel, void* data) {
    if (!built_) buildMessageMap();
    // Only the first range ending at or after sel can hold it. With ranges 10-12 and 20-25,
    // selector 17 finds 20-25, lies before its start and goes to onDefault.
    auto found = table_->lower_bound(sel);
    if (found == table_->end() || sel < found->second.first) return receiver->onDefault(sender, sel, data);
    return (receiver->*(found->second.handler))(sender, sel, data);
}

std::vector<FXMetaClass::Range> FXMetaClass::dispatchRanges() {
    if (!built_) buildMessageMap();
    std::vector<Range> ranges;
    for (const auto& [key, range] : *table_)
        ranges.push_back(range);
    return ranges;
}

// ---------------------------------------------------------------------------------------------
// The registry

namespace {

constexpr FXuint FIRST_SLOT_COUNT = 8;

} // namespace

FXClassRegistry& FXClassRegistry::process() {
    // Filled by static initialisers in any order, read until the very end: made on first use
    // and never destroyed.
    static FXClassRegistry* registry = new FXClassRegistry;
    return *registry;
}

// Needs a free slot, or the probe would not end, and more than one slot for the modulus. Hash
// 0x4B8 in 8 slots starts at 0 with step 5, so it tries 0, 5, 2, 7 and so on. find must use the
// same two formulas.
void FXClassRegistry::place(std::vector<const FXMetaClass*>& slots, const FXMetaClass* record) {
    const FXuint size = FXuint(slots.size());
    const FXuint h = FXMetaClass::hashClassName(record->getClassName());
    FXuint slot = (h * 13u) % size;
    // Odd, so with a power-of-two size the probe reaches every slot.
    const FXuint step = ((h * 17u) % (size - 1)) | 1u;
    while (slots[slot])
        slot = (slot + step) % size;
    slots[slot] = record;
}

// Names are not checked for duplicates: a second record of the same name takes another slot, and
// find returns whichever the probe meets first.
void FXClassRegistry::insert(const FXMetaClass* record) {
    if (slots_.empty()) slots_.assign(FIRST_SLOT_COUNT, nullptr);
    place(slots_, record);
    ++count_;
    // With 8 slots, six records give 600 against 640 and stay; the seventh gives 700 and doubles
    // the table to 16.
    if (FXuint(count_ * 100u) >= FXuint(slots_.size() * 80u)) {
        // Start slot and step depend on the size, so the records are placed anew instead of copied
        // across.
        std::vector<const FXMetaClass*> grown(slots_.size() * 2, nullptr);
        for (const FXMetaClass* old : slots_)
            if (old) place(grown, old);
        slots_.swap(grown);
    }
}

const FXMetaClass* FXClassRegistry::find(const char* name) const {
    if (slots_.empty() || !name) return nullptr;
    const FXuint size = FXuint(slots_.size());
    const FXuint h = FXMetaClass::hashClassName(name);
    FXuint slot = (h * 13u) % size;
    const FXuint step = ((h * 17u) % (size - 1)) | 1u;
    // The table is never full (it grows at 80 %), so an empty slot always ends the probe.
    while (const FXMetaClass* record = slots_[slot]) {
        if (std::strcmp(record->getClassName(), name) == 0) return record;
        slot = (slot + step) % size;
    }
    return nullptr;
}

std::vector<const FXMetaClass*> FXClassRegistry::records() const {
    std::vector<const FXMetaClass*> all;
    for (const FXMetaClass* record : slots_)
        if (record) all.push_back(record);
    return all;
}
