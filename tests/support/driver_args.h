// The test drivers' command lines and input files, read strictly: a number that does not read whole
// (a letter, a sign, a blank, too many digits) is a mistake, never 0; a file to read is a regular
// file, so that a folder named by mistake is said instead of read as empty or thrown about.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <ios>
#include <sys/stat.h>

// A whole number, decimal or 0x hexadecimal, with nothing before or after it (a leading 0 is no
// octal: 010 is ten).
inline bool driver_number(const char* text, uint64_t& value) {
    if (!text) return false;
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(*digits)) : std::isdigit(static_cast<unsigned char>(*digits))))
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
    if (errno != 0 || *end != 0) return false;
    value = v;
    return true;
}

// Why the file at path cannot be read as a driver's input (it is not there, it is a folder); empty
// when it can be opened for reading (a file, or a pipe such as a shell's <(...)).
inline std::string driver_input_problem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return "cannot open " + path;
    if (S_ISDIR(info.st_mode)) return path + " is a folder, not a file";
    return std::string();
}

// The whole of the file at path in text; false with the reason in why.
inline bool driver_read_file(const std::string& path, std::string& text, std::string& why) {
    why = driver_input_problem(path);
    if (!why.empty()) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        why = "cannot open " + path;
        return false;
    }
    try {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // The file buffer throws on a read error (EIO, EISDIR) even without exceptions asked for.
        why = "cannot read " + path;
        return false;
    }
    return true;
}
