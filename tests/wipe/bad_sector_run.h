// Runs of `da-driver` over an image whose chosen sectors fail (a FUSE file of our own under a loop
// device of its own), for the tests of wipes that meet bad sectors. Root only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/disks/driver_run.h"
#include "tests/support/failing_file.h"
#include "tests/support/loop_device.h"
#include "tests/support/test_support.h"

// Runs `da-driver` once for each argument line over the image served with the bad sectors, under a
// loop device of its own; answers the outputs and exit statuses, and the image then holds every byte
// written. False (with a failure recorded) when the disk could not be made. With
// lie_after_write_error the disk answers every write after its first failed one as done and drops it.
inline bool run_over_bad_sectors(const temp_dir& dir, const std::string& image,
                                 const std::vector<uint64_t>& bad, const std::vector<uint64_t>& bad_writes,
                                 const std::vector<std::string>& arguments, std::vector<std::string>& outputs,
                                 std::vector<int>& statuses, bool lie_after_write_error = false) {
    failing_file served(image, dir / "mnt", bad, bad_writes, lie_after_write_error);
    if (!served.mounted()) {
        ADD_FAILURE() << served.reason();
        return false;
    }
    {
        loop_device loop(served.path());
        if (!loop.attached() || !make_sysroot(dir / "root", plain_entry(loop.path()))) {
            ADD_FAILURE() << "no loop device or sysroot: " << loop.reason();
            return false;
        }
        for (const std::string& a : arguments) {
            int status = -1;
            outputs.push_back(run_da_driver(dir / "root", a, &status));
            statuses.push_back(status);
        }
    }
    served.unmount();
    return true;
}
