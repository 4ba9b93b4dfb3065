/*
 * Turns mapping pairs into runs and back, and keeps decoded runs for lookups in both directions.
 * The reader checks every field against the attribute's end and the volume's size before it hands
 * out a run. The writer holds back one run so that a continuing one can join it, and needs Init
 * first and Close last. Both sides count LCN deltas from the last real run. A StoredRunlist is
 * filled in VCN order, and BuildLcnIndex then ends the filling and opens the way for
 * ReverseLookup.
 */
#include "fsengine/ntfs/runlist.h"

#include <algorithm>

#include "files/byte_order.h"
#include "fsengine/generic/error.h"
#include "fsengine/ntfs/ntfs_errors.h"

namespace resizer {

namespace {

// A signed little-endian field of size bytes; a 5-byte field must stay within 32 bits.
int64_t SignedField(const uint8_t* p, unsigned size) {
    if (size == 0 || size > 5) throw Error(FS_MSG_RUNLIST_CORRUPTED);
    if (size == 5) {
        // The fifth byte may only carry the sign: 00 00 00 80 00 is 2147483648, and five FF bytes
        // are -1.
        if (p[4] != 0 && p[4] != 0xFF) throw Error(FS_MSG_RUNLIST_CORRUPTED);
        const int64_t low = get_le32(p);
        return p[4] ? low - (int64_t(1) << 32) : low;
    }
    uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    // Extends the sign: the single byte F0 reads as 240 and becomes -16.
    if (p[size - 1] & 0x80) v |= ~uint64_t(0) << (8 * size);
    return int64_t(v);
}

// The fewest bytes that SignedField reads back as v: -128 fits one byte, while 128 needs two,
// because 80 alone would read as -128.
unsigned FieldBytes(int64_t v) {
    const uint64_t magnitude = v >= 0 ? uint64_t(v) : uint64_t(-v - 1);
    if (magnitude < 0x80) return 1;
    if (magnitude < 0x8000) return 2;
    if (magnitude < 0x800000) return 3;
    if (magnitude < 0x80000000) return 4;
    return 5;
}

void PutField(uint8_t* p, int64_t v, unsigned size) {
    for (unsigned i = 0; i < size; ++i)
        p[i] = uint8_t(uint64_t(v) >> (8 * i));
}

} // namespace

// Keeps a pointer into the attribute, so the record must stay in place and unchanged until the
// last Next.
void RunlistReader::Start(const uint8_t* attribute, uint32_t cluster_count) {
    if (!attribute[8]) throw Error(NTFS_MSG_RESIDENT_RUNLIST);
    const uint32_t length = get_le32(attribute + 4);
    const uint16_t offset = get_le16(attribute + 0x20);
    // The record check guarantees offset < length.
    position = attribute + offset;
    // An offset past the end leaves nothing to read, and the first Next throws.
    left = offset < length ? length - offset : 0;
    running = 0;
    clusters = cluster_count;
}

// At the terminator the position stays, so further calls answer false again.
bool RunlistReader::Next(int64_t& lcn, uint32_t& length) {
    if (left == 0) throw Error(FS_MSG_RUNLIST_CORRUPTED);
    const uint8_t header = position[0];
    if (header == 0) return false;
    const unsigned l = header & 0x0F, f = header >> 4;
    // Equality fails too, as a byte must remain for the terminator: header 21 takes 4 bytes and
    // needs at least 5.
    if (1 + l + f >= left) throw Error(FS_MSG_RUNLIST_CORRUPTED);
    const int64_t run = SignedField(position + 1, l);
    if (run <= 0 || run > int64_t(UINT32_MAX)) throw Error(FS_MSG_RUNLIST_CORRUPTED);
    length = uint32_t(run);
    // A run without an LCN field is sparse and leaves running alone; the next delta still counts
    // from the last real run.
    if (f == 0) {
        lcn = SPARSE_LCN;
    } else {
        // The bytes 21 18 34 56 at the start of a list give 24 clusters at LCN 0x5634. A delta
        // that leads to -1 also means sparse, and the next one then counts from -1.
        const int64_t next = running + SignedField(position + 1 + l, f);
        if (next < -1 || next > int64_t(UINT32_MAX)) throw Error(FS_MSG_RUNLIST_CORRUPTED);
        running = next;
        lcn = next == -1 ? SPARSE_LCN : next;
        // In a volume of 1000 clusters a run at 990 may have at most 10. The LCN is tested first,
        // so the subtraction cannot wrap.
        if (lcn != SPARSE_LCN && (lcn >= clusters || uint64_t(length) > uint64_t(clusters) - uint64_t(lcn)))
            throw Error(FS_MSG_RUNLIST_CORRUPTED);
    }
    position += 1 + l + f;
    left -= 1 + l + f;
    return true;
}

void RunlistWriter::Init(uint32_t capacity) {
    out.assign(capacity, 0);
    used = 0;
    pending_lcn = 0;
    pending_length = 0;
    last_lcn = 0;
    closed = false;
}

// Runs come in VCN order. Clusters 100, 101 and 200 added singly become a run of 2 at 100, encoded
// when 200 arrives, and a pending run of 1.
void RunlistWriter::AddRun(int64_t lcn, uint64_t length) {
    if (closed) throw Error(NTFS_MSG_RUNLIST_CLOSED);
    if (length == 0) throw Error(NTFS_MSG_EMPTY_RUN);
    if (pending_length != 0) {
        const bool both_sparse = lcn == SPARSE_LCN && pending_lcn == SPARSE_LCN;
        const bool continues = lcn != SPARSE_LCN && pending_lcn != SPARSE_LCN &&
                               uint64_t(lcn) == uint64_t(pending_lcn) + pending_length;
        if (both_sparse || continues) {
            pending_length += length;
            return;
        }
        Flush();
    }
    pending_lcn = lcn;
    pending_length = length;
}

// Encodes the pending run. Two clusters at 100, then one at 90, give 11 02 64 and 11 01 F6, the
// second delta being -10.
void RunlistWriter::Flush() {
    if (pending_length == 0) return;
    const unsigned l = FieldBytes(int64_t(pending_length));
    const int64_t delta = pending_lcn == SPARSE_LCN ? 0 : pending_lcn - last_lcn;
    const unsigned f = pending_lcn == SPARSE_LCN ? 0 : FieldBytes(delta);
    // Room must stay for the terminating zero.
    if (1 + l + f >= out.size() - used) throw FullCopyingRequired(NTFS_MSG_RUNLIST_OVERFLOW);
    uint8_t* p = out.data() + used;
    p[0] = uint8_t(l | (f << 4));
    PutField(p + 1, int64_t(pending_length), l);
    if (f) {
        PutField(p + 1 + l, delta, f);
        // Moves only for real runs, matching how the reader treats a run without an LCN field.
        last_lcn = pending_lcn;
    }
    used += 1 + l + f;
    pending_length = 0;
}

// Only after this does Size cover the whole list, terminator included; a list without runs is a
// single zero byte.
void RunlistWriter::Close() {
    if (closed) throw Error(NTFS_MSG_RUNLIST_CLOSED_TWICE);
    Flush();
    if (used >= out.size()) throw FullCopyingRequired(NTFS_MSG_RUNLIST_OVERFLOW);
    out[used++] = 0;
    closed = true;
}

StoredRunlist::StoredRunlist() : pairs{{0, NONE}} {
    pairs.reserve(2);
}

// Each run must start where the last ended. It takes over the end pair and appends a new one: 10
// clusters at 500, then 5 sparse, give VCNs 0, 10 and 15.
void StoredRunlist::Add(uint32_t vcn, int64_t lcn, uint32_t length) {
    if (vcn != pairs.back().vcn || length == 0 || Sorted() || uint64_t(vcn) + length > UINT32_MAX)
        throw Error(NTFS_MSG_STORED_ADD);
    if (pairs.size() == pairs.capacity()) pairs.reserve(2 * pairs.size() + 2);
    pairs.back().lcn = lcn == SPARSE_LCN ? NONE : uint32_t(lcn);
    pairs.push_back({vcn + length, NONE});
}

int64_t StoredRunlist::Lookup(uint32_t vcn) const {
    // The last pair whose VCN is at most vcn.
    auto it = std::upper_bound(pairs.begin(), pairs.end(), vcn,
                               [](uint32_t v, const pair& p) { return v < p.vcn; });
    if (it == pairs.begin()) return SPARSE_LCN;
    --it;
    // The end pair has no run behind it, so a VCN at or past the end counts as sparse.
    if (it + 1 == pairs.end() || it->lcn == NONE) return SPARSE_LCN;
    return int64_t(it->lcn) + (vcn - it->vcn);
}

void StoredRunlist::BuildLcnIndex() {
    if (Sorted()) throw Error(NTFS_MSG_ALREADY_SORTING);
    const uint32_t n = Runs();
    // The extra entry keeps order non-empty even without runs, and Sorted relies on that.
    order.resize(n + 1);
    for (uint32_t i = 0; i <= n; ++i)
        order[i] = i;
    // Sparse runs carry NONE, the largest unsigned LCN, so they sort last.
    std::stable_sort(order.begin(), order.begin() + n,
                     [this](uint32_t a, uint32_t b) { return pairs[a].lcn < pairs[b].lcn; });
    real_runs = 0;
    while (real_runs < n && pairs[order[real_runs]].lcn != NONE)
        ++real_runs;
}

// Only the run with the nearest start at or below lcn is tested, which is enough as long as runs
// do not overlap.
int64_t StoredRunlist::ReverseLookup(uint32_t lcn) const {
    if (!Sorted()) throw Error(NTFS_MSG_NOT_SORTING);
    auto begin = order.begin(), end = order.begin() + real_runs;
    auto it = std::upper_bound(begin, end, lcn, [this](uint32_t v, uint32_t i) { return v < pairs[i].lcn; });
    if (it == begin) return SPARSE_LCN;
    const uint32_t i = *(it - 1);
    const uint64_t vcn = uint64_t(lcn) - pairs[i].lcn + pairs[i].vcn;
    // The next pair in VCN order bounds the run: with 10 clusters at 500 from VCN 0, LCN 505 gives
    // 5, while 510 gives 10 and fails.
    return vcn < pairs[i + 1].vcn ? int64_t(vcn) : SPARSE_LCN;
}

} // namespace resizer
