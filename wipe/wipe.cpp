#include "wipe/wipe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "disks/disk.h"
#include "disks/physical_sector_zero.h"
#include "wipe/pass_read_back.h"
#include "wipe/transfer_queue.h"
#include "wipe/w_algorithm.h"
#include "wipe/wipe_hooks.h"
#include "wipe/wipe_medium.h"

namespace {

constexpr uint64_t MAX_BLOCK_BYTES = 65536;
// A verify reads this much at once: one request per 64 KiB block leaves the device idle while each
// block is compared.
constexpr uint64_t VERIFY_READ_BYTES = 1 << 20;
constexpr unsigned VERIFY_READS_IN_FLIGHT = 4;

// A pass lays its pattern over the whole range without a break: byte k of the range is pattern
// byte k mod size, whatever block, retry or read-back the byte comes in. The pattern is laid out
// once over a block and as many bytes more as one repetition of it holds, so that the bytes of any
// block start inside it at the block's phase.
class laid_pattern {
public:
    laid_pattern(const uint8_t* pattern, int size, size_t block_bytes)
        : size_(size_t(size)), block_bytes_(block_bytes), bytes_(block_bytes + size_t(size)) {
        std::memcpy(bytes_.data(), pattern, size_);
        // Doubling copies of whole pattern repetitions keep the phase.
        for (size_t filled = size_; filled < bytes_.size();) {
            const size_t chunk = std::min(filled / size_ * size_, bytes_.size() - filled);
            std::memcpy(bytes_.data() + filled, bytes_.data(), chunk);
            filled += chunk;
        }
    }
    // Every block of the range starts the pattern at its first byte: one block's bytes serve all.
    bool sameForEveryBlock() const { return block_bytes_ % size_ == 0; }
    // The bytes from `offset` bytes into the range on; a block's worth of them can be read there.
    const uint8_t* at(uint64_t offset) const { return bytes_.data() + offset % size_; }

private:
    size_t size_, block_bytes_;
    std::vector<uint8_t> bytes_;
};

} // namespace

std::vector<wipe_pass_reach> plannedPasses(const WAlgorithm* algorithm) {
    std::vector<wipe_pass_reach> passes;
    if (!algorithm) return passes;
    for (const auto& pass : algorithm->passes()) {
        if (pass->kind() != WPASS_WRITE && pass->kind() != WPASS_VERIFY) continue;
        for (int i = 0; i < pass->repetitions(); ++i)
            passes.push_back({pass->kind() == WPASS_VERIFY, {}, {}, {}, {}});
    }
    return passes;
}

simple_wipe::simple_wipe(stddisk* disk, int passes) : disk_(disk), pass_count_(passes) {}

uint64_t simple_wipe::blockSectors(uint64_t count, uint32_t sector_size) {
    uint64_t most = MAX_BLOCK_BYTES / sector_size;
    if (most == 0) most = 1;
    return count < most ? count : most;
}

bool simple_wipe::clip(uint64_t first, uint64_t& count) const {
    if (!disk_ || first > disk_->lastSector()) return false;
    uint64_t available = disk_->lastSector() - first + 1;
    if (count > available) count = available;
    return count > 0;
}

void simple_wipe::beginRun() {
    counts_ = {};
    sectors_ = {};
    cancel_seen_ = abort_seen_ = every_pass_written_ = on_medium_ = false;
    outcome_ = wipe_outcome::not_run;
    passes_.clear();
    current_pass_ = 0;
    set_write_pass(0);
    if (!disk_) return;
    io_skip_counts now = disk_->skipped_sectors();
    skipped_write_start_ = now.write;
    skipped_read_start_ = now.read;
    skipped_flush_start_ = now.flush;
}

bool simple_wipe::finish(bool completed) {
    set_write_pass(0);
    io_skip_counts now = disk_->skipped_sectors();
    // A new run of the disk layer in between resets its counts; what is there then is all ours.
    auto since = [](uint64_t now_value, uint64_t start) {
        return now_value >= start ? now_value - start : now_value;
    };
    counts_.skipped_writes += since(now.write, skipped_write_start_);
    counts_.unverified += since(now.read, skipped_read_start_);
    counts_.skipped_flushes += since(now.flush, skipped_flush_start_);
    if (!completed)
        outcome_ = cancel_seen_ ? wipe_outcome::cancelled : wipe_outcome::aborted;
    else if (counts_.mismatched)
        outcome_ = wipe_outcome::done_with_mismatches;
    else if (counts_.unverified)
        outcome_ = wipe_outcome::done_unverified;
    else if (counts_.skipped_writes || counts_.skipped_flushes)
        outcome_ = wipe_outcome::done_with_skips;
    else
        outcome_ = wipe_outcome::done;
    return completed;
}

bool simple_wipe::flushPass(uint64_t first) {
    if (flush_to_medium(disk_, first, &on_medium_)) return true;
    abort_seen_ = true;
    return false;
}

void simple_wipe::beginPass(size_t index) {
    current_pass_ = index;
    // The disk's record tags this pass's writes with it.
    set_write_pass(uint32_t(index + 1));
    if (index >= passes_.size()) return;
    const bool verify = passes_[index].verify;
    int number = 0, count = 0;
    for (size_t i = 0; i < passes_.size(); ++i) {
        if (passes_[i].verify != verify) continue;
        ++count;
        if (i <= index) ++number;
    }
    call_wipe_pass_hook(number, count, verify);
}

void simple_wipe::passWent(uint64_t first, uint64_t count) {
    if (current_pass_ < passes_.size()) passes_[current_pass_].covered.add(first, count);
}

bool simple_wipe::stopBeforeNextPass() {
    if (!cancelled()) return false;
    cancel_seen_ = true;
    return true;
}

bool simple_wipe::run(uint64_t first, uint64_t count) {
    beginRun();
    if (!clip(first, count)) {
        outcome_ = wipe_outcome::refused;
        return false;
    }
    physical_sector_zero physical(disk_);
    passes_.assign(size_t(std::max(pass_count_, 0)), wipe_pass_reach{});
    uint8_t byte = 0x00;
    for (int pass = 0; pass < pass_count_; ++pass) {
        if (pass > 0 && stopBeforeNextPass()) return finish(false);
        beginPass(size_t(pass));
        medium_transfers direct(disk_, first, count, on_medium_);
        if (!writeRange(first, count, &byte, 1)) return finish(false);
        byte = uint8_t(~byte);
    }
    every_pass_written_ = true;
    return finish(true);
}

bool simple_wipe::writeRange(uint64_t first, uint64_t count, const uint8_t* pattern, int size) {
    on_medium_ = false;
    if (!pattern || size < 1 || count == 0) {
        abort_seen_ = true;
        return false;
    }
    const uint32_t sector_size = disk_->sectorSize();
    const uint64_t per_block = blockSectors(count, sector_size);
    const size_t block_bytes = size_t(per_block * sector_size);
    const laid_pattern laid(pattern, size, block_bytes);
    // Blocks whose bytes are all alike share one buffer, filled once; otherwise each request in
    // flight has a buffer of its own, filled at the block's phase when the request is made (and
    // kept as it is until the request is settled, retries and skipped sectors included). The
    // buffers outlive the queue, which waits for the requests in flight when it goes.
    const unsigned in_flight = std::max(1u, disk_->concurrentTransfers());
    std::vector<aligned_block> buffers(laid.sameForEveryBlock() ? 1 : in_flight);
    for (aligned_block& b : buffers) {
        b = make_aligned_block(block_bytes);
        if (!b) {
            abort_seen_ = true;
            return false;
        }
    }
    if (laid.sameForEveryBlock()) std::memcpy(buffers[0].get(), laid.at(0), block_bytes);

    // After a failed write the pass reads back what it wrote, in batches (wipe/pass_read_back.h).
    writer_reads_back reads_back(*disk_);
    pass_read_back back(disk_, first,
                        [&](uint64_t sector) { return laid.at((sector - first) * sector_size); });
    transfer_queue queue(disk_, DISK_WRITE, in_flight);
    const uint64_t end = first + count;
    uint64_t submitted = first; // the first sector no request was made for
    uint64_t settled = first;   // the first sector of the oldest request not settled yet
    size_t next_buffer = 0;     // buffers go round in the order of the requests
    uint64_t done = 0;
    std::vector<uint64_t> skipped;
    // A pass that stops leaves on the disk what was on its way there: it counts as gone over, once
    // read back where the device is distrusted.
    auto count_what_went_through = [&](uint64_t written_to) {
        std::vector<transfer_queue::request> finished;
        queue.stop(&finished);
        std::vector<std::pair<uint64_t, uint64_t>> beyond;
        for (const transfer_queue::request& f : finished) {
            passWent(f.first, f.count);
            beyond.emplace_back(f.first, f.count);
        }
        back.finish(written_to, beyond);
    };
    for (;;) {
        while (submitted < end && !queue.full()) {
            const uint64_t sectors = std::min(per_block, end - submitted);
            uint8_t* buffer = buffers[next_buffer].get();
            if (!laid.sameForEveryBlock())
                std::memcpy(buffer, laid.at((submitted - first) * sector_size),
                            size_t(sectors * sector_size));
            next_buffer = (next_buffer + 1) % buffers.size();
            back.sent(settled);
            queue.submit({submitted, buffer, sectors});
            submitted += sectors;
        }
        // Blocks count in order: a block that failed is settled (and asked about) before any block
        // after it is reported, whatever is already written behind it.
        transfer_queue::request r;
        if (!queue.collect(r)) {
            skipped.clear();
            const bool written =
                disk_->io_noting_skips(DISK_WRITE, r.first, r.buffer, r.count, done, &skipped);
            for (uint64_t s : skipped) {
                sectors_.unwritten.add(s);
                back.skipped(s);
            }
            if (!written) {
                passWent(r.first, done);
                count_what_went_through(r.first + done);
                abort_seen_ = true;
                return false;
            }
        }
        passWent(r.first, r.count);
        const uint64_t current = r.first + r.count;
        settled = current;
        back.settled(current);
        // The last block, full or partial, completes the range only once it is on the medium: the
        // range's end is reported after the flush.
        if (current == end) break;
        progress(current - first, count);
        if (cancelled()) {
            count_what_went_through(current);
            cancel_seen_ = true;
            return false;
        }
    }
    back.finish(end);
    if (!flushPass(first)) return false;
    // The range is written: a stop asked for now is met before the next pass, if there is one.
    progress(count, count);
    return true;
}

algorithm_wipe::algorithm_wipe(stddisk* disk, WAlgorithm* algorithm)
    : simple_wipe(disk, algorithm ? algorithm->totalRepetitions() : 0), algorithm_(algorithm) {}

bool algorithm_wipe::run(uint64_t first, uint64_t count) {
    beginRun();
    if (!algorithm_ || !algorithm_->isUsable() || !clip(first, count)) {
        outcome_ = wipe_outcome::refused;
        return false;
    }
    physical_sector_zero physical(disk_);
    repetition_index_ = 0;
    passes_ = plannedPasses(algorithm_);
    const auto& passes = algorithm_->passes();
    int writes_left = 0;
    for (const auto& pass : passes)
        if (pass->kind() == WPASS_WRITE && pass->repetitions() > 0) writes_left += pass->repetitions();
    every_pass_written_ = writes_left == 0;
    for (size_t p = 0; p < passes.size(); ++p) {
        WPass* pass = passes[p].get();
        if (pass->repetitions() < 1) continue;
        if (pass->kind() == WPASS_WRITE) {
            WPattern* pattern = pass->pattern();
            for (int i = 0; i < pass->repetitions(); ++i) {
                // Every repetition draws new random bytes, the first one too: bytes left from an
                // earlier pass or run are not laid down again.
                if (repetition_index_ > 0 && stopBeforeNextPass()) return finish(false);
                pattern->dropRandomBytes();
                const uint8_t* bytes = pattern->bytes();
                beginPass(size_t(repetition_index_));
                medium_transfers direct(disk_, first, count, on_medium_);
                if (!writeRange(first, count, bytes, pattern->size())) return finish(false);
                ++repetition_index_;
                if (--writes_left == 0) every_pass_written_ = true;
            }
        } else if (pass->kind() == WPASS_VERIFY) {
            // The last pattern that was really written: the nearest write pass before this one
            // that wrote at least once.
            WPattern* against = nullptr;
            for (size_t q = p; q-- > 0;) {
                WPass* before = passes[q].get();
                if (before->kind() == WPASS_WRITE && before->repetitions() > 0 && before->pattern()) {
                    against = before->pattern();
                    break;
                }
            }
            const uint8_t* bytes = against ? against->bytes() : nullptr;
            if (!bytes) {
                abort_seen_ = true;
                return finish(false);
            }
            for (int i = 0; i < pass->repetitions(); ++i) {
                if (repetition_index_ > 0 && stopBeforeNextPass()) return finish(false);
                beginPass(size_t(repetition_index_));
                medium_transfers direct(disk_, first, count, on_medium_);
                if (!verifyRange(first, count, bytes, against->size())) return finish(false);
                ++repetition_index_;
            }
        }
    }
    return finish(true);
}

bool algorithm_wipe::verifyRange(uint64_t first, uint64_t count, const uint8_t* pattern, int size) {
    if (stop_verifying_) {
        counts_.unverified += count;
        sectors_.unchecked.add(first, count);
        return true;
    }
    if (!pattern || size < 1 || count == 0) {
        abort_seen_ = true;
        return false;
    }
    const uint32_t sector_size = disk_->sectorSize();
    const uint64_t per_block = blockSectors(count, sector_size);
    const size_t block_bytes = size_t(per_block * sector_size);
    const uint64_t blocks_per_read = std::max<uint64_t>(1, VERIFY_READ_BYTES / block_bytes);
    // Reads in flight at once, each into a buffer of its own: the next reads are under way while a
    // read is compared.
    const unsigned depth = std::max(1u, std::min(disk_->concurrentTransfers(), VERIFY_READS_IN_FLIGHT));
    const laid_pattern expected(pattern, size, block_bytes);
    // The buffers are one allocation, so that it is large enough for huge pages; short of memory,
    // fewer reads are in flight.
    const size_t read_bytes = size_t(block_bytes * blocks_per_read);
    unsigned buffer_count = depth;
    aligned_block memory = make_aligned_block(read_bytes * buffer_count);
    while (!memory && --buffer_count > 0)
        memory = make_aligned_block(read_bytes * buffer_count);
    if (!memory) {
        abort_seen_ = true;
        return false;
    }
    std::vector<uint8_t*> buffers;
    for (unsigned i = 0; i < buffer_count; ++i)
        buffers.push_back(memory.get() + i * read_bytes);

    std::vector<uint64_t> skipped;
    // Reads sectors from sector into data, whose first sector starts a block. A sector whose read
    // was skipped holds no disk bytes: it counts as not verified (the disk's skipped reads are added
    // when the run finishes) and must not be compared as well, or one bad sector would be reported
    // both as unverified and as holding other bytes.
    auto read_blocks = [&](uint64_t sector, uint8_t* data, uint64_t sectors) {
        uint64_t done = 0;
        skipped.clear();
        if (!disk_->io_noting_skips(DISK_READ, sector, data, sectors, done, &skipped)) return false;
        for (uint64_t s : skipped)
            if (s >= sector && s - sector < sectors) {
                std::memcpy(data + (s - sector) * sector_size, expected.at((s - first) * sector_size),
                            sector_size);
                sectors_.unread.add(s);
            }
        return true;
    };

    const uint64_t end = first + count;
    transfer_queue queue(disk_, DISK_READ, unsigned(buffers.size()));
    uint64_t submitted = first; // the first sector no read was asked for
    size_t next_buffer = 0;     // buffers go round in the order of the reads
    uint64_t current = first;
    for (;;) {
        // Only here, with no read being compared, since the next buffer is the one compared last.
        while (submitted < end && !queue.full()) {
            const uint64_t sectors = std::min(per_block * blocks_per_read, end - submitted);
            queue.submit({submitted, buffers[next_buffer], sectors});
            next_buffer = (next_buffer + 1) % buffers.size();
            submitted += sectors;
        }
        // A read that did not go through in one attempt is made again here, asking about each
        // sector that fails, before anything after it is compared.
        transfer_queue::request r;
        if (!queue.collect(r) && !read_blocks(r.first, r.buffer, r.count)) {
            abort_seen_ = true;
            return false;
        }
        const uint64_t read_start = r.first;
        const uint64_t read_sectors = r.count;
        uint8_t* const read = r.buffer;
        // Each block of what was read, compared, reported and open to cancel on its own.
        while (current < read_start + read_sectors) {
            const uint64_t sectors = std::min(per_block, end - current);
            const bool last = end - current <= per_block;
            uint8_t* data = read + (current - read_start) * sector_size;
            const size_t bytes = size_t(sectors * sector_size);
            const uint8_t* laid = expected.at((current - first) * sector_size);
            if (std::memcmp(data, laid, bytes) != 0) {
                uint64_t differing = 0, first_bad = 0;
                sector_set found;
                for (uint64_t s = 0; s < sectors; ++s) {
                    if (std::memcmp(data + s * sector_size, laid + s * sector_size, sector_size) != 0) {
                        if (differing++ == 0) first_bad = current + s;
                        found.add(current + s);
                    }
                }
                int answer = verifyMismatch(first_bad);
                if (answer == IO_RETRY) {
                    // Read this block again and compare it anew.
                    if (!read_blocks(current, data, sectors)) {
                        abort_seen_ = true;
                        return false;
                    }
                    continue;
                }
                counts_.mismatched += differing;
                sectors_.different.add(found);
                // The block was read back and compared whatever the answer: the check went over it.
                if (answer == IO_ABORT || answer == IO_IGNORE_ALL) passWent(current, sectors);
                if (answer == IO_ABORT) {
                    abort_seen_ = true;
                    return false;
                }
                if (answer == IO_IGNORE_ALL) {
                    // No more comparing in this run; what is left is counted as not verified.
                    stop_verifying_ = true;
                    counts_.unverified += end - (current + sectors);
                    sectors_.unchecked.add(current + sectors, end - (current + sectors));
                    return true;
                }
            }
            passWent(current, sectors);
            current += sectors;
            if (last) {
                // The range is checked: a stop asked for now is met before the next pass, if any.
                progress(count, count);
                return true;
            }
            progress(current - first, count);
            if (cancelled()) {
                cancel_seen_ = true;
                return false;
            }
        }
    }
}
