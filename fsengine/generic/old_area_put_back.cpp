// Putting back what a failed relocation overwrote of its own area.
//
// Every old sector written gets its old bytes from memory or from its holder. A holder may itself be
// an old sector to be put back, so it must be read before it is restored: the sectors whose current
// bytes nobody needs go first, each batch taking along the holders it reads from (whose one reader is
// then in the batch), and a batch reads everything before it writes anything. Where the holders form
// a ring with no start, one of them is read into memory first. A write that fails is tried again in
// halves, and each half that fails in halves again, so that a bad sector costs a few writes around
// it rather than a write of every sector of its batch. Whatever the device answered, a sector
// counts as put back only once the medium, read back past every cache after the batch was waited
// for, holds its old bytes (a device may answer a write as done that never reached it; a failed
// write most often leaves a sector as it was): such ranges go to the disk's record as read back,
// those the medium holds otherwise as read back differing, and the verdict is drawn from that
// record alone. Of the old sectors written that the record does not hold as read back since the
// put-back began, one the old volume needs makes the volume damaged when it was read back
// differing, and unconfirmed when it could not be read back at all (a device whose reads fail after
// its write did cannot show the volume whole, nor broken); free space the old volume does not need
// counts as overwritten either way.
//
// A holder that cannot be read is read sector by sector; the old bytes of a sector whose holder sector
// still fails come from what the relocation read of them, while memory has it. Where they are nowhere,
// the sector is left as it is, and nothing confirms what it holds: it is never read back, so it counts
// as unconfirmed (as overwritten, when the old volume does not need it).
#include <cstring>
#include <tuple>
#include <vector>

#include "disks/disk.h"
#include "disks/medium_read.h"
#include "fsengine/generic/fs_processor.h"
#include "fsengine/generic/old_area_guard.h"

namespace resizer {

struct OldAreaGuard::Restore {
    SectorSet left;     // old sectors still to put back
    RunMap<Holder> via; // those put back from a holder, not from memory
    SectorSet holders;  // the holders they read from
};

void OldAreaGuard::WriteBack(uint64_t first, uint64_t count, const uint8_t* bytes) {
    // The sectors of the range the medium takes are put back, in as few writes as the sectors it
    // refuses allow. What the answers say is not taken for any sector either way: the read-back
    // after the batch tells what the medium holds.
    uint64_t done = 0;
    if (disk_.io(DISK_WRITE, first, const_cast<uint8_t*>(bytes), count, done) || count == 1) return;
    const uint64_t half = count / 2;
    WriteBack(first, half, bytes);
    WriteBack(first + half, count - half, bytes + half * sector_bytes_);
}

void OldAreaGuard::ReadBack(uint64_t first, uint64_t count, const uint8_t* bytes) {
    const uint32_t S = sector_bytes_;
    std::vector<uint8_t> now(size_t(count * S));
    const std::vector<bool> unread = read_medium_narrowing(disk_, first, count, now.data());
    write_record& record = disk_.writeRecord();
    // Each sector is found holding its old bytes, differing from them, or unreadable (which the
    // record then holds neither way); runs of one finding go to the record together.
    enum class found { holds, differs, unread };
    found run_is = found::holds;
    uint64_t run = 0;
    auto flush = [&](uint64_t end) {
        if (run_is == found::holds)
            record.readBack(end - run, run);
        else if (run_is == found::differs)
            record.readBackDiffering(end - run, run);
        run = 0;
    };
    for (uint64_t i = 0; i < count; ++i) {
        const found f = unread[i]                                                ? found::unread
                        : std::memcmp(now.data() + i * S, bytes + i * S, S) == 0 ? found::holds
                                                                                 : found::differs;
        if (run && f != run_is) flush(first + i);
        run_is = f;
        ++run;
    }
    flush(first + count);
}

OldAreaGuard::Outcome OldAreaGuard::Judged(size_t mark) const {
    sector_set left;
    for (const auto& [a, tail] : written_.All())
        left.add(a, tail.end - a);
    const write_record& record = disk_.writeRecord();
    left = left.without(record.readBackSince(mark));
    const sector_set differing = record.differingSince(mark);
    // A sector the old volume needs that was read back differing is damage; one that could not be
    // read back (or whose old bytes were nowhere to be had) is unknown: the volume may be whole, but
    // nothing showed it. Free space the old volume does not read is only overwritten either way.
    bool free_written = false, unknown = false;
    for (const auto& [a, end] : left.runs())
        for (uint64_t s = a; s < end; ++s) {
            if (!InUse(s)) {
                free_written = true;
                continue;
            }
            if (differing.contains(s)) return Outcome::damaged;
            unknown = true;
        }
    return unknown ? Outcome::unconfirmed : free_written ? Outcome::free_space_written : Outcome::put_back;
}

OldAreaGuard::Outcome OldAreaGuard::PutBack() noexcept {
    failed_ = true;
    if (written_.Empty()) return Outcome::untouched;
    Restore restore;
    // What the put-back reads back goes to the disk's record after this place.
    const size_t mark = disk_.writeRecord().mark();
    try {
        // Each request waited for, none split or asked about, no read asked about.
        synced_writes synced;
        whole_writes whole;
        quiet_reads quiet;
        // Each batch is read back whole once written (ReadBack): no write of it is read back alone.
        writer_reads_back reads_back(disk_);
        const uint32_t S = sector_bytes_;
        const uint64_t K = std::max<uint64_t>(1, COPY_BUFFER_LIMIT / S);

        // Where each written sector's old bytes are: memory first, else a holder the device confirmed.
        // Free space whose old bytes were given up stays as it is now; the rest without either is
        // looked for in what the relocation read.
        std::vector<std::pair<uint64_t, uint64_t>> elsewhere;
        auto lost = [&](uint64_t x, uint64_t y) {
            given_up_.VisitGaps(x, y, [&](uint64_t c, uint64_t d) { elsewhere.emplace_back(c, d); });
        };
        for (const auto& [a, tail] : written_.All()) {
            kept_.Visit(a, tail.end,
                        [&](uint64_t c, uint64_t d, const Kept&) { restore.left.Assign(c, d, {}); });
            kept_.VisitGaps(a, tail.end, [&](uint64_t c, uint64_t d) {
                uint64_t at = c;
                held_.Visit(c, d, [&](uint64_t e, uint64_t f, const Holder& h) {
                    if (e > at) lost(at, e);
                    if (Confirmed(h)) {
                        restore.via.Assign(e, f, h);
                        restore.holders.Assign(h.x, h.x + (f - e), {});
                        restore.left.Assign(e, f, {});
                    } else {
                        lost(e, f);
                    }
                    at = f;
                });
                if (at < d) lost(at, d);
            });
        }
        for (const auto& [c, d] : elsewhere)
            KeepCached(restore, c, d);

        std::vector<uint8_t> buffer(size_t(K * S));
        std::vector<uint8_t> readable;
        while (!restore.left.Empty()) {
            // Ready: sectors whose current bytes no sector still to put back reads.
            std::vector<std::pair<uint64_t, uint64_t>> queue;
            uint64_t gathered = 0;
            for (const auto& [a, tail] : restore.left.All()) {
                restore.holders.VisitGaps(a, tail.end, [&](uint64_t x, uint64_t y) {
                    if (gathered >= K) return;
                    y = std::min(y, x + (K - gathered));
                    queue.emplace_back(x, y);
                    gathered += y - x;
                });
                if (gathered >= K) break;
            }
            if (queue.empty()) {
                BreakRing(restore);
                continue;
            }
            // The batch: the ready sectors and, after each, the holders it reads from.
            SectorSet batch;
            uint64_t size = 0;
            for (size_t q = 0; q < queue.size() && size < K; ++q) {
                std::vector<std::pair<uint64_t, uint64_t>> fresh;
                batch.VisitGaps(queue[q].first, queue[q].second,
                                [&](uint64_t c, uint64_t d) { fresh.emplace_back(c, d); });
                for (auto [c, d] : fresh) {
                    if (size >= K) break;
                    d = std::min(d, c + (K - size));
                    batch.Assign(c, d, {});
                    size += d - c;
                    restore.via.Visit(c, d, [&](uint64_t e, uint64_t f, const Holder& h) {
                        restore.left.Visit(h.x, h.x + (f - e), [&](uint64_t g, uint64_t k, const NoValue&) {
                            queue.emplace_back(g, k);
                        });
                    });
                }
            }
            // Everything read first, then everything written.
            std::vector<std::pair<uint64_t, uint64_t>> runs;
            for (const auto& [a, tail] : batch.All())
                runs.emplace_back(a, tail.end);
            readable.assign(size, 1);
            uint64_t offset = 0;
            for (const auto& [a, b] : runs) {
                uint8_t* to = buffer.data() + offset * S;
                kept_.Visit(a, b, [&](uint64_t c, uint64_t d, const Kept& k) {
                    uint8_t* at = to + (c - a) * S;
                    if (k.buffer)
                        std::memcpy(at, k.buffer->Data() + k.at * S, (d - c) * S);
                    else
                        std::memset(at, 0, (d - c) * S);
                });
                restore.via.Visit(a, b, [&](uint64_t c, uint64_t d, const Holder& h) {
                    ReadHeld(restore, c, h.x, d - c, to + (c - a) * S, readable.data() + offset + (c - a));
                });
                offset += b - a;
            }
            // The spans of the batch that have their old bytes: written, then (once the device has
            // them all) read back, since only the medium can say that a sector was put back.
            std::vector<std::tuple<uint64_t, uint64_t, const uint8_t*>> spans;
            offset = 0;
            for (const auto& [a, b] : runs) {
                for (uint64_t i = 0; i < b - a;) {
                    uint64_t j = i;
                    while (j < b - a && readable[offset + j])
                        ++j;
                    if (j > i) spans.emplace_back(a + i, j - i, buffer.data() + (offset + i) * S);
                    while (j < b - a && !readable[offset + j])
                        ++j;
                    i = j;
                }
                offset += b - a;
            }
            for (const auto& [first, count, bytes] : spans)
                WriteBack(first, count, bytes);
            // A failed wait is no verdict of its own: the read-back finds every sector it concerns.
            disk_.syncWrites();
            for (const auto& [first, count, bytes] : spans)
                ReadBack(first, count, bytes);
            for (const auto& [a, b] : runs) {
                restore.via.Visit(a, b, [&](uint64_t c, uint64_t d, const Holder& h) {
                    restore.holders.Erase(h.x, h.x + (d - c));
                });
                restore.via.Erase(a, b);
                restore.left.Erase(a, b);
            }
        }
        return Judged(mark);
    } catch (...) {
        // Out of memory half way: what is not put back yet stays as it is, unread.
        return Outcome::unconfirmed;
    }
}

void OldAreaGuard::BreakRing(Restore& restore) {
    // Every sector left is a holder another one left reads: the first run of them is read into memory
    // for those readers.
    const uint32_t S = sector_bytes_;
    const auto& [a, tail] = *restore.left.All().begin();
    const uint64_t b = std::min(tail.end, a + std::max<uint64_t>(1, COPY_BUFFER_LIMIT / S));
    std::vector<std::tuple<uint64_t, uint64_t, uint64_t>> parts; // holder run [x, y) holding from r
    restore.holders.Visit(a, b, [&](uint64_t c, uint64_t d, const NoValue&) {
        holding_.Visit(c, d,
                       [&](uint64_t x, uint64_t y, const Holding& h) { parts.emplace_back(x, y, h.r); });
    });
    std::vector<uint8_t> bytes, readable;
    for (const auto& [x, y, r] : parts) {
        const uint64_t n = y - x;
        bytes.resize(size_t(n * S));
        readable.assign(n, 1);
        ReadHeld(restore, r, x, n, bytes.data(), readable.data());
        // What could be had goes to memory; a sector whose old bytes are nowhere is left as it is.
        const auto buffer = std::make_shared<KeptBuffer>(bytes.data(), bytes.size(), kept_total_);
        for (uint64_t i = 0; i < n;) {
            uint64_t j = i;
            while (j < n && readable[j])
                ++j;
            if (j > i) kept_.Assign(r + i, r + j, Kept{buffer, i, true});
            const uint64_t missing = j;
            while (j < n && !readable[j])
                ++j;
            restore.left.Erase(r + missing, r + j);
            i = j;
        }
        restore.via.Erase(r, r + n);
        restore.holders.Erase(x, y);
    }
    // A holder nobody reads any more would be ready now; one that is no holder at all never was in
    // the ring: either way the loop goes on from here.
    if (parts.empty()) restore.holders.Erase(a, b);
}

void OldAreaGuard::ReadHeld(Restore& restore, uint64_t r, uint64_t x, uint64_t n, uint8_t* to,
                            uint8_t* readable) {
    const uint32_t S = sector_bytes_;
    uint64_t done = 0;
    if (disk_.io(DISK_READ, x, to, n, done)) return;
    // Part of the run may still be had: what the relocation read of it first (nothing to read),
    // then each holder sector on its own.
    for (uint64_t i = 0; i < n; ++i) {
        uint8_t* at = to + i * S;
        if (const uint8_t* old = Cached(r + i)) {
            std::memcpy(at, old, S);
        } else if (!disk_.io(DISK_READ, x + i, at, 1, done)) {
            readable[i] = 0;
        }
    }
}

void OldAreaGuard::KeepCached(Restore& restore, uint64_t first, uint64_t end) {
    for (uint64_t s = first; s < end;) {
        const std::shared_ptr<CachedRun>* run = CachedRunOf(s);
        if (!run) {
            ++s; // not put back: never read back
            continue;
        }
        const uint64_t e = std::min(end, (*run)->first + (*run)->count);
        kept_.Assign(s, e, Kept{Pinned(*run), s - (*run)->first, true});
        restore.left.Assign(s, e, {});
        s = e;
    }
}

} // namespace resizer
