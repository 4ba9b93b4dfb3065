// Running fs-driver (its path compiled in as FS_DRIVER) and reading fields of the JSON it prints.
#pragma once

#include <regex>
#include <string>

#include "tests/support/test_support.h"

struct driver_result {
    int status = -1;
    std::string json;
    // A field's value: a string without its quotes, a number, or "null"; "<missing>" when absent.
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
