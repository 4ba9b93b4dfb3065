// Running the da-driver test driver (built beside the test executables) on a WIPER_SYSROOT tree.
#pragma once

#include <sstream>
#include <string>

#include "files/process.h"
#include "tests/support/test_support.h"

inline std::string da_driver_path() {
    std::string self = executable_path();
    return self.substr(0, self.rfind('/')) + "/da-driver";
}

// What `da-driver ARGUMENTS` prints with WIPER_SYSROOT set to root.
inline std::string run_da_driver(const std::string& root, const std::string& arguments, int* status = nullptr) {
    return command_output("WIPER_SYSROOT=" + shell_quote(root) + " " + shell_quote(da_driver_path()) + " " +
                              arguments,
                          status);
}

// Only the disk lines of a listing (those that name a device path), in order.
inline std::string disk_lines(const std::string& listing) {
    std::istringstream in(listing);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("\"path\":") != std::string::npos) out += line + "\n";
    return out;
}
