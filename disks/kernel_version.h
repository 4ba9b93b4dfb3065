// The running kernel's version as one comparable number.
#pragma once

#include <cstdint>

// a.b.c as a x 2^24 + b x 2^16 + c, from the kernel's release text; read once and kept.
uint32_t kernelVersion();
// The same from a release text such as "6.1.0-18-amd64". Parts that are missing count as 0; a part
// too large for its field is held at the field's largest value rather than spill into the next.
uint32_t parseKernelVersion(const char* release);
