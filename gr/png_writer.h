// PNG output of the screen (8-bit RGB, rows top down) for screenshots.
#pragma once

#include <cstdint>

// False, with a message on the error stream, when the file cannot be written. The picture is
// written beside the path and renamed over it: whatever stood there (a link too) is replaced whole.
bool GrWritePng(const char* path, int width, int height, const uint8_t* rgb);
