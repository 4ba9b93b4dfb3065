// A computer of one disk held in memory, for the partition table tests.
#pragma once

#include "disks/computer.h"
#include "tests/disks/memory_disk.h"

#include <cstdint>
#include <memory>

struct memory_fixture {
    explicit memory_fixture(uint64_t sectors)
        : computer(std::make_unique<da_computer>()), disk(new memory_disk(sectors)) {
        computer->appendDisk(disk);
    }
    std::unique_ptr<da_computer> computer;
    memory_disk* disk;
};
