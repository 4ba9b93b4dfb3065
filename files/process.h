// Facts about the running process and the machine's random source.
#pragma once

#include <cstddef>

// The running executable's path, from /proc/self/exe; empty when it cannot be read. The text lives
// in a static buffer that every call rewrites.
const char* executable_path();
// The same path as 16-bit units, computed once and kept: ASCII bytes keep their value and bytes
// 0x80-0xFF are carried as U+F880-U+F8FF, so the path converts back to the same bytes.
const char16_t* executable_path_wide();

// Fills the buffer from the kernel's random source, looping over short reads and interruptions.
// Only when the machine has no random device does it fall back to the C library's generator, and
// says so on the error stream.
void random_bytes(void* buffer, size_t length);
