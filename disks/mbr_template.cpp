/*
 * Builds the template sector on the first call of mbr_template and hands each caller a pointer to
 * that one static image, which the caller neither owns nor frees.
 */
#include "disks/mbr_template.h"

#include <array>

namespace {

// Assembled from disks/mbr_boot.S at build time.
constexpr uint8_t boot_code[] = {
#include "mbr_boot_code.inc"
};
static_assert(sizeof(boot_code) == MBR_TEMPLATE_CODE_SIZE, "the boot code fills exactly 426 bytes");

std::array<uint8_t, 512> make_template() {
    std::array<uint8_t, 512> t{};
    for (unsigned i = 0; i < MBR_TEMPLATE_CODE_SIZE; ++i)
        t[i] = boot_code[i];
    t[510] = 0x55;
    t[511] = 0xAA;
    return t;
}

} // namespace

const uint8_t* mbr_template() {
    static const std::array<uint8_t, 512> image = make_template();
    return image.data();
}
