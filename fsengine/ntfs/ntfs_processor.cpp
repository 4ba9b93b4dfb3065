/*
 * Reads an NTFS volume's layout, checks which clusters and file records are in use, and copies or
 * relabels the volume. Open takes the geometry from the boot sector; LoadMft then builds mft_runs,
 * the map through which later record reads and writes find their sectors. Examine calls LoadMft,
 * loads the cluster bitmap and, in a full check, compares it with the runs of the files or takes
 * over the counts of an earlier check. It then moves the old log and bitmap clusters out of
 * cluster_bitmap into old_metadata_runs. While remap_io is set, records go to the target volume at
 * remapped clusters instead of to this one.
 */
#include "fsengine/ntfs/ntfs_processor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/byte_order.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/kinds.h"
#include "fsengine/generic/old_area_guard.h"
#include "fsengine/library/compact_array.h"
#include "fsengine/ntfs/attribute_list.h"
#include "fsengine/ntfs/file_record.h"

namespace resizer {

namespace {

void RecordCorrupted() {
    throw Error(FS_MSG_FILE_RECORD_CORRUPTED);
}

// Clears the bits of a bitmap's last word that lie past its end, so counts and searches never see
// padding read from the disk.
void ClearPadding(Bitmap& bitmap) {
    // With 70 bits, 70 % 32 is 6, so word 2 keeps its low six bits (mask 0x3F). A multiple of 32
    // has no partial word, and bits / 32 would then index past the end.
    const uint64_t bits = bitmap.Bits();
    if (bits % 32 == 0 || bitmap.data.empty()) return;
    bitmap.data[bits / 32] &= (uint32_t(1) << (bits % 32)) - 1;
}

} // namespace

NTFSProcessor::NTFSProcessor() {
    // The serial number is 8 bytes; the rest of the identifier stays zero.
    std::memset(volume_id + 8, 0, 8);
}

NTFSProcessor::~NTFSProcessor() = default;

// Accepts only geometry the rest of the class can compute with. Later code relies on these limits
// without testing them again, for example when it divides by block_size or fills an array of 128
// clusters.
void NTFSProcessor::Open() {
    if (sector_size != 512) throw InvalidFileSystem();
    uint8_t b[512];
    ReadSectors(0, 1, b);
    if (b[0x1FE] != 0x55 || b[0x1FF] != 0xAA || std::memcmp(b + 3, "NTFS    ", 8) != 0 || get_le16(b + 0x0B) != 512)
        throw InvalidFileSystem();
    const uint32_t c = b[0x0D];
    // c & (c - 1) clears the lowest set bit, so it is zero only for a power of two.
    if (c == 0 || c > 128 || (c & (c - 1)) != 0) throw InvalidFileSystem();
    // The disk holds these as 64-bit numbers but the class keeps 32 bits, so a value with a high
    // half is refused rather than cut. Cluster 0 holds the boot sector and cannot be the start of
    // the MFT or its mirror.
    const uint64_t total = get_le64(b + 0x28), mft = get_le64(b + 0x30), mirror = get_le64(b + 0x38);
    if ((total >> 32) || (mft >> 32) || (mirror >> 32) || uint32_t(mft) == 0 || uint32_t(mirror) == 0 || mft == mirror)
        throw InvalidFileSystem();
    // A positive value counts clusters per record; a negative one is a power of two in bytes. So
    // -10 means 1024 bytes, and 1 << (10 - 9) gives 2 sectors. The range -16 to -9 allows 128
    // sectors down to 1.
    const int8_t per_record = int8_t(b[0x40]);
    if (!(per_record > 0 || (per_record >= -16 && per_record <= -9)) || b[0x44] == 0) throw InvalidFileSystem();
    block_size = c;
    block_count = uint32_t(total / c);
    const uint64_t rs = per_record > 0 ? uint64_t(per_record) * c : uint64_t(1) << (-per_record - 9);
    // One of the two sizes must divide the other, so that a record is either a whole number of
    // clusters or lies inside a single one. ReadWriteRecord handles just these two cases.
    if (rs > 128 || std::max<uint64_t>(rs, c) % std::min<uint64_t>(rs, c) != 0) throw InvalidFileSystem();
    record_sectors = uint32_t(rs);
    mft_lcn = uint32_t(mft);
    mftmirr_lcn = uint32_t(mirror);
    // The first record needs (record_sectors - 1) / c + 1 clusters from mft_lcn on. With 8-sector
    // records and 1-sector clusters it needs 8, so 7 or fewer remaining clusters are refused.
    if (mft_lcn >= block_count || block_count - mft_lcn <= (record_sectors - 1) / c || mftmirr_lcn >= block_count)
        throw InvalidFileSystem();
    if (uint64_t(c) * block_count > size) throw ErrorInSuperblock(FS_MSG_INVALID_PARTITION_SIZE);
    std::memcpy(volume_id, b + 0x48, 8);
}

// Moves the raw image of one record between buffer and disk. Under remap_io both reads and writes
// go to the target, with every cluster number passed through RemapBlock first.
void NTFSProcessor::ReadWriteRecord(bool write, uint8_t* buffer, uint32_t n) {
    if (n >= record_count) throw Error(FS_MSG_INVALID_FILE_REFERENCE);
    FSProcessor& io = remap_io ? static_cast<FSProcessor&>(*target) : *this;
    const SectorOperation operation = write ? &FSProcessor::WriteFrom : &FSProcessor::ReadInto;
    if (mft_runs.Runs() == 0) {
        // Record 0 of a volume whose MFT layout is not known yet: at the boot sector's place.
        if (n != 0 || remap_io) throw Error(FS_MSG_INVALID_FILE_REFERENCE);
        (io.*operation)(uint64_t(mft_lcn) * block_size, record_sectors, buffer);
        return;
    }
    // The cluster number is checked before it is remapped or turned into a sector, so a sparse or
    // out-of-range run cannot send the transfer to a wrong place.
    auto cluster_of = [&](uint32_t vcn) {
        const int64_t lcn = mft_runs.Lookup(vcn);
        if (lcn < 0 || lcn >= block_count) throw Error(FS_MSG_INVALID_FILE_REFERENCE);
        return remap_io ? RemapBlock(uint32_t(lcn)) : uint32_t(lcn);
    };
    if (record_sectors >= block_size) {
        // Clusters are looked up one by one because the MFT may break in the middle of a record.
        // With 2-sector records and 1-sector clusters, record 5 takes VCNs 10 and 11. Open limits
        // a record to 128 sectors, so k fits the array.
        const uint32_t k = record_sectors / block_size;
        uint32_t clusters[128];
        for (uint32_t i = 0; i < k; ++i)
            clusters[i] = cluster_of(uint32_t(uint64_t(n) * k + i));
        TransferBlocks(io, operation, clusters, k, buffer);
    } else {
        (io.*operation)(RecordSector(n), record_sectors, buffer);
    }
}

// Valid only when a record is no larger than a cluster; otherwise r would be 0 and the division
// would fail. With 8-sector clusters and 2-sector records r is 4, so record 10 lies in VCN 2, 4
// sectors in.
uint64_t NTFSProcessor::RecordSector(uint32_t n) const {
    const uint32_t r = block_size / record_sectors;
    const int64_t lcn = mft_runs.Lookup(n / r);
    if (n >= record_count || lcn < 0 || lcn >= block_count) throw Error(FS_MSG_INVALID_FILE_REFERENCE);
    const uint32_t cluster = remap_io ? RemapBlock(uint32_t(lcn)) : uint32_t(lcn);
    return uint64_t(cluster) * block_size + uint64_t(n % r) * record_sectors;
}

// Builds the MFT's map out of the MFT itself. Record 0 is read from the place the boot sector
// gives, and each extent found makes more records readable, among them those that may describe the
// next extent. The sizes of the mirror and boot file and the label follow, read through the
// finished map.
void NTFSProcessor::LoadMft() {
    // An empty map and a count of 1 make ReadWriteRecord accept record 0 alone and take it from
    // mft_lcn. Clearing remap_io keeps that read on this volume.
    mft_runs = StoredRunlist();
    record_count = 1;
    remap_io = false;
    const uint64_t record_bytes = RecordBytes();
    const uint64_t per_cluster_num = block_size >= record_sectors ? block_size / record_sectors : 1;
    const uint64_t per_record_den = record_sectors > block_size ? record_sectors / block_size : 1;
    // Whole records held by a number of clusters. With 8-sector clusters and 2-sector records, 10
    // clusters hold 40 records; with 1-sector clusters they hold 5.
    auto covered = [&](uint64_t vcns) { return vcns * per_cluster_num / per_record_den; };

    FileRecord mft(*this);
    mft.Load(REC_MFT);
    if (!mft.InUse()) RecordCorrupted();
    AttributeListView view(mft);
    uint64_t vcn = 0, from_size = 0;
    bool first_run = true;
    for (uint32_t extents = 0;; ++extents) {
        // Each turn looks for the extent that starts where the last one ended, so a gap between
        // extents ends the loop and shows up as too few covered records.
        AttributeListView::found f = view.Find(ATTR_DATA, uint32_t(vcn));
        if (!f.offset) {
            // The runs may hold more than the data size (the MFT is allocated ahead); never less.
            if (extents == 0 || covered(vcn) < from_size) RecordCorrupted();
            break;
        }
        const uint8_t* p = f.record->At(f.offset);
        if (!attr::NonResident(p) || attr::Flags(p) != 0) RecordCorrupted();
        if (extents == 0) {
            // Only the extent at VCN 0 carries the size of the whole attribute, so it is read on
            // the first turn alone.
            const uint64_t size = attr::DataSize(p);
            // The MFT's size comes from the disk: it must fit the volume before it sizes anything.
            if (size == 0 || size % record_bytes != 0 || size > uint64_t(block_count) * block_size * 512)
                RecordCorrupted();
            from_size = size / record_bytes;
        }
        const uint64_t before = vcn;
        ForEachRun(p, block_count, [&](int64_t lcn, uint32_t length) {
            if (first_run) {
                // The first run must start where the boot sector says and hold at least one whole
                // record. Its record count is capped at 16.
                first_extent_records =
                    uint32_t(std::min<uint64_t>(16, uint64_t(block_size) * length / record_sectors));
                if (lcn != mft_lcn || first_extent_records == 0) RecordCorrupted();
                first_run = false;
            }
            if (vcn + length > UINT32_MAX) RecordCorrupted();
            mft_runs.Add(uint32_t(vcn), lcn, length);
            vcn += length;
            return true;
        });
        // An extent without runs would be found again and again.
        if (vcn == before) RecordCorrupted();
        // Raised after each extent, but never past what the map covers, so the next Find can load
        // only records whose clusters are known. When the loop ends normally the runs cover
        // from_size, and this equals the full record count.
        record_count = uint32_t(std::min(from_size, covered(vcn)));
    }

    FileRecord record(*this);
    // Gives the data size and the first run of a system file. The data attribute must stand in the
    // file's base record, because FindAttr looks there without following an attribute list.
    auto system_data = [&](uint32_t n) {
        record.Load(n);
        if (!record.InUse()) RecordCorrupted();
        const uint32_t a = record.FindAttr(ATTR_DATA, 0);
        if (!a) RecordCorrupted();
        const uint8_t* p = record.At(a);
        if (!attr::NonResident(p) || attr::Flags(p) != 0) RecordCorrupted();
        int64_t lcn = SPARSE_LCN;
        uint32_t length = 0;
        ForEachRun(p, block_count, [&](int64_t first_lcn, uint32_t first_length) {
            lcn = first_lcn;
            length = first_length;
            // Returning false ends the walk after the first run.
            return false;
        });
        if (length == 0) RecordCorrupted();
        return std::make_tuple(attr::DataSize(p), lcn, length);
    };

    auto [mirror_size, mirror_lcn, mirror_run] = system_data(REC_MFTMIRR);
    if (mirror_size % record_bytes != 0) RecordCorrupted();
    const uint64_t mirror_records = mirror_size / record_bytes;
    // The mirror must lie whole in its first run, because WriteMirrorRecord counts sectors on from
    // mftmirr_lcn. Four 2-sector records with 8-sector clusters give (8 - 1) / 8 = 0, so a run of
    // one cluster is enough.
    if (mirror_records < 1 || mirror_records > record_count || mirror_lcn != mftmirr_lcn ||
        mirror_run <= (record_sectors * mirror_records - 1) / block_size)
        RecordCorrupted();
    mirror_count = uint32_t(mirror_records);

    auto [boot_size, boot_lcn, boot_run] = system_data(REC_BOOT);
    if (boot_size < 512 || boot_lcn != 0) RecordCorrupted();
    // Clusters for the file's size, rounded up but no more than the first run holds. For 8192
    // bytes and 8-sector clusters, 8191 / 512 is 15, 15 / 8 is 1, and adding 1 gives 2.
    boot_clusters = uint32_t(std::min<uint64_t>(boot_run, (boot_size - 1) / 512 / block_size + 1));

    // Both labels are emptied first, so a volume without a resident name attribute reports an
    // empty label and a short name is followed by zeros.
    std::memset(label, 0, sizeof label);
    whole_label.clear();
    record.Load(REC_VOLUME);
    if (!record.InUse()) RecordCorrupted();
    AttributeListView volume(record);
    AttributeListView::found name = volume.Find(ATTR_VOLUME_NAME, 0);
    if (name.offset) {
        const uint8_t* p = name.record->At(name.offset);
        if (!attr::NonResident(p)) {
            const uint32_t units = std::min<uint32_t>(LABEL_UNITS, attr::ValueLength(p) / 2);
            // The label keeps the byte order of the disk, whereas whole_label gets converted
            // characters and has its own length limit.
            std::memcpy(label, p + attr::ValueOffset(p), 2 * units);
            const uint32_t whole = std::min<uint32_t>(WHOLE_LABEL_UNITS, attr::ValueLength(p) / 2);
            for (uint32_t i = 0; i < whole; ++i)
                whole_label.push_back(char16_t(get_le16(p + attr::ValueOffset(p) + 2 * i)));
        }
    }
}

// Fills a bitmap that the caller has already sized; its bit count decides how much is read. The
// attribute may spread over several extents and must be non-resident, without flags and without
// sparse runs.
void NTFSProcessor::LoadBitmap(Bitmap& bitmap, uint32_t n, uint32_t type) {
    const uint64_t bits = bitmap.Bits();
    FileRecord record(*this);
    record.Load(n);
    if (!record.InUse()) throw CorruptBitmap();
    AttributeListView view(record);
    std::vector<uint8_t> cluster(size_t(block_size) * 512);
    const uint64_t bits_per_cluster = uint64_t(block_size) * 4096;
    uint64_t filled = 0, vcn = 0;
    while (true) {
        AttributeListView::found f = view.Find(type, uint32_t(vcn));
        if (!f.offset) throw CorruptBitmap();
        const uint8_t* p = f.record->At(f.offset);
        if (!attr::NonResident(p) || attr::Flags(p) != 0) throw CorruptBitmap();
        if (vcn == 0) {
            // The size is rounded up to bytes: 1001 bits need 126. A longer attribute is accepted
            // and its rest ignored.
            if (attr::DataSize(p) < (bits + 7) / 8) throw CorruptBitmap();
            if (bits == 0) return;
        }
        const uint64_t before = vcn;
        ForEachRun(p, block_count, [&](int64_t lcn, uint32_t length) {
            if (lcn == SPARSE_LCN) throw CorruptBitmap();
            for (uint32_t k = 0; k < length && filled < bits; ++k) {
                ReadSectors((uint64_t(lcn) + k) * block_size, block_size, cluster.data());
                // With 8-sector clusters one cluster holds 32768 bits, so 40000 bits take 32768
                // and then 7232. Only the last part can be shorter than a cluster, which keeps
                // filled / 8 exact.
                const uint64_t take = std::min(bits_per_cluster, bits - filled);
                std::memcpy(bitmap.Bytes() + filled / 8, cluster.data(), size_t((take + 7) / 8));
                filled += take;
            }
            vcn += length;
            return filled < bits;
        });
        if (filled >= bits) {
            ClearPadding(bitmap);
            return;
        }
        // An extent without runs would be found again forever, and a VCN beyond 32 bits would be
        // cut in the call of Find.
        if (vcn == before || vcn > UINT32_MAX) throw CorruptBitmap();
    }
}

// Counts the clusters of a file's data and takes them off used_clusters in both modes. Without
// keep it also clears them in cluster_bitmap and notes their runs in old_metadata_runs. Missing or
// resident data counts as 0.
uint32_t NTFSProcessor::SumDataClusters(uint32_t n, bool keep) {
    FileRecord record(*this);
    record.Load(n);
    if (!record.InUse()) RecordCorrupted();
    AttributeListView view(record);
    uint64_t vcn = 0, sum = 0;
    while (true) {
        AttributeListView::found f = view.Find(ATTR_DATA, uint32_t(vcn));
        if (!f.offset) break;
        const uint8_t* p = f.record->At(f.offset);
        if (!attr::NonResident(p)) break;
        const uint64_t before = vcn;
        ForEachRun(p, block_count, [&](int64_t lcn, uint32_t length) {
            // Sparse runs advance the VCN, or the next extent would not be found, but they occupy
            // no clusters and add nothing to the sum.
            vcn += length;
            if (lcn == SPARSE_LCN) return true;
            sum += length;
            if (!keep) {
                // Each cluster must still be marked before it is cleared, so a cluster marked
                // free, or one already taken out by an earlier run, is caught here.
                if (cluster_bitmap.CountSet(uint64_t(lcn), uint64_t(lcn) + length) != length) throw CorruptBitmap();
                cluster_bitmap.SetRange(uint64_t(lcn), uint64_t(lcn) + length, 0);
                old_metadata_runs.emplace_back(uint32_t(lcn), length);
            }
            return true;
        });
        if (vcn == before || vcn > UINT32_MAX) RecordCorrupted();
    }
    // Keeps the unsigned subtraction below from wrapping; with keep set, no other test compares
    // the runs with the bitmap.
    if (sum > used_clusters) throw CorruptBitmap();
    used_clusters -= uint32_t(sum);
    return uint32_t(sum);
}

void NTFSProcessor::Examine(bool quick, bool, const partition_info* checked_info) {
    LoadMft();
    cluster_bitmap.Resize(block_count);
    LoadBitmap(cluster_bitmap, REC_BITMAP, ATTR_DATA);
    used_clusters = uint32_t(cluster_bitmap.CountSet(0, block_count));
    // Computed before the log and bitmap are taken off used_clusters, so block_count - free_blocks
    // stays the number of all marked clusters. CopyUsedBlocks takes its total from that.
    free_blocks = block_count - used_clusters;
    if (quick) {
        // The quick way leaves cluster_bitmap whole, because CopyUsedBlocks copies every cluster
        // marked in it, those of the log and bitmap included.
        log_clusters = SumDataClusters(REC_LOGFILE, true);
        SumDataClusters(REC_BITMAP, true);
        return;
    }
    record_bitmap.Resize(record_count);
    try {
        LoadBitmap(record_bitmap, REC_MFT, ATTR_BITMAP);
    } catch (const CorruptBitmap&) {
        throw Error(FS_MSG_MFT_BITMAP_CORRUPTED);
    }
    // Scan sets problem bit 8 when it releases clusters no file holds. The bitmap on the disk
    // still marks them, so an earlier check with that bit has to be repeated; otherwise its counts
    // are taken over.
    if (!checked_info || (checked_info->problems & 8)) {
        Scan();
    } else {
        file_count = checked_info->file_count;
        directory_count = checked_info->directory_count;
        extra_names = checked_info->object_counts[COUNT_EXTRA_LINKS];
        data_bytes = checked_info->data_bytes;
        bad_blocks = checked_info->bad_blocks;
        free_records = checked_info->free_records;
        if (checked_info->usage_byte_a) {
            // Repeats what Scan does with the boot-sector copy in the middle: no file owns the
            // cluster, so it leaves the map of clusters in use.
            const uint32_t middle = block_count / 2;
            if (!cluster_bitmap.Test(middle)) throw Error(NTFS_MSG_BACKUP_NOT_MARKED);
            cluster_bitmap.Clear(middle);
            --used_clusters;
            backup_in_middle = true;
        }
    }
    old_metadata_runs.clear();
    // The log must come first, since the number of runs after it is stored as old_log_runs.
    log_clusters = SumDataClusters(REC_LOGFILE, false);
    old_log_runs = old_metadata_runs.size();
    SumDataClusters(REC_BITMAP, false);
    if (backup_in_middle) old_metadata_runs.emplace_back(block_count / 2, 1);
    // Moves the log's runs to the end. Two log runs, one bitmap run and the middle copy, in order
    // L1 L2 B M, become B M L1 L2, with old_log_runs = 2 counting the tail.
    std::rotate(old_metadata_runs.begin(), old_metadata_runs.begin() + old_log_runs, old_metadata_runs.end());
}

// Goes through every record, collects the clusters their runs claim in seen, and compares the
// result with the bitmap. On the way it counts files and directories and clears the record_bitmap
// bits of records without non-resident attributes, so afterwards a clear bit does not mean a free
// record.
void NTFSProcessor::Scan() {
    Bitmap seen;
    seen.Resize(block_count);
    directory_count = 0;
    FileRecord record(*this);
    for (uint32_t n = 0; n < record_count; ++n) {
        CheckCancel();
        try {
            record.Load(n);
        } catch (const NoFileRecordMagic&) {
            if (record_bitmap.Test(n)) throw;
            ++free_records;
            continue;
        }
        if (!record.InUse()) {
            if (record_bitmap.Test(n)) throw Error(FS_MSG_MFT_BITMAP_CORRUPTED);
            ++free_records;
            continue;
        }
        if (!record_bitmap.Test(n)) throw Error(FS_MSG_MFT_BITMAP_CORRUPTED);
        // An extension record belongs to the file of its base record, so bad clusters and the log
        // and bitmap exceptions are judged by that number.
        const uint32_t base = record.BaseReference() ? record.BaseNumber() : n;
        // Files are counted at their base record only, so one spread over several records counts
        // once. System directories are included, system files are not.
        if (record.BaseReference() == 0) {
            if (record.IsDirectory()) {
                ++directory_count;
            } else if (n >= SYSTEM_RECORDS) {
                ++file_count;
                AttributeListView view(record);
                uint32_t names = 0;
                view.Enum(ATTR_FILE_NAME, [&](FileRecord& r, uint32_t a) {
                    const uint8_t* p = r.At(a);
                    if (attr::NonResident(p)) RecordCorrupted();
                    const uint32_t length = attr::ValueLength(p);
                    const uint8_t* value = p + attr::ValueOffset(p);
                    // The fixed part is 66 bytes and the name follows at 2 bytes a character, so 8
                    // characters need 82. The length is tested first because the count at 0x40
                    // must lie inside the value.
                    if (length <= 65 || length < 66u + 2u * value[0x40]) RecordCorrupted();
                    // Name type 2 is the DOS short name that accompanies a long one, not another
                    // link. A file with three other names adds 2 to extra_names.
                    if (value[0x41] != 2) ++names;
                    return true;
                });
                if (names > 1) extra_names += names - 1;
                view.Enum(ATTR_DATA, [&](FileRecord& r, uint32_t a) {
                    const uint8_t* p = r.At(a);
                    if (!attr::NonResident(p))
                        data_bytes += attr::ValueLength(p);
                    else if (attr::LowestVcn(p) == 0)
                        data_bytes += attr::DataSize(p);
                    return true;
                });
                // The view may have loaded other records into its own buffer only.
            }
        }
        bool non_resident = false, file_name = false;
        // Walks this record's own attributes rather than the view. Extension records get their own
        // turn in the outer loop, and going through them here too would make their runs look
        // claimed twice.
        for (uint32_t a = record.Attributes(); !record.AtEnd(a); a = record.NextAttr(a)) {
            const uint8_t* p = record.At(a);
            if (attr::Type(p) == ATTR_FILE_NAME) file_name = true;
            if (!attr::NonResident(p)) continue;
            non_resident = true;
            ForEachRun(p, block_count, [&](int64_t lcn, uint32_t length) {
                if (lcn == SPARSE_LCN) return true;
                if (base == REC_BADCLUS && attr::Type(p) == ATTR_DATA) bad_blocks += length;
                const uint64_t first = uint64_t(lcn), end = first + length;
                // Two attributes claiming one cluster.
                if (seen.CountSet(first, end) != 0) throw Error(FS_MSG_RUNLIST_CORRUPTED);
                seen.SetRange(first, end, 1);
                return true;
            });
        }
        const bool log_or_bitmap = base == REC_LOGFILE || base == REC_BITMAP;
        // The log and bitmap records that carry a file name stay marked even when they hold no
        // runs.
        if (!non_resident && !(log_or_bitmap && file_name)) record_bitmap.Clear(n);
    }
    // Clusters the bitmap marks used that no file holds are released; a used cluster marked free is
    // damage nobody can repair here.
    for (uint64_t word = 0; word < cluster_bitmap.data.size(); ++word) {
        // XOR leaves just the clusters on which the two maps disagree, so matching words are
        // passed over at once.
        const uint32_t differ = cluster_bitmap.data[word] ^ seen.data[word];
        if (!differ) continue;
        for (uint32_t bit = 0; bit < 32; ++bit) {
            if (!(differ >> bit & 1)) continue;
            const uint64_t c = word * 32 + bit;
            if (c >= block_count) break;
            if (!cluster_bitmap.Test(c)) throw CorruptBitmap();
            cluster_bitmap.Clear(c);
            --used_clusters;
            // An unowned middle cluster is taken as the boot-sector copy and is no problem; any
            // other released cluster sets bit 8.
            if (c == block_count / 2)
                backup_in_middle = true;
            else
                problems |= 8;
        }
    }
}

void NTFSProcessor::GetInfo(partition_info& info) const {
    FSProcessor::GetInfo(info);
    uint64_t sectors = uint64_t(block_count) * block_size;
    // The backup boot sector after the last cluster adds one sector, provided the area has room
    // for it and the copy is not in the middle.
    if (sectors < size && !backup_in_middle) ++sectors;
    info.fs_size = uint32_t(sectors);
    info.usage_words[0] = used_clusters;
    info.usage_byte_a = backup_in_middle ? 1 : 0;
    info.record_size = RecordBytes();
    info.record_count = record_count;
    info.free_records = free_records;
    info.object_counts[COUNT_EXTRA_LINKS] = extra_names;
    info.reserved_sectors = block_size * boot_clusters;
    info.journal_size = log_clusters;
    // The least size the volume shrinks to where it lies: what is in use (the log and the bitmap
    // apart), the new log a relocation gives it and a bitmap for that size, and the backup boot
    // sector after the last cluster, as Layout plans a resize to the smallest size.
    if (block_size) {
        uint64_t grow = 0;
        const uint64_t n =
            SmallestClusters(uint64_t(used_clusters) + NewLogClusters(block_size), 0, block_size, grow);
        info.minimum_size_sectors = uint32_t(std::min<uint64_t>(n * block_size + 1, UINT32_MAX));
    }
}

// Restores the state that GetInfo stored, so the volume need not be examined again. The checks
// precede the divisions below, which need a nonzero block_size.
void NTFSProcessor::SetInfo(const partition_info& info) {
    FSProcessor::SetInfo(info);
    if (info.sector_size != 512) throw Error(NTFS_MSG_INVALID_SECTOR_SIZE);
    if (info.size < info.fs_size || info.record_size % 512 != 0 || info.record_size == 0 ||
        info.record_size > 128 * 512 || block_size == 0 || block_size > 128)
        throw Error(NTFS_MSG_INVALID_INFO);
    // Taken from the area's size, not from info.fs_size, because BackupBootSectors places a copy
    // in the last sector of the area.
    fs_size = uint32_t(info.size);
    used_clusters = info.usage_words[0];
    backup_in_middle = info.usage_byte_a != 0;
    record_sectors = info.record_size / 512;
    record_count = info.record_count;
    free_records = info.free_records;
    extra_names = info.object_counts[COUNT_EXTRA_LINKS];
    boot_clusters = info.reserved_sectors / block_size;
    log_clusters = info.journal_size;
}

// Records past the mirrored ones are silently left out, so callers can pass any record they have
// written.
void NTFSProcessor::WriteMirrorRecord(uint32_t n, const uint8_t* image) {
    if (n >= mirror_count) return;
    FSProcessor& io = remap_io ? static_cast<FSProcessor&>(*target) : *this;
    const uint32_t mirror = remap_io ? target->mftmirr_lcn : mftmirr_lcn;
    io.WriteSectors(uint64_t(mirror) * block_size + uint64_t(n) * record_sectors, record_sectors, image);
}

// Puts a new name into the existing resident name attribute; without one it returns false and
// changes nothing. With write false the edit stays in the local record, so the call only tells
// whether the label fits.
bool NTFSProcessor::WriteVolumeName(const uint8_t* new_label, bool write) {
    FileRecord record(*this);
    record.Load(REC_VOLUME);
    if (!record.InUse()) RecordCorrupted();
    AttributeListView view(record);
    AttributeListView::found f = view.Find(ATTR_VOLUME_NAME, 0);
    if (!f.offset || attr::NonResident(f.record->At(f.offset))) return false;
    // Trailing zeros are padding of the fixed field and are not stored; a label of zeros alone
    // becomes a value of length 0.
    uint32_t units = LABEL_UNITS;
    while (units > 0 && get_le16(new_label + 2 * (units - 1)) == 0)
        --units;
    FileRecord& holder = *f.record;
    // The value's offset is read before the resize and the pointer fetched again after it. The new
    // attribute length is that offset plus 2 bytes a character.
    const uint32_t value = attr::ValueOffset(holder.At(f.offset));
    holder.ResizeAttr(f.offset, value + 2 * units);
    uint8_t* p = holder.At(f.offset);
    put_le32(p + 0x10, 2 * units);
    std::memcpy(p + value, new_label, 2 * units);
    if (!write) return true;
    std::vector<uint8_t> image(holder.Size());
    // The attribute may stand in an extension record, so the number comes from the holder and need
    // not be REC_VOLUME.
    const uint32_t n = holder.Number();
    holder.Save(image.data());
    ReadWriteRecord(true, image.data(), n);
    // The mirror must match the MFT, or the next check of the volume finds them differing.
    WriteMirrorRecord(n, image.data());
    return true;
}

void NTFSProcessor::SetLabel(const fs_parameters& params) {
    LoadMft();
    if (!params.label_given) return;
    if (VolumeDirty()) throw Error(NTFS_MSG_DIRTY_NO_LABEL);
    if (Hibernated()) throw Error(NTFS_MSG_HIBERNATED_NO_LABEL);
    DetachCancel();
    try {
        if (!WriteVolumeName(params.label)) throw Error(FS_MSG_LABEL_FAILED);
    } catch (const FullCopyingRequired&) {
        throw Error(NTFS_MSG_LABEL_TOO_LONG);
    }
    // Reached only after the write succeeded, so a failed change leaves the old label in memory.
    std::memcpy(label, params.label, sizeof label);
}

// The bitmap is handed over by a swap, without a copy; afterwards cluster_bitmap holds whatever
// the caller passed in.
void NTFSProcessor::Snapshot(CompactArray& used_map, Bitmap& used_bitmap) {
    used_map.Resize(1, 0);
    std::swap(used_bitmap, cluster_bitmap);
}

void NTFSProcessor::CopyUsedBlocks(FSProcessor& destination) {
    Open();
    Examine(true, false, nullptr);
    destination.total_to_write = uint64_t(block_size) * (block_count - free_blocks);
    destination.written = 0;
    progress(0, destination.total_to_write);
    // Each cluster costs its data plus 4 bytes for its number in the list. At least one is moved
    // per turn, even if it exceeds the limit.
    const uint64_t batch = std::max<uint64_t>(1, COPY_BUFFER_LIMIT / (uint64_t(block_size) * 512 + 4));
    std::vector<uint32_t> clusters;
    std::vector<uint8_t> buffer(size_t(batch * block_size * 512));
    uint64_t c = cluster_bitmap.Find(0, 0, block_count);
    while (c != Bitmap::NOT_FOUND) {
        clusters.clear();
        while (c != Bitmap::NOT_FOUND && clusters.size() < batch) {
            clusters.push_back(uint32_t(c));
            c = cluster_bitmap.Find(c + 1, 0, block_count);
        }
        // Reading and writing use the same list, so clusters keep their numbers and the volume's
        // runs stay valid in the copy.
        TransferBlocks(*this, &FSProcessor::ReadInto, clusters.data(), clusters.size(), buffer.data());
        TransferBlocks(destination, &FSProcessor::WriteFrom, clusters.data(), clusters.size(), buffer.data());
        progress(destination.written, destination.total_to_write);
    }
}

void NTFSProcessor::UpdateBootSectors(const fs_parameters& params, const partition_info&) {
    uint8_t b[512];
    ReadSectors(0, 1, b);
    // Only the disk geometry and the sector offset of the volume are renewed. With
    // keep_boot_sector the main sector stays as read, but the backups are still written from it.
    if (!params.keep_boot_sector) {
        uint16_t heads, sectors_per_track;
        GetDiskGeometry(heads, sectors_per_track);
        put_le16(b + 0x18, sectors_per_track);
        put_le16(b + 0x1A, heads);
        put_le32(b + 0x1C, start - params.hidden_base);
        WriteSectors(0, 1, b);
    }
    if (backup_in_middle) {
        WriteSectors(uint64_t(block_count / 2) * block_size, 1, b);
        return;
    }
    for (uint64_t sector : BackupBootSectors())
        WriteSectors(sector, 1, b);
}

// With 1000 clusters of 8 sectors in an area of 8010, the copies go to sectors 8009 and 8000. In
// an area of 8001 both places are sector 8000, which is listed once.
std::vector<uint64_t> NTFSProcessor::BackupBootSectors() const {
    std::vector<uint64_t> sectors{uint64_t(fs_size) - 1};
    const uint64_t after_volume = uint64_t(block_count) * block_size;
    if (after_volume < uint64_t(fs_size) - 1) sectors.push_back(after_volume);
    return sectors;
}

void RegisterNTFSProcessor() {
    // Each call makes a new processor, so state such as mft_runs is not shared between volumes.
    processor_factories[4] = []() -> FSProcessor* { return new NTFSProcessor(); };
}

void NTFSProcessor::UsedSectors(UsedSectorMap& used) const {
    // The clusters $Bitmap marks, with those the examination took out of that map because a copy
    // writes them anew (the old $LogFile and $Bitmap, the boot-sector copy in the middle): the old
    // volume reads them all the same. Sectors past the last cluster (the backup boot sector) count
    // as used.
    if (cluster_bitmap.Bits() != block_count) return;
    // Works on a copy, so the runs marked below do not return to cluster_bitmap.
    used.blocks = cluster_bitmap;
    for (const auto& [first, length] : old_metadata_runs)
        if (first < block_count)
            used.blocks.SetRange(first, std::min<uint64_t>(uint64_t(first) + length, block_count), 1);
    used.per_block = block_size;
}

// LoadMft alone fills the label, so no examination is needed. A failure of any kind gives an empty
// string, which a caller cannot tell from a volume without a label.
std::u16string WholeNtfsLabel(const partition_info& info) {
    try {
        std::unique_ptr<FSProcessor> opened = OpenProcessor(info, FS_KIND_NTFS);
        auto* ntfs = dynamic_cast<NTFSProcessor*>(opened.get());
        if (!ntfs) return {};
        ntfs->LoadMft();
        return ntfs->WholeLabel();
    } catch (...) {
        return {};
    }
}

} // namespace resizer
