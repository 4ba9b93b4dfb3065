// fs-driver: runs one of the file-system engine's entry points on an area of an image file or block
// device and prints the outcome as one JSON object. Used by the tests against outside tools.
//
//   fs-driver analyse|check|create|label IMAGE --first S [--count N] [--kind K] [--label L]
//             [--cluster SECTORS]
//   fs-driver resize IMAGE --first S --count N --to-first S2 --to-count N2 [--kind K]
//             [--cluster-size BYTES]
//   fs-driver copy IMAGE --first S --count N --dest IMAGE2 --to-first S2 --to-count N2 [--kind K]
//             [--cluster-size BYTES]
//
// resize moves and/or resizes the file system within the same image (the areas may overlap), copy
// writes it to another image; both print the destination's record. --kind there is the kind to
// write (default: the source's).
// Without --kind, analyse, check and label probe every file system; create needs it. Exit status:
// 0 success, 1 the engine reported a failure, 2 bad usage or the disk could not be opened.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "disks/disk_u.h"
#include "fsengine/generic/factory.h"
#include "fsengine/generic/iface.h"

using namespace resizer;

namespace {

int usage(const char* why) {
    std::fprintf(stderr, "fs-driver: %s\n", why);
    std::fprintf(stderr, "usage: fs-driver analyse|check|create|label IMAGE --first S [--count N] [--kind K] "
                         "[--label L] [--cluster SECTORS]\n"
                         "       fs-driver resize IMAGE --first S --count N --to-first S2 --to-count N2 [--kind K] "
                         "[--cluster-size BYTES]\n"
                         "       fs-driver copy IMAGE --first S --count N --dest IMAGE2 --to-first S2 --to-count N2 "
                         "[--kind K] [--cluster-size BYTES]\n");
    return 2;
}

bool parse_number(const char* text, uint64_t& value) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (errno || !end || *end || *text == '-') return false;
    value = v;
    return true;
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

void print_result(const std::string& operation, coded_message m, const partition_info& info, int changed) {
    std::printf("{\"operation\": %s, \"code\": %d, \"message\": %s, \"kind\": %d, \"sector_size\": %u, "
                "\"start\": %" PRIu64 ", \"size\": %" PRIu64 ", \"fs_size\": %u, \"block_size\": %u, "
                "\"block_count\": %u, \"free_blocks\": %u, \"bad_blocks\": %u, \"used_blocks\": %" PRId64
                ", \"file_count\": %u, \"directory_count\": %u, \"data_bytes\": %" PRIu64
                ", \"checked\": %d, \"label\": %s, \"changed\": %d",
                json_string(operation).c_str(), MessageCode(m),
                m ? json_string(MessageText(m)).c_str() : "null", info.kind, info.sector_size, info.start,
                info.size, info.fs_size, info.block_size, info.block_count, info.free_blocks, info.bad_blocks,
                int64_t(info.block_count) - int64_t(info.free_blocks) - int64_t(info.bad_blocks),
                info.file_count, info.directory_count, info.data_bytes, info.checked,
                label_json(info).c_str(), changed);
    std::string id;
    for (uint8_t byte : info.volume_id) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        id += hex;
    }
    std::printf(", \"volume_id\": \"%s\", \"record_count\": %u, \"free_records\": %u, \"journal_size\": %u"
                ", \"minimum_size_sectors\": %u}\n",
                id.c_str(), info.record_count, info.free_records, info.journal_size, info.minimum_size_sectors);
}

// The relocation options of resize and copy.
struct relocation_options {
    uint64_t to_first = 0, to_count = 0, cluster_bytes = 0;
    bool have_to_first = false, have_to_count = false;
    std::string dest;
};

// Reads one relocation option at argv[i] (its value at i + 1); false when it is none of them.
bool relocation_option(const std::string& option, const char* value, relocation_options& r, bool& valid) {
    if (option == "--to-first")
        valid = r.have_to_first = parse_number(value, r.to_first);
    else if (option == "--to-count")
        valid = r.have_to_count = parse_number(value, r.to_count);
    else if (option == "--cluster-size")
        valid = parse_number(value, r.cluster_bytes);
    else if (option == "--dest")
        valid = true, r.dest = value;
    else
        return false;
    return true;
}

// resize and copy: the source is found by analysis, laid out at the new place and copied there.
int run_relocation(const std::string& operation, disk_u& disk, uint64_t first, uint64_t count, bool have_count,
                   bool have_kind, uint64_t kind, const relocation_options& r) {
    if (!have_count || !r.have_to_first || !r.have_to_count)
        return usage((operation + " needs --count, --to-first and --to-count").c_str());
    std::unique_ptr<disk_u> dest_disk;
    disk_u* target = &disk;
    if (operation == "copy") {
        if (r.dest.empty()) return usage("copy needs --dest");
        dest_disk.reset(disk_u::open(r.dest));
        if (!dest_disk) return usage(("cannot open " + r.dest).c_str());
        dest_disk->begin_io_run();
        target = dest_disk.get();
    } else if (!r.dest.empty()) {
        return usage("resize takes no --dest");
    }
    if (r.cluster_bytes % disk.sectorSize() || r.cluster_bytes / disk.sectorSize() > 255)
        return usage("--cluster-size must be a multiple of the sector size, at most 255 sectors");

    partition_info src;
    ClearPartitionInfo(src);
    src.disk = &disk;
    src.sector_size = disk.sectorSize();
    src.start = first;
    src.size = count;
    src.probe = 1;
    partition_info dst;
    ClearPartitionInfo(dst);
    dst.disk = target;
    dst.sector_size = target->sectorSize();
    dst.start = r.to_first;
    dst.size = r.to_count;

    uint8_t changed = 0;
    coded_message result = AnalyseFileSystem(src);
    if (!result) {
        fs_parameters params;
        ClearFsParameters(params);
        params.kind = have_kind ? int32_t(kind) : src.kind;
        params.cluster_size = uint8_t(r.cluster_bytes / disk.sectorSize());
        dst.kind = params.kind;
        result = ResizeFileSystem(dst, src, params, changed);
    }
    bool flushed = true;
    for (disk_u* d : {&disk, target}) {
        uint64_t done = 0;
        flushed = d->io(DISK_FLUSH, 0, nullptr, 1, done) && flushed;
    }
    print_result(operation, result, dst, changed);
    if (!flushed) {
        std::fprintf(stderr, "fs-driver: flushing failed\n");
        return 1;
    }
    return result ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage("missing operation or image");
    const std::string operation = argv[1];
    const std::string path = argv[2];
    uint64_t first = 0, count = 0, kind = 0, cluster = 0;
    bool have_first = false, have_count = false, have_kind = false, have_label = false;
    std::string label;
    relocation_options relocation;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return usage(("missing value for " + option).c_str());
        const char* value = argv[++i];
        bool valid = false;
        if (relocation_option(option, value, relocation, valid)) {
            if (!valid) return usage(("not a number: " + std::string(value)).c_str());
        } else if (option == "--first")
            have_first = parse_number(value, first);
        else if (option == "--count")
            have_count = parse_number(value, count);
        else if (option == "--kind")
            have_kind = parse_number(value, kind);
        else if (option == "--cluster") {
            if (!parse_number(value, cluster) || cluster > 255) return usage("--cluster takes 0 to 255 sectors");
        }
        else if (option == "--label") {
            have_label = true;
            label = value;
        } else
            return usage(("unknown option " + option).c_str());
        if ((option == "--first" && !have_first) || (option == "--count" && !have_count) ||
            (option == "--kind" && !have_kind))
            return usage(("not a number: " + std::string(value)).c_str());
    }
    if (!have_first) return usage("--first is required");
    const bool relocating = operation == "resize" || operation == "copy";
    if (operation != "analyse" && operation != "check" && operation != "create" && operation != "label" &&
        !relocating)
        return usage(("unknown operation " + operation).c_str());
    if (operation == "create" && !have_kind) return usage("create needs --kind");
    if (operation == "label" && !have_label) return usage("label needs --label");
    if (label.size() >= 64) return usage("label longer than 63 bytes");
    if (kind > 0x7FFFFFFF) return usage("kind out of range");

    std::unique_ptr<disk_u> disk(disk_u::open(path));
    if (!disk) return usage(("cannot open " + path).c_str());
    if (!have_count) count = first < disk->sectorCount() ? disk->sectorCount() - first : 0;
    disk->begin_io_run();

    RegisterFileSystems();
    if (relocating) return run_relocation(operation, *disk, first, count, have_count, have_kind, kind, relocation);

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
    if (operation == "analyse") {
        result = AnalyseFileSystem(info);
    } else if (operation == "check") {
        result = CheckFileSystem(info);
    } else if (operation == "create") {
        result = CreateFileSystem(info, params);
    } else {
        result = AnalyseFileSystem(info);
        if (!result) result = SetVolumeLabel(info, params, changed);
    }

    uint64_t done = 0;
    const bool flushed = disk->io(DISK_FLUSH, 0, nullptr, 1, done);
    print_result(operation, result, info, changed);
    if (!flushed) {
        std::fprintf(stderr, "fs-driver: flushing %s failed\n", path.c_str());
        return 1;
    }
    return result ? 1 : 0;
}
