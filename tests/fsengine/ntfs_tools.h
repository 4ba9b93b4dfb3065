// The NTFS tests' view of ntfs-3g and its tools: fs-driver runs with their JSON fields, ntfs-3g mounts
// that are always unmounted, the figures ntfsinfo and ntfsresize print, and the consistency verdict
// of ntfsfix and ntfsresize. The fs-driver runs need FS_DRIVER, defined by the test's build.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <regex>
#include <string>

#include "tests/support/test_mount.h"
#include "tests/support/test_support.h"

#ifdef FS_DRIVER
// One run of fs-driver: its exit status and the fields of the JSON object it printed.
struct ntfs_run {
    int status = -1;
    std::string json;
    std::map<std::string, std::string> fields;
    std::string operator[](const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? "<missing>" : it->second;
    }
    uint64_t number(const std::string& key) const { return std::stoull((*this)[key]); }
};

inline ntfs_run fs_driver(const std::string& arguments) {
    ntfs_run r;
    r.json = command_output(shell_quote(FS_DRIVER) + " " + arguments + " 2>/dev/null", &r.status);
    static const std::regex field("\"([a-z_]+)\": (\"((?:[^\"\\\\]|\\\\.)*)\"|[-0-9]+|null)");
    for (std::sregex_iterator it(r.json.begin(), r.json.end(), field), end; it != end; ++it)
        r.fields[(*it)[1]] = (*it)[3].matched ? (*it)[3].str() : (*it)[2].str();
    return r;
}

inline std::string area_arguments(uint64_t first, uint64_t count) {
    return " --first " + std::to_string(first) + " --count " + std::to_string(count);
}
#endif

// An ntfs-3g mount of an image file of ours, unmounted whatever happens (a failed umount fails the
// test), and let go of by ntfs-3g before the image is read again.
class ntfs_mount : public test_mount {
public:
    ntfs_mount(const std::string& image, const std::string& at, bool read_only)
        : test_mount(std::string("ntfs-3g ") + (read_only ? "-o ro " : "") + shell_quote(image), image, at) {}
};

inline const char SUMS[] = R"(
import hashlib, os, sys
root = sys.argv[1]
for d, dirs, files in sorted(os.walk(root)):
    dirs.sort()
    for name in sorted(files):
        path = os.path.join(d, name)
        with open(path, 'rb') as fh:
            print(os.path.relpath(path, root), hashlib.md5(fh.read()).hexdigest())
)";

// The checksum of every file of the volume in image, read through a read-only mount.
inline std::string file_sums(const std::string& image, const std::string& work) {
    ntfs_mount m(image, work + "/ro", true);
    if (!m.mounted()) return "<mount failed>";
    return python_output(SUMS, shell_quote(work + "/ro"));
}

inline std::string tool(const std::string& command, int* status = nullptr) {
    return command_output(command + " 2>&1", status);
}

// A field of ntfsinfo -m, as a number.
inline uint64_t ntfsinfo_number(const std::string& image, const std::string& name) {
    const std::string out = tool("ntfsinfo -m " + shell_quote(image));
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(name + ":\\s*([0-9]+)"))) return UINT64_MAX;
    return std::stoull(m[1]);
}

// The smallest size ntfsresize offers, in bytes.
inline uint64_t ntfsresize_minimum(const std::string& image) {
    const std::string out = tool("ntfsresize -i -f " + shell_quote(image));
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("resize at ([0-9]+) bytes"))) return 0;
    return std::stoull(m[1]);
}

// ntfsfix and ntfsresize accept the volume: no error, the mirror and the backup boot sector agree.
inline void expect_consistent(const std::string& image, const std::string& what) {
    int status = -1;
    const std::string fix = tool("ntfsfix -n " + shell_quote(image), &status);
    EXPECT_EQ(status, 0) << what << "\n" << fix;
    EXPECT_EQ(fix.find("BAD"), std::string::npos) << what << "\n" << fix;
    EXPECT_EQ(fix.find("does not match"), std::string::npos) << what << "\n" << fix;
    const std::string info = tool("ntfsresize -i -f " + shell_quote(image), &status);
    // A volume without free clusters cannot shrink further; ntfsresize says so after its checks.
    const bool full = info.find("ERROR: Volume is full") != std::string::npos;
    EXPECT_TRUE(status == 0 || full) << what << "\n" << info;
    EXPECT_TRUE(info.find("ERROR") == std::string::npos || full) << what << "\n" << info;
    EXPECT_NE(info.find("Accounting clusters"), std::string::npos) << what << "\n" << info;
}

#define SKIP_UNLESS_NTFS_TOOLS()                                                                             \
    do {                                                                                                     \
        SKIP_UNLESS_TOOL("mkntfs");                                                                          \
        SKIP_UNLESS_TOOL("ntfs-3g");                                                                         \
        SKIP_UNLESS_TOOL("ntfsfix");                                                                         \
        SKIP_UNLESS_TOOL("ntfsresize");                                                                      \
        SKIP_UNLESS_TOOL("ntfsinfo");                                                                        \
        SKIP_UNLESS_TOOL("ntfslabel");                                                                       \
        if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "needs /dev/fuse for ntfs-3g";            \
    } while (0)
