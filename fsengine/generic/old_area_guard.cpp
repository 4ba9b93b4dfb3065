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

std::atomic<uint64_t> keep_limit_override{0};

uint64_t ContentHash(const uint8_t* p, uint32_t n) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (uint32_t i = 0; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    return h;
}

bool AllZero(const uint8_t* p, uint32_t n) {
    for (uint32_t i = 0; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w) return false;
    }
    return true;
}

} // namespace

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

const uint8_t* OldAreaGuard::Cached(uint64_t s) const {
    auto it = cache_.upper_bound(s);
    if (it == cache_.begin()) return nullptr;
    --it;
    const CachedRun& run = *it->second;
    return s < run.first + run.count ? run.bytes.data() + (s - run.first) * sector_bytes_ : nullptr;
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
            run->bytes.assign(from, from + run->count * sector_bytes_);
            for (uint64_t i = 0; i < run->count; ++i) {
                const uint8_t* p = run->bytes.data() + i * sector_bytes_;
                if (!AllZero(p, sector_bytes_)) by_content_[ContentHash(p, sector_bytes_)] = at + i;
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
    for (uint64_t i = 0; i < run->count; ++i) {
        const uint8_t* p = run->bytes.data() + i * sector_bytes_;
        auto found = by_content_.find(ContentHash(p, sector_bytes_));
        if (found != by_content_.end() && found->second == run->first + i) by_content_.erase(found);
    }
    cache_bytes_ -= run->bytes.size();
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

void OldAreaGuard::BeforeWrite(uint64_t first, uint64_t count, const void* bytes) {
    (void)bytes;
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
    for (uint64_t from = first; from < end; from += chunk) {
        const uint64_t m = std::min(chunk, end - from);
        bytes.resize(size_t(m * S));
        // From the cache where it has them; the rest read where they lie now.
        for (uint64_t i = 0; i < m;) {
            if (const uint8_t* cached = Cached(from + i)) {
                std::memcpy(bytes.data() + i * S, cached, S);
                ++i;
                continue;
            }
            uint64_t j = i + 1;
            while (j < m && !Cached(from + j))
                ++j;
            ReadDisk(at + (from - first) + i, j - i, bytes.data() + i * S);
            // Old bytes, whether read where they belong or from a holder: a later write that carries
            // them (a table rewritten with what it held) becomes their holder.
            Cache(from + i, j - i, bytes.data() + i * S);
            i = j;
        }
        // In runs of one kind: zero bytes or not, needed by the old volume or not.
        for (uint64_t i = 0; i < m;) {
            const bool zero = AllZero(bytes.data() + i * S, S), use = InUse(from + i);
            uint64_t j = i + 1;
            while (j < m && AllZero(bytes.data() + j * S, S) == zero && InUse(from + j) == use)
                ++j;
            Store(from + i, from + j, bytes.data() + i * S, zero, use);
            i = j;
        }
    }
}

void OldAreaGuard::Store(uint64_t first, uint64_t end, const uint8_t* bytes, bool zero, bool in_use) {
    if (zero) {
        kept_.Assign(first, end, Kept{nullptr, 0, in_use});
        return;
    }
    const uint64_t n = (end - first) * sector_bytes_;
    if (kept_total_ + n > limit_ && !MakeRoom(n, in_use)) {
        // Free space of the old volume: nothing reads it, so its old bytes may go.
        if (!in_use) {
            given_up_.Assign(first, end, {});
            return;
        }
        throw Error(FS_MSG_KEEP_LIMIT);
    }
    kept_.Assign(first, end, Kept{std::make_shared<KeptBuffer>(bytes, n, kept_total_), 0, in_use});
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
    uint64_t run_w = 0, run_r = 0, run_n = 0;
    auto flush = [&] {
        if (run_n == 0) return;
        held_.Assign(run_r, run_r + run_n, Holder{run_w, syncs_});
        holding_.Assign(run_w, run_w + run_n, Holding{run_r});
        kept_.Visit(run_r, run_r + run_n, [&](uint64_t a, uint64_t b, const Kept&) { dual_.Assign(a, b, {}); });
        run_n = 0;
    };
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t w = first + i;
        const uint8_t* p = bytes + i * S;
        // Zero bytes need no holder: they are kept as a mark.
        if (AllZero(p, S)) {
            flush();
            continue;
        }
        auto found = by_content_.find(ContentHash(p, S));
        const uint8_t* old = found == by_content_.end() ? nullptr : Cached(found->second);
        if (!old || std::memcmp(old, p, S) != 0) {
            flush();
            continue;
        }
        const uint64_t r = found->second;
        if (run_n && w == run_w + run_n && r == run_r + run_n && !held_.Covers(r)) {
            ++run_n;
            continue;
        }
        flush();
        // One holder per old sector, and one old sector per holder.
        if (held_.Covers(r)) continue;
        run_w = w;
        run_r = r;
        run_n = 1;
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
    case OldAreaGuard::Outcome::damaged:
        words = " (not everything it had overwritten could be put back: the volume is damaged and must "
                "be checked)";
        break;
    }
    return InternMessage(MessageCode(message), std::string(MessageText(message)) + words);
}

} // namespace resizer
