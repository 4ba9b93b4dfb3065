// fs-driver: runs one of the file-system engine's entry points on an area of an image file or block
// device and prints the outcome as one JSON object. Used by the tests against outside tools.
//
//   fs-driver analyse|check|create|label IMAGE --first S [--count N] [--kind K] [--label L]
//             [--cluster SECTORS]
//   fs-driver resize IMAGE --first S --count N --to-first S2 --to-count N2 [--kind K] [--cluster-size BYTES]
//   fs-driver copy IMAGE --first S --count N --dest IMAGE2 --to-first S2 --to-count N2 [--kind K]
//                  [--cluster-size BYTES]
//
// Without --kind, analyse, check and label probe every file system; create needs it. resize moves
// and/or resizes the file system within the same image or device (the areas may overlap); copy puts
// it into another one; both probe the source, write the kind --kind names (by default the source's)
// and print the destination's record. "kind_name" names the kind as the program's lists do (ext4 for
// an ext2/ext3 kind whose volume uses ext4's features). An NTFS label is
// given as UTF-8 and stored as UTF-16. Exit status: 0 success, 1 the engine reported a failure, 2 bad
// usage or the disk could not be opened, 4 done in part: the file system made (create, resize, copy)
// takes only part of its area, as its kind cannot count more clusters of the size asked for
// ("outside_sectors" says how many sectors of the area lie outside it, "note" says so in words; both
// are 0 and null otherwise; analyse says them too of a FAT16 so capped, with exit status 0). --help
// prints the usage. K is the engine's kind; 0 is none,
// and creating it erases the signatures of whatever the area held.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "disks/disk_u.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"
#include "fsengine/ntfs/ntfs_messages.h"
#include "tests/support/driver_args.h"
#include "tests/support/driver_command_line.h"

using namespace resizer;

namespace {

constexpr driver_usage usage{
    "fs-driver",
    "usage: fs-driver analyse|check IMAGE --first S [--count N] [--kind K]\n"
    "       fs-driver create IMAGE --first S [--count N] --kind K [--label L] [--cluster SECTORS]\n"
    "       fs-driver label IMAGE --first S [--count N] [--kind K] --label L\n"
    "       fs-driver resize IMAGE --first S --count N --to-first S2 --to-count N2 [--kind K] "
    "[--cluster-size BYTES]\n"
    "       fs-driver copy IMAGE --first S --count N --dest IMAGE2 --to-first S2 --to-count N2 "
    "[--kind K] [--cluster-size BYTES]\n"
    "K: 0 none (create erases the signatures: the area's first 68 KiB and last 512 bytes are zeroed),\n"
    "   1 ReiserFS, 2 ext3, 3 ext2, 4 NTFS, 5 FAT12/16, 6 FAT32, 7 Linux swap\n",
    2};

int usage_error(const char* why) {
    std::fprintf(stderr, "fs-driver: %s\n%s", why, usage.text);
    return 2;
}

// A disk that cannot be opened is no wrong command line: one line under the driver's own name says
// which part of the way was refused and why (or what the system said), and no usage follows.
int cannot_open(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "fs-driver: cannot open %s: %s\n", path.c_str(), why.c_str());
    return 2;
}

// Sectors, sizes and kinds in decimal digits alone, as the usage writes them.
bool parse_number(const char* text, uint64_t& value) {
    return driver_decimal(text, value);
}

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// The label as text: UTF-16 for NTFS (non-ASCII units escaped), bytes up to the first NUL otherwise.
std::string label_json(const partition_info& info) {
    std::string text;
    if (IsNtfsKind(info.kind)) {
        std::string out = "\"";
        for (int i = 0; i + 1 < 64; i += 2) {
            const unsigned unit = info.label[i] | (info.label[i + 1] << 8);
            if (!unit) break;
            if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
                out += char(unit);
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unit);
                out += buf;
            }
        }
        return out + "\"";
    }
    text.assign(reinterpret_cast<const char*>(info.label),
                strnlen(reinterpret_cast<const char*>(info.label), 64));
    return json_string(text);
}

// UTF-8 to UTF-16LE into a 64-byte label; false when it needs more than 32 units or is not UTF-8.
bool utf16_label(const std::string& text, uint8_t* out) {
    std::memset(out, 0, 64);
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        uint32_t cp;
        size_t n;
        if (c < 0x80) cp = c, n = 1;
        else if ((c >> 5) == 6) cp = c & 0x1F, n = 2;
        else if ((c >> 4) == 14) cp = c & 0x0F, n = 3;
        else if ((c >> 3) == 30) cp = c & 0x07, n = 4;
        else return false;
        if (i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (text[i + k] & 0x3F);
        i += n;
        uint16_t pieces[2];
        size_t count = 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            pieces[0] = uint16_t(0xD800 | (cp >> 10));
            pieces[1] = uint16_t(0xDC00 | (cp & 0x3FF));
            count = 2;
        } else {
            pieces[0] = uint16_t(cp);
        }
        for (size_t k = 0; k < count; ++k) {
            if (units == 32) return false;
            out[2 * units] = uint8_t(pieces[k]);
            out[2 * units + 1] = uint8_t(pieces[k] >> 8);
            ++units;
        }
    }
    return true;
}

// The hidden-sector base that keeps what the boot sector at first says (0 when it says nothing).
uint32_t hidden_base_of(disk_u& disk, uint64_t first) {
    std::string sector(disk.sectorSize(), '\0');
    uint64_t done = 0;
    if (!disk.io(DISK_READ, first, sector.data(), 1, done)) return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(sector.data());
    if (sector.size() < 512 || b[510] != 0x55 || b[511] != 0xAA) return 0;
    const uint32_t hidden = b[28] | (b[29] << 8) | (b[30] << 16) | (uint32_t(b[31]) << 24);
    return hidden <= first ? uint32_t(first - hidden) : 0;
}

// The kind as the program's lists name it (their English texts): FAT12 and ext4 by their flags.
const char* kind_name(const partition_info& info) {
    static const char* const names[] = {"No file system", "ReiserFS", "ext3", "ext2", "NTFS", "FAT16", "FAT32",
                                        "Linux swap"};
    if (info.kind == FS_KIND_FAT16 && (info.fs_flags & 1)) return "FAT12";
    if (IsExtKind(info.kind) && (info.fs_flags & FS_FLAG_EXT4)) return "ext4";
    return info.kind >= 0 && info.kind < 8 ? names[info.kind] : "Unknown";
}

// Words for a file system that takes only part of its area; empty when it takes all it can.
std::string outside_note(const partition_info& info) {
    if (!info.outside_sectors) return {};
    return std::string("the ") + kind_name(info) + " file system takes " + std::to_string(info.fs_size) +
           " of the area's " + std::to_string(uint64_t(info.fs_size) + info.outside_sectors) +
           " sectors: clusters of " + std::to_string(uint64_t(info.block_size) * info.sector_size) +
           " bytes cannot make it larger, and the other " + std::to_string(info.outside_sectors) +
           " sectors lie outside it";
}

void print_result(const std::string& operation, coded_message m, const partition_info& info, int changed) {
    std::printf("{\"operation\": %s, \"code\": %d, \"message\": %s, \"kind\": %d, \"sector_size\": %u, "
                "\"start\": %" PRIu64 ", \"size\": %" PRIu64 ", \"fs_size\": %u, \"block_size\": %u, "
                "\"block_count\": %u, \"free_blocks\": %u, \"bad_blocks\": %u, \"used_blocks\": %" PRId64
                ", \"file_count\": %u, \"directory_count\": %u, \"data_bytes\": %" PRIu64
                ", \"checked\": %d, \"label\": %s, \"changed\": %d, \"problems\": %u, \"fs_flags\": %u",
                json_string(operation).c_str(), MessageCode(m),
                m ? json_string(MessageText(m)).c_str() : "null", info.kind, info.sector_size, info.start,
                info.size, info.fs_size, info.block_size, info.block_count, info.free_blocks, info.bad_blocks,
                int64_t(info.block_count) - int64_t(info.free_blocks) - int64_t(info.bad_blocks),
                info.file_count, info.directory_count, info.data_bytes, info.checked,
                label_json(info).c_str(), changed, info.problems, info.fs_flags);
    std::string id;
    for (uint8_t byte : info.volume_id) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        id += hex;
    }
    const std::string note = m ? std::string() : outside_note(info);
    std::printf(", \"volume_id\": \"%s\", \"record_count\": %u, \"free_records\": %u, \"journal_size\": %u"
                ", \"minimum_size_sectors\": %u, \"kind_name\": %s, \"outside_sectors\": %u, \"note\": %s}\n",
                id.c_str(), info.record_count, info.free_records, info.journal_size,
                info.minimum_size_sectors, json_string(kind_name(info)).c_str(),
                m ? 0u : info.outside_sectors, note.empty() ? "null" : json_string(note).c_str());
}

} // namespace

int main(int argc, char** argv) {
    const std::string operation = driver_command(usage, argc, argv);
    const bool relocation = operation == "resize" || operation == "copy";
    // Each operation takes the options it uses: one it would pass over is a mistake said.
    const driver_option area[] = {{"--first"}, {"--count"}, {"--kind"}};
    std::vector<driver_option> options(std::begin(area), std::end(area));
    // An empty label blanks the volume's.
    const driver_option label_option{"--label", true, true};
    if (operation == "create")
        options.insert(options.end(), {label_option, {"--cluster"}});
    else if (operation == "label")
        options.push_back(label_option);
    else if (relocation)
        options.insert(options.end(), {{"--to-first"}, {"--to-count"}, {"--cluster-size"}});
    else if (operation != "analyse" && operation != "check")
        driver_refuse(usage, "unknown operation " + operation);
    if (operation == "copy") options.push_back({"--dest"});
    const driver_command_line words(usage, argc, argv, 2, options, {1, 1});
    const std::string path = words.operands()[0];
    auto number = [&](const char* option, uint64_t& value) {
        const char* text = words.value(option);
        if (text && !parse_number(text, value)) words.refuse(std::string("not a number: ") + text);
        return text != nullptr;
    };
    uint64_t first = 0, count = 0, kind = 0, cluster = 0, to_first = 0, to_count = 0, cluster_bytes = 0;
    const bool have_first = number("--first", first);
    const bool have_count = number("--count", count);
    const bool have_kind = number("--kind", kind);
    const bool have_to_first = number("--to-first", to_first);
    const bool have_to_count = number("--to-count", to_count);
    const bool have_cluster = number("--cluster-size", cluster_bytes);
    if (words.has("--cluster") && (!parse_number(words.value("--cluster"), cluster) || cluster > 255))
        words.refuse("--cluster takes 0 to 255 sectors");
    const bool have_label = words.has("--label"), have_dest = words.has("--dest");
    const std::string label = have_label ? words.value("--label") : "";
    const std::string dest_path = have_dest ? words.value("--dest") : "";
    if (!have_first) words.refuse("--first is required");
    if (relocation && (!have_count || !have_to_first || !have_to_count))
        words.refuse(operation + " needs --count, --to-first and --to-count");
    if (operation == "copy" && !have_dest) words.refuse("copy needs --dest");
    if (operation == "create" && !have_kind) words.refuse("create needs --kind");
    if (operation == "label" && !have_label) words.refuse("label needs --label");
    if (label.size() >= 64) words.refuse("label longer than 63 bytes");
    // The kinds the usage lists: any other number would only reach the engine as a mistake.
    if (have_kind && kind > 7) words.refuse("--kind is 0 to 7, not " + std::string(words.value("--kind")));

    std::string why;
    std::unique_ptr<disk_u> disk(disk_u::open(path, &why));
    if (!disk) return cannot_open(path, why);
    if (!have_count) count = first < disk->sectorCount() ? disk->sectorCount() - first : 0;
    disk->begin_io_run();
    std::unique_ptr<disk_u> dest_disk;
    if (operation == "copy") {
        dest_disk.reset(disk_u::open(dest_path, &why));
        if (!dest_disk) return cannot_open(dest_path, why);
        dest_disk->begin_io_run();
    }
    if (have_cluster && (cluster_bytes % disk->sectorSize() != 0 || cluster_bytes / disk->sectorSize() > 255))
        return usage_error("--cluster-size is not a whole number of sectors up to 255");

    RegisterFileSystems();

    partition_info info;
    ClearPartitionInfo(info);
    info.disk = disk.get();
    info.sector_size = disk->sectorSize();
    info.start = first;
    info.size = count;
    info.kind = int32_t(kind);
    info.probe = have_kind ? 0 : 1;

    fs_parameters params;
    ClearFsParameters(params);
    params.kind = int32_t(kind);
    params.cluster_size = uint8_t(cluster);
    if (have_label) {
        params.label_given = 1;
        std::memcpy(params.label, label.data(), label.size());
    }

    coded_message result = nullptr;
    uint8_t changed = 0;
    // The area read must lie on the disk, for every command alike: the engine refuses an area it
    // writes that does not fit (create's), but reads past the end of the one it is given.
    const uint64_t sectors = disk->sectorCount();
    if (operation != "create" && (first >= sectors || count > sectors - first)) {
        print_result(operation, FS_MSG_INVALID_PARTITION_SIZE, info, changed);
        return 1;
    }
    if (operation == "analyse") {
        result = AnalyseFileSystem(info);
    } else if (operation == "check") {
        result = CheckFileSystem(info);
    } else if (operation == "create") {
        if (have_label && IsNtfsKind(params.kind) && !utf16_label(label, params.label))
            result = NTFS_MSG_LABEL_TOO_LONG;
        if (!result) result = CreateFileSystem(info, params);
    } else if (relocation) {
        // The source is always probed; --kind names the kind to write (a conversion), by default the
        // source's own.
        partition_info dst;
        ClearPartitionInfo(dst);
        info.kind = 0;
        info.probe = 1;
        result = AnalyseFileSystem(info);
        if (!result) {
            disk_u* to_disk = dest_disk ? dest_disk.get() : disk.get();
            params.kind = have_kind ? int32_t(kind) : info.kind;
            params.cluster_size = uint8_t(cluster_bytes / disk->sectorSize());
            // The destination area is given exactly: its start must not move to suit the clusters.
            params.keep_start = 1;
            params.hidden_base = hidden_base_of(*disk, first);
            dst.disk = to_disk;
            dst.sector_size = to_disk->sectorSize();
            dst.start = to_first;
            dst.size = to_count;
            dst.kind = params.kind;
            result = ResizeFileSystem(dst, info, params, changed);
            if (!result) info = dst;
        }
    } else {
        result = AnalyseFileSystem(info);
        if (!result && IsNtfsKind(info.kind) && !utf16_label(label, params.label)) result = NTFS_MSG_LABEL_TOO_LONG;
        if (!result) result = SetVolumeLabel(info, params, changed);
    }

    // Only a file system this command laid out can fall short of its area (a label that needs a
    // resize lays the volume out again as it was).
    // An analysis says what a volume capped by its clusters leaves outside it, as its create did.
    const bool lays_out = relocation || operation == "create";
    if (!lays_out && operation != "analyse") info.outside_sectors = 0;
    uint64_t done = 0;
    bool flushed = disk->io(DISK_FLUSH, 0, nullptr, 1, done);
    if (dest_disk && !dest_disk->io(DISK_FLUSH, 0, nullptr, 1, done)) flushed = false;
    print_result(operation, result, info, changed);
    if (!flushed) {
        std::fprintf(stderr, "fs-driver: flushing %s failed\n", path.c_str());
        return 1;
    }
    if (result) return 1;
    // Made, but smaller than its area: no plain success.
    return lays_out && info.outside_sectors ? 4 : 0;
}
