// The test drivers' command lines and input files, read strictly: a number that does not read whole
// (a letter, a sign, a blank, too many digits) is a mistake, never 0; a file to read is a regular
// file within a size limit, so that a folder named by mistake is said instead of read as empty or
// thrown about, and a FIFO or device is said instead of waited on for ever.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "files/decimal_number.h"
#include "files/regular_input.h"

// A whole number in decimal digits alone, from low to high (files/decimal_number.h): what most
// drivers' options take.
inline bool driver_decimal(const char* text, uint64_t& value, uint64_t low = 0, uint64_t high = UINT64_MAX) {
    return text && read_decimal(text, low, high, value);
}

// A whole number, decimal or 0x hexadecimal, with nothing before or after it (a leading 0 is no
// octal: 010 is ten): the sectors and disks of wipe-driver and da-driver, which their usage gives
// in either form.
inline bool driver_number(const char* text, uint64_t& value) {
    if (!text) return false;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!hex) return read_decimal(text, 0, UINT64_MAX, value);
    const char* digits = text + 2;
    if (!std::isxdigit(static_cast<unsigned char>(*digits))) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(digits, &end, 16);
    if (errno != 0 || *end != 0) return false;
    value = v;
    return true;
}

// Why the file at path cannot be read as a driver's input (it is not there; it is a folder, a
// FIFO or a device, none of which a script or an algorithm file can be; it is far larger than any
// such file); empty when it is a regular file that can be read. Standard input is named "-".
inline std::string driver_input_problem(const std::string& path, uint64_t limit = INPUT_LIMIT_SCRIPT) {
    std::string why;
    const int fd = open_regular_input(path, limit, &why);
    if (fd < 0) return why;
    ::close(fd);
    return std::string();
}

// The whole of the file at path in text; false with the reason in why. The open never waits (a
// FIFO is refused, not read), and the size is checked before the first byte. A script or an
// algorithm file decides what a driver does, root's disks included: it is read only as
// open_trusted_input takes it (root's or the user's, by a way nobody else controls).
inline bool driver_read_file(const std::string& path, std::string& text, std::string& why,
                             uint64_t limit = INPUT_LIMIT_SCRIPT) {
    return read_trusted_input(path, limit, text, &why);
}
