// The 16 VGA colours and the map from colour words to them.
#include "gr/pixel_format.h"

const uint8_t GrPalette16[16][4] = {
    {0x00, 0x00, 0x00, 0}, {0x00, 0x00, 0xAA, 0}, {0x00, 0xAA, 0x00, 0}, {0x00, 0xAA, 0xAA, 0},
    {0xAA, 0x00, 0x00, 0}, {0xAA, 0x00, 0xAA, 0}, {0xAA, 0x55, 0x00, 0}, {0xAA, 0xAA, 0xAA, 0},
    {0x55, 0x55, 0x55, 0}, {0x55, 0x55, 0xFF, 0}, {0x55, 0xFF, 0x55, 0}, {0x55, 0xFF, 0xFF, 0},
    {0xFF, 0x55, 0x55, 0}, {0xFF, 0x55, 0xFF, 0}, {0xFF, 0xFF, 0x55, 0}, {0xFF, 0xFF, 0xFF, 0},
};

namespace {

struct Palette16Table {
    uint8_t entries[512];
    Palette16Table() {
        // Each entry samples the lower corner of its cell; ties keep the lower palette number.
        for (int e = 0; e < 512; ++e) {
            const int r = e % 8 * 32, g = e / 8 % 8 * 32, b = e / 64 * 32;
            int best = 0, best_distance = r * r + g * g + b * b;
            for (int i = 1; i < 16; ++i) {
                const int dr = r - GrPalette16[i][0], dg = g - GrPalette16[i][1], db = b - GrPalette16[i][2];
                const int d = dr * dr + dg * dg + db * db;
                if (d < best_distance) {
                    best = i;
                    best_distance = d;
                }
            }
            entries[e] = uint8_t(best);
        }
    }
};

} // namespace

const uint8_t* GrBuildPalette16Table() {
    static const Palette16Table table;
    return table.entries;
}
