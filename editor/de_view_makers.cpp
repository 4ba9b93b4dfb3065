// The maker of each view index: one line per view. A view without a maker shows as hex.
#include "editor/de_views.h"
#include "editor/fx_de_boot.h"
#include "editor/fx_de_dir.h"
#include "editor/fx_de_hex.h"
#include "editor/fx_de_mbr.h"

namespace {

de_view_maker kMakers[DE_VIEW_COUNT] = {
    de_make_hex_view, // DE_VIEW_HEX
    de_make_mbr_view,   // DE_VIEW_PART_TABLE
    de_make_fat16_view, // DE_VIEW_FAT16
    de_make_fat32_view, // DE_VIEW_FAT32
    de_make_fs32_view,  // DE_VIEW_FS32
    de_make_ntfs_view,  // DE_VIEW_NTFS
    de_make_dir_view,   // DE_VIEW_FAT_DIR
};

} // namespace

de_view_maker de_view_maker_of(int32_t kind) {
    return kind >= 0 && kind < DE_VIEW_COUNT ? kMakers[kind] : nullptr;
}

de_view_maker de_set_view_maker(int32_t kind, de_view_maker maker) {
    if (kind < 0 || kind >= DE_VIEW_COUNT) return nullptr;
    const de_view_maker previous = kMakers[kind];
    kMakers[kind] = maker;
    return previous;
}
