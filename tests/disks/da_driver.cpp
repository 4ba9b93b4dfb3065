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
//   da-driver run FILE|-   runs engine commands, one a line, and prints one JSON object for each:
//                     execute CODE_NAME ARG   {"execute":"DA_...","argument":A,"result":R,"error":E}
//                     query CODE_NAME         {"query":"DA_...","value":V,"error":E}
//                     commit                  {"commit":true,"error":E}
//                     undo | redo             {"undo":true,"description":D} (or "redo")
//                     rate BYTES_PER_SECOND   before the first command: preset the transfer rate
//                     init FLAGS              before the first command: da_init's flags (default 0x100)
//                   ARG is a number (decimal or 0x hex) or a character in single quotes ('D').
//                   Blank lines and lines starting with # are skipped. The engine starts with
//                   journaling on; the driver exits 1 when a commit fails, 2 on a bad line.
//
// The device tree is read under WIPER_SYSROOT, as the program reads it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "disks/engine/code_table.h"
#include "disks/engine/da.h"
#include "disks/engine/fs_info.h"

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

bool parse_number(const std::string& word, uint64_t& value) {
    if (word.size() == 3 && word.front() == '\'' && word.back() == '\'') {
        value = uint8_t(word[1]);
        return true;
    }
    try {
        size_t used = 0;
        value = std::stoull(word, &used, 0);
        return used == word.size();
    } catch (...) {
        return false;
    }
}

int run(std::istream& in) {
    std::string line;
    bool started = false;
    uint32_t flags = DA_INIT_JOURNAL;
    int status = 0;
    auto start = [&] {
        if (started) return;
        da_register_file_systems();
        da_init(flags);
        started = true;
    };
    unsigned line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        std::istringstream words(line);
        std::string verb, name, arg;
        words >> verb;
        if (verb.empty() || verb[0] == '#') continue;
        words >> name >> arg;
        uint64_t value = 0;
        if ((verb == "rate" || verb == "init") && !started) {
            if (!parse_number(name, value)) break;
            if (verb == "rate") da_set_rate_preset(value);
            else flags = uint32_t(value);
            continue;
        }
        start();
        if (verb == "execute" || verb == "query") {
            const da_code_info* code = da_code_by_name(name);
            if (!code || (verb == "execute" && !parse_number(arg.empty() ? "0" : arg, value))) {
                std::fprintf(stderr, "da-driver: line %u: cannot read \"%s\"\n", line_number, line.c_str());
                da_done();
                return 2;
            }
            if (verb == "execute") {
                uint64_t result = da_execute(code->code, value);
                std::printf("{\"execute\":\"%s\",\"argument\":%llu,\"result\":%llu,\"error\":%llu}\n", code->name,
                            (unsigned long long)value, (unsigned long long)result,
                            (unsigned long long)da_query(DA_LAST_ERROR));
            } else {
                uint64_t result = da_query(code->code);
                std::printf("{\"query\":\"%s\",\"value\":%llu,\"error\":%llu}\n", code->name,
                            (unsigned long long)result, (unsigned long long)da_query(DA_LAST_ERROR));
            }
        } else if (verb == "commit") {
            da_commit();
            uint64_t error = da_query(DA_LAST_ERROR);
            std::printf("{\"commit\":true,\"error\":%llu}\n", (unsigned long long)error);
            if (error) status = 1;
        } else if (verb == "undo" || verb == "redo") {
            const bool redo = verb == "redo";
            uint64_t description = da_undo_redo_description(redo);
            da_undo_redo(redo, false);
            std::printf("{\"%s\":true,\"description\":%llu}\n", verb.c_str(), (unsigned long long)description);
        } else {
            std::fprintf(stderr, "da-driver: line %u: unknown command \"%s\"\n", line_number, verb.c_str());
            da_done();
            return 2;
        }
        std::fflush(stdout);
    }
    if (started) da_done();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) return list();
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) {
        if (std::strcmp(argv[2], "-") == 0) return run(std::cin);
        std::ifstream file(argv[2]);
        if (!file) {
            std::fprintf(stderr, "da-driver: cannot open %s\n", argv[2]);
            return 2;
        }
        return run(file);
    }
    std::fprintf(stderr, "usage: da-driver list | da-driver run FILE|-\n");
    return 2;
}
