/*
 * Keeps a list of what happened to ranges of sectors, in the order it was noted, and works out
 * from that order what the disk holds. Writes enter as pending, a flush settles the entries from
 * first_pending_ on, and read-backs are added behind them, so that a later entry can overrule an
 * earlier one. Entries carry the process-wide step and pass, which must be set before the writes
 * they belong to. The lock is not recursive, so the queries built from gather and confirmed take
 * none themselves.
 */
#include "disks/write_record.h"

#include <atomic>

namespace {

// One run at a time, one step at a time: the tag is the process's, read by whichever thread writes.
std::atomic<uint32_t> current_step{0}, current_pass{0};

bool matches(const write_tag& have, const write_tag& wanted, bool any_pass) {
    return have.step == wanted.step && (any_pass || have.pass == wanted.pass);
}

} // namespace

// The pass goes back to 0 with each new step, so that a wipe's last pass does not cling to the
// writes of the step after it. A wipe has to set its pass after this call, or the pass is lost.
void set_write_step(uint32_t step) {
    current_step.store(step);
    current_pass.store(0);
}

void set_write_pass(uint32_t pass) {
    current_pass.store(pass);
}

write_tag current_write_tag() {
    return {current_step.load(), current_pass.load()};
}

void write_record::sending(uint64_t first, uint64_t count) {
    if (count == 0) return;
    std::lock_guard<std::mutex> hold(lock_);
    sent_.add(first, count);
}

void write_record::wrote(uint64_t first, uint64_t count) {
    if (count == 0) return;
    const write_tag tag = current_write_tag();
    std::lock_guard<std::mutex> hold(lock_);
    // Blocks one after another of the same pass make one entry.
    if (entries_.size() > first_pending_) {
        // Entries before first_pending_ are settled, so only a newer one may grow. Sectors 0 to 7
        // followed by 8 to 15 become one entry of 16. A block written after a failure does not
        // join one written before it, since a good flush confirms the earlier one only.
        entry& last = entries_.back();
        if (last.s == state::pending && last.tag == tag && last.first + last.count == first &&
            last.needs_read_back == distrusted_) {
            last.count += count;
            return;
        }
    }
    entries_.push_back({tag, state::pending, first, count, false, distrusted_});
}

void write_record::skipped(uint64_t sector) {
    const write_tag tag = current_write_tag();
    std::lock_guard<std::mutex> hold(lock_);
    distrusted_ = true;
    if (!entries_.empty()) {
        entry& last = entries_.back();
        if (last.s == state::skipped && last.tag == tag && last.first + last.count == sector) {
            ++last.count;
            return;
        }
    }
    entries_.push_back({tag, state::skipped, sector, 1});
}

void write_record::flushed(bool ok) {
    const write_tag tag = current_write_tag();
    std::lock_guard<std::mutex> hold(lock_);
    // Settles each pending entry once. An entry that needs a read-back turns unconfirmed even when
    // the flush succeeds; read-back, skipped and differing entries among them keep their state.
    for (size_t i = first_pending_; i < entries_.size(); ++i)
        if (entries_[i].s == state::pending)
            entries_[i].s = ok && !entries_[i].needs_read_back ? state::confirmed : state::unconfirmed;
    first_pending_ = entries_.size();
    flushes_.push_back({tag, ok});
    if (!ok) distrusted_ = true;
}

void write_record::readBack(uint64_t first, uint64_t count) {
    if (count == 0) return;
    const write_tag tag = current_write_tag();
    std::lock_guard<std::mutex> hold(lock_);
    // A new entry rather than a change to the old one: the write's own entry may still be pending
    // or unconfirmed, and the queries subtract the confirmed range from it.
    entries_.push_back({tag, state::confirmed, first, count, true});
}

void write_record::sameBytes(uint64_t first, uint64_t count) {
    if (count == 0) return;
    const write_tag tag = current_write_tag();
    std::lock_guard<std::mutex> hold(lock_);
    same_.push_back({tag, first, count});
}

sector_set write_record::unchanged(const write_tag& tag, bool any_pass) const {
    std::lock_guard<std::mutex> hold(lock_);
    sector_set same;
    for (const same_entry& s : same_)
        if (matches(s.tag, tag, any_pass)) same.add(s.first, s.count);
    return same;
}

void write_record::readBackDiffers(uint64_t first, uint64_t count) {
    if (count == 0) return;
    const write_tag tag = current_write_tag();
    std::lock_guard<std::mutex> hold(lock_);
    // read_back stays false, so differingSince leaves this range out, though readBackSince still
    // drops it; confirmed and shownOther treat it as they do one from readBackDiffering.
    entries_.push_back({tag, state::differs, first, count});
}

void write_record::writeFailed() {
    std::lock_guard<std::mutex> hold(lock_);
    distrusted_ = true;
}

bool write_record::distrusted() const {
    std::lock_guard<std::mutex> hold(lock_);
    return distrusted_;
}

void write_record::readBackDiffering(uint64_t first, uint64_t count) {
    if (count == 0) return;
    const write_tag tag = current_write_tag();
    std::lock_guard<std::mutex> hold(lock_);
    entries_.push_back({tag, state::differs, first, count, true});
}

void write_record::stepEnded(const step_outcome& outcome) {
    std::lock_guard<std::mutex> hold(lock_);
    steps_.push_back(outcome);
}

// first_pending_ is an index into entries_, so the two must be reset together, and marks taken
// earlier mean nothing afterwards. The current step and pass are not touched.
void write_record::clear() {
    std::lock_guard<std::mutex> hold(lock_);
    entries_.clear();
    first_pending_ = 0;
    flushes_.clear();
    steps_.clear();
    sent_ = sector_set();
    same_.clear();
    distrusted_ = false;
}

size_t write_record::mark() const {
    std::lock_guard<std::mutex> hold(lock_);
    return entries_.size();
}

sector_set write_record::lastReadBackSince(size_t mark, state found) const {
    std::lock_guard<std::mutex> hold(lock_);
    // A write merges only into the newest entry: one made after a read-back is an entry after it.
    // The last word on a sector wins: a later read-back that found otherwise, or a later write.
    sector_set back;
    // Example: after the mark, 0 to 99 are read back as found, then 50 to 59 are written again.
    // The write's entry takes its range out, and 0 to 49 and 60 to 99 remain.
    for (size_t i = mark; i < entries_.size(); ++i) {
        const entry& e = entries_[i];
        if (e.read_back && e.s == found) {
            back.add(e.first, e.count);
            continue;
        }
        sector_set other;
        other.add(e.first, e.count);
        back = back.without(other);
    }
    return back;
}

sector_set write_record::readBackSince(size_t mark) const {
    return lastReadBackSince(mark, state::confirmed);
}

sector_set write_record::differingSince(size_t mark) const {
    return lastReadBackSince(mark, state::differs);
}

sector_set write_record::gather(state s, const write_tag& tag, bool any_pass) const {
    std::lock_guard<std::mutex> hold(lock_);
    sector_set found;
    for (const entry& e : entries_)
        if (e.s == s && matches(e.tag, tag, any_pass)) found.add(e.first, e.count);
    return found;
}

// The place in the list decides, not the time of the flush. If a range is written, read back as
// differing and then flushed well, the write's entry turns confirmed, but the differing entry
// stands behind it and still takes the range out.
sector_set write_record::confirmed(const write_tag& tag, bool any_pass) const {
    // In the order they were noted: a read-back that found other bytes takes back what a flush (or
    // an earlier read-back) confirmed, and a later read-back confirms again.
    std::lock_guard<std::mutex> hold(lock_);
    sector_set found;
    for (const entry& e : entries_) {
        if (!matches(e.tag, tag, any_pass)) continue;
        if (e.s == state::confirmed) {
            found.add(e.first, e.count);
        } else if (e.s == state::differs) {
            sector_set differing;
            differing.add(e.first, e.count);
            found = found.without(differing);
        }
    }
    return found;
}

// Pending ranges are not included; pending gives those. If a flush failed for 0 to 99 and 0 to 49
// were then read back well, 50 to 99 are left.
sector_set write_record::unconfirmed(const write_tag& tag, bool any_pass) const {
    // A range read back from the medium after its flush failed is confirmed after all; one read
    // back holding other bytes is not, whatever its flush said.
    sector_set found = gather(state::unconfirmed, tag, any_pass);
    found.add(gather(state::differs, tag, any_pass));
    return found.without(confirmed(tag, any_pass));
}

// A range whose write is still pending but which a read-back has judged is reported by confirmed
// or unconfirmed instead.
sector_set write_record::pending(const write_tag& tag, bool any_pass) const {
    return gather(state::pending, tag, any_pass)
        .without(confirmed(tag, any_pass))
        .without(gather(state::differs, tag, any_pass));
}

sector_set write_record::shownOther(const write_tag& tag, bool any_pass) const {
    return gather(state::differs, tag, any_pass).without(confirmed(tag, any_pass));
}

sector_set write_record::skippedSectors(const write_tag& tag, bool any_pass) const {
    return gather(state::skipped, tag, any_pass);
}

sector_set write_record::skippedSectors() const {
    std::lock_guard<std::mutex> hold(lock_);
    sector_set found;
    for (const entry& e : entries_)
        if (e.s == state::skipped) found.add(e.first, e.count);
    return found;
}

bool write_record::stepWrote(uint32_t step) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (const entry& e : entries_)
        if (e.tag.step == step && e.s != state::skipped && e.s != state::differs && !e.read_back) return true;
    return false;
}

bool write_record::touched() const {
    std::lock_guard<std::mutex> hold(lock_);
    if (!sent_.empty()) return true;
    // A write the device took counts however it came to be told.
    for (const entry& e : entries_)
        if (e.s != state::skipped && e.s != state::differs && !e.read_back) return true;
    return false;
}

sector_set write_record::sent() const {
    std::lock_guard<std::mutex> hold(lock_);
    return sent_;
}

std::vector<write_record::flush_entry> write_record::flushes() const {
    std::lock_guard<std::mutex> hold(lock_);
    return flushes_;
}

// A flush is counted under the step that was current when it ended, not under the steps whose
// writes it settled.
uint64_t write_record::failedFlushes(uint32_t step) const {
    std::lock_guard<std::mutex> hold(lock_);
    uint64_t n = 0;
    for (const flush_entry& f : flushes_)
        if (!f.ok && f.tag.step == step) ++n;
    return n;
}

uint64_t write_record::failedFlushes() const {
    std::lock_guard<std::mutex> hold(lock_);
    uint64_t n = 0;
    for (const flush_entry& f : flushes_)
        if (!f.ok) ++n;
    return n;
}

std::vector<step_outcome> write_record::steps() const {
    std::lock_guard<std::mutex> hold(lock_);
    return steps_;
}
