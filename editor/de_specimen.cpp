/*
 * Holds the one policy pointer and answers the editor's permission questions from it; without a
 * policy the answers are false. de_write_sector repeats the gate test itself before handing one
 * sector to the disk.
 */
#include "editor/de_specimen.h"

#include "disks/disk.h"

namespace {
de_specimen* policy = nullptr;
} // namespace

de_specimen* de_policy() {
    return policy;
}

void de_set_policy(de_specimen* p) {
    policy = p;
}

bool de_may_modify() {
    return policy && policy->mayModify();
}

bool de_owns_application() {
    return policy && policy->ownsApplication();
}

bool de_write_gate(const stddisk* disk) {
    return disk && de_may_modify() && disk->writable();
}

bool de_write_sector(stddisk* disk, uint64_t sector, const uint8_t* bytes) {
    if (!de_write_gate(disk)) return false;
    uint64_t done = 0;
    return disk->io(DISK_WRITE, sector, const_cast<uint8_t*>(bytes), 1, done);
}
