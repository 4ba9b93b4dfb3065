#include "disks/device_users.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <linux/loop.h>
#include <map>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "files/formatting.h"
#include "files/regular_input.h"
#include "files/sysroot.h"

namespace {

// The catalogue's phrases of a use.
enum : int {
    USE_HELD_BY = 1709,
    USE_MOUNTED_AT = 1710,
    USE_BTRFS_MEMBER = 1711,
    USE_SWAP = 1712,
    USE_LOOP_USES = 1713,
    USE_LOOP_USES_FILE = 1714,
    USE_SAME_FILE = 1715,
    USE_THE_DISK = 1716,
    USES_UNKNOWN = 2180,
    MOUNT_LIST_UNREAD = 2181,
    SWAP_LIST_UNREAD = 2182,
};

// Phrase `number` with the texts in its placeholders, in order.
std::string phrase(int number, std::initializer_list<std::string> texts) {
    std::vector<icu::Formattable> args;
    for (const std::string& text : texts)
        args.emplace_back(icu::UnicodeString::fromUTF8(text));
    return catalogue_utf8(number, args.data(), int32_t(args.size()));
}

// Every path read below lies in the tree (sysroot_path): read through its walk.
std::string read_small(const std::string& path) {
    return read_tree_file(path);
}

// The kernel's lists of mounts and swap areas, read whole. One that is there and cannot be read
// (refused by the walk, a FIFO, an error) leaves the uses unknown: false, with why. So does the
// machine's own list missing (no /proc); in a test's tree a list left out means nothing of its kind.
bool read_use_list(const char* path, std::string& text, std::string& why) {
    const std::string place = sysroot_path(path);
    if (read_trusted_input(place, TREE_FILE_LIMIT, text, &why)) return true;
    text.clear();
    return (errno == ENOENT || errno == ENOTDIR) && place != path;
}

constexpr const char* MOUNT_LIST = "/proc/self/mountinfo";
constexpr const char* SWAP_LIST = "/proc/swaps";

std::vector<std::string> entries_of(const std::string& directory) {
    return tree_folder_names(directory);
}

std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The kernel writes a space in a path as \040 (and a few others so) in mountinfo and swaps.
std::string unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + long(i) + 1, field.begin() + long(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The disk or one of its partitions as the kernel names it.
struct block_node {
    std::string name;
    std::string sys;    // its directory under /sys/block
    std::string number; // "MAJOR:MINOR"
};

std::string number_of(dev_t device) {
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// The device and its partitions: the /sys/block entry whose dev file names the device (or whose
// partition's does: then that partition alone).
std::vector<block_node> nodes_of(dev_t device) {
    const std::string wanted = number_of(device);
    const std::string root = sysroot_path("/sys/block");
    for (const std::string& disk : entries_of(root)) {
        const std::string sys = root + "/" + disk;
        std::vector<block_node> parts;
        for (const std::string& sub : entries_of(sys)) {
            if (sub.compare(0, disk.size(), disk) != 0) continue;
            const std::string number = first_line(read_small(sys + "/" + sub + "/dev"));
            if (number.empty()) continue;
            if (number == wanted) return {{sub, sys + "/" + sub, number}};
            parts.push_back({sub, sys + "/" + sub, number});
        }
        if (first_line(read_small(sys + "/dev")) != wanted) continue;
        parts.insert(parts.begin(), {disk, sys, wanted});
        return parts;
    }
    return {};
}

const block_node* node_numbered(const std::vector<block_node>& nodes, const std::string& number) {
    for (const block_node& n : nodes)
        if (n.number == number) return &n;
    return nullptr;
}

const block_node* node_named_path(const std::vector<block_node>& nodes, const std::string& path) {
    for (const block_node& n : nodes)
        if (path == "/dev/" + n.name) return &n;
    return nullptr;
}

// What a loop device's driver says of its backing file: the file's device (st_dev), inode and, for a
// device node, the device it stands for. Asked through the device's node under the root; false where
// that node cannot be opened or asked (a made-up tree has none).
struct loop_backing {
    std::string device, inode, rdev; // "MAJOR:MINOR", decimal, "MAJOR:MINOR"
};
bool ask_loop_device(const std::string& name, loop_backing& out) {
    const int fd = open_tree_node(sysroot_path("/dev/" + name), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    loop_info64 info{};
    const bool ok = ::ioctl(fd, LOOP_GET_STATUS64, &info) == 0;
    ::close(fd);
    if (!ok) return false;
    out.device = number_of(dev_t(info.lo_device));
    out.inode = std::to_string(info.lo_inode);
    out.rdev = number_of(dev_t(info.lo_rdevice));
    return true;
}

// A loop device's backing file as "MAJOR:MINOR INODE": the driver's answer, or else the file the
// kernel names, looked at; empty when neither can be had.
std::string backing_identity(const std::string& loop) {
    loop_backing asked;
    if (ask_loop_device(loop, asked)) return asked.device + " " + asked.inode;
    std::string backing = first_line(read_small(sysroot_path("/sys/block/" + loop + "/loop/backing_file")));
    struct stat s;
    if (backing.empty() || ::stat(backing.c_str(), &s) != 0) return {};
    return number_of(s.st_dev) + " " + std::to_string(s.st_ino);
}

// The devices of every mounted btrfs, which may be several: the kernel lists each under
// /sys/fs/btrfs/UUID/devices by name, its dev file giving the number.
struct btrfs_member {
    std::string name, number;
};
std::vector<std::vector<btrfs_member>> btrfs_file_systems() {
    std::vector<std::vector<btrfs_member>> systems;
    const std::string root = sysroot_path("/sys/fs/btrfs");
    for (const std::string& uuid : entries_of(root)) {
        std::vector<btrfs_member> members;
        for (const std::string& name : entries_of(root + "/" + uuid + "/devices"))
            members.push_back(
                {name, first_line(read_small(root + "/" + uuid + "/devices/" + name + "/dev"))});
        if (!members.empty()) systems.push_back(std::move(members));
    }
    return systems;
}

std::vector<std::string> users_of(const struct stat& device, bool through_same_file);

// A loop device over the same file as the disk (a loop device itself) reaches the same bytes: what
// uses that one uses the disk.
void add_loops_over_the_same_file(const block_node& disk, std::vector<std::string>& uses) {
    const std::string identity = backing_identity(disk.name);
    if (identity.empty()) return;
    const std::string sys_block = sysroot_path("/sys/block");
    for (const std::string& loop : entries_of(sys_block)) {
        if (loop == disk.name || loop.compare(0, 4, "loop") != 0 || backing_identity(loop) != identity)
            continue;
        unsigned major_number = 0, minor_number = 0;
        if (std::sscanf(first_line(read_small(sys_block + "/" + loop + "/dev")).c_str(), "%u:%u",
                        &major_number, &minor_number) != 2)
            continue;
        struct stat other {};
        other.st_mode = S_IFBLK;
        other.st_rdev = makedev(major_number, minor_number);
        std::string text;
        for (const std::string& use : users_of(other, false))
            text += (text.empty() ? "" : "; ") + use;
        if (!text.empty())
            uses.push_back(phrase(USE_SAME_FILE, {disk.name, loop, text}));
    }
}

std::vector<std::string> users_of(const struct stat& device, bool through_same_file) {
    std::vector<std::string> uses;
    const bool block = S_ISBLK(device.st_mode);
    const std::vector<block_node> nodes = block ? nodes_of(device.st_rdev) : std::vector<block_node>{};
    auto same_file = [&](const struct stat& s) {
        return !block && S_ISREG(s.st_mode) && s.st_dev == device.st_dev && s.st_ino == device.st_ino;
    };
    // Which of ours a path names: a node's phrase, "the disk" for an image file itself, or nothing.
    auto named = [&](const std::string& file, std::string& who) {
        if (const block_node* n = node_named_path(nodes, file)) {
            who = n->name;
            return true;
        }
        struct stat s;
        if (::stat(file.c_str(), &s) != 0) return false;
        if (block && S_ISBLK(s.st_mode)) {
            if (const block_node* n = node_numbered(nodes, number_of(s.st_rdev))) {
                who = n->name;
                return true;
            }
        }
        if (same_file(s)) {
            who = catalogue_utf8(USE_THE_DISK);
            return true;
        }
        return false;
    };

    for (const block_node& n : nodes)
        for (const std::string& holder : entries_of(n.sys + "/holders"))
            uses.push_back(phrase(USE_HELD_BY, {n.name, holder}));

    // The file systems that live on our nodes, by the device number their files carry: a node's own,
    // or the anonymous 0:N of a file system such as btrfs, known by its mount's source device.
    std::map<std::string, std::string> file_systems; // number -> the node's name
    for (const block_node& n : nodes)
        file_systems[n.number] = n.name;
    // A btrfs of several devices is mounted from one of them, and its mount names only that one: the
    // kernel's list of its devices tells which of ours belong to it. Each member of such a file system,
    // with the name of our node in it and the names of all its members.
    struct btrfs_share {
        btrfs_member member;
        std::string ours, all;
    };
    std::vector<btrfs_share> btrfs_members;
    if (block)
        for (const std::vector<btrfs_member>& members : btrfs_file_systems()) {
            const block_node* ours = nullptr;
            std::string all;
            for (const btrfs_member& m : members) {
                if (!ours) ours = node_numbered(nodes, m.number);
                all += (all.empty() ? "" : ", ") + m.name;
            }
            if (ours)
                for (const btrfs_member& m : members)
                    btrfs_members.push_back({m, ours->name, all});
        }
    // Our node in the same btrfs as the device the source names: the phrase names the device the
    // mount goes through and every member, as the mount itself names only the one.
    auto in_btrfs_with = [&](const std::string& source, const std::string& point, std::string& who,
                             std::string& use) {
        struct stat s;
        const bool known = !btrfs_members.empty() && ::stat(source.c_str(), &s) == 0 && S_ISBLK(s.st_mode);
        for (const btrfs_share& share : btrfs_members)
            if (source == "/dev/" + share.member.name || (known && share.member.number == number_of(s.st_rdev))) {
                who = share.ours;
                use = phrase(USE_BTRFS_MEMBER, {who, point, share.member.name, share.all});
                return true;
            }
        return false;
    };
    std::string list, why;
    read_use_list(MOUNT_LIST, list, why);
    std::istringstream mounts(list);
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, number, root, point;
        if (!(fields >> id >> parent >> number >> root >> point)) continue;
        std::string who, use;
        if (const block_node* n = node_numbered(nodes, number)) {
            who = n->name;
        } else {
            // After the optional fields: "-", the file system's type and its source.
            std::string field, type, source;
            while (fields >> field && field != "-") {
            }
            if (field != "-" || !(fields >> type >> source)) continue;
            source = unescape(source);
            if (source.compare(0, 1, "/") != 0 ||
                !(named(source, who) || in_btrfs_with(source, unescape(point), who, use)))
                continue;
            file_systems[number] = who;
        }
        uses.push_back(use.empty() ? phrase(USE_MOUNTED_AT, {who, unescape(point)}) : use);
    }

    read_use_list(SWAP_LIST, list, why);
    std::istringstream swaps(list);
    std::string line;
    std::getline(swaps, line); // the heading
    while (std::getline(swaps, line)) {
        std::istringstream fields(line);
        std::string file;
        std::string who;
        if (fields >> file && named(unescape(file), who)) uses.push_back(phrase(USE_SWAP, {who}));
    }

    const std::string sys_block = sysroot_path("/sys/block");
    for (const std::string& loop : entries_of(sys_block)) {
        if (loop.compare(0, 4, "loop") != 0) continue;
        std::string backing = first_line(read_small(sys_block + "/" + loop + "/loop/backing_file"));
        if (backing.empty()) continue;
        const std::string deleted = " (deleted)";
        if (backing.size() > deleted.size() &&
            backing.compare(backing.size() - deleted.size(), deleted.size(), deleted) == 0)
            backing.resize(backing.size() - deleted.size());
        // The driver's own answer first: the path it shows may name nothing any more (a file
        // system unmounted lazily while the loop device keeps it alive shows the path within it).
        loop_backing asked;
        if (ask_loop_device(loop, asked)) {
            if (const block_node* n = block ? node_numbered(nodes, asked.rdev) : nullptr) {
                uses.push_back(phrase(USE_LOOP_USES, {loop, n->name}));
            } else if (!block && asked.device == number_of(device.st_dev) &&
                       asked.inode == std::to_string(device.st_ino)) {
                uses.push_back(phrase(USE_LOOP_USES, {loop, catalogue_utf8(USE_THE_DISK)}));
            } else if (auto fs = file_systems.find(asked.device); block && fs != file_systems.end()) {
                uses.push_back(phrase(USE_LOOP_USES_FILE, {loop, backing, fs->second}));
            }
            continue;
        }
        std::string who;
        if (named(backing, who)) {
            uses.push_back(phrase(USE_LOOP_USES, {loop, who}));
            continue;
        }
        // A backing file that lies in a file system of the disk.
        struct stat s;
        if (block && ::stat(backing.c_str(), &s) == 0)
            if (auto fs = file_systems.find(number_of(s.st_dev)); fs != file_systems.end())
                uses.push_back(phrase(USE_LOOP_USES_FILE, {loop, backing, fs->second}));
    }
    // The whole disk is a loop device: another one over its file, which this disk's own lists do not
    // show, may be mounted or held.
    if (through_same_file && !nodes.empty() && nodes.front().number == number_of(device.st_rdev) &&
        !read_small(nodes.front().sys + "/loop/backing_file").empty())
        add_loops_over_the_same_file(nodes.front(), uses);
    return uses;
}

} // namespace

std::vector<std::string> deviceUsers(const struct stat& device) {
    return users_of(device, true);
}

std::string deviceUsesUnknownText() {
    std::string text, why;
    if (!read_use_list(MOUNT_LIST, text, why))
        return catalogue_utf8(USES_UNKNOWN, phrase(MOUNT_LIST_UNREAD, {sysroot_path(MOUNT_LIST), why}));
    if (!read_use_list(SWAP_LIST, text, why))
        return catalogue_utf8(USES_UNKNOWN, phrase(SWAP_LIST_UNREAD, {sysroot_path(SWAP_LIST), why}));
    return {};
}

std::string deviceUsersText(const struct stat& device) {
    std::string text;
    for (const std::string& use : deviceUsers(device)) {
        if (!text.empty()) text += "; ";
        text += use;
    }
    return text;
}
