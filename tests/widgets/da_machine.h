// A machine for the disk widgets' tests: an sfdisk-made disk image with partitions of every kind the
// disk browser shows and an empty second disk, laid out under a WIPER_SYSROOT of their own and
// scanned by the engine; everything goes with the object.
#pragma once

#include "disks/engine/da.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/loop_device.h"

#include <memory>
#include <string>

// Two primaries (the first active, the second hidden NTFS), an extended chain with two logicals (a
// FAT file system labelled WIPEME holding one file in the second), free space between them; then an
// empty disk.
inline constexpr uint64_t DISK_SECTORS = 20480;
inline const char* const LAYOUT = "label: dos\n"
                           "start=2048, size=4096, type=83, bootable\n"
                           "start=6144, size=2048, type=17\n"
                           "start=10240, size=8192, type=5\n"
                           "start=12288, size=2048, type=83\n"
                           "start=16384, size=1024, type=e\n";
inline constexpr uint64_t FILE_BYTES = 300000;

// The first tool the machine needs that is missing, or null.
inline const char* da_machine_missing_tool() {
    for (const char* tool : {"sfdisk", "mkfs.fat", "mcopy"})
        if (!have_tool(tool)) return tool;
    return nullptr;
}

struct machine {
    temp_dir dir;
    std::string disk = dir / "disk.img", empty = dir / "empty.img", root = dir / "root";
    std::unique_ptr<sysroot_scope> scope;
    // A loop device a test puts in as a disk: detached once the engine has closed it (a device still
    // open is never let go), before its image goes with the folder.
    std::unique_ptr<loop_device> loop;

    // Images and the engine's scan; false (with the reason in why) when a tool is missing.
    bool build(std::string& why, const std::string& first = "") {
        const std::string image = first.empty() ? disk : first;
        if (first.empty()) {
            if (!make_sfdisk_image(disk, DISK_SECTORS * 512, LAYOUT)) return why = "sfdisk failed", false;
            const std::string fat = shell_quote(disk + "@@" + std::to_string(16384 * 512));
            if (run_command("mkfs.fat --offset 16384 -n WIPEME " + shell_quote(disk) + " 512 >/dev/null 2>&1") != 0)
                return why = "mkfs.fat failed", false;
            write_file(dir / "f.bin", std::string(FILE_BYTES, 'x'));
            if (run_command("mcopy -i " + fat + " " + shell_quote(dir / "f.bin") + " ::F.BIN") != 0)
                return why = "mcopy failed", false;
        }
        if (run_command("truncate -s 4M " + shell_quote(empty)) != 0) return why = "truncate failed", false;
        if (!make_sysroot(root, plain_entry(image) + " " + plain_entry(empty))) return why = "no sysroot", false;
        scope = std::make_unique<sysroot_scope>(root);
        da_register_file_systems();
        da_init(0);
        return true;
    }
    ~machine() {
        if (scope) da_done();
    }
};
