// Keeping the old bytes of what a relocation overwrites of its own area recoverable (the put-back is in
// old_area_put_back.cpp).
#include "fsengine/generic/old_area_guard.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <tuple>

#include "disks/disk.h"
#include "fsengine/generic/error.h"
#include "fsengine/generic/fs_processor.h"

namespace resizer {

namespace {

// Old bytes read are looked up here when a write carries them elsewhere: enough for what the copy
// loops read before they write it (their windows of a few MiB, a FAT plan's pending data).
constexpr uint64_t CACHE_LIMIT = uint64_t(96) << 20;
// Old bytes kept since the writes were last waited for, beyond which they are waited for (what their
// holders keep then leaves memory).
constexpr uint64_t SYNC_AFTER_KEPT = uint64_t(64) << 20;
// Old sectors are found by their bytes through every INDEX_STEP-th of them.
constexpr uint64_t INDEX_STEP = 8;
// Buffers of dropped cache runs kept for the next ones.
constexpr size_t SPARE_BUFFERS = 4;

std::atomic<uint64_t> keep_limit_override{0};

bool AllZero(const uint8_t* p, uint32_t n) {
    for (uint32_t i = 0; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w) return false;
    }
    return true;
}

} // namespace

OldAreaGuard::KeptBuffer::KeptBuffer(std::shared_ptr<CachedRun> cached, uint64_t& counter)
    : run(std::move(cached)), counted(run->bytes.size()), total(counter) {
    total += counted;
}

const uint8_t* OldAreaGuard::KeptBuffer::Data() const {
    return run ? run->bytes.data() : bytes.data();
}

bool UsedSectorMap::InUse(uint64_t sector) const {
    if (blocks.Bits() == 0 || sector < first) return true;
    const uint64_t block = (sector - first) / per_block;
    return block >= blocks.Bits() || blocks.Test(block);
}

void SetKeepLimit(uint64_t bytes) {
    keep_limit_override = bytes;
}

uint64_t KeepLimit() {
    if (const uint64_t set = keep_limit_override.load()) return set;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    const uint64_t memory = pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : 0;
    return std::clamp<uint64_t>(memory / 4, uint64_t(128) << 20, uint64_t(1) << 30);
}

OldAreaGuard::OldAreaGuard(stddisk& disk, uint64_t first, uint64_t count, UsedSectorMap used, uint64_t keep_limit)
    : disk_(disk), first_(first), end_(first + count), sector_bytes_(disk.sectorSize()), used_(std::move(used)),
      limit_(keep_limit) {}

// The kept runs share their buffers' counter: they go first.
OldAreaGuard::~OldAreaGuard() {
    kept_.Clear();
}

const std::shared_ptr<OldAreaGuard::CachedRun>* OldAreaGuard::CachedRunOf(uint64_t s) const {
    auto it = cache_.upper_bound(s);
    if (it == cache_.begin()) return nullptr;
    --it;
    return s < it->second->first + it->second->count ? &it->second : nullptr;
}

const uint8_t* OldAreaGuard::Cached(uint64_t s) const {
    const std::shared_ptr<CachedRun>* run = CachedRunOf(s);
    return run ? (*run)->bytes.data() + (s - (*run)->first) * sector_bytes_ : nullptr;
}

void OldAreaGuard::Cache(uint64_t first, uint64_t count, const uint8_t* bytes) {
    const uint64_t end = first + count;
    uint64_t at = first;
    auto it = cache_.upper_bound(first);
    if (it != cache_.begin()) {
        const CachedRun& before = *std::prev(it)->second;
        at = std::max(at, before.first + before.count);
    }
    // Only what is not cached yet: an old sector's bytes are the same whenever it is read.
    while (at < end) {
        auto next = cache_.lower_bound(at);
        const uint64_t gap_end = next == cache_.end() ? end : std::min(end, next->first);
        if (gap_end > at) {
            auto run = std::make_shared<CachedRun>();
            run->first = at;
            run->count = gap_end - at;
            const uint8_t* from = bytes + (at - first) * sector_bytes_;
            // A buffer of a run dropped before, when one is spare: fresh memory costs the kernel its
            // clearing, as much again as the copy.
            if (!spare_.empty()) {
                run->bytes.swap(spare_.back());
                spare_.pop_back();
            }
            run->bytes.assign(from, from + run->count * sector_bytes_);
            run->hashes.assign(run->count, 0);
            // Every INDEX_STEP-th old sector only: a write that carries a run of old bytes meets one
            // of them within its first sectors, and the run is followed from there sector by sector.
            for (uint64_t i = (INDEX_STEP - at % INDEX_STEP) % INDEX_STEP; i < run->count; i += INDEX_STEP) {
                const uint8_t* p = run->bytes.data() + i * sector_bytes_;
                if (AllZero(p, sector_bytes_)) continue;
                run->hashes[i] = SectorHash(p, sector_bytes_) | 1;
                by_content_.Put(run->hashes[i], at + i);
            }
            cache_bytes_ += run->bytes.size();
            cache_.emplace(at, run);
            cache_order_.push_back(std::move(run));
        }
        if (next == cache_.end() || next->first >= end) break;
        at = next->first + next->second->count;
    }
    while (cache_bytes_ > CACHE_LIMIT && cache_front_ < cache_order_.size())
        DropOldestCached();
}

void OldAreaGuard::DropOldestCached() {
    std::shared_ptr<CachedRun> run = std::move(cache_order_[cache_front_++]);
    cache_.erase(run->first);
    for (uint64_t i = 0; i < run->count; ++i)
        if (run->hashes[i]) by_content_.EraseIf(run->hashes[i], run->first + i);
    cache_bytes_ -= run->bytes.size();
    // Unless a kept buffer holds on to it, the run goes, and its buffer serves the next one.
    if (run.use_count() == 1 && spare_.size() < SPARE_BUFFERS) spare_.push_back(std::move(run->bytes));
    if (cache_front_ > 1024 && cache_front_ * 2 > cache_order_.size()) {
        cache_order_.erase(cache_order_.begin(), cache_order_.begin() + ptrdiff_t(cache_front_));
        cache_front_ = 0;
    }
}

void OldAreaGuard::AfterRead(uint64_t first, uint64_t count, const void* bytes) {
    if (failed_) return;
    const uint64_t a = std::max(first, first_), b = std::min(first + count, end_);
    if (a >= b) return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::vector<std::pair<uint64_t, uint64_t>> unwritten;
    written_.VisitGaps(a, b, [&](uint64_t x, uint64_t y) { unwritten.emplace_back(x, y); });
    for (const auto& [x, y] : unwritten)
        Cache(x, y - x, p + (x - first) * sector_bytes_);
}

void OldAreaGuard::BeforeWrite(uint64_t first, uint64_t count) {
    if (failed_) throw Error(FS_MSG_WRITE_ERROR);
    try {
        ReleaseHolders(first, first + count);
        const uint64_t a = std::max(first, first_), b = std::min(first + count, end_);
        if (a < b) {
            std::vector<std::pair<uint64_t, uint64_t>> fresh;
            written_.VisitGaps(a, b, [&](uint64_t x, uint64_t y) { fresh.emplace_back(x, y); });
            for (const auto& [x, y] : fresh)
                SecureFirstWrites(x, y);
            // Marked before the request goes out: whatever part of it reaches the medium is put back.
            written_.Assign(a, b, {});
        }
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void OldAreaGuard::AfterWrite(uint64_t first, uint64_t count, const void* bytes, bool ok) {
    if (!ok) {
        failed_ = true;
        return;
    }
    RecordHolders(first, count, static_cast<const uint8_t*>(bytes));
}

void OldAreaGuard::AfterSync(bool ok) {
    if (!ok) {
        failed_ = true;
        return;
    }
    ConfirmHolders();
}

void OldAreaGuard::ConfirmHolders() {
    // Every holder recorded so far is on the medium now.
    ++syncs_;
    kept_since_sync_ = 0;
    for (const auto& [a, tail] : dual_.All()) {
        std::vector<std::pair<uint64_t, uint64_t>> held;
        held_.Visit(a, tail.end, [&](uint64_t c, uint64_t d, const Holder&) { held.emplace_back(c, d); });
        for (const auto& [c, d] : held)
            kept_.Erase(c, d);
    }
    dual_.Clear();
}

void OldAreaGuard::Sync() {
    const bool ok = disk_.syncWrites();
    AfterSync(ok);
    if (!ok) throw Error(FS_MSG_WRITE_ERROR);
}

void OldAreaGuard::ReadDisk(uint64_t first, uint64_t count, uint8_t* bytes) {
    quiet_reads quiet;
    uint64_t done = 0;
    if (!disk_.io(DISK_READ, first, bytes, count, done)) throw Error(FS_MSG_READ_ERROR);
}

void OldAreaGuard::ReleaseHolders(uint64_t first, uint64_t end) {
    std::vector<std::tuple<uint64_t, uint64_t, uint64_t>> parts; // holder run [a, b) holding from r
    holding_.Visit(first, end, [&](uint64_t a, uint64_t b, const Holding& h) { parts.emplace_back(a, b, h.r); });
    for (const auto& [a, b, r] : parts) {
        const uint64_t r_end = r + (b - a);
        // Old sectors already overwritten whose bytes are nowhere else: the holder is confirmed (a
        // sector overwritten while its holder was not was kept), so its bytes are those old bytes.
        std::vector<std::pair<uint64_t, uint64_t>> lone;
        written_.Visit(r, r_end, [&](uint64_t c, uint64_t d, const NoValue&) {
            kept_.VisitGaps(c, d, [&](uint64_t e, uint64_t f) { lone.emplace_back(e, f); });
        });
        for (const auto& [e, f] : lone)
            Keep(e, f, a + (e - r));
        held_.Erase(r, r_end);
        dual_.Erase(r, r_end);
    }
    holding_.Erase(first, end);
}

void OldAreaGuard::SecureFirstWrites(uint64_t first, uint64_t end) {
    // A confirmed holder has the old bytes already; one not confirmed yet may still fail to reach the
    // medium, so they are kept as well until it counts.
    std::vector<std::tuple<uint64_t, uint64_t, bool>> keep; // [a, b), held by a holder not confirmed
    uint64_t at = first;
    held_.Visit(first, end, [&](uint64_t a, uint64_t b, const Holder& h) {
        if (a > at) keep.emplace_back(at, a, false);
        if (!Confirmed(h)) keep.emplace_back(a, b, true);
        at = b;
    });
    if (at < end) keep.emplace_back(at, end, false);
    for (const auto& [a, b, pending] : keep) {
        Keep(a, b, a);
        if (pending) dual_.Assign(a, b, {});
    }
}

void OldAreaGuard::Keep(uint64_t first, uint64_t end, uint64_t at) {
    const uint32_t S = sector_bytes_;
    const uint64_t chunk = std::max<uint64_t>(1, COPY_BUFFER_LIMIT / S);
    std::vector<uint8_t> bytes;
    for (uint64_t s = first; s < end;) {
        // What the cache has is held where it lies there.
        if (const std::shared_ptr<CachedRun>* run = CachedRunOf(s)) {
            const CachedRun& r = **run;
            const uint64_t e = std::min(end, r.first + r.count);
            KeepBytes(s, e, r.bytes.data() + (s - r.first) * S, run);
            s = e;
            continue;
        }
        // The rest is read where it lies now, and cached: old bytes, whether read where they belong
        // or from a holder, which a later write that carries them (a table rewritten with what it
        // held) makes it their holder.
        uint64_t e = s + 1;
        while (e < end && e - s < chunk && !Cached(e))
            ++e;
        bytes.resize(size_t((e - s) * S));
        ReadDisk(at + (s - first), e - s, bytes.data());
        Cache(s, e - s, bytes.data());
        if (CachedRunOf(s)) continue; // held where the cache keeps them, next time round
        KeepBytes(s, e, bytes.data(), nullptr);
        s = e;
    }
}

void OldAreaGuard::KeepBytes(uint64_t first, uint64_t end, const uint8_t* bytes,
                             const std::shared_ptr<CachedRun>* cached) {
    const uint32_t S = sector_bytes_;
    // In runs of one kind: zero bytes or not, needed by the old volume or not.
    for (uint64_t i = 0; i < end - first;) {
        const bool zero = AllZero(bytes + i * S, S), use = InUse(first + i);
        uint64_t j = i + 1;
        while (j < end - first && AllZero(bytes + j * S, S) == zero && InUse(first + j) == use)
            ++j;
        if (zero)
            kept_.Assign(first + i, first + j, Kept{nullptr, 0, use});
        else
            Store(first + i, first + j, bytes + i * S, use, cached);
        i = j;
    }
}

void OldAreaGuard::Store(uint64_t first, uint64_t end, const uint8_t* bytes, bool in_use,
                         const std::shared_ptr<CachedRun>* cached) {
    const uint32_t S = sector_bytes_;
    // A small part of a large cached run is copied: holding on to the run would keep far more.
    if (cached && (end - first) * 2 < (*cached)->count && (*cached)->pin.expired()) cached = nullptr;
    std::shared_ptr<KeptBuffer> pin = cached ? (*cached)->pin.lock() : nullptr;
    const uint64_t n = pin ? 0 : cached ? (*cached)->bytes.size() : (end - first) * S;
    // Old bytes whose holders only wait to be confirmed leave memory once the writes are waited for:
    // that is done before they take much of it.
    if (n && kept_since_sync_ + n > SYNC_AFTER_KEPT && !dual_.Empty()) Sync();
    if (n && kept_total_ + n > limit_ && !MakeRoom(n, in_use)) {
        // Free space of the old volume: nothing reads it, so its old bytes may go.
        if (!in_use) {
            given_up_.Assign(first, end, {});
            return;
        }
        throw Error(FS_MSG_KEEP_LIMIT);
    }
    if (cached) {
        kept_.Assign(first, end, Kept{Pinned(*cached), first - (*cached)->first, in_use});
    } else {
        pin = std::make_shared<KeptBuffer>(bytes, n, kept_total_);
        kept_.Assign(first, end, Kept{pin, 0, in_use});
    }
    kept_since_sync_ += n;
}

std::shared_ptr<OldAreaGuard::KeptBuffer> OldAreaGuard::Pinned(const std::shared_ptr<CachedRun>& run) {
    std::shared_ptr<KeptBuffer> pin = run->pin.lock();
    if (!pin) {
        pin = std::make_shared<KeptBuffer>(run, kept_total_);
        run->pin = pin;
    }
    return pin;
}

bool OldAreaGuard::MakeRoom(uint64_t bytes, bool in_use) {
    // Holders that are not confirmed yet: once the device has them, what they hold leaves memory.
    if (!dual_.Empty()) {
        Sync();
        if (kept_total_ + bytes <= limit_) return true;
    }
    if (!in_use) return false;
    // The old bytes of free space give way to those the old volume needs.
    std::vector<std::pair<uint64_t, uint64_t>> free;
    for (const auto& [a, tail] : kept_.All())
        if (tail.value.buffer && !tail.value.in_use) free.emplace_back(a, tail.end);
    for (const auto& [a, b] : free) {
        kept_.Erase(a, b);
        given_up_.Assign(a, b, {});
    }
    return kept_total_ + bytes <= limit_;
}

void OldAreaGuard::RecordHolders(uint64_t first, uint64_t count, const uint8_t* bytes) {
    const uint32_t S = sector_bytes_;
    // The old bytes of sector r where the cache has them; the run last found is looked at first, as
    // a copy carries on through what it read.
    const CachedRun* near = nullptr;
    auto old_bytes = [&](uint64_t r) -> const uint8_t* {
        if (!near || r < near->first || r >= near->first + near->count) {
            const std::shared_ptr<CachedRun>* run = CachedRunOf(r);
            if (!run) return nullptr;
            near = run->get();
        }
        return near->bytes.data() + (r - near->first) * S;
    };
    auto same = [&](uint64_t r, const uint8_t* p) {
        const uint8_t* old = old_bytes(r);
        return old && std::memcmp(old, p, S) == 0;
    };
    // Runs of written sectors that carry the old bytes of a run of old sectors; one holder per old
    // sector (the first found), one old sector per holder.
    uint64_t run_w = 0, run_r = 0, run_n = 0, recorded_to = first;
    auto flush = [&] {
        if (run_n == 0) return;
        std::vector<std::pair<uint64_t, uint64_t>> unheld;
        held_.VisitGaps(run_r, run_r + run_n, [&](uint64_t a, uint64_t b) { unheld.emplace_back(a, b); });
        for (const auto& [a, b] : unheld) {
            const uint64_t w = run_w + (a - run_r);
            held_.Assign(a, b, Holder{w, syncs_});
            holding_.Assign(w, w + (b - a), Holding{a});
            kept_.Visit(a, b, [&](uint64_t c, uint64_t d, const Kept&) { dual_.Assign(c, d, {}); });
        }
        recorded_to = run_w + run_n;
        run_n = 0;
    };
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t w = first + i;
        const uint8_t* p = bytes + i * S;
        if (run_n && w == run_w + run_n && same(run_r + run_n, p)) {
            ++run_n;
            continue;
        }
        flush();
        // Zero bytes need no holder: they are kept as a mark. Only some old sectors are indexed (see
        // Cache): a run found through one reaches back to where it begins.
        if (AllZero(p, S)) continue;
        const uint64_t r = by_content_.Find(SectorHash(p, S) | 1);
        if (r == ContentIndex::NONE || !same(r, p)) continue;
        run_w = w;
        run_r = r;
        run_n = 1;
        while (run_w > recorded_to && run_r > first_ && same(run_r - 1, p - (w - run_w + 1) * S)) {
            --run_w;
            --run_r;
            ++run_n;
        }
    }
    flush();
}

coded_message WithPutBackWords(coded_message message, OldAreaGuard::Outcome outcome) {
    const char* words = nullptr;
    switch (outcome) {
    case OldAreaGuard::Outcome::untouched:
        return message;
    case OldAreaGuard::Outcome::put_back:
        words = " (everything it had overwritten was put back: the volume is as it was)";
        break;
    case OldAreaGuard::Outcome::free_space_written:
        words = " (the volume was put back as it was; only some of its free space was overwritten)";
        break;
    case OldAreaGuard::Outcome::unconfirmed:
        words = " (it could not be confirmed that everything it had overwritten was put back: the volume "
                "must be checked)";
        break;
    case OldAreaGuard::Outcome::damaged:
        words = " (not everything it had overwritten could be put back: the volume is damaged and must "
                "be checked)";
        break;
    }
    return InternMessage(MessageCode(message), std::string(MessageText(message)) + words);
}

} // namespace resizer
