// How a copy rewrites a file record for the destination: runlists follow their clusters, and the
// files the copy makes anew ($LogFile, $Bitmap) or empties ($BadClus) get their new sizes and runs.
#include <cstring>

#include "fsengine/ntfs/file_record.h"
#include "fsengine/ntfs/ntfs_processor.h"
#include "fsengine/ntfs/runlist.h"

namespace resizer {

namespace {

// bitmap and log get new runs and sizes, bad_clusters becomes one sparse run, and other keeps its
// runs with each cluster remapped.
enum class role { other, bitmap, log, bad_clusters };

// Puts a closed runlist in place of an attribute's mapping pairs.
void ReplacePairs(FileRecord& record, uint32_t a, const RunlistWriter& writer) {
    // The offset is read before the resize and the attribute pointer taken again after it, as the
    // resize may shift what the record holds.
    const uint32_t pairs = attr::PairsOffset(record.At(a));
    record.ResizeAttr(a, pairs + writer.Size());
    uint8_t* p = record.At(a);
    std::memcpy(p + pairs, writer.Bytes(), writer.Size());
    // The attribute can end up longer than asked, so the bytes behind the terminator are cleared
    // instead of keeping remains of the old pairs.
    std::memset(p + pairs + writer.Size(), 0, attr::Length(p) - pairs - writer.Size());
}

// Fills the non-resident header of an extent that starts at VCN 0. Sizes are in bytes, and
// last_vcn is inclusive: a file of 512 clusters has 511.
void SetSizes(uint8_t* p, uint64_t allocated, uint64_t data, uint64_t initialized, uint64_t last_vcn) {
    put_le64(p + 0x10, 0);
    put_le64(p + 0x18, last_vcn);
    put_le64(p + 0x28, allocated);
    put_le64(p + 0x30, data);
    put_le64(p + 0x38, initialized);
}

} // namespace

// Runs on the source processor with target set, and changes only the record in memory.
// RunlistWriter throws FullCopyingRequired when new pairs outgrow their room; attributes handled
// before that are already rewritten, so the record must then not be written out.
bool NTFSProcessor::UpdateFileRecord(FileRecord& record) {
    if (!record.InUse()) throw Error(NTFS_MSG_UPDATE_UNUSED);
    const NTFSProcessor& to = *target;
    // An extension record is judged by its base record, so extents of $Bitmap or $LogFile held
    // elsewhere are treated alike.
    const uint32_t file = record.BaseReference() ? record.BaseNumber() : record.Number();
    const role kind = file == REC_BITMAP    ? role::bitmap
                      : file == REC_LOGFILE ? role::log
                      : file == REC_BADCLUS ? role::bad_clusters
                                            : role::other;
    const uint64_t cluster_bytes = uint64_t(block_size) * 512;
    uint64_t new_size = 0, new_last = 0;
    if (kind == role::bitmap) {
        // One bit per cluster, rounded up to 8 bytes: 1000 clusters give 1063 / 64 * 8 = 128
        // bytes, which end in cluster 0.
        new_size = (uint64_t(to.block_count) + 63) / 64 * 8;
        new_last = (new_size - 1) / cluster_bytes;
    } else if (kind == role::log) {
        new_size = uint64_t(to.log_clusters) * cluster_bytes;
        // log_clusters must be at least 1 here, since the subtraction is unsigned.
        new_last = to.log_clusters - 1;
    }
    const uint64_t new_allocated = (new_last + 1) * cluster_bytes;
    // The packed indexes after every used cluster outside the kept window: the log, then the bitmap.
    const uint64_t outside = NewFilesFirstIndex();
    // With outside 5000 and a log of 512 clusters, the bitmap starts at packed index 5512.
    const uint64_t first_index = kind == role::bitmap ? outside + to.log_clusters : outside;

    bool changed = false;
    RunlistWriter writer;
    for (uint32_t a = record.Attributes(); !record.AtEnd(a);) {
        uint8_t* p = record.At(a);
        const uint32_t type = attr::Type(p);
        const bool made_anew = (kind == role::bitmap || kind == role::log) && type == ATTR_DATA &&
                               attr::NameLength(p) == 0 && attr::NonResident(p);
        const bool emptied = kind == role::bad_clusters && type == ATTR_DATA && attr::NonResident(p);
        if ((made_anew || emptied) && attr::LowestVcn(p) != 0) {
            // Later extents go: the first extent now describes the whole file.
            record.ResizeAttr(a, 0);
            changed = true;
            // No NextAttr here: with the attribute gone, the following one begins at the same
            // offset.
            continue;
        }
        if (made_anew) {
            SetSizes(p, new_allocated, new_size, new_size, new_last);
            writer.Init(record.Size());
            // Mapped index by index because neighbouring indexes need not map to neighbouring
            // clusters; AddRun joins those that do.
            for (uint64_t k = 0; k <= new_last; ++k)
                writer.AddRun(MapPackedIndex(first_index + k), 1);
            writer.Close();
            ReplacePairs(record, a, writer);
            changed = true;
        } else if (emptied) {
            const uint64_t bytes = uint64_t(to.block_count) * cluster_bytes;
            // The initialized size of 0 goes with a file that is one hole as long as the new
            // volume.
            SetSizes(p, bytes, bytes, 0, uint64_t(to.block_count) - 1);
            writer.Init(record.Size());
            writer.AddRun(SPARSE_LCN, to.block_count);
            writer.Close();
            ReplacePairs(record, a, writer);
            changed = true;
        } else if (attr::NonResident(p)) {
            writer.Init(record.Size());
            bool moved = false;
            ForEachRun(p, block_count, [&](int64_t lcn, uint32_t length) {
                if (lcn == SPARSE_LCN) {
                    writer.AddRun(SPARSE_LCN, length);
                    return true;
                }
                // A run may split: if four of ten clusters go to 100 and the rest to 300, the
                // writer gives runs of 4 and 6.
                for (uint32_t k = 0; k < length; ++k) {
                    const uint32_t to_cluster = RemapBlock(uint32_t(lcn) + k);
                    moved |= to_cluster != uint32_t(lcn) + k;
                    writer.AddRun(to_cluster, 1);
                }
                return true;
            });
            writer.Close();
            // When no cluster moved, the old pairs stay byte for byte and the attribute does not
            // make the record count as changed.
            if (moved) {
                ReplacePairs(record, a, writer);
                changed = true;
            }
        } else if (type == ATTR_FILE_NAME && (kind == role::bitmap || kind == role::log)) {
            // The fixed part of a $FILE_NAME value takes 66 bytes, so both sizes, which end at
            // 0x38, lie inside it.
            if (attr::ValueLength(p) < 66) throw Error(FS_MSG_FILE_RECORD_CORRUPTED);
            uint8_t* value = p + attr::ValueOffset(p);
            put_le64(value + 0x28, new_allocated);
            put_le64(value + 0x30, new_size);
            changed = true;
        }
        a = record.NextAttr(a);
    }
    return changed;
}

} // namespace resizer
