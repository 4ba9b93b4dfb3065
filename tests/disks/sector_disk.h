// Disks of either logical sector size for the tests that run the driver. The fixtures are made in
// image files; the disk the program is given is the file itself on 512-byte sectors, and a loop
// device of that sector size over the file on larger ones, so that the program reads the device's
// own sector size. A table is written by sfdisk through such a device too: sfdisk counts starts and
// sizes in the device's sectors and has no option of its own for them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

// The sector sizes a layout is tried on where its kinds allow.
inline constexpr uint32_t disk_sector_sizes[] = {512, 4096};

// Why disks of this sector size cannot be made here, or empty when they can.
inline std::string sector_size_unavailable(uint32_t sector_size) {
    return sector_size == 512 ? std::string() : loop_device::unavailable();
}

// Whether disks of this sector size can be made here; when not, the case (by default "N-byte
// sectors") is said skipped in the test's log, with why.
inline bool sector_size_usable(uint32_t sector_size, const std::string& what = {}) {
    const std::string why = sector_size_unavailable(sector_size);
    if (!why.empty())
        std::printf("skipped %s: %s\n",
                    (what.empty() ? std::to_string(sector_size) + "-byte sectors" : what).c_str(),
                    why.c_str());
    return why.empty();
}

// The image as a disk of the given sector size, for as long as the object lives (a loop device is
// detached when it goes, also when the test fails). Writes made to the file while it lives need not
// be seen through the device, which keeps a cache of its own: the fixture is made first, the disk
// attached after.
class disk_of_sectors {
public:
    disk_of_sectors(const std::string& image, uint32_t sector_size) : path_(image) {
        if (sector_size == 512) return;
        loop_ = std::make_unique<loop_device>(image, sector_size);
        path_ = loop_->path();
    }
    bool attached() const { return !path_.empty(); }
    std::string reason() const { return loop_ ? loop_->reason() : std::string(); }
    const std::string& path() const { return path_; }

private:
    std::unique_ptr<loop_device> loop_;
    std::string path_;
};

// Writes sfdisk's script (starts and sizes in the disk's sectors) to the image as a disk of the given
// sector size, with sfdisk's further options; true when sfdisk succeeded.
inline bool sfdisk_on_sectors(const std::string& image, const std::string& script, uint32_t sector_size,
                              const std::string& options = "") {
    const disk_of_sectors disk(image, sector_size);
    if (!disk.attached()) return false;
    return run_command("printf %s " + shell_quote(script) + " | sfdisk -q --no-reread " + options + " " +
                       shell_quote(disk.path()) + " >/dev/null 2>&1") == 0;
}

// The sector size a driver's listing gives the disk of that number, or 0 when it lists none.
inline uint32_t listed_sector_size(const std::string& listing, unsigned disk = 1) {
    std::istringstream lines(listing);
    const std::string start = "{\"disk\":" + std::to_string(disk) + ",\"path\":";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0)
            if (const size_t at = line.find("\"sector_size\":"); at != std::string::npos)
                return uint32_t(std::stoul(line.substr(at + 14)));
    return 0;
}
