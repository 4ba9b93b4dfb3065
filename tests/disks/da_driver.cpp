// A test driver for the disk layer, built with the tests and not part of the program.
//
//   da-driver list    what the local computer sees, one JSON object per line, disks first in order:
//                     {"disk":N,"path":...,"sectors":...,"sector_size":...,"bios":N|null}
//                     each disk followed by its holders in the model's order (the MBR itself left out):
//                     {"disk":N,"kind":"primary"|"logical"|"extended"|"free","first":S,"count":C,
//                      "type":T,"number":K,"active":true|false,"state":E,"flags":F}
//                     free regions have no type; an extended table's count is what its entry spans;
//                     type is the byte as the table writer puts it on the disk.
//
// The device tree is read under WIPER_SYSROOT, as the program reads it.
#include <cstdio>
#include <cstring>
#include <string>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/holder.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"

namespace {

std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// The type byte as it stands on the disk: hidden entries carry bit 4, or 0xBB / 0 with the real type
// kept in the boot-manager area.
unsigned on_disk_type(const holder* h) {
    const table_entry* e = h->parentEntry();
    if (!e) return 0;
    uint8_t type = e->entry.type();
    if (e->state == ENTRY_HIDDEN && is_hideable_type(type & ~0x10)) return type | 0x10;
    const bool marker_form = !h->parent_table->isRoot() || h->disk->bootMarkerPresent();
    if (e->state != ENTRY_NORMAL && marker_form) return e->state == ENTRY_NOT_PRESENT ? 0 : 0xBB;
    return type;
}

void list_holders(stddisk* disk) {
    for (holder* h = disk->holders.head; h; h = h->next) {
        const char* kind = h->isFreeSpace() ? "free"
                           : h->isTable()   ? "extended"
                           : h->isPrimary() ? "primary"
                                            : "logical";
        if (h->isTable() && static_cast<table_holder*>(h)->isRoot()) continue;
        uint64_t count = h->sector_count;
        if (h->isTable()) count = h->parentEntry()->entry.count();
        std::printf("{\"disk\":%u,\"kind\":\"%s\",\"first\":%llu,\"count\":%llu,", disk->position(), kind,
                    (unsigned long long)h->first_sector, (unsigned long long)count);
        if (!h->isFreeSpace()) std::printf("\"type\":%u,", on_disk_type(h));
        std::printf("\"number\":%u,\"active\":%s,\"state\":%u,\"flags\":%u}\n",
                    h->isPartition() ? h->number(0)
                    : h->isTable()   ? h->number(0)
                                     : 0,
                    h->isActive() ? "true" : "false", h->entryState(), h->flags);
    }
}

int list() {
    local_computer* computer = getLocalComputer();
    readTables(computer);
    for (stddisk* disk = computer->firstDisk(); disk; disk = disk->nextInComputer()) {
        if (!disk->present()) continue;
        std::string bios = disk->biosKnown() ? std::to_string(disk->biosNumber()) : "null";
        std::printf("{\"disk\":%u,\"path\":%s,\"sectors\":%llu,\"sector_size\":%u,\"bios\":%s}\n",
                    disk->position(), json_text(disk->devicePath()).c_str(),
                    (unsigned long long)disk->sectorCount(), disk->sectorSize(), bios.c_str());
        list_holders(disk);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) return list();
    std::fprintf(stderr, "usage: da-driver list\n");
    return 2;
}
