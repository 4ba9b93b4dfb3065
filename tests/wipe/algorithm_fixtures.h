// Texts and helpers shared by the algorithm-file tests and the algorithm-file benchmark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Upper-case hexadecimal of the bytes, "none" for null.
inline std::string hex(const uint8_t* bytes, int size) {
    if (!bytes) return "none";
    std::string out;
    char piece[4];
    for (int i = 0; i < size; ++i) {
        std::snprintf(piece, sizeof piece, "%02X", bytes[i]);
        out += piece;
    }
    return out;
}

// About size bytes of lines: the fixed pattern P0, then definitions that each invert the one
// before; then passes that write 0, the last definition, and verify.
inline std::string chained_definitions(size_t size) {
    std::string text = "[COMMON]\r\n[Chain]\r\nP0 = 0x5A:0x01\r\n";
    int n = 0;
    while (text.size() < size) {
        text += "P" + std::to_string(n + 1) + " = !P" + std::to_string(n) + "\r\n";
        ++n;
    }
    text += "write = 0\r\nwrite = P" + std::to_string(n) + "\r\nverify = previous\r\n";
    return text;
}

// About size bytes of lines: the pass first_value, then passes that each invert the one before.
inline std::string chained_passes(size_t size, const std::string& first_value = "0x5A:0x01") {
    std::string text = "[COMMON]\r\n[Chain]\r\nwrite = " + first_value + "\r\n";
    while (text.size() < size)
        text += "write = !\r\n";
    return text;
}
