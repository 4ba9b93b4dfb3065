/*
 * Lists the kernel's block devices, tells disks from partitions, and finds a partition's disk and
 * start. Names come from /proc/partitions; one with a folder is judged by its last component, a
 * plain one by its sysfs entry. The drive scan takes the list first, then asks for parent and
 * start of the plain partition names. Nothing is cached, so each call reads the system afresh.
 */
#include "files/mounter/kernel_partitions.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "files/sysroot.h"

namespace {

std::string sysfs_entry(const std::string& name) {
    return sysroot_path("/sys/class/block/" + name);
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// True for a partition, false for a whole disk, nothing when neither can be shown.
std::optional<bool> decide(const std::string& name) {
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
        std::string leaf = name.substr(slash + 1);
        if (leaf.rfind("part", 0) == 0) return true;
        if (leaf == "disc") return false;
        return std::nullopt;
    }
    // Either would name an existing sysfs folder and so pass for a disk.
    if (name == "." || name == "..") return std::nullopt;
    if (exists(sysfs_entry(name) + "/partition")) return true;
    if (exists(sysfs_entry(name))) return false;
    return std::nullopt;
}

} // namespace

std::vector<std::string> partition_list_names(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first) {
            first = false;
            continue;
        }
        if (line.size() > 255) line.resize(255);
        // Skips the number columns: "8 1 1024 sda1" leaves "sda1". A blank line yields no name.
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || (line[i] >= '0' && line[i] <= '9'))) ++i;
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\n') ++end;
        if (end > i) names.push_back(line.substr(i, end - i));
    }
    return names;
}

std::vector<kernel_block_device> read_kernel_block_devices() {
    std::vector<kernel_block_device> devices;
    for (const std::string& name : partition_list_names(read_tree_file(sysroot_path("/proc/partitions")))) {
        // Names become device paths: nothing that climbs out of the device directory.
        if (name.find("..") != std::string::npos) continue;
        // Tests whether there is an answer, not its value: whole disks (false) are listed too,
        // undecided names are dropped.
        if (auto partition = decide(name)) devices.push_back({name, *partition});
    }
    return devices;
}

std::string partition_parent(const std::string& name) {
    char resolved[PATH_MAX];
    if (!realpath(sysfs_entry(name).c_str(), resolved)) return {};
    std::string path(resolved);
    size_t leaf = path.rfind('/');
    if (leaf == std::string::npos || leaf == 0) return {};
    // The folder above the resolved entry: ".../block/sda/sda1" gives "sda". The check for 0 above
    // keeps leaf - 1 from wrapping.
    size_t parent = path.rfind('/', leaf - 1);
    if (parent == std::string::npos) return {};
    return path.substr(parent + 1, leaf - parent - 1);
}

std::optional<uint64_t> partition_start(const std::string& name) {
    std::istringstream in(read_tree_file(sysfs_entry(name) + "/start"));
    std::string word;
    if (!(in >> word)) return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number that fits: "2048x" or an overflow gives nothing, not a
    // partial value.
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}
