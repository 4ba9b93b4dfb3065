// What a relocation over its own area (a move up or down over itself, a resize where the volume lies)
// overwrites of the old volume's area, kept recoverable so that a failure part way can put every such
// sector back and leave the old volume exactly as it was.
//
// Every read and write of the source and destination processors passes the guard. Before a write
// touches a sector of the old area for the first time, the sector's old bytes are made recoverable:
// most of what a move writes over its own area is data it read from elsewhere in that area and wrote
// somewhere else before, so the old bytes of such a sector already lie at a known sector (its holder)
// and cost nothing; the rest (rewritten metadata, sectors never read) is kept in memory, zero-filled
// sectors as a mark only. A holder counts once the device confirmed its write (a successful sync), and
// a holder about to be overwritten hands what it holds to memory first. Past a bound on the memory
// kept, the old bytes of free space (which the old volume does not read) are given up first; then the
// relocation is refused. After a failure the relocation writes nothing more; PutBack restores every
// sector it touched, reading each holder before it is itself restored.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "fsengine/generic/coded_message.h"
#include "fsengine/generic/content_index.h"
#include "fsengine/generic/run_map.h"
#include "fsengine/library/bitmap.h"

class stddisk;

namespace resizer {

// Which sectors of a file system its readers need (its metadata, and every block a file, directory or
// attribute owns), counted from the file system's first sector: every sector before `first`, and from
// there block by block of per_block sectors as `blocks` marks them; sectors past the map are needed.
// An empty map: every sector is needed.
struct UsedSectorMap {
    Bitmap blocks;
    uint64_t first = 0;
    uint32_t per_block = 1;
    bool InUse(uint64_t sector) const;
};

// The memory the old bytes of one relocation may take, in bytes; 0 sets the default again (a quarter of
// the machine's memory, within 128 MiB and 1 GiB).
void SetKeepLimit(uint64_t bytes);
uint64_t KeepLimit();

class OldAreaGuard {
public:
    enum class Outcome {
        untouched,          // nothing of the old area was written
        put_back,           // every sector written was put back: the old area is as it was
        free_space_written, // the volume was put back; free space whose old bytes were given up differs
        unconfirmed,        // some sector the old volume needs could not be read back (or its old
                            // bytes were nowhere to be had); none was seen to differ
        damaged,            // some sector the old volume needs was read back differing from its old bytes
    };

    // The old area: count sectors from first on disk; used says which of them (counted from first) the
    // old volume needs.
    OldAreaGuard(stddisk& disk, uint64_t first, uint64_t count, UsedSectorMap used, uint64_t keep_limit);
    ~OldAreaGuard();
    OldAreaGuard(const OldAreaGuard&) = delete;
    OldAreaGuard& operator=(const OldAreaGuard&) = delete;

    // Sector numbers are the disk's. A read that went through: what it read of old sectors not written
    // yet is their old bytes.
    void AfterRead(uint64_t first, uint64_t count, const void* bytes);
    // Makes the old bytes of the sectors the write will change recoverable; refuses any write once
    // something failed ("Write error"), and a write whose old bytes would take more memory than allowed.
    void BeforeWrite(uint64_t first, uint64_t count);
    // ok: the device took the request.
    void AfterWrite(uint64_t first, uint64_t count, const void* bytes, bool ok);
    // ok: every write so far is on the medium.
    void AfterSync(bool ok);

    // Puts back every sector of the old area written so far, and answers how the old area was left.
    // Nothing is written through the guard afterwards. Never throws.
    Outcome PutBack() noexcept;

    // For tests and reports: sectors of the old area written, and bytes of old sectors kept in memory.
    uint64_t WrittenSectors() const { return written_.Count(); }
    uint64_t KeptBytes() const { return kept_total_; }

private:
    struct CachedRun;
    // Old bytes in memory, counted in the guard's total while they live: a copy of their own, or a
    // run of the cache held on to (its bytes are old bytes and stay so).
    struct KeptBuffer {
        KeptBuffer(const uint8_t* from, uint64_t n, uint64_t& counter)
            : bytes(from, from + n), counted(n), total(counter) {
            total += counted;
        }
        KeptBuffer(std::shared_ptr<CachedRun> cached, uint64_t& counter);
        ~KeptBuffer() { total -= counted; }
        KeptBuffer(const KeptBuffer&) = delete;
        KeptBuffer& operator=(const KeptBuffer&) = delete;
        const uint8_t* Data() const;
        std::vector<uint8_t> bytes;
        std::shared_ptr<CachedRun> run;
        uint64_t counted;
        uint64_t& total;
    };
    // The old bytes of a run of old sectors, in memory: the bytes of its first sector at sector `at` of
    // the buffer's data, or zero bytes throughout when there is no buffer. in_use: the old volume needs
    // them.
    struct Kept {
        std::shared_ptr<KeptBuffer> buffer;
        uint64_t at = 0;
        bool in_use = true;
        Kept Advanced(uint64_t k) const { return {buffer, buffer ? at + k : 0, in_use}; }
        bool operator==(const Kept& o) const {
            return buffer == o.buffer && at == o.at && in_use == o.in_use;
        }
    };
    // The old bytes of a run of old sectors lie at a run of sectors from x, written before the
    // epoch-th successful sync.
    struct Holder {
        uint64_t x = 0;
        uint64_t epoch = 0;
        Holder Advanced(uint64_t k) const { return {x + k, epoch}; }
        bool operator==(const Holder&) const = default;
    };
    // A holder run holds the old bytes of old sectors from r.
    struct Holding {
        uint64_t r = 0;
        Holding Advanced(uint64_t k) const { return {r + k}; }
        bool operator==(const Holding&) const = default;
    };
    // Old bytes read and not written since, by run; never overlapping.
    struct CachedRun {
        uint64_t first = 0, count = 0;
        std::vector<uint8_t> bytes;
        std::vector<uint64_t> hashes;  // of each sector's bytes; 0 for zero bytes (not indexed)
        std::weak_ptr<KeptBuffer> pin; // the kept buffer that holds on to it, while one does
    };

    bool InOldArea(uint64_t s) const { return s >= first_ && s < end_; }
    bool InUse(uint64_t s) const { return used_.InUse(s - first_); }
    bool Confirmed(const Holder& h) const { return h.epoch < syncs_; }
    const uint8_t* Cached(uint64_t s) const;
    // The cached run that holds sector s, or null.
    const std::shared_ptr<CachedRun>* CachedRunOf(uint64_t s) const;
    void Cache(uint64_t first, uint64_t count, const uint8_t* bytes);
    void DropOldestCached();
    // Holders in [first, end) are about to be overwritten: what only they hold goes to memory.
    void ReleaseHolders(uint64_t first, uint64_t end);
    // Old sectors [first, end) are written the first time: their old bytes are kept unless a confirmed
    // holder has them.
    void SecureFirstWrites(uint64_t first, uint64_t end);
    // Keeps the old bytes of old sectors [first, end), taken from the cache or read from the sectors
    // from `at` (which hold them now).
    void Keep(uint64_t first, uint64_t end, uint64_t at);
    // Keeps old bytes of [first, end): a copy of bytes, or (with cached) the cached run they lie in.
    void KeepBytes(uint64_t first, uint64_t end, const uint8_t* bytes,
                   const std::shared_ptr<CachedRun>* cached);
    void Store(uint64_t first, uint64_t end, const uint8_t* bytes, bool in_use,
               const std::shared_ptr<CachedRun>* cached);
    // Makes room for bytes more of kept memory; false when there is none.
    bool MakeRoom(uint64_t bytes, bool in_use);
    // The kept buffer that holds on to the cached run: the one there is, or a new one.
    std::shared_ptr<KeptBuffer> Pinned(const std::shared_ptr<CachedRun>& run);
    void Sync();
    void ConfirmHolders();
    void ReadDisk(uint64_t first, uint64_t count, uint8_t* bytes);
    void RecordHolders(uint64_t first, uint64_t count, const uint8_t* bytes);

    // The put-back's steps.
    struct Restore;
    // Writes old bytes back over [first, first + count); a range the medium refuses is written in
    // halves, down to the sectors it refuses.
    void WriteBack(uint64_t first, uint64_t count, const uint8_t* bytes);
    // Old sectors [first, first + count) written with bytes: those the medium holds so now go to the
    // disk's record as read back, those it holds otherwise as read back differing; a sector that
    // cannot be read goes to the record neither way.
    void ReadBack(uint64_t first, uint64_t count, const uint8_t* bytes);
    // How the old area was left, from the disk's record of what was read back since the mark alone.
    Outcome Judged(size_t mark) const;
    void BreakRing(Restore& restore);
    // The old bytes of old sectors [r, r + n), whose holders are the sectors from x, into to; a
    // sector whose old bytes can be had neither from its holder nor from the cache is marked 0 in
    // readable (it is not put back).
    void ReadHeld(Restore& restore, uint64_t r, uint64_t x, uint64_t n, uint8_t* to, uint8_t* readable);
    // Old sectors [first, end) are put back from the cache, as far as it has them; the rest are not
    // put back.
    void KeepCached(Restore& restore, uint64_t first, uint64_t end);

    stddisk& disk_;
    const uint64_t first_, end_;
    const uint32_t sector_bytes_;
    UsedSectorMap used_;
    const uint64_t limit_;
    bool failed_ = false;
    uint64_t syncs_ = 0;

    SectorSet written_;       // old sectors written (or tried) so far
    RunMap<Kept> kept_;       // old bytes in memory
    RunMap<Holder> held_;     // old sectors (written or not) whose old bytes lie at a holder
    RunMap<Holding> holding_; // the reverse of held_: holder sectors and whose old bytes they hold
    SectorSet dual_;          // old sectors both kept and held: memory to free once the holders count
    SectorSet given_up_;      // free old sectors written without their old bytes
    uint64_t kept_total_ = 0;
    uint64_t kept_since_sync_ = 0;

    std::map<uint64_t, std::shared_ptr<CachedRun>> cache_;
    std::vector<std::shared_ptr<CachedRun>> cache_order_; // oldest first, from cache_front_
    size_t cache_front_ = 0;
    uint64_t cache_bytes_ = 0;
    ContentIndex by_content_; // an old sector with the bytes of each hash
    std::vector<std::vector<uint8_t>> spare_;
};

// The message of a relocation that failed after writing over its own area, with what the put-back
// left: the same code, and words that say whether the volume is as it was.
coded_message WithPutBackWords(coded_message message, OldAreaGuard::Outcome outcome);

} // namespace resizer
