// Running the da-driver test driver (built beside the test executables) on a WIPER_SYSROOT tree.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files/process.h"
#include "tests/support/test_support.h"

inline std::string da_driver_path() {
    std::string self = executable_path();
    return self.substr(0, self.rfind('/')) + "/da-driver";
}

// The failing-sync double built beside the test programs (tests/disks/failing_sync_shim.cpp).
inline std::string sync_shim_path() {
    const std::string self = executable_path();
    return self.substr(0, self.rfind('/')) + "/libfailing_sync_shim.so";
}

// What `da-driver ARGUMENTS` prints with WIPER_SYSROOT set to root.
inline std::string run_da_driver(const std::string& root, const std::string& arguments,
                                 int* status = nullptr) {
    return command_output(
        "WIPER_SYSROOT=" + shell_quote(root) + " " + shell_quote(da_driver_path()) + " " + arguments, status);
}

// `da-driver ARGUMENTS` over root with the failing-sync double in front of the C library and the
// environment words given (WIPER_TEST_SYNC_FAIL=N-, WIPER_TEST_SYNC_COUNT=FILE ...).
inline std::string run_da_driver_with_sync_shim(const std::string& root, const std::string& environment,
                                                const std::string& arguments, int* status = nullptr) {
    // The double is no sanitizer runtime: a sanitized driver is told not to insist on coming first.
    return command_output(
        "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + shell_quote(sync_shim_path()) + " " +
            environment + " WIPER_SYSROOT=" + shell_quote(root) + " " + shell_quote(da_driver_path()) + " " +
            arguments,
        status);
}

// How many syncs a run with WIPER_TEST_SYNC_COUNT=FILE made: the double writes a line for each.
inline int counted_syncs(const std::string& file) {
    const std::string counted = read_file(file);
    return int(std::count(counted.begin(), counted.end(), '\n'));
}

// Lays out a WIPER_SYSROOT tree under root with tests/disks/make_sysroot.py, whose entries are
// given as it takes them ("plain:PATH ide:PATH ..."); true when it succeeded.
inline bool make_sysroot(const std::string& root, const std::string& entries) {
    return run_command(python_command() + " " +
                       shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/make_sysroot.py") + " " +
                       shell_quote(root) + " " + entries) == 0;
}

// The tree's entry for one disk of its own.
inline std::string plain_entry(const std::string& path) {
    return "plain:" + shell_quote(path);
}

// Only the disk lines of a listing (those that name a device path), in order.
inline std::string disk_lines(const std::string& listing) {
    std::istringstream in(listing);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("\"path\":") != std::string::npos) out += line + "\n";
    return out;
}

// A number field of a driver's JSON line; UINT64_MAX where the line has none.
inline uint64_t listing_number(const std::string& line, const std::string& field) {
    const size_t at = line.find("\"" + field + "\":");
    return at == std::string::npos ? UINT64_MAX : std::stoull(line.substr(at + field.size() + 3));
}

// The free regions {first, count} of disk 1 in a listing.
inline std::vector<std::pair<uint64_t, uint64_t>> listed_free(const std::string& listing) {
    std::vector<std::pair<uint64_t, uint64_t>> out;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"disk\":1,\"kind\":\"free\"", 0) == 0)
            out.emplace_back(listing_number(line, "first"), listing_number(line, "count"));
    return out;
}

// The value of the n-th line that reads the given query.
inline uint64_t query_value(const std::string& out, const std::string& name, int n = 0) {
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = out.find("{\"query\":\"" + name + "\",\"value\":", at);
        if (at == std::string::npos) return UINT64_MAX;
        at += 1;
    }
    at = out.find("\"value\":", at) + 8;
    return std::stoull(out.substr(at));
}

// Each free area a listing shows of disk 1 that shares sectors with an item of that disk's account,
// one line each; empty when free space is only what no item holds.
inline std::string free_sectors_held(const std::string& listing) {
    auto number = [](const std::string& line, const std::string& field) {
        const size_t at = line.find("\"" + field + "\":");
        return at == std::string::npos ? uint64_t(0)
                                       : uint64_t(std::stoull(line.substr(at + field.size() + 3)));
    };
    std::vector<std::pair<uint64_t, uint64_t>> free, held; // first, end
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        const uint64_t first = number(line, "first"), end = first + number(line, "count");
        if (line.rfind("{\"disk\":1,\"kind\":\"free\"", 0) == 0) free.emplace_back(first, end);
        if (line.rfind("{\"disk\":1,\"account\":", 0) == 0 && end > first) held.emplace_back(first, end);
    }
    std::string out;
    for (const auto& [f, f_end] : free)
        for (const auto& [h, h_end] : held)
            if (f < h_end && h < f_end)
                out += "free " + std::to_string(f) + "+" + std::to_string(f_end - f) + " holds sectors of " +
                       std::to_string(h) + "+" + std::to_string(h_end - h) + "\n";
    return out;
}
