/*
 * Turns typed values and object graphs into a flat run of bytes and back, leaving the moving of
 * bytes to saveItems and loadItems. Objects are numbered in the order they are met, and a table
 * maps object to number while saving and number to object while loading. An object is written as
 * one word: 0 for null, the high bit plus a number for one already met, otherwise the length of
 * its class name, followed by a zero word, the name and the object's own data. The first error
 * sticks until the next open, and object calls do nothing while it is set.
 */
#include "toolkit/FXStream.h"

#include "toolkit/fxutils.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace {

// Classes whose objects a stream may make. Filled before main; read-only afterwards, but a lock
// keeps late registrations (tests) safe.
struct loadable_classes {
    std::mutex mutex;
    std::set<const FXMetaClass*> records;
};

// Made on first use and never deleted, so classes can register from other files' initialisers in
// whatever order those run, and lookups still work during exit.
loadable_classes& loadables() {
    static loadable_classes* classes = new loadable_classes;
    return *classes;
}

// Reverses the bytes, so 0x11223344 becomes 0x44332211. The copies through memcpy make this valid
// for floating types too.
template <typename T> T swapped(T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Longest class name a stream may hold, its NUL included.
constexpr FXuint max_class_name = 256;

} // namespace

// Null is ignored, so isLoadable answers FALSE for it; registering a class twice changes nothing.
void FXStream::allowLoading(const FXMetaClass* record) {
    if (!record) return;
    loadable_classes& l = loadables();
    std::lock_guard<std::mutex> lock(l.mutex);
    l.records.insert(record);
}

FXbool FXStream::isLoadable(const FXMetaClass* record) {
    loadable_classes& l = loadables();
    std::lock_guard<std::mutex> lock(l.mutex);
    return l.records.count(record) ? TRUE : FALSE;
}

FXStream::FXStream(const FXObject* container) : container_(container) {}

FXStream::~FXStream() {
    delete[] table_;
}

FXbool FXStream::open(FXStreamDirection direction) {
    if (direction_ != FXStreamDead) fxerror("FXStream::open: stream is already open.\n");
    FXuint size = std::max<FXuint>(sizeHint_, 32);
    // Allocated before any member changes, so a failure leaves the stream closed with only its
    // status altered.
    TableEntry* table = new (std::nothrow) TableEntry[size];
    if (!table) {
        status_ = FXStreamAlloc;
        return FALSE;
    }
    delete[] table_;
    table_ = table;
    tableSize_ = size;
    for (FXuint i = 0; i < tableSize_; ++i)
        table_[i] = {-1, nullptr};
    objectCount_ = 0;
    position_ = 0;
    direction_ = direction;
    // The container takes number 0 without being written, so objects that point back to it are
    // stored as references. The first object saved or loaded then gets number 1.
    if (container_) {
        if (direction == FXStreamSave)
            enterSaved(container_, 0);
        else
            table_[0] = {0, container_};
        objectCount_ = 1;
    }
    status_ = FXStreamOK;
    return TRUE;
}

FXbool FXStream::close() {
    if (direction_ == FXStreamDead) fxerror("FXStream::close: stream is not open.\n");
    sizeHint_ = tableSize_;
    // Keeps a size hint for the next open, halved while the table was less than a quarter full.
    // With 100 objects in 1024 slots it goes to 512, then 256, and stops because 100 is not below
    // 64.
    if (objectCount_ < tableSize_ / 2) {
        while (sizeHint_ > 32 && objectCount_ < sizeHint_ / 4)
            sizeHint_ /= 2;
    }
    delete[] table_;
    table_ = nullptr;
    tableSize_ = 0;
    direction_ = FXStreamDead;
    return status_ == FXStreamOK ? TRUE : FALSE;
}

void FXStream::setError(FXStreamStatus code) {
    // Later errors are usually consequences of the first, so the first one is kept.
    if (status_ == FXStreamOK) status_ = code;
}

FXbool FXStream::position(FXlong offset) {
    if (direction_ == FXStreamDead) fxerror("FXStream::position: stream is not open.\n");
    if (status_ != FXStreamOK || offset < 0) return FALSE;
    position_ = offset;
    return TRUE;
}

// Tells whether count items of width bytes can still be there, to be asked before memory is taken
// for them. The division catches a product that would not fit in 64 bits. Ten items of 2 bytes
// with 15 bytes left set FXStreamFormat; a negative remaining() is let through unchecked.
FXbool FXStream::loadable(FXulong count, FXulong width) {
    if (status_ != FXStreamOK) return FALSE;
    if (width && count > FXulong(INT64_MAX) / width) {
        setError(FXStreamFormat);
        return FALSE;
    }
    FXlong left = remaining();
    if (left >= 0 && FXlong(count * width) > left) {
        setError(FXStreamFormat);
        return FALSE;
    }
    return TRUE;
}

// The base versions move no bytes. The callers advance position_, so a plain stream still counts
// the size of what is saved, and an override that advanced it as well would count twice.
void FXStream::saveItems(const void*, FXuint) {}

void FXStream::loadItems(void*, FXuint) {}

void FXStream::saveByte(FXuchar byte) {
    saveItems(&byte, 1);
    position_ += 1;
}

void FXStream::loadByte(FXuchar& byte) {
    loadItems(&byte, 1);
    position_ += 1;
}

// ---------------------------------------------------------------------------------------------
// Typed values

template <typename T> FXStream& FXStream::saveValues(const T* p, FXuint n) {
    // The size is worked out in 64 bits because saveItems takes a 32-bit count: 0x20000000 items
    // of 8 bytes would come to 0 in 32 bits, but here they are refused with FXStreamFull.
    FXulong bytes = FXulong(n) * sizeof(T);
    if (direction_ == FXStreamSave && bytes <= UINT32_MAX) saveItems(p, FXuint(bytes));
    else setError(FXStreamFull);
    position_ += FXlong(bytes);
    return *this;
}

template <typename T> FXStream& FXStream::loadValues(T* p, FXuint n) {
    FXulong bytes = FXulong(n) * sizeof(T);
    // Whatever fails to load reads as 0, never as what the memory held before.
    std::memset(static_cast<void*>(p), 0, size_t(bytes));
    if (direction_ == FXStreamLoad && bytes <= UINT32_MAX) loadItems(p, FXuint(bytes));
    else setError(FXStreamEnd);
    // Byte order is corrected only on loading; saveValues writes the order in memory.
    if (swap_ && sizeof(T) > 1)
        for (FXuint i = 0; i < n; ++i)
            p[i] = swapped(p[i]);
    position_ += FXlong(bytes);
    return *this;
}

FXStream& FXStream::operator<<(FXuchar v) {
    saveByte(v);
    return *this;
}
FXStream& FXStream::operator<<(FXchar v) {
    saveByte(FXuchar(v));
    return *this;
}
FXStream& FXStream::operator<<(FXushort v) { return saveValues(&v, 1); }
FXStream& FXStream::operator<<(FXshort v) { return saveValues(&v, 1); }
FXStream& FXStream::operator<<(FXuint v) { return saveValues(&v, 1); }
FXStream& FXStream::operator<<(FXint v) { return saveValues(&v, 1); }
FXStream& FXStream::operator<<(FXfloat v) { return saveValues(&v, 1); }
FXStream& FXStream::operator<<(FXdouble v) { return saveValues(&v, 1); }
FXStream& FXStream::operator<<(FXlong v) { return saveValues(&v, 1); }
FXStream& FXStream::operator<<(FXulong v) { return saveValues(&v, 1); }

FXStream& FXStream::operator>>(FXuchar& v) {
    // Cleared first so that a failed read gives 0, as loadValues does for wider types.
    v = 0;
    loadByte(v);
    return *this;
}
FXStream& FXStream::operator>>(FXchar& v) {
    FXuchar byte = 0;
    loadByte(byte);
    v = FXchar(byte);
    return *this;
}
FXStream& FXStream::operator>>(FXushort& v) { return loadValues(&v, 1); }
FXStream& FXStream::operator>>(FXshort& v) { return loadValues(&v, 1); }
FXStream& FXStream::operator>>(FXuint& v) { return loadValues(&v, 1); }
FXStream& FXStream::operator>>(FXint& v) { return loadValues(&v, 1); }
FXStream& FXStream::operator>>(FXfloat& v) { return loadValues(&v, 1); }
FXStream& FXStream::operator>>(FXdouble& v) { return loadValues(&v, 1); }
FXStream& FXStream::operator>>(FXlong& v) { return loadValues(&v, 1); }
FXStream& FXStream::operator>>(FXulong& v) { return loadValues(&v, 1); }

// Here and in load, n counts items, not bytes: three FXushort values advance the position by 6.
FXStream& FXStream::save(const FXuchar* p, FXuint n) { return saveValues(p, n); }
FXStream& FXStream::save(const FXchar* p, FXuint n) { return saveValues(p, n); }
FXStream& FXStream::save(const FXushort* p, FXuint n) { return saveValues(p, n); }
FXStream& FXStream::save(const FXshort* p, FXuint n) { return saveValues(p, n); }
FXStream& FXStream::save(const FXuint* p, FXuint n) { return saveValues(p, n); }
FXStream& FXStream::save(const FXint* p, FXuint n) { return saveValues(p, n); }
FXStream& FXStream::save(const FXfloat* p, FXuint n) { return saveValues(p, n); }
FXStream& FXStream::save(const FXdouble* p, FXuint n) { return saveValues(p, n); }
FXStream& FXStream::save(const FXlong* p, FXuint n) { return saveValues(p, n); }
FXStream& FXStream::save(const FXulong* p, FXuint n) { return saveValues(p, n); }

FXStream& FXStream::load(FXuchar* p, FXuint n) { return loadValues(p, n); }
FXStream& FXStream::load(FXchar* p, FXuint n) { return loadValues(p, n); }
FXStream& FXStream::load(FXushort* p, FXuint n) { return loadValues(p, n); }
FXStream& FXStream::load(FXshort* p, FXuint n) { return loadValues(p, n); }
FXStream& FXStream::load(FXuint* p, FXuint n) { return loadValues(p, n); }
FXStream& FXStream::load(FXint* p, FXuint n) { return loadValues(p, n); }
FXStream& FXStream::load(FXfloat* p, FXuint n) { return loadValues(p, n); }
FXStream& FXStream::load(FXdouble* p, FXuint n) { return loadValues(p, n); }
FXStream& FXStream::load(FXlong* p, FXuint n) { return loadValues(p, n); }
FXStream& FXStream::load(FXulong* p, FXuint n) { return loadValues(p, n); }

// ---------------------------------------------------------------------------------------------
// Objects

FXuint FXStream::hashSlot(const FXObject* object) const {
    return FXuint(reinterpret_cast<uintptr_t>(object) * 13u) % tableSize_;
}

// Stores an object by double hashing, without looking for duplicates; the caller has done that.
// The loop ends only if it meets a free slot, which the growth at 80 percent in saveObject
// provides for. The step is odd, so in a table whose size is a power of two it visits every slot.
void FXStream::enterSaved(const FXObject* object, FXint index) {
    FXuint x = hashSlot(object);
    FXuint step = (FXuint(reinterpret_cast<uintptr_t>(object) * 17u) % (tableSize_ - 1)) | 1u;
    while (table_[x].index != -1)
        x = (x + step) % tableSize_;
    table_[x] = {index, object};
}

FXbool FXStream::growTable() {
    FXuint size = tableSize_ * 2;
    // Doubling that wraps round in 32 bits counts as failed allocation. On failure the old table
    // stays in place and usable.
    TableEntry* bigger = size > tableSize_ ? new (std::nothrow) TableEntry[size] : nullptr;
    if (!bigger) {
        setError(FXStreamAlloc);
        return FALSE;
    }
    TableEntry* old = table_;
    FXuint old_size = tableSize_;
    table_ = bigger;
    tableSize_ = size;
    for (FXuint i = 0; i < size; ++i)
        table_[i] = {-1, nullptr};
    for (FXuint i = 0; i < old_size; ++i) {
        if (old[i].index == -1) continue;
        // Saved entries go to new hash slots; loaded ones stay put, since there the slot is the
        // object's number.
        if (direction_ == FXStreamSave) enterSaved(old[i].object, old[i].index);
        else table_[i] = old[i];
    }
    delete[] old;
    return TRUE;
}

FXStream& FXStream::saveObject(const FXObject* object) {
    if (direction_ != FXStreamSave) fxerror("FXStream::saveObject: wrong stream direction.\n");
    if (status_ != FXStreamOK) return *this;
    if (!object) {
        *this << FXuint(0);
        return *this;
    }
    FXuint x = hashSlot(object);
    FXuint step = (FXuint(reinterpret_cast<uintptr_t>(object) * 17u) % (tableSize_ - 1)) | 1u;
    // Follows the same probe sequence as enterSaved, and entries are not removed one by one, so a
    // free slot means the object is new. The probe count bounds the search. An object with number
    // 3 is written as 0x80000003.
    for (FXuint probes = 0; probes < tableSize_ && table_[x].index != -1; ++probes) {
        if (table_[x].object == object) {
            *this << (FXuint(table_[x].index) | 0x80000000u);
            return *this;
        }
        x = (x + step) % tableSize_;
    }
    // Entered before its data is written, so that an object reached again through its own members
    // becomes a reference instead of endless recursion. A table of 32 grows at the 26th entry, as
    // 2600 is the first count to pass 2560.
    enterSaved(object, FXint(objectCount_));
    ++objectCount_;
    if (100ull * objectCount_ >= 80ull * tableSize_ && !growTable()) return *this;
    const FXMetaClass* record = object->getMetaClass();
    FXuint length = record->getClassNameLength();
    if (length > max_class_name) {
        setError(FXStreamFormat);
        return *this;
    }
    *this << length << FXuint(0);
    save(reinterpret_cast<const FXchar*>(record->getClassName()), length);
    object->save(*this);
    return *this;
}

// The object stays null on each early return, both for a stored null and for an error, so the
// caller must check the status to tell them apart.
FXStream& FXStream::loadObject(FXObject*& object) {
    object = nullptr;
    if (direction_ != FXStreamLoad) fxerror("FXStream::loadObject: wrong stream direction.\n");
    if (status_ != FXStreamOK) return *this;
    FXuint tag = 0;
    *this >> tag;
    if (status_ != FXStreamOK || tag == 0) return *this;
    if (tag & 0x80000000u) {
        FXuint index = tag & 0x7FFFFFFFu;
        // Only numbers already given out are accepted. The object may still be in the middle of
        // its own load, as happens with cycles.
        if (index < objectCount_ && table_[index].index == FXint(index))
            object = const_cast<FXObject*>(table_[index].object);
        else
            setError(FXStreamFormat);
        return *this;
    }
    // The tag is now a name length with its NUL, from 1 to 256, so name[tag - 1] below stays
    // inside the array. The 4 is the reserved word: a tag of 12 needs 16 more bytes.
    if (tag > max_class_name || !loadable(tag + 4, 1)) {
        setError(FXStreamFormat);
        return *this;
    }
    FXuint reserved = 0;
    *this >> reserved;
    char name[max_class_name];
    load(reinterpret_cast<FXchar*>(name), tag);
    if (status_ != FXStreamOK) return *this;
    // The name holds exactly one NUL, its last byte.
    if (name[tag - 1] != '\0' || std::strlen(name) != tag - 1) {
        setError(FXStreamFormat);
        return *this;
    }
    const FXMetaClass* record = FXMetaClass::getMetaClassFromName(name);
    // Knowing the class is not enough; it must also have been registered with allowLoading before
    // an instance is made.
    if (!record || !isLoadable(record)) {
        setError(FXStreamUnknown);
        return *this;
    }
    FXObject* made = record->makeInstance();
    if (!made) {
        setError(FXStreamAlloc);
        return *this;
    }
    // Numbered before its data is read, matching saveObject, so references inside that data find
    // it. Growing as soon as the table is full keeps a slot ready for the next object.
    table_[objectCount_] = {FXint(objectCount_), made};
    ++objectCount_;
    if (objectCount_ >= tableSize_ && !growTable()) {
        delete made;
        return *this;
    }
    made->load(*this);
    // Handed over even if load met an error, so the caller receives the object either way.
    object = made;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Strings

FXStream& operator<<(FXStream& store, const FXWString& text) {
    // Written as a length and then 16-bit units: three units take 4 + 6 = 10 bytes, an empty
    // string only the 4 of its length.
    FXint length = text.length();
    store << length;
    if (length) store.save(reinterpret_cast<const FXushort*>(text.getBuffer()), FXuint(length));
    return store;
}

FXStream& operator>>(FXStream& store, FXWString& text) {
    FXint length = 0;
    store >> length;
    text.remove();
    // Zero is a valid empty string, while a negative length is a format error; both leave text
    // empty.
    if (length <= 0 || store.status() != FXStreamOK) {
        if (length < 0) store.setError(FXStreamFormat);
        return store;
    }
    // Checked before the buffer is requested, so a length larger than what remains does not cause
    // a huge allocation.
    if (!store.loadable(FXulong(length), 2)) return store;
    UChar* units = text.getBuffer(length);
    if (!units) {
        store.setError(FXStreamAlloc);
        return store;
    }
    store.load(reinterpret_cast<FXushort*>(units), FXuint(length));
    // The buffer must be released on failure too; length 0 then leaves an empty string instead of
    // a partly read one.
    text.releaseBuffer(store.status() == FXStreamOK ? length : 0);
    return store;
}
