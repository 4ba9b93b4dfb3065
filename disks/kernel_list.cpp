/*
 * Finds the disk's folder under /sys/block by comparing each folder's "dev" line with the given
 * device number, then turns the start and size of its partition folders from 512-byte units into
 * the disk's own sectors. blockDeviceNumber makes the text that readKernelList matches; for
 * anything but a block device it is empty, and the list then is empty too. A partition with an
 * unusable value is left out alone, and the others are kept.
 */
#include "disks/kernel_list.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "files/sysroot.h"

namespace {

// A /sys number file's value: decimal digits and a newline, nothing else, and no more than fit.
std::optional<uint64_t> sys_number(const std::string& text) {
    std::string digits = text;
    if (!digits.empty() && digits.back() == '\n') digits.pop_back();
    // Nineteen digits always stay below 2^64, so the loop cannot wrap; a twentieth could.
    if (digits.empty() || digits.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    return value;
}

std::string line_of(const std::string& path) {
    const std::string text = read_tree_file(path);
    return text.substr(0, text.find('\n'));
}

} // namespace

std::vector<kernel_listed_partition> readKernelList(const std::string& device_number, uint64_t sectors,
                                                    uint32_t sector_size) {
    std::vector<kernel_listed_partition> out;
    if (device_number.empty() || sectors == 0 || sector_size < 512 || sector_size % 512) return out;
    const uint64_t per = sector_size / 512;
    const std::string root = sysroot_path("/sys/block");
    for (const std::string& disk : tree_folder_names(root)) {
        const std::string folder = root + "/" + disk;
        if (line_of(folder + "/dev") != device_number) continue;
        for (const std::string& sub : tree_folder_names(folder)) {
            // A partition's folder is named after its disk ("sda1", "nvme0n1p1") and has a number.
            if (sub.compare(0, disk.size(), disk) != 0 || sub.size() == disk.size()) continue;
            const std::string at = folder + "/" + sub;
            const std::optional<uint64_t> number = sys_number(read_tree_file(at + "/partition"));
            const std::optional<uint64_t> start = sys_number(read_tree_file(at + "/start"));
            const std::optional<uint64_t> size = sys_number(read_tree_file(at + "/size"));
            if (!number || !start || !size || *size == 0 || *number == 0 || *number > UINT32_MAX) continue;
            const uint64_t first = *start / per;
            if (first >= sectors) continue;
            // The start rounds down and the end rounds up, so partly covered sectors count. With
            // 4096-byte sectors, start 63 and size 100 give first 7, end (163 + 7) / 8 = 21 and
            // count 14. Capping the size first keeps a huge one from wrapping the addition.
            const uint64_t end_units = *start + std::min(*size, sectors * per);
            const uint64_t end = std::min(sectors, (end_units + per - 1) / per);
            out.push_back({first, end - first, uint32_t(*number)});
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return out;
    }
    return out;
}

std::string blockDeviceNumber(int fd) {
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISBLK(st.st_mode)) return {};
    return std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
}
