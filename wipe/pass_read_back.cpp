#include "wipe/pass_read_back.h"

#include <algorithm>

#include "disks/disk.h"

pass_read_back::pass_read_back(stddisk* disk, uint64_t first, expected_bytes expected)
    : disk_(disk), expected_(std::move(expected)), sector_size_(disk->sectorSize()),
      batch_sectors_(std::max<uint64_t>(1, READ_BACK_BATCH_BYTES / disk->sectorSize())) {
    // A device that failed a write before this pass is distrusted from its first block on.
    if (disk_->writeRecord().distrusted()) from_ = first;
}

void pass_read_back::look(uint64_t oldest) {
    if (from_ == NONE && disk_->writeRecord().distrusted()) from_ = oldest;
}

void pass_read_back::settled(uint64_t end) {
    uint64_t oldest = end;
    if (!oldest_at_send_.empty()) {
        oldest = oldest_at_send_.front();
        oldest_at_send_.pop_front();
    }
    look(oldest);
    if (from_ != NONE && end - from_ >= batch_sectors_) {
        readBack(from_, end);
        from_ = end;
    }
}

void pass_read_back::finish(uint64_t end, const std::vector<std::pair<uint64_t, uint64_t>>& beyond) {
    // The blocks still in flight when the pass stopped were sent after every block settled: the
    // oldest of them was in flight when any of them was sent.
    look(oldest_at_send_.empty() ? end : oldest_at_send_.front());
    oldest_at_send_.clear();
    if (from_ == NONE) return;
    readBack(from_, end);
    from_ = end;
    for (const auto& [first, count] : beyond)
        readBack(std::max(first, end), first + count);
}

void pass_read_back::readBack(uint64_t first, uint64_t end) {
    if (end <= first) return;
    if (!read_) read_ = make_aligned_block(size_t(batch_sectors_ * sector_size_));
    sector_set written;
    written.add(first, end - first);
    written = written.without(skipped_);
    for (const auto& [a, b] : written.runs())
        for (uint64_t at = a; at < b;) {
            const uint64_t n = std::min(b - at, batch_sectors_);
            if (read_)
                disk_->confirmWrittenInto(at, n, read_.get(), [&](uint64_t i) { return expected_(at + i); });
            else
                disk_->writeRecord().readBackDiffers(at, n); // no memory to read it into: not shown
            at += n;
        }
}
