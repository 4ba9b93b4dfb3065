/*
 * Packs the first three numbers of the running kernel's release text into one integer, so that
 * versions compare as plain numbers; 0 stands for a failed uname.
 */
#include "disks/kernel_version.h"

#include <sys/utsname.h>

uint32_t parseKernelVersion(const char* release) {
    const uint64_t limits[3] = {0xFF, 0xFF, 0xFFFF};
    uint64_t parts[3] = {0, 0, 0};
    const char* p = release;
    for (int i = 0; i < 3; ++i) {
        if (*p < '0' || *p > '9') break;
        uint64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            // Past the limit the value stops growing, so it cannot wrap, but its digits are still
            // skipped: "6.300.1" gives 6, 255 and 1.
            if (value <= limits[i]) value = value * 10 + uint64_t(*p - '0');
            ++p;
        }
        parts[i] = value > limits[i] ? limits[i] : value;
        if (*p != '.') break;
        ++p;
    }
    return uint32_t((parts[0] << 24) | (parts[1] << 16) | parts[2]);
}

uint32_t kernelVersion() {
    static const uint32_t version = [] {
        struct utsname name;
        return uname(&name) == 0 ? parseKernelVersion(name.release) : 0u;
    }();
    return version;
}
