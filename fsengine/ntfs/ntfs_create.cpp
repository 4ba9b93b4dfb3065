// New NTFS volumes: the geometry Layout chooses when there is no source, and Create, which writes the
// boot area, the sixteen system records and their mirror, the MFT bitmap, $UpCase, $AttrDef, an
// empty $LogFile, $Bitmap and the root directory's index block. Everything lies in a fixed,
// contiguous run of clusters from the start of the volume:
//
//   boot area | MFT bitmap | $MFT | $UpCase | $AttrDef | root index block | $MFTMirr | $LogFile | $Bitmap
#include <algorithm>
#include <cstring>
#include <vector>

#include "files/byte_order.h"
#include "fsengine/generic/boot_program.h"
#include "fsengine/ntfs/file_record.h"
#include "fsengine/ntfs/ntfs_processor.h"
#include "fsengine/ntfs/system_files.h"
#include "fsengine/ntfs/update_sequence.h"

namespace resizer {

namespace {

// Records, mirror and index block are also written out as plain numbers in NewVolumeDefaults: 31
// is 16 * 2 - 1, and 7 is 8 - 1 for both the four mirrored records and the index block. Changing
// one of these constants means changing those terms too.
constexpr uint32_t NEW_RECORD_SECTORS = 2; // 1 KiB file records
constexpr uint32_t NEW_RECORD_COUNT = 16;
constexpr uint32_t NEW_MIRROR_COUNT = 4;
constexpr uint32_t DEFAULT_BOOT_SECTORS = 7;
constexpr uint32_t INDEX_BLOCK_SECTORS = 8; // the root directory's index block: 4 KiB
constexpr uint32_t UPCASE_SECTORS = UPCASE_UNITS * 2 / 512;
constexpr uint32_t ATTRDEF_SECTORS = ATTRDEF_BYTES / 512; // whole sectors; the last one is partial

constexpr uint32_t ATTR_STANDARD_INFORMATION = 0x10;
constexpr uint32_t ATTR_SECURITY_DESCRIPTOR = 0x50;

constexpr uint32_t FILE_HIDDEN_SYSTEM = 0x00000006;
constexpr uint32_t FILE_DIRECTORY_HIDDEN_SYSTEM = 0x10000006;

// What the boot program shows: the volume holds no system to start.
const char NTFS_BOOT_TEXT[] = "NTLDR is missing\r\nPress Ctrl+Alt+Del to restart\r\n";

// Seconds since 1970 as an NTFS time: 100-nanosecond units since 1601-01-01.
uint64_t NtfsTime(uint32_t unix_seconds) {
    constexpr uint64_t SECONDS_1601_TO_1970 = 11644473600ull;
    // The sum is widened to 64 bits first, so no 32-bit input overflows; 0 gives
    // 116444736000000000.
    return (uint64_t(unix_seconds) + SECONDS_1601_TO_1970) * 10000000ull;
}

// Indexed by record number. Records 11 and up have no name and give null, which WriteSystemRecord
// takes as a record without a file name attribute.
const char* SystemFileName(uint32_t n) {
    static const char* const names[] = {"$MFT",    "$MFTMirr", "$LogFile", "$Volume", "$AttrDef", ".",
                                        "$Bitmap", "$Boot",    "$BadClus", "$Quota",  "$UpCase"};
    return n < sizeof names / sizeof names[0] ? names[n] : nullptr;
}

// The root directory lists the system files sorted by name, itself last.
constexpr uint32_t ROOT_INDEX_ORDER[] = {4, 8, 6, 7, 2, 0, 1, 9, 10, 3, 5};

bool IsClusterSize(uint32_t sectors) {
    // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 6 & 5 is 4.
    // The upper limit of 128 still fits the single byte of the boot sector that holds the cluster
    // size.
    return sectors >= 1 && sectors <= 128 && (sectors & (sectors - 1)) == 0;
}

// Widens each character to one UTF-16 unit, which is right for ASCII names only, and writes no
// terminator, since the attributes store the length separately.
void PutUtf16Name(uint8_t* at, const char* name) {
    for (uint32_t k = 0; name[k]; ++k)
        put_le16(at + 2 * k, uint8_t(name[k]));
}

// Takes the record's next attribute identifier for a new attribute.
uint16_t NextAttributeId(FileRecord& record) {
    const uint16_t id = get_le16(record.Header() + 0x28);
    put_le16(record.Header() + 0x28, uint16_t(id + 1));
    return id;
}

// Appends a resident attribute at cursor (the end marker) and moves cursor past it.
void AddResident(FileRecord& record, uint32_t& cursor, uint32_t type, const char* name, const uint8_t* value,
                 uint32_t value_length, bool indexed = false) {
    const uint32_t name_units = name ? uint32_t(std::strlen(name)) : 0;
    // The value starts at the next multiple of 8 after the name: 0x18 without a name, 0x20 with
    // the four units of "$I30".
    const uint32_t value_offset = 0x18 + (2 * name_units + 7) / 8 * 8;
    record.ResizeAttr(cursor, value_offset + value_length);
    uint8_t* p = record.At(cursor);
    put_le32(p, type);
    p[8] = 0;
    p[9] = uint8_t(name_units);
    put_le16(p + 0x0A, uint16_t(name_units ? 0x18 : 0));
    put_le16(p + 0x0E, NextAttributeId(record));
    put_le32(p + 0x10, value_length);
    put_le16(p + 0x14, uint16_t(value_offset));
    p[0x16] = indexed ? 1 : 0;
    if (name_units) PutUtf16Name(p + 0x18, name);
    // An empty attribute passes a null value with length 0, and memcpy must not be given a null
    // pointer even then.
    if (value_length) std::memcpy(p + value_offset, value, value_length);
    cursor = record.NextAttr(cursor);
}

// Clears bits [from, to) of a bitmap, whole bytes at a time where it can.
void ClearBits(uint8_t* bits, uint64_t from, uint64_t to) {
    auto clear = [&](uint64_t bit) { bits[bit / 8] &= uint8_t(~(1u << (bit % 8))); };
    for (; from < to && from % 8; ++from)
        clear(from);
    if (to - from >= 8) {
        std::memset(bits + from / 8, 0, size_t((to - from) / 8));
        from += (to - from) / 8 * 8;
    }
    for (; from < to; ++from)
        clear(from);
}

} // namespace

// Encodes a size for the boot sector: a count of clusters if the unit fills at least one,
// otherwise minus the base-2 logarithm of its bytes. Two sectors on 8-sector clusters give bits =
// 10, stored as 0xF6, since 2^10 is 1024 bytes.
uint8_t NTFSProcessor::ClustersPerUnit(uint32_t sectors, uint32_t cluster) {
    if (sectors >= cluster) return uint8_t(sectors / cluster);
    int bits = 9;
    while ((uint32_t(1) << (bits - 9)) < sectors)
        ++bits;
    return uint8_t(-bits);
}

// Sectors missing from value to the next multiple of unit: PadTo(8, 16) is 8, PadTo(32, 8) is 0.
uint32_t NTFSProcessor::PadTo(uint32_t value, uint32_t unit) {
    return value % unit ? unit - value % unit : 0;
}

// Sets the geometry that Create and the position functions rely on. An explicit cluster size wins
// but must be a power of two up to 128 sectors; otherwise minimum_size forces one sector, and
// larger volumes step through 2, 4 and 8 as size reaches 0x100000, 0x200000 and 0x400000.
void NTFSProcessor::NewVolumeDefaults(const fs_parameters& params) {
    uint32_t c = params.cluster_size;
    if (c) {
        if (!IsClusterSize(c)) throw Error(FS_MSG_FORMAT_IMPOSSIBLE);
    } else if (params.minimum_size || size < 0x100000) {
        c = 1;
    } else if (size < 0x200000) {
        c = 2;
    } else if (size < 0x400000) {
        c = 4;
    } else {
        c = 8;
    }
    block_size = c;
    const uint32_t boot_sectors = params.reserved_sectors ? params.reserved_sectors : DEFAULT_BOOT_SECTORS;
    // Rounds up to whole clusters: 7 sectors take 7 clusters of one sector, 4 clusters of two, or
    // 1 cluster of eight.
    boot_clusters = (boot_sectors - 1) / c + 1;
    record_sectors = NEW_RECORD_SECTORS;
    // ntfs-3g reads as many records as one cluster holds (at least four) before it mounts a volume,
    // so on clusters larger than the sixteen system records the MFT fills its cluster with free ones.
    record_count = std::max(NEW_RECORD_COUNT, c / NEW_RECORD_SECTORS);
    first_extent_records = NEW_RECORD_COUNT;
    mirror_count = NEW_MIRROR_COUNT;
    // The one cluster between the boot area and the MFT holds the MFT bitmap.
    mft_lcn = boot_clusters + 1;
    // Adds up every region before the mirror, each as (sectors - 1) / c + 1, except $UpCase, whose
    // 256 sectors divide evenly, and $AttrDef, whose partial last sector makes it 70 / c + 1. With
    // c = 8 and one boot cluster this is 0 + 0 + 3 + 32 + 8 + 5 = 48. The 31 also holds for larger
    // clusters, where the enlarged MFT fills exactly one cluster.
    mftmirr_lcn = (boot_clusters - 1) + 7 / c + 31 / c + 256 / c + 70 / c + 5;
    // Counts the clusters up to the end of the mirror, so it is also the first cluster of
    // $LogFile; the log and $Bitmap are not included.
    used_clusters = mftmirr_lcn + 7 / c + 1;
    free_records = 0;
    extra_names = 0;
    file_count = 0;
    directory_count = 1;
    data_bytes = 0;
    bad_blocks = 0;
    std::memset(label, 0, sizeof label);
}

uint64_t NTFSProcessor::SystemFileSize(uint32_t n) const {
    switch (n) {
    case REC_MFT:
        return uint64_t(record_sectors) * record_count * 512;
    case REC_MFTMIRR:
        return uint64_t(record_sectors) * mirror_count * 512;
    case REC_LOGFILE:
        return uint64_t(block_size) * log_clusters * 512;
    case 4:
        return ATTRDEF_BYTES;
    case REC_BITMAP:
        // One bit per cluster, rounded up to whole 8-byte words: 1000 clusters give 16 words, or
        // 128 bytes.
        return (uint64_t(block_count) + 63) / 64 * 8;
    case REC_BOOT:
        return uint64_t(block_size) * boot_clusters * 512;
    case 10:
        return UPCASE_UNITS * 2;
    // The other records have no clusters behind their unnamed data; the root directory's index
    // block is described by its own attributes.
    default:
        return 0;
    }
}

uint32_t NTFSProcessor::FileFirstBlock(uint32_t n) const {
    const uint32_t c = block_size;
    // Must agree with the sum in NewVolumeDefaults: with mft_lcn = 2, 16 records and c = 8 this is
    // 2 + 3 + 1 = 6.
    const uint32_t upcase = mft_lcn + (record_sectors * record_count - 1) / c + 1;
    switch (n) {
    case REC_MFT:
        return mft_lcn;
    case REC_MFTMIRR:
        return mftmirr_lcn;
    case REC_LOGFILE:
        return used_clusters;
    case 4:
        return upcase + UPCASE_SECTORS / c;
    case REC_BITMAP:
        return log_clusters + used_clusters;
    case REC_BOOT:
        return 0;
    case 10:
        return upcase;
    default:
        throw Error(NTFS_MSG_FIRST_BLOCK_RECORD);
    }
}

// Called twice: with a null out it returns only the length, then it fills a buffer of that length.
// "$MFT" takes 66 + 8 = 74 bytes. The record and the root index both take their copy from here, so
// the two stay equal.
uint32_t NTFSProcessor::GetFileNameStream(uint32_t n, uint8_t* out) const {
    const char* name = SystemFileName(n);
    if (!name) throw Error(NTFS_MSG_FILE_NAME_RECORD);
    const uint32_t units = uint32_t(std::strlen(name));
    const uint32_t length = 66 + 2 * units;
    if (!out) return length;
    std::memset(out, 0, length);
    // The parent is the root directory: the record number is in the low 48 bits, its sequence
    // number in the top 16. The root's sequence number equals its record number.
    put_le64(out, uint64_t(REC_ROOT) | uint64_t(REC_ROOT) << 48);
    for (uint32_t k = 0; k < 4; ++k)
        put_le64(out + 8 + 8 * k, created_time);
    const uint64_t data = SystemFileSize(n);
    const uint64_t cluster_bytes = uint64_t(block_size) * 512;
    // Allocated size is the data size rounded up to whole clusters; a size of 0 stays 0.
    put_le64(out + 0x28, (data + cluster_bytes - 1) / cluster_bytes * cluster_bytes);
    put_le64(out + 0x30, data);
    put_le32(out + 0x38, n == REC_ROOT ? FILE_DIRECTORY_HIDDEN_SYSTEM : FILE_HIDDEN_SYSTEM);
    out[0x40] = uint8_t(units);
    out[0x41] = 3; // one name for both the long and the short namespace
    PutUtf16Name(out + 0x42, name);
    return length;
}

// Appends an attribute whose data is one contiguous run from lcn. On 4096-byte clusters, 8193
// bytes give last_vcn = 2, a run of 3 clusters and an allocated size of 12288. Cursor must stand
// at the end marker and is moved past the new attribute.
void NTFSProcessor::AddNonResident(FileRecord& record, uint32_t& cursor, uint32_t type, const char* name,
                                   uint32_t lcn, uint64_t data_size) {
    // Zero would wrap in data_size - 1 below; empty data has to be resident instead.
    if (data_size == 0) throw Error(NTFS_MSG_ZERO_NON_RESIDENT);
    const uint32_t name_units = name ? uint32_t(std::strlen(name)) : 0;
    // Name bytes rounded up to a multiple of 8, so the run list starts aligned: four units take 8
    // bytes and put it at 72.
    const uint32_t name_bytes = (name_units + 3) / 4 * 8;
    const uint64_t cluster_bytes = uint64_t(block_size) * 512;
    const uint64_t last_vcn = (data_size - 1) / cluster_bytes;
    RunlistWriter runs;
    runs.Init(record.Size());
    runs.AddRun(lcn, last_vcn + 1);
    runs.Close();
    const uint32_t pairs = 64 + name_bytes;
    record.ResizeAttr(cursor, pairs + runs.Size());
    uint8_t* p = record.At(cursor);
    put_le32(p, type);
    p[8] = 1;
    p[9] = uint8_t(name_units);
    put_le16(p + 0x0A, 64);
    put_le16(p + 0x0E, NextAttributeId(record));
    put_le64(p + 0x10, 0);
    put_le64(p + 0x18, last_vcn);
    put_le16(p + 0x20, uint16_t(pairs));
    put_le64(p + 0x28, (last_vcn + 1) * cluster_bytes);
    // Data size and initialised size are equal, so the whole stream counts as valid.
    put_le64(p + 0x30, data_size);
    put_le64(p + 0x38, data_size);
    if (name_units) PutUtf16Name(p + 64, name);
    std::memcpy(p + pairs, runs.Bytes(), runs.Size());
    cursor = record.NextAttr(cursor);
}

void NTFSProcessor::Create() {
    const uint32_t c = block_size;
    const std::vector<uint64_t> backups = BackupBootSectors();
    // Whole clusters of everything written, less the unwritten ends of the clusters the MFT, its
    // mirror and the root index block only partly fill, plus the backup boot sectors.
    total_to_write = uint64_t(block_count - free_blocks) * c - PadTo(record_sectors * record_count, c) -
                     PadTo(record_sectors * mirror_count, c) - PadTo(INDEX_BLOCK_SECTORS, c) + backups.size();
    progress(written, total_to_write);
    created_time = NtfsTime(CreationTime());
    mft_runs = StoredRunlist();
    // The new MFT is a single run, set up before the first record is written or read back.
    mft_runs.Add(0, mft_lcn, (record_sectors * record_count - 1) / c + 1);
    remap_io = false;

    WriteNewBootArea();
    for (uint32_t n = 0; n < record_count; ++n) {
        if (n < NEW_RECORD_COUNT) {
            WriteSystemRecord(n);
            continue;
        }
        FileRecord free_record(*this);
        free_record.InitNew(n);
        // Clears the flags, so the record is not in use. This happens only with clusters of 64 or
        // 128 sectors; at 128 there are 64 records, 48 of them free.
        put_le16(free_record.Header() + 0x16, 0);
        free_record.Save();
    }

    // The mirror is read back from the records just saved, so it must follow the loop above and
    // holds the same contents.
    std::vector<uint8_t> mirror(size_t(record_sectors) * mirror_count * 512);
    for (uint32_t n = 0; n < mirror_count; ++n)
        ReadWriteRecord(false, mirror.data() + size_t(n) * record_sectors * 512, n);
    WriteSectors(uint64_t(mftmirr_lcn) * c, uint64_t(record_sectors) * mirror_count, mirror.data());
    progress(written, total_to_write);

    std::vector<uint8_t> cluster(size_t(c) * 512, 0);
    // Sets the low 16 bits, one for each system record; the zeros after them mark any further
    // records free. One cluster is always enough, as there are at most 64 records.
    put_le32(cluster.data(), (uint32_t(1) << NEW_RECORD_COUNT) - 1);
    WriteSectors(uint64_t(mft_lcn - 1) * c, c, cluster.data());
    progress(written, total_to_write);

    std::vector<uint16_t> upcase(UPCASE_UNITS);
    BuildUpcase(upcase.data());
    std::vector<uint8_t> upcase_bytes(UPCASE_UNITS * 2);
    for (uint32_t i = 0; i < UPCASE_UNITS; ++i)
        put_le16(upcase_bytes.data() + 2 * i, upcase[i]);
    WriteSectors(uint64_t(FileFirstBlock(10)) * c, UPCASE_SECTORS, upcase_bytes.data());
    progress(written, total_to_write);

    // The extra cluster takes in the partial last sector that ATTRDEF_SECTORS leaves out; the rest
    // of the last cluster is written as zeros.
    const uint32_t attrdef_clusters = ATTRDEF_SECTORS / c + 1;
    std::vector<uint8_t> attrdef(size_t(attrdef_clusters) * c * 512, 0);
    PutAttrDef(attrdef.data());
    WriteSectors(uint64_t(FileFirstBlock(4)) * c, uint64_t(attrdef_clusters) * c, attrdef.data());
    progress(written, total_to_write);

    WriteNewLogAndBitmap();
    WriteRootIndexBlock();
    // Checks the sum made at the start against the sectors written, so a change to any region must
    // be made in both places.
    if (written != total_to_write) throw Error(NTFS_MSG_CREATE_COUNT);
}

void NTFSProcessor::WriteNewBootArea() {
    const uint32_t c = block_size;
    std::vector<uint8_t> area(size_t(c) * boot_clusters * 512, 0);
    uint8_t* b = area.data();
    // The parameter fields go in after the program, so they hold whatever the program puts in
    // front of its code at 0x54.
    PutBootProgram(b, 0x54, NTFS_BOOT_TEXT, BootProgramEnd::WAIT_FOR_RESTART);
    std::memcpy(b + 3, "NTFS    ", 8);
    put_le16(b + 0x0B, 512);
    b[0x0D] = uint8_t(c);
    b[0x15] = 0xF8; // a fixed disk
    uint16_t heads = 0, sectors_per_track = 0;
    GetDiskGeometry(heads, sectors_per_track);
    put_le16(b + 0x18, sectors_per_track);
    put_le16(b + 0x1A, heads);
    put_le32(b + 0x1C, hidden_sectors);
    b[0x24] = 0x80; // the first hard disk
    b[0x26] = 0x80;
    // Widened before multiplying, because the sector count can exceed 32 bits even when the
    // cluster count does not.
    put_le64(b + 0x28, uint64_t(c) * block_count);
    put_le64(b + 0x30, mft_lcn);
    put_le64(b + 0x38, mftmirr_lcn);
    b[0x40] = ClustersPerUnit(record_sectors, c);
    b[0x44] = ClustersPerUnit(INDEX_BLOCK_SECTORS, c);
    std::memcpy(b + 0x48, volume_id, 8);
    WriteSectors(0, uint64_t(c) * boot_clusters, b);
    // Backups hold only the first sector of the area, not the rest of the boot clusters.
    for (uint64_t sector : BackupBootSectors())
        WriteSectors(sector, 1, b);
    progress(written, total_to_write);
}

// Builds one record by appending attributes in ascending order of type, as NTFS requires, so the
// order of the steps below matters. The cursor starts at the first attribute's offset and each
// append moves it on.
void NTFSProcessor::WriteSystemRecord(uint32_t n) {
    FileRecord record(*this);
    record.InitNew(n);
    uint32_t cursor = get_le16(record.Header() + 0x14);

    uint8_t standard[48] = {};
    for (uint32_t k = 0; k < 4; ++k)
        put_le64(standard + 8 * k, created_time);
    put_le32(standard + 0x20, n == REC_ROOT ? FILE_DIRECTORY_HIDDEN_SYSTEM : FILE_HIDDEN_SYSTEM);
    AddResident(record, cursor, ATTR_STANDARD_INFORMATION, nullptr, standard, sizeof standard);

    if (SystemFileName(n)) {
        put_le16(record.Header() + 0x12, 1); // link count
        std::vector<uint8_t> stream(GetFileNameStream(n, nullptr));
        GetFileNameStream(n, stream.data());
        AddResident(record, cursor, ATTR_FILE_NAME, nullptr, stream.data(), uint32_t(stream.size()), true);
    }

    const SystemDescriptor which = n == REC_ROOT                         ? SystemDescriptor::C
                                   : n == REC_VOLUME || n == 9 || n > 10 ? SystemDescriptor::B
                                                                         : SystemDescriptor::A;
    const std::vector<uint8_t> descriptor = SecurityDescriptor(which);
    AddResident(record, cursor, ATTR_SECURITY_DESCRIPTOR, nullptr, descriptor.data(),
                uint32_t(descriptor.size()));

    if (n == REC_VOLUME) {
        uint32_t units = LABEL_UNITS;
        // Drops the unused zero units at the end of the label; an empty label still gets a volume
        // name attribute, of length 0.
        while (units > 0 && get_le16(label + 2 * (units - 1)) == 0)
            --units;
        AddResident(record, cursor, ATTR_VOLUME_NAME, nullptr, label, 2 * units);
        uint8_t information[12] = {};
        information[8] = 1; // version 1.2
        information[9] = 2;
        AddResident(record, cursor, ATTR_VOLUME_INFORMATION, nullptr, information, sizeof information);
    }

    // Files with clusters describe them here, the root directory has no data attribute, and all
    // others get an empty resident one. $BadClus gets its named stream in addition below.
    switch (n) {
    case REC_MFT:
    case REC_MFTMIRR:
    case REC_LOGFILE:
    case 4:
    case REC_BITMAP:
    case REC_BOOT:
    case 10:
        AddNonResident(record, cursor, ATTR_DATA, nullptr, FileFirstBlock(n), SystemFileSize(n));
        break;
    case REC_ROOT:
        break;
    default:
        AddResident(record, cursor, ATTR_DATA, nullptr, nullptr, 0);
        break;
    }

    if (n == REC_BADCLUS) {
        // The bad-cluster list: a sparse run over the whole volume, no cluster bad.
        const uint64_t bytes = uint64_t(block_size) * block_count * 512;
        RunlistWriter runs;
        runs.Init(record.Size());
        runs.AddRun(SPARSE_LCN, block_count);
        runs.Close();
        // The header of 0x40 bytes and the four units of "$Bad" put the run list at 0x48.
        record.ResizeAttr(cursor, 0x48 + runs.Size());
        uint8_t* p = record.At(cursor);
        put_le32(p, ATTR_DATA);
        p[8] = 1;
        p[9] = 4;
        put_le16(p + 0x0A, 0x40);
        put_le16(p + 0x0E, NextAttributeId(record));
        put_le64(p + 0x18, uint64_t(block_count) - 1);
        put_le16(p + 0x20, 0x48);
        put_le64(p + 0x28, bytes);
        put_le64(p + 0x30, bytes);
        PutUtf16Name(p + 0x40, "$Bad");
        std::memcpy(p + 0x48, runs.Bytes(), runs.Size());
        cursor = record.NextAttr(cursor);
    }

    if (n == REC_ROOT) {
        uint8_t root[56] = {};
        put_le32(root, ATTR_FILE_NAME);
        put_le32(root + 4, 1); // file names collate by their uppercase forms
        put_le32(root + 8, INDEX_BLOCK_SECTORS * 512);
        // Clusters per index block, or, when a cluster is larger than the block, its size in
        // 512-byte sectors: 2-sector clusters give 4, 16-sector clusters give 8.
        root[0x0C] = uint8_t(block_size <= INDEX_BLOCK_SECTORS ? INDEX_BLOCK_SECTORS / block_size
                                                               : INDEX_BLOCK_SECTORS);
        // Offsets count from the node header at 0x10: entries begin 16 bytes on, at 0x20, and 16
        // bytes of header plus one 24-byte entry make 40.
        put_le32(root + 0x10, 16); // the node: its entries, size and room
        put_le32(root + 0x14, 40);
        put_le32(root + 0x18, 40);
        root[0x1C] = 1;                // entries live in index blocks
        put_le16(root + 0x20 + 8, 24); // the one entry: the last, pointing at index block 0
        // Flag 1 says the entry has a child, flag 2 that it is the last. The child's number fills
        // the entry's final 8 bytes, left zero for block 0.
        root[0x20 + 0x0C] = 3;
        AddResident(record, cursor, ATTR_INDEX_ROOT, "$I30", root, sizeof root);
        // This position must match the one WriteRootIndexBlock writes to; with mftmirr_lcn = 48
        // and c = 8 both give 47.
        AddNonResident(record, cursor, ATTR_INDEX_ALLOCATION, "$I30", mftmirr_lcn - 7 / block_size - 1,
                       INDEX_BLOCK_SECTORS * 512);
        uint8_t in_use[8] = {1};
        AddResident(record, cursor, ATTR_BITMAP, "$I30", in_use, sizeof in_use);
        put_le16(record.Header() + 0x16, RECORD_IN_USE | RECORD_DIRECTORY);
    }

    if (n == REC_MFT)
        AddNonResident(record, cursor, ATTR_BITMAP, nullptr, mft_lcn - 1,
                       (uint64_t(record_count) + 63) / 64 * 8);

    record.Save();
}

// Writes $LogFile and $Bitmap in one pass, as they adjoin. Log clusters stay filled with 0xFF,
// which NTFS takes as an empty log, and bitmap clusters start as all in use before the free ranges
// are cleared.
void NTFSProcessor::WriteNewLogAndBitmap() {
    const uint64_t c = block_size;
    const uint64_t bits_per_cluster = c * 4096;
    // Clusters of log and bitmap together. With c = 8 a bitmap cluster covers 32768 clusters, so a
    // volume of 100000 needs 99999 / 32768 + 1 = 4.
    const uint64_t x = (uint64_t(block_count) - 1) / bits_per_cluster + log_clusters + 1;
    const uint64_t free_from = used_clusters + x;
    // At least one cluster per batch, even if a cluster exceeds the buffer limit, and no more than
    // there is to write.
    const uint64_t batch = std::min<uint64_t>(x, std::max<uint64_t>(1, COPY_BUFFER_LIMIT / (c * 512)));
    std::vector<uint8_t> buffer(size_t(batch * c * 512));
    const uint64_t bitmap_first = uint64_t(used_clusters) + log_clusters;
    for (uint64_t done = 0; done < x; done += batch) {
        const uint64_t n = std::min(batch, x - done);
        // Filled anew for each batch, because the previous one may have cleared bits in it.
        std::fill(buffer.begin(), buffer.end(), 0xFF);
        const uint64_t first = used_clusters + done;
        for (uint64_t k = 0; k < n; ++k) {
            if (first + k < bitmap_first) continue;
            // Bits [base, base + bits_per_cluster) of the bitmap lie in this cluster; those of free
            // clusters are cleared, the padding past the last cluster stays set.
            const uint64_t base = (first + k - bitmap_first) * bits_per_cluster;
            // With 100000 clusters and free_from = 1053, the first bitmap cluster loses bits 1053
            // to 32767 and the fourth, with base 98304, bits 0 to 1695. A cluster wholly below
            // free_from gives from >= to and stays full.
            const uint64_t from = std::max(base, free_from);
            const uint64_t to = std::min(base + bits_per_cluster, uint64_t(block_count));
            if (from < to) ClearBits(buffer.data() + k * c * 512, from - base, to - base);
        }
        WriteSectors(first * c, n * c, buffer.data());
        progress(written, total_to_write);
    }
}

void NTFSProcessor::WriteRootIndexBlock() {
    const uint32_t bytes = INDEX_BLOCK_SECTORS * 512;
    std::vector<uint8_t> block(bytes, 0);
    uint8_t* b = block.data();
    std::memcpy(b, "INDX", 4);
    put_le16(b + 4, 0x28);
    // One sequence number and one saved word for each of the 8 sectors: 18 bytes from 0x28, which
    // end before the first entry at 64.
    put_le16(b + 6, uint16_t(INDEX_BLOCK_SECTORS + 1));
    // Counted from the node header at 0x18, so 24 + 40 = 64 is where the entries start.
    put_le32(b + 0x18, 40);
    put_le32(b + 0x20, bytes - 24);
    uint32_t at = 64;
    std::vector<uint8_t> stream;
    for (uint32_t n : ROOT_INDEX_ORDER) {
        stream.resize(GetFileNameStream(n, nullptr));
        GetFileNameStream(n, stream.data());
        // An entry is a 16-byte header and the stream padded to 8 bytes: "$MFT" takes 80 + 16 =
        // 96.
        const uint32_t length = uint32_t(stream.size() + 7) / 8 * 8 + 16;
        if (at + length > bytes) throw Error(NTFS_MSG_ROOT_OVERFLOW);
        // System records use their own number as sequence number, except record 0, which uses 1
        // because a sequence number of zero is not valid.
        put_le64(b + at, uint64_t(n) | uint64_t(n ? n : 1) << 48);
        put_le16(b + at + 8, uint16_t(length));
        put_le16(b + at + 10, uint16_t(stream.size()));
        std::memcpy(b + at + 16, stream.data(), stream.size());
        at += length;
    }
    if (at + 16 > bytes) throw Error(NTFS_MSG_ROOT_OVERFLOW);
    put_le16(b + at + 8, 16);
    put_le16(b + at + 0x0C, 2); // the last entry
    at += 16;
    put_le32(b + 0x1C, at - 24);
    // Must come after the last change to the block and before the write, since it replaces the
    // final two bytes of each sector with the sequence number and keeps the originals in the
    // header.
    ApplyUpdateSequence(b);
    WriteSectors(uint64_t(mftmirr_lcn - 7 / block_size - 1) * block_size, INDEX_BLOCK_SECTORS, b);
    progress(written, total_to_write);
}

} // namespace resizer
