// FXDict: a hash dictionary from case-insensitive text keys to untyped values, in an open-addressed
// table with double hashing. Keys are stored upper-cased, so iteration gives them in upper case.
// Subclasses decide how a value is made from what the caller passes (createData) and how it is
// released (deleteData). FXStringDict keeps private copies of UTF-16 texts.
//
// Each entry carries a mark: replace only overrides an entry with a mark at least as high, which
// lets the settings keep the user's own values over shared ones.
#pragma once

#include "toolkit/FXObject.h"
#include "toolkit/FXWString.h"

#include <vector>

class FXDict : public FXObject {
    FXDECLARE(FXDict)
public:
    FXDict();
    ~FXDict() override;
    FXDict(const FXDict&) = delete;
    FXDict& operator=(const FXDict&) = delete;

    // The value of the entry with the key; a new entry with createData(data) and the mark when
    // there is none.
    void* insert(const FXWString& key, const void* data, FXbool mark = FALSE);
    // Like insert, but an existing entry takes the new value when the mark is at least its own.
    void* replace(const FXWString& key, const void* data, FXbool mark = FALSE);
    // Removes the entry if present; always null.
    void* remove(const FXWString& key);
    // The value of the entry, or null.
    void* find(const FXWString& key) const;
    // Releases every value and the table. The dictionary stays usable: the next insert makes a
    // new table.
    void clear();

    // Number of slots / of live entries.
    FXint size() const { return FXint(slots_.size()); }
    FXint no() const { return entryCount_; }
    // Resizes the table for about m entries (at least 4 slots).
    void size(FXint m);

    // Slot iteration: first / next give size() when there is no further live slot, last / prev -1.
    FXint first() const;
    FXint next(FXint pos) const;
    FXint last() const;
    FXint prev(FXint pos) const;
    const FXWString& key(FXint pos) const { return slots_[size_t(pos)].key; }
    void* data(FXint pos) const { return slots_[size_t(pos)].data; }
    FXbool mark(FXint pos) const { return slots_[size_t(pos)].mark; }

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

protected:
    virtual void* createData(const void* data);
    virtual void deleteData(void* data);

private:
    static constexpr FXint EMPTY = -1;
    static constexpr FXint DELETED = -2;
    struct Entry {
        FXWString key;
        void* data = nullptr;
        FXint hash = EMPTY;
        FXbool mark = FALSE;
    };
    static FXWString normalKey(const FXWString& key);
    // The slot of the entry with the key, or -1; when absent, free gets the slot a new entry takes.
    FXint probe(const FXWString& upper, FXint hash, FXint* free) const;
    void* store(const char* operation, const FXWString& key, const void* data, FXbool mark, bool replacing);
    void releaseValues();

    std::vector<Entry> slots_;
    FXint entryCount_ = 0;
};

class FXStringDict : public FXDict {
    FXDECLARE(FXStringDict)
public:
    FXStringDict() = default;
    ~FXStringDict() override;

    const UChar* insert(const FXWString& key, const UChar* text, FXbool mark = FALSE) {
        return static_cast<const UChar*>(FXDict::insert(key, text, mark));
    }
    const UChar* replace(const FXWString& key, const UChar* text, FXbool mark = FALSE) {
        return static_cast<const UChar*>(FXDict::replace(key, text, mark));
    }
    const UChar* find(const FXWString& key) const { return static_cast<const UChar*>(FXDict::find(key)); }
    const UChar* data(FXint pos) const { return static_cast<const UChar*>(FXDict::data(pos)); }

protected:
    void* createData(const void* data) override;
    void deleteData(void* data) override;
};
