// Asking dosfstools and mtools about FAT volumes in image files: what fsck.fat -n -v reports, the
// label fatlabel reads, and a random tree copied in through mtools. For the tests that run fs-driver
// (FAT_TREE_SCRIPT names tests/fsengine/make_fat_tree.py).
#pragma once

#include <cstdint>
#include <regex>
#include <sstream>
#include <string>

#include "tests/fsengine/fat_fixture.h"
#include "tests/support/test_support.h"

// What fsck.fat -n -v says of a volume.
struct fsck_report {
    int status = -1;
    std::string output;
    uint64_t bits = 0, cluster_bytes = 0, data_sector = 0, clusters = 0, used = 0, total = 0;
};

inline uint64_t number_after(const std::string& text, const std::string& re) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(re))) return UINT64_MAX;
    return std::stoull(m[1].str());
}

inline fsck_report fsck(const std::string& area) {
    fsck_report r;
    r.output = command_output("fsck.fat -n -v " + shell_quote(area) + " 2>&1", &r.status);
    r.bits = number_after(r.output, R"((\d+) bit entries)");
    r.cluster_bytes = number_after(r.output, R"((\d+) bytes per cluster)");
    r.data_sector = number_after(r.output, R"(Data area starts at byte \d+ \(sector (\d+)\))");
    r.clusters = number_after(r.output, R"((\d+) data clusters)");
    r.used = number_after(r.output, R"((\d+)/\d+ clusters)");
    r.total = number_after(r.output, R"(\d+/(\d+) clusters)");
    return r;
}

inline std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

inline std::string fatlabel(const std::string& area) {
    return trimmed(command_output("LC_ALL=C.UTF-8 fatlabel " + shell_quote(area) + " 2>/dev/null"));
}

struct tree_counts {
    uint64_t files = 0, directories = 0, bytes = 0;
};

// Fills the volume at offset of disk with a random tree; deletes the files named del_* again on the
// volume and in the tree, so the tree is what the volume holds.
inline tree_counts fill(const std::string& disk, uint64_t offset, const std::string& tree, int seed, uint64_t kib) {
    tree_counts c;
    const std::string json = python_output(read_file(FAT_TREE_SCRIPT), shell_quote(tree) + " " +
                                                                          std::to_string(seed) + " " +
                                                                          std::to_string(kib));
    c.files = number_after(json, R"("files": (\d+))");
    c.directories = number_after(json, R"("directories": (\d+))");
    c.bytes = number_after(json, R"("bytes": (\d+))");
    EXPECT_EQ(run_command("cd " + shell_quote(tree) + " && MTOOLS_SKIP_CHECK=1 mcopy -s " +
                          mtools_image(disk, offset) + " * ::/ >/dev/null 2>&1"),
              0);
    std::istringstream deleted(command_output("cd " + shell_quote(tree) + " && find . -name 'del_*'"));
    std::string on_volume, in_tree;
    for (std::string path; std::getline(deleted, path);) {
        path = path.substr(2); // "./"
        on_volume += " " + shell_quote("::/" + path);
        in_tree += " " + shell_quote(tree + "/" + path);
    }
    if (!on_volume.empty()) {
        EXPECT_EQ(mtools("mdel", disk, offset, on_volume), 0);
        EXPECT_EQ(run_command("rm" + in_tree), 0);
    }
    return c;
}
