// While a sysroot_scope lives, the disk layer of this process sees only the machine laid out under
// its directory: the computers scanned there and the boot drive table read there are forgotten
// when it goes, so the next test starts from nothing.
#pragma once

#include <cstdlib>
#include <string>

#include "disks/boot_drive_table.h"
#include "disks/computer.h"

class sysroot_scope {
public:
    explicit sysroot_scope(const std::string& root) {
        setenv("WIPER_SYSROOT", root.c_str(), 1);
        forgetBootDriveTable();
    }
    ~sysroot_scope() {
        destroyComputers();
        unsetenv("WIPER_SYSROOT");
        forgetBootDriveTable();
    }
    sysroot_scope(const sysroot_scope&) = delete;
    sysroot_scope& operator=(const sysroot_scope&) = delete;
};
