// The PNG commands of tk-driver, and how the driver writes its output files.
#pragma once

#include <string>

// png-copy IN OUT: decodes IN with fxloadPNG and writes the pixels to OUT with fxsavePNG. 0 done,
// 1 when IN cannot be read or decoded or OUT cannot be written (with a message on the error stream).
int tk_png_copy(const char* in, const char* out);

// Puts bytes at path as a whole new file; false after one line "tk-driver: cannot write PATH: WHY"
// (WHY the part of the way refused and why, or what the system said).
bool tk_write_output(const std::string& path, const std::string& bytes);
