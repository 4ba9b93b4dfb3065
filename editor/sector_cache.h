// The editor-wide list of cached sectors and the operations over ranges of sectors: reading with the
// cached changes laid over the disk, filling, and moving bytes between sectors and files. Entries
// are keyed by disk and sector; nothing leaves the cache but by release. Multi-sector writes go
// straight to the disk through the write gate.
#pragma once

#include <cstdint>
#include <string>

#include "editor/de_cursor.h"
#include "editor/de_list.h"
#include "editor/de_sector.h"

// How the range operations tell the user: error boxes and the progress dialog. The editor's
// utilities install one that shows dialogs; the default one says nothing.
class de_feedback {
public:
    virtual ~de_feedback() = default;
    // Catalogue text 1307 with the sector.
    virtual void sectorError(uint64_t sector) {}
    // An error box with a catalogue text.
    virtual void errorText(int text) {}
    // A question with a catalogue text whose argument is a file name: true for yes. Without
    // anyone to ask, the caller's choice stands.
    virtual bool question(int text, const std::u16string& fileName) { return true; }
    // Opens the progress dialog titled by a catalogue text; its cancel button sets *cancel.
    virtual void progressStart(int titleText, bool* cancel) {}
    // The dialog shows n sectors left.
    virtual void progressText(uint64_t n) {}
    virtual void progressStep() {}
    virtual void progressStop() {}
};

class sector_cache {
public:
    sector_cache();
    ~sector_cache();

    // The first cached sector with that disk and sector number, or none.
    de_sector* find(const de_cursor& cursor);
    de_sector* find(const stddisk* disk, uint64_t sector);
    // A new entry for the cursor's disk and sector at the end of the list (no lookup is made).
    de_sector* create(const de_cursor& cursor, bool pin);
    // The entry of the cursor's disk and sector: with unpin its pin count drops, and it leaves the
    // cache (deleted with its changes) only when that was the last pin.
    void release(const de_cursor& cursor, bool unpin);
    uint64_t size() const { return list_.size(); }
    de_list& list() { return list_; }
    // Some entry has changes.
    bool anyChanges();

    // count sectors from first into buffer, cached sectors from their data; false on a failed read
    // or an unreadable cached sector (the sector error is reported).
    bool readRange(stddisk* disk, uint64_t first, uint8_t* buffer, uint64_t count);
    // Sets every byte of the range (current = last byte, second = first byte) to value: within one
    // sector as an undoable change of the cached copy, else straight to the disk. Gated.
    void fill(const de_cursor& range, uint8_t value);
    // Writes byteCount bytes from start into the file at fileOffset. An existing file is asked
    // about first and keeps its other bytes; the file is written whole under a new name beside it
    // and renamed into place, so nothing is ever written through a link, and a failed or
    // cancelled save leaves what was there. A link or anything but a plain file is refused. Asks
    // no policy: the disk is only read.
    bool saveToFile(const std::u16string& fileName, const de_cursor& start, uint64_t fileOffset, uint64_t byteCount);
    // Reads byteCount bytes of the file at fileOffset into the sectors from start. Gated.
    void readFromFile(const std::u16string& fileName, const de_cursor& start, uint64_t fileOffset, uint64_t byteCount);

    void setFeedback(de_feedback* feedback) { feedback_ = feedback ? feedback : &silent_; }
    de_feedback& feedback() { return *feedback_; }

private:
    de_list list_{true};
    de_feedback silent_;
    de_feedback* feedback_ = &silent_;
};

// The editor-wide cache: made by the first holder, freed (with every change) by the last.
sector_cache* de_cache();
sector_cache* de_cache_acquire();
void de_cache_release();
