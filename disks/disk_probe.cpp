#include "disks/disk_probe.h"

#include <algorithm>
#include <atomic>
#include <blkid.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "disks/disk.h"
#include "files/sysroot.h"

namespace {

std::atomic<uint64_t> descriptors_opened{0}, stretches_probed{0};

// A probe over [offset, offset + size) of the descriptor's file, or null.
blkid_probe probe_over(int fd, uint64_t offset, uint64_t size, uint32_t sector_size) {
    blkid_probe probe = blkid_new_probe();
    if (!probe) return nullptr;
    if (blkid_probe_set_device(probe, fd, blkid_loff_t(offset), blkid_loff_t(size)) != 0) {
        blkid_free_probe(probe);
        return nullptr;
    }
    blkid_probe_set_sectorsize(probe, sector_size);
    ++stretches_probed;
    return probe;
}

// Both questions of a stretch on one probe: the second is answered from what the first read. The
// whole disk's probe (`look` given) leaves out what its bytes show cannot be there.
stretch_findings find_in(blkid_probe probe, disk_probe* look = nullptr) {
    stretch_findings out;
    blkid_reset_probe(probe);
    blkid_probe_enable_partitions(probe, 0);
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_reset_superblocks_filter(probe);
    if (look) look->spareWholeDiskProbers();
    blkid_probe_set_superblocks_flags(probe, superblockProbeFlags());
    out.verdict = blkid_do_safeprobe(probe);
    if (out.verdict == 0) out.named.push_back(probedValues(probe));
    blkid_reset_probe(probe);
    // A stretch holds a handful of signatures; the bound keeps a hostile one from running on.
    for (size_t i = 0; i < 32 && blkid_do_probe(probe) == 0; ++i)
        out.signatures.push_back(probedValues(probe));
    // Several fit the same bytes: the verdict names each of them (the full probe's, in its order).
    if (out.verdict == -2)
        out.named.assign(out.signatures.begin(),
                         out.signatures.begin() + std::min<size_t>(out.signatures.size(), 16));
    return out;
}

} // namespace

disk_probe::disk_probe(const stddisk& disk) : disk_(disk) {
    if (disk.devicePath().empty() || disk.sectorSize() == 0) return;
    fd_ = disk.lookDescriptor();
    if (fd_ >= 0) return;
    // The disk's entry lies in the tree (sysroot_path): reached through its walk, as it was listed.
    fd_ = open_tree_node(disk.devicePath(), O_RDONLY);
    own_fd_ = fd_ >= 0;
    if (own_fd_) ++descriptors_opened;
}

disk_probe::~disk_probe() {
    if (whole_) blkid_free_probe(whole_);
    if (own_fd_) ::close(fd_);
}

uint64_t disk_probe::diskBytes() const {
    return disk_.sectorCount() * disk_.sectorSize();
}

blkid_struct_probe* disk_probe::wholeDisk() {
    if (!whole_ && fd_ >= 0) whole_ = probe_over(fd_, 0, diskBytes(), disk_.sectorSize());
    return whole_;
}

const stretch_findings* disk_probe::findings(uint64_t first_byte, uint64_t bytes) {
    if (fd_ < 0 || bytes == 0 || first_byte >= diskBytes() || bytes > diskBytes() - first_byte)
        return nullptr;
    const std::pair<uint64_t, uint64_t> key{first_byte, bytes};
    if (auto at = found_.find(key); at != found_.end()) return &at->second;
    stretch_findings found;
    if (first_byte == 0 && bytes == diskBytes()) {
        if (blkid_probe whole = wholeDisk()) found = find_in(whole, this);
    } else if (blkid_probe probe = probe_over(fd_, first_byte, bytes, disk_.sectorSize())) {
        // Only the whole disk's probe is kept: a partition's reads serve its own questions, asked
        // here together, and a table of thousands of entries is not held in memory at once.
        found = find_in(probe);
        blkid_free_probe(probe);
    }
    return &found_.emplace(key, std::move(found)).first->second;
}

namespace {

// A ZFS vdev label is 256 KiB; two lie at the device's start and two before its end, which ZFS
// takes aligned down to a whole label. Each holds its uberblocks in its second half.
constexpr uint64_t ZFS_LABEL_BYTES = 256 * 1024;

// Whether the bytes hold a ZFS uberblock's magic in either byte order, at any offset: the least
// any ZFS prober needs to name a member.
bool holds_uberblock_magic(const std::vector<uint8_t>& bytes) {
    static const uint8_t little[8] = {0x0c, 0xb1, 0xba, 0, 0, 0, 0, 0};
    static const uint8_t big[8] = {0, 0, 0, 0, 0, 0xba, 0xb1, 0x0c};
    // Each form holds 0xB1 once (little-endian at its second byte, big-endian at its seventh): that
    // rare byte is sought, and the form around it compared, so that sectors of zeros pass at once.
    const uint8_t* const start = bytes.data();
    const size_t size = bytes.size();
    for (const void* hit = std::memchr(start, 0xb1, size); hit;) {
        const size_t at = size_t(static_cast<const uint8_t*>(hit) - start);
        if ((at >= 1 && at + 7 <= size && std::memcmp(start + at - 1, little, 8) == 0) ||
            (at >= 6 && at + 2 <= size && std::memcmp(start + at - 6, big, 8) == 0))
            return true;
        hit = at + 1 < size ? std::memchr(start + at + 1, 0xb1, size - at - 1) : nullptr;
    }
    return false;
}

// The bytes [first, end) of the descriptor's file; false where they cannot all be read.
bool read_bytes(int fd, uint64_t first, uint64_t end, std::vector<uint8_t>& out) {
    out.assign(end - first, 0);
    for (size_t done = 0; done < out.size();) {
        const ssize_t got = ::pread(fd, out.data() + done, out.size() - done, off_t(first + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

} // namespace

void disk_probe::spareWholeDiskProbers() {
    if (!zfs_possible_) {
        // Both label pairs, read whole: from the start, and from two labels before the aligned end
        // to the disk's very end. Bytes that cannot be read leave the prober to libblkid.
        const uint64_t size = diskBytes();
        const uint64_t aligned_end = size / ZFS_LABEL_BYTES * ZFS_LABEL_BYTES;
        const uint64_t tail = aligned_end > 2 * ZFS_LABEL_BYTES ? aligned_end - 2 * ZFS_LABEL_BYTES : 0;
        std::vector<uint8_t> head_bytes, tail_bytes;
        zfs_possible_ = fd_ < 0 || !read_bytes(fd_, 0, std::min(size, 2 * ZFS_LABEL_BYTES), head_bytes) ||
                        !read_bytes(fd_, tail, size, tail_bytes) || holds_uberblock_magic(head_bytes) ||
                        holds_uberblock_magic(tail_bytes);
    }
    if (*zfs_possible_ || !whole_) return;
    char zfs[] = "zfs_member";
    char* spared[] = {zfs, nullptr};
    blkid_probe_filter_superblocks_type(whole_, BLKID_FLTR_NOTIN, spared);
}

int superblockProbeFlags() {
    int flags = BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_MAGIC;
#ifdef BLKID_SUBLKS_FSINFO
    flags |= BLKID_SUBLKS_FSINFO;
#endif
    return flags;
}

disk_probe_counts diskProbeCounts() {
    return {descriptors_opened.load(), stretches_probed.load()};
}

std::vector<probed_value> probedValues(blkid_struct_probe* probe) {
    std::vector<probed_value> values;
    const int count = blkid_probe_numof_values(probe);
    // A result has a handful of values; a count past this is no result to trust.
    for (int i = 0; i < count && i < 64; ++i) {
        const char* name = nullptr;
        const char* data = nullptr;
        size_t length = 0;
        if (blkid_probe_get_value(probe, i, &name, &data, &length) != 0 || !name) continue;
        probed_value v;
        v.name.assign(name, strnlen(name, 32));
        if (data) v.data.assign(data, std::min<size_t>(length, 4096));
        values.push_back(std::move(v));
    }
    return values;
}
