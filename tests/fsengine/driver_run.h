// Running fs-driver (FS_DRIVER, defined by the test's build) on image files, and placing and taking
// file-system areas in and out of a larger disk image whose other bytes must stay as they were.
#pragma once

#include <cstdint>
#include <regex>
#include <string>

#include "tests/support/image_area.h"
#include "tests/support/test_support.h"

inline constexpr uint64_t MiB = 1024 * 1024;

struct driver_result {
    int status = -1;
    std::string json;
    std::string field(const std::string& key) const {
        std::smatch m;
        const std::regex re("\"" + key + "\": (\"([^\"]*)\"|[-0-9]+|null)");
        if (!std::regex_search(json, m, re)) return "<missing>";
        return m[2].matched ? m[2].str() : m[1].str();
    }
};

inline driver_result run_driver(const std::string& arguments) {
    driver_result r;
    r.json = command_output(shell_quote(FS_DRIVER) + " " + arguments + " 2>/dev/null", &r.status);
    return r;
}

// Bytes that differ from every fixture's, so a write outside the area would show.
inline std::string pattern(uint64_t size) {
    std::string s(size, '\0');
    for (uint64_t i = 0; i < size; ++i)
        s[i] = char(0x5A ^ (i * 131 >> 7));
    return s;
}

// Puts the file at path into image at byte offset, leaving the rest of the image as it was.
inline void place(const std::string& image, uint64_t offset, const std::string& path) {
    ASSERT_TRUE(put_area(image, offset, path));
}

inline std::string extract(const std::string& image, uint64_t offset, uint64_t size, const std::string& to) {
    EXPECT_TRUE(take_area(image, offset, size, to));
    return to;
}
