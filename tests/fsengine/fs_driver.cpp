// fs-driver: runs one of the file-system engine's entry points on an area of an image file or block
// device and prints the outcome as one JSON object. Used by the tests against outside tools.
//
//   fs-driver analyse|check|create|label IMAGE --first S [--count N] [--kind K] [--label L]
//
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
                         "[--label L]\n");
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
                ", \"checked\": %d, \"label\": %s, \"changed\": %d, \"problems\": %u, \"fs_flags\": %u}\n",
                json_string(operation).c_str(), MessageCode(m),
                m ? json_string(MessageText(m)).c_str() : "null", info.kind, info.sector_size, info.start,
                info.size, info.fs_size, info.block_size, info.block_count, info.free_blocks, info.bad_blocks,
                int64_t(info.block_count) - int64_t(info.free_blocks) - int64_t(info.bad_blocks),
                info.file_count, info.directory_count, info.data_bytes, info.checked,
                label_json(info).c_str(), changed, info.problems, info.fs_flags);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage("missing operation or image");
    const std::string operation = argv[1];
    const std::string path = argv[2];
    uint64_t first = 0, count = 0, kind = 0;
    bool have_first = false, have_count = false, have_kind = false, have_label = false;
    std::string label;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return usage(("missing value for " + option).c_str());
        const char* value = argv[++i];
        if (option == "--first")
            have_first = parse_number(value, first);
        else if (option == "--count")
            have_count = parse_number(value, count);
        else if (option == "--kind")
            have_kind = parse_number(value, kind);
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
    if (operation != "analyse" && operation != "check" && operation != "create" && operation != "label")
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
