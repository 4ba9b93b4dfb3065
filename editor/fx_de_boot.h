// The boot-sector views: FAT12/16 and FAT32 boot sectors, the FAT32 information sector and the
// NTFS boot sector, each one grid of rows built from its table (de_boot_layouts.h).
#pragma once

#include <span>

#include "editor/de_boot_layouts.h"
#include "editor/fx_form_view.h"

// A form of one two-column grid built from a table of rows.
class fx_de_boot : public fx_form_view {
public:
    fx_de_boot(FXComposite* parent, de_control_host& host, std::span<const de_row> rows);
};

class fx_de_fat16 : public fx_de_boot {
public:
    fx_de_fat16(FXComposite* parent, de_control_host& host) : fx_de_boot(parent, host, de_fat16_rows()) {}
};
class fx_de_fat32 : public fx_de_boot {
public:
    fx_de_fat32(FXComposite* parent, de_control_host& host) : fx_de_boot(parent, host, de_fat32_rows()) {}
};
class fx_de_fs32 : public fx_de_boot {
public:
    fx_de_fs32(FXComposite* parent, de_control_host& host) : fx_de_boot(parent, host, de_fs32_rows()) {}
};
class fx_de_ntfs : public fx_de_boot {
public:
    fx_de_ntfs(FXComposite* parent, de_control_host& host) : fx_de_boot(parent, host, de_ntfs_rows()) {}
};

class de_switcher;
// The switcher's makers of the four views (in and for the switcher).
de_control* de_make_fat16_view(de_switcher& switcher);
de_control* de_make_fat32_view(de_switcher& switcher);
de_control* de_make_fs32_view(de_switcher& switcher);
de_control* de_make_ntfs_view(de_switcher& switcher);
