// A test driver for the disk layer, built with the tests and not part of the program.
//
//   da-driver list    what the local computer sees, one JSON object per line, disks first in order:
//                     {"disk":N,"path":...,"sectors":...,"sector_size":...,"bios":N|null}
//                     each disk followed by its holders in the model's order (the MBR itself left out):
//                     {"disk":N,"kind":"primary"|"logical"|"extended"|"free","first":S,"count":C,
//                      "type":T,"number":K,"active":true|false,"state":E,"flags":F}
//                     free regions have no type; an extended table's count is what its entry spans;
//                     a disk claimed whole (a GUID partition table, a volume without a table) lists
//                     one area of kind "claimed" with "claim":"gpt"|"volume" and no free region;
//                     what only libblkid names claims it as "claim":"blkid" with "blkid_type"
//                     (libblkid's name) and "label" (UTF-8, empty without one), and
//                     "backup_header":true for a GUID partition table found only by its backup
//                     header at the disk's end; a volume libblkid names beside a valid table lists
//                     the stretches it holds outside the partitions as such areas, each with
//                     "beside_table":true, and the rest of the disk as usual; one whose extent
//                     holds partitions claims the disk whole, with "covers_partitions":true;
//                     type is the byte as the table writer puts it on the disk. After the
//                     holders, the disk's account of what its bytes hold, one line an item:
//                     {"disk":N,"account":"table"|"partition"|"volume","type":T,"label":L,"first":S,
//                      "count":C,"size_known":B,"number":K,"within":I,"devices":D}
//                     (T libblkid's name, empty for a partition; C the sectors it holds, to the end
//                     of the disk or of its partition where size_known is false; I the index among
//                     the disk's account lines of the partition a volume starts in, -1 for the
//                     disk's start; D the devices a volume of several spans, 0 where unknown).
//
//   da-driver run FILE|-   runs engine commands, one a line, and prints one JSON object for each:
//                     execute CODE_NAME ARG   {"execute":"DA_...","argument":A,"result":R,"error":E}
//                                             (A the text, in quotes, where ARG is one)
//                     query CODE_NAME         {"query":"DA_...","value":V,"error":E}
//                     commit                  {"commit":true,"error":E}, and when it failed with the
//                                             engine's words, {"commit_message":C,"text":...} after it
//                     undo | redo             {"undo":true,"description":D} (or "redo")
//                     schedule                {"schedule":TEXT} for each step the journal holds, in the
//                                             words the program shows before a commit
//                     rate BYTES_PER_SECOND   before the first command: preset the transfer rate
//                     init FLAGS              before the first command: da_init's flags (default 0x100)
//                   ARG is a number (decimal or 0x hex) or a character in single quotes ('D'),
//                   except where the engine takes the address of a text: there it is the text
//                   itself, in double quotes to the line's end (execute DA_VOLUME_LABEL "DATA",
//                   as the partition's kind stores labels; DA_BACKUP_TEXT, DA_PATH_PARTITION and
//                   DA_BACKUP_TARGET in UTF-16), and a number is refused, as an address the
//                   driver cannot vouch for; DA_BACKUP_RUN and DA_OPEN_ARCHIVE take the address of
//                   an object no line can make, and are refused whatever follows.
//                   Blank lines and lines starting with # are skipped. The engine starts with
//                   journaling on; the driver exits 1 when a commit fails, 2 on a bad line or a
//                   FILE that cannot be read (a folder, say).
//
//   da-driver wipe --disk N[,N...] [--at SECTOR] --algorithms FILE --algorithm NUM
//                  [--after nothing|delete|format] [--on-error abort|retry|ignore|ignore-all]
//                  [--hold-at-progress K] [--hold-at-step K] [--hold-before-run] [--hold-at-start]
//                  [--plan FILE]
//                     wipes disk N whole (its table cleared first), several disks whole in one run
//                     (--disk 1,2, each named once; no --at then), or with --at the partition or
//                     free region of disk N that holds the sector, queueing exactly the commands the
//                     wipe wizard queues; prints the schedule, commits on a worker thread and prints
//                     {"step":CODE}, {"progress":P,"total":T}, {"io_error":{...},"answer":A} and
//                     {"message":C,"text":...} lines, then one {"result":...} line with the counts
//                     (each of distinct sectors, however many passes met a sector: "skipped_writes"
//                     not written, "unverified" not compared, "mismatched" found different,
//                     "disk_skipped" skipped by the disks in the chosen areas, each sector of each
//                     disk once; "skipped_flushes" in flushes),
//                     the words the program ends such a run with ("words", empty for a plain
//                     success), each chosen area with how far each pass of its wipe went ("areas":
//                     [{"disk","first","count","own_first","own_count","passes":[{"kind":"write"|
//                     "verify","done":SECTORS,"skipped":S,"unconfirmed":U,"shown_old":O,
//                     "runs":[[FIRST,COUNT],...]}], "unread","different","unchecked","table_unchanged"}];
//                     a write pass as the disk's record holds it: the runs the device took, S
//                     sectors skipped, U sectors of the runs that neither a flush nor a read-back
//                     confirmed, and O of those U that a read-back of the medium found without the
//                     pass's bytes, shown not to be there rather than only unconfirmed), own_ the sectors the
//                     area's name sizes, without the unused ones beside it) and the steps that were
//                     to follow the wipes ("after":[{"step":"delete"|"format"|"skip"|
//                     "erase_signature","first":S,"begun":true|false,"done":true|false,
//                     "unconfirmed":true,"flush_failed":true,"failed_sectors":N,"failed_sector":S,
//                     "outside_sectors":O}]; the last five only where they hold (O: sectors of the
//                     partition a FAT capped by its clusters leaves outside); unread, different and
//                     unchecked count the
//                     sectors of the area's range its checks could not read, found different or
//                     left unchecked; table_unchanged: the table step before a whole disk's wipe
//                     wrote its first sector back as it was; unconfirmed: a format or delete wrote
//                     all it had to but the disk did not confirm it reached the medium; flush_failed:
//                     so because the step's own closing flush failed; failed_sectors: N writes of the
//                     step failed (skipped, or read back without their bytes), the first at S; a step
//                     is done only when its own writes are confirmed, never by a look at the disk).
//                     SIGINT and SIGTERM cancel the run, also one that comes before the worker
//                     begins (while the disks are read and the wipes queued): each one taken prints
//                     {"cancel":SIGNAL} once the engine has been told, and the run ends with its
//                     result line and exit 3 as any stopped run. With --hold-at-progress the worker
//                     stops after printing its Kth progress line until a byte or the end arrives on
//                     stdin, so a test can cancel at a known place without guessing how fast the
//                     wipe goes; --hold-at-step holds it the same way after its Kth {"step":...} line (a
//                     step begins: the stop then meets the step before it writes, or the one after
//                     it); with --hold-before-run the driver prints {"held":"before the run"}
//                     after the schedule and waits likewise before the worker begins; with
//                     --hold-at-start it prints {"held":"at start"} as the first thing main does,
//                     before it reads its command line, and waits likewise (a stop signal that came
//                     while the program was still starting is taken as any other).
//                     With --plan FILE the engine commands of the file (execute and query lines,
//                     as a run takes them, each printed as there) are carried out first, and the
//                     area is chosen as they leave the layout: a delete planned before a wipe of
//                     the free region it leaves, say; a line that cannot be read is said and exits 64.
//                     NUM counts the file's algorithms from 1. Exit: 0 clean success, 2 failure,
//                     3 cancelled, 4 done with skipped, unverified or differing sectors, 64 a bad
//                     command line (an option missing or unreadable, no such algorithm file,
//                     algorithm, disk or area).
//
// Without a command, or with an unknown one, the driver says how it is used and exits 64, as for
// any other wrong command line (an unknown option, an operand too many, an option given twice or
// without its value); --help prints the usage and exits 0.
//
// The device tree is read under WIPER_SYSROOT, as the program reads it. A tree the program refuses
// (a folder or link of another user's on the way: files/sysroot.h) is said in one line before any
// command reads a disk, and the driver exits 2; a script or an algorithm file is read only as the
// program reads its input (files/regular_input.h: root's or the user's, by a way nobody else
// controls), or refused in one line as a file that cannot be read.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "disks/engine/code_table.h"
#include "disks/engine/da.h"
#include "disks/engine/fs_info.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

#include "disks/engine/schedule_text.h"
#include "disks/engine/user_operation.h"
#include "files/catalogue.h"
#include "files/formatting.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"
#include "wipe/wipe_queue.h"
#include "wipe/wipe_run_report.h"
#include "wipe/wipe_run_words.h"

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/holder.h"
#include "disks/partition_types.h"
#include "disks/table_io.h"
#include "files/sysroot.h"
#include "tests/support/driver_args.h"
#include "tests/support/driver_command_line.h"

namespace {

// The words the engine and the run's report take from the catalogue, loaded once for every command
// as the program loads them; without the catalogue (a build without its resource archive) the words
// say their numbers, which a test then sees.
void load_words() {
    if (!sysroot_refusal().empty()) {
        std::fprintf(stderr, "da-driver: %s\n", sysroot_refusal().c_str());
        std::exit(2);
    }
    load_message_catalogue();
    init_number_formats();
}

std::string json_text(const std::string& text) {
    // Most texts (every empty label of a table of thousands of entries) need no escape.
    if (std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }))
        return "\"" + text + "\"";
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
    if (!e) return h->typeByte();
    uint8_t type = e->entry.type();
    if (e->state == ENTRY_HIDDEN && is_hideable_type(type & ~0x10)) return type | 0x10;
    const bool marker_form = !h->parent_table->isRoot() || h->disk->bootMarkerPresent();
    if (e->state != ENTRY_NORMAL && marker_form) return e->state == ENTRY_NOT_PRESENT ? 0 : 0xBB;
    return type;
}

void list_holders(stddisk* disk) {
    for (holder* h = disk->holders.head; h; h = h->next) {
        const char* kind = h->isFreeSpace()  ? "free"
                           : h->isTable()    ? "extended"
                           : !h->isPartition() ? "claimed"
                           : h->isPrimary()  ? "primary"
                                             : "logical";
        if (h->isTable() && static_cast<table_holder*>(h)->isRoot()) continue;
        uint64_t count = h->sector_count;
        if (h->isTable()) count = h->parentEntry()->entry.count();
        std::printf("{\"disk\":%u,\"kind\":\"%s\",\"first\":%llu,\"count\":%llu,", disk->position(), kind,
                    (unsigned long long)h->first_sector, (unsigned long long)count);
        if (!h->isFreeSpace()) std::printf("\"type\":%u,", on_disk_type(h));
        if (!h->isFreeSpace() && !h->isTable() && !h->isPartition()) {
            // The area's own claim: the disk's, or a volume's beside the disk's table.
            const auto* claimed = dynamic_cast<const claimed_holder*>(h);
            const uint8_t claim = claimed ? claimed->claim : h->disk->claim();
            std::printf("\"claim\":\"%s\",", claim == DISK_CLAIM_GPT      ? "gpt"
                                               : claim == DISK_CLAIM_FOREIGN ? "blkid"
                                                                             : "volume");
            if (claim == DISK_CLAIM_FOREIGN) {
                const foreign_signature& s = h->disk->foreignSignature();
                std::printf("\"blkid_type\":%s,\"label\":%s,", json_text(s.type).c_str(), json_text(s.label).c_str());
                if (s.backup_header) std::printf("\"backup_header\":true,");
                if (s.beside_table) std::printf("\"beside_table\":true,");
                if (s.covers_partitions) std::printf("\"covers_partitions\":true,");
            }
        }
        std::printf("\"number\":%u,\"active\":%s,\"state\":%u,\"flags\":%u}\n",
                    h->isPartition() ? h->number(0)
                    : h->isTable()   ? h->number(0)
                                     : 0,
                    h->isActive() ? "true" : "false", h->entryState(), h->flags);
    }
}

// The disk's account of what it holds, one line an item, after its holders.
void list_account(stddisk* disk) {
    const disk_account& a = disk->account();
    for (const account_item& item : a.items) {
        const char* what = item.what == account_item::kind::table       ? "table"
                           : item.what == account_item::kind::partition ? "partition"
                                                                        : "volume";
        std::printf("{\"disk\":%u,\"account\":\"%s\",\"type\":%s,\"label\":%s,\"first\":%llu,\"count\":%llu,"
                    "\"size_known\":%s,\"number\":%u,\"within\":%d,\"devices\":%llu}\n",
                    disk->position(), what, json_text(item.type).c_str(), json_text(item.label).c_str(),
                    (unsigned long long)item.first, (unsigned long long)item.count, item.size_known ? "true" : "false",
                    item.number, item.within, (unsigned long long)item.devices);
    }
}

int list() {
    load_words();
    // The file systems are known, so that a disk without a table is seen to hold a volume.
    da_register_file_systems();
    local_computer* computer = getLocalComputer();
    readTables(computer);
    for (stddisk* disk = computer->firstDisk(); disk; disk = disk->nextInComputer()) {
        if (!disk->present()) continue;
        std::string bios = disk->biosKnown() ? std::to_string(disk->biosNumber()) : "null";
        std::printf("{\"disk\":%u,\"path\":%s,\"sectors\":%llu,\"sector_size\":%u,\"bios\":%s}\n",
                    disk->position(), json_text(disk->devicePath()).c_str(),
                    (unsigned long long)disk->sectorCount(), disk->sectorSize(), bios.c_str());
        list_holders(disk);
        list_account(disk);
    }
    return 0;
}

bool parse_number(const std::string& word, uint64_t& value) {
    if (word.size() == 3 && word.front() == '\'' && word.back() == '\'') {
        value = uint8_t(word[1]);
        return true;
    }
    return driver_number(word.c_str(), value);
}

// How a script line gives the argument of a code whose argument the engine reads as an address.
enum class address_argument { none, label, utf16, object };

address_argument address_argument_of(uint32_t code) {
    switch (code) {
    case DA_VOLUME_LABEL:
        return address_argument::label;
    case DA_BACKUP_TEXT:
    case DA_PATH_PARTITION:
    case DA_BACKUP_TARGET:
        return address_argument::utf16;
    case DA_BACKUP_RUN:
    case DA_OPEN_ARCHIVE:
        return address_argument::object;
    default:
        return address_argument::none;
    }
}

// The text of `execute CODE "TEXT"`: what stands between the first double quote after the code's
// name and the last one, which ends the line (blanks after it aside). Empty reason: taken.
std::string quoted_text(const std::string& line, const std::string& name, std::string& text) {
    const size_t after_name = line.find(name) + name.size();
    const size_t open = line.find_first_not_of(" \t", after_name);
    if (open == std::string::npos) return "it takes a text in double quotes, and none follows";
    if (line[open] != '"')
        return "it takes a text in double quotes, not a number: the engine would read the number as the "
               "address of a text";
    const size_t close = line.find_last_not_of(" \t\r");
    if (close == open || line[close] != '"') return "its text has no closing double quote at the line's end";
    text = line.substr(open + 1, close - open - 1);
    if (text.find('\0') != std::string::npos) return "its text holds a NUL character";
    return {};
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// One run line's engine command ("execute" or "query" with its code's name and argument), carried
// out and printed; false for a line that cannot be read.
// What became of an `execute` or `query` line: done, unreadable, or refused with its reason.
enum class line_outcome { done, unreadable, refused };

line_outcome execute_or_query(const std::string& verb, const std::string& name, const std::string& arg,
                              const std::string& line, std::string& refusal) {
    const da_code_info* code = da_code_by_name(name);
    const address_argument kind = code ? address_argument_of(code->code) : address_argument::none;
    std::string text;
    uint64_t value = 0;
    if (code && verb == "execute" && kind == address_argument::object)
        refusal = "it takes the address of an object that no script line can make";
    else if (code && verb == "execute" && kind != address_argument::none)
        refusal = quoted_text(line, name, text);
    if (!code ||
        (verb == "execute" && kind == address_argument::none && !parse_number(arg.empty() ? "0" : arg, value)))
        return line_outcome::unreadable;
    if (!refusal.empty()) {
        refusal = std::string(code->name) + " " + refusal;
        return line_outcome::refused;
    }
    // The engine copies a text before it returns: these buffers may go with the line.
    std::array<uint8_t, 64> label{};
    icu::UnicodeString units;
    if (kind == address_argument::label) {
        label = volumeLabelBytes(FXWString(text.c_str(), "UTF-8"), int32_t(da_query(DA_FS_KIND)));
        value = reinterpret_cast<uint64_t>(label.data());
    } else if (kind == address_argument::utf16) {
        units = icu::UnicodeString::fromUTF8(text);
        value = reinterpret_cast<uint64_t>(units.getTerminatedBuffer());
    }
    if (verb == "execute") {
        uint64_t result = da_execute(code->code, value);
        // A text is shown as the text, never as the address it was handed over at.
        const std::string shown = kind == address_argument::none ? std::to_string(value) : json_text(text);
        std::printf("{\"execute\":\"%s\",\"argument\":%s,\"result\":%llu,\"error\":%llu}\n", code->name,
                    shown.c_str(), (unsigned long long)result, (unsigned long long)da_query(DA_LAST_ERROR));
    } else {
        uint64_t result = da_query(code->code);
        std::printf("{\"query\":\"%s\",\"value\":%llu,\"error\":%llu}\n", code->name,
                    (unsigned long long)result, (unsigned long long)da_query(DA_LAST_ERROR));
    }
    return line_outcome::done;
}

int run(std::istream& in) {
    std::string line;
    bool started = false;
    uint32_t flags = DA_INIT_JOURNAL;
    int status = 0;
    auto start = [&] {
        if (started) return;
        load_words();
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
            std::string refusal;
            const line_outcome outcome = execute_or_query(verb, name, arg, line, refusal);
            if (outcome == line_outcome::unreadable) {
                std::fprintf(stderr, "da-driver: line %u: cannot read \"%s\"\n", line_number, line.c_str());
                da_done();
                return 2;
            }
            if (outcome == line_outcome::refused) {
                std::fprintf(stderr, "da-driver: line %u: cannot take \"%s\": %s\n", line_number, line.c_str(),
                             refusal.c_str());
                da_done();
                return 2;
            }
        } else if (verb == "commit") {
            da_commit();
            uint64_t error = da_query(DA_LAST_ERROR);
            std::printf("{\"commit\":true,\"error\":%llu}\n", (unsigned long long)error);
            const uint64_t message_code = da_query(DA_LAST_MESSAGE_CODE);
            if (error && message_code) {
                const auto* words = reinterpret_cast<const char*>(uintptr_t(da_query(DA_LAST_MESSAGE_TEXT)));
                std::printf("{\"commit_message\":%llu,\"text\":%s}\n", (unsigned long long)message_code,
                            json_text(words ? words : "").c_str());
            }
            if (error) status = 1;
        } else if (verb == "schedule") {
            for (const FXWString& step : buildScheduleText(0, false))
                std::printf("{\"schedule\":%s}\n", json_text(utf8(step)).c_str());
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
    if (in.bad()) {
        // A read error ends the lines as if the file were done: said, never taken for its end.
        std::fprintf(stderr, "da-driver: the commands could not be read past line %u\n", line_number);
        return 2;
    }
    return status;
}

// ---- wipe

int io_policy = IO_ABORT;
std::atomic<int> retries_left{3};

int answer_io_error(uint32_t disk, int op, uint64_t sector) {
    int answer = io_policy;
    // A sector that keeps failing is not retried for ever.
    if (answer == IO_RETRY && retries_left.fetch_sub(1) <= 0) answer = IO_ABORT;
    std::printf("{\"io_error\":{\"disk\":%u,\"operation\":%d,\"sector\":%llu},\"answer\":%d}\n", disk, op,
                (unsigned long long)sector, answer);
    std::fflush(stdout);
    return answer;
}

// Waits for a byte or the end on stdin: a test lets a held driver go on when it chooses.
void wait_for_stdin() {
    char byte;
    while (read(0, &byte, 1) < 0 && errno == EINTR) {
    }
}

// A stop signal was taken. The run's start clears the engine's cancel flag, so a stop taken before
// the worker's commit began would be lost: each step as it is announced tells the engine again.
std::atomic<bool> stop_taken{false};

uint64_t hold_at_progress = 0; // 0: never
uint64_t hold_at_step = 0;     // 0: never
uint64_t step_lines = 0;       // the worker's alone
uint64_t progress_lines = 0;   // the worker's alone
uint64_t overall_work = 0;     // how far the run came, in the schedule's units of work (worker's)

void print_progress(uint64_t position, uint64_t total) {
    std::printf("{\"progress\":%llu,\"total\":%llu}\n", (unsigned long long)position, (unsigned long long)total);
    std::fflush(stdout);
    // Where the run is, as the program's dialog places it: within the current step's work.
    const schedule_display_state& state = scheduleDisplayState();
    const std::vector<schedule_text_step>& steps = scheduleSteps();
    const uint64_t step_work =
        state.current >= 1 && state.current <= steps.size() ? steps[state.current - 1].work : 0;
    if (total)
        overall_work = state.work_done + uint64_t(static_cast<unsigned __int128>(std::min(position, total)) *
                                                  step_work / total);
    if (++progress_lines == hold_at_progress) wait_for_stdin();
}

uint64_t print_step(uint32_t code) {
    if (stop_taken.load()) da_execute(DA_CANCEL, 1);
    std::printf("{\"step\":%u}\n", code);
    std::fflush(stdout);
    if (code != DA_COMMIT_FINISHED) {
        nextScheduleStep();
        overall_work = scheduleDisplayState().work_done;
    }
    if (++step_lines == hold_at_step) wait_for_stdin();
    return 0;
}

// The passes of each chosen area, as far as each went: "written" holds the runs of sectors a pass
// went over ([first, count] pairs), and the steps that were to follow the wipes.
std::string areas_json(const run_summary& s) {
    std::string out = "[";
    for (const wipe_area_report& a : s.areas) {
        if (out.size() > 1) out += ",";
        out += "{\"disk\":" + std::to_string(a.disk_id) + ",\"first\":" + std::to_string(a.first) +
               ",\"count\":" + std::to_string(a.count) +
               ",\"own_first\":" + std::to_string(a.own_count ? a.own_first : a.first) +
               ",\"own_count\":" + std::to_string(a.own_count ? a.own_count : a.count) + ",\"passes\":[";
        for (size_t i = 0; i < a.passes.size(); ++i) {
            const wipe_pass_reach& p = a.passes[i];
            out += std::string(i ? "," : "") + "{\"kind\":\"" + (p.verify ? "verify" : "write") +
                   "\",\"done\":" + std::to_string(p.covered.size()) +
                   ",\"skipped\":" + std::to_string(p.skipped.size()) +
                   ",\"unconfirmed\":" + std::to_string(p.unconfirmed.size()) +
                   ",\"shown_old\":" + std::to_string(p.shown_old.size()) + ",\"runs\":[";
            bool first = true;
            for (const auto& [from, end] : p.covered.runs()) {
                out += std::string(first ? "" : ",") + "[" + std::to_string(from) + "," +
                       std::to_string(end - from) + "]";
                first = false;
            }
            out += "]}";
        }
        out += "],\"unread\":" + std::to_string(a.sectors.unread.within(a.first, a.count).size()) +
               ",\"different\":" + std::to_string(a.sectors.different.within(a.first, a.count).size()) +
               ",\"unchecked\":" + std::to_string(a.sectors.unchecked.within(a.first, a.count).size()) +
               ",\"table_unchanged\":" + (a.table_unchanged ? "true" : "false") + "}";
    }
    out += "]";
    return out;
}

std::string after_json(const run_summary& s) {
    std::string out = "[";
    for (const wipe_after_report& a : s.after) {
        if (out.size() > 1) out += ",";
        const char* step = a.step == after_wipe_step::remove            ? "delete"
                           : a.step == after_wipe_step::format          ? "format"
                           : a.step == after_wipe_step::erase_signature ? "erase_signature"
                                                                        : "skip";
        out += "{\"step\":\"" + std::string(step) + "\",\"first\":" + std::to_string(a.partition_first) +
               ",\"begun\":" + (a.begun ? "true" : "false") + ",\"done\":" + (a.done ? "true" : "false") +
               (a.unconfirmed ? ",\"unconfirmed\":true" : "") +
               (a.flush_failed ? ",\"flush_failed\":true" : "") +
               (a.failed_sectors ? ",\"failed_sectors\":" + std::to_string(a.failed_sectors) +
                                       ",\"failed_sector\":" + std::to_string(a.failed_sector)
                                 : std::string()) +
               (a.outside_sectors ? ",\"outside_sectors\":" + std::to_string(a.outside_sectors)
                                  : std::string()) +
               "}";
    }
    return out + "]";
}

uint8_t print_message(uint32_t disk, uint32_t partition, uint8_t, uint8_t code, const char* text, uint8_t answer) {
    std::printf("{\"message\":%u,\"disk\":%u,\"partition\":%u,\"text\":%s}\n", code, disk, partition,
                json_text(text ? text : "").c_str());
    std::fflush(stdout);
    return answer;
}

// Bad usage has a code of its own (EX_USAGE), apart from a wipe that failed (2).
constexpr int BAD_USAGE = 64;

constexpr const char* usage_text =
    "usage: da-driver list\n"
    "       da-driver run FILE|-\n"
    "       da-driver wipe --disk N[,N...] [--at SECTOR] --algorithms FILE --algorithm NUM (from 1)\n"
    "                      [--after nothing|delete|format] [--on-error abort|retry|ignore|ignore-all]\n"
    "                      [--hold-at-progress K] [--hold-at-step K] [--hold-before-run]\n"
    "                      [--hold-at-start] [--plan FILE]\n";
constexpr driver_usage usage{"da-driver", usage_text, BAD_USAGE};
constexpr driver_usage wipe_usage_of{"da-driver wipe", usage_text, BAD_USAGE};

// The stop signals, blocked from the program's start (block_stop_signals_at_start).
sigset_t stop_signals() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    return stop;
}

int wipe_command(int argc, char** argv) {
    // The stop signals wait from the start (blocked before main), and are taken as the run's cancel
    // once it is under way: one that comes while the disks are read or the wipes queued must not end
    // the driver unreported.
    const sigset_t stop = stop_signals();
    const driver_command_line words(wipe_usage_of, argc, argv, 2,
                                    {{"--disk"},
                                     {"--at"},
                                     {"--algorithms"},
                                     {"--algorithm"},
                                     {"--after"},
                                     {"--on-error"},
                                     {"--hold-at-progress"},
                                     {"--hold-at-step"},
                                     {"--hold-before-run", false},
                                     {"--hold-at-start", false},
                                     {"--plan"}});
    // Numbers only: a quoted character is a run line's argument, not a disk or a sector.
    auto number = [&](const char* option, uint64_t& value) {
        const char* text = words.value(option);
        if (text && !driver_number(text, value))
            words.refuse(std::string("cannot read ") + option + " " + text);
        return text != nullptr;
    };
    // One disk, or several apart by commas ("1,2"), each wiped whole in one run.
    std::vector<uint64_t> disk_numbers;
    if (const char* list = words.value("--disk")) {
        std::string rest = list;
        for (size_t comma; !rest.empty(); rest = comma == std::string::npos ? "" : rest.substr(comma + 1)) {
            comma = rest.find(',');
            const std::string item = rest.substr(0, comma);
            uint64_t value = 0;
            if (!driver_number(item.c_str(), value) || (comma != std::string::npos && comma + 1 == rest.size()))
                words.refuse(std::string("cannot read --disk ") + list);
            disk_numbers.push_back(value);
        }
    }
    uint64_t at = 0, algorithm_number = 0;
    const bool have_disk = !disk_numbers.empty();
    const bool have_at = number("--at", at);
    const bool have_algorithm = number("--algorithm", algorithm_number);
    number("--hold-at-progress", hold_at_progress);
    number("--hold-at-step", hold_at_step);
    const std::string algorithms = words.has("--algorithms") ? words.value("--algorithms") : "";
    const std::string after = words.has("--after") ? words.value("--after") : "nothing";
    const std::string policy = words.has("--on-error") ? words.value("--on-error") : "abort";
    if (have_algorithm && !algorithm_number)
        words.refuse("--algorithm counts from 1 (the file's first algorithm)");
    if (!have_disk || algorithms.empty() || !have_algorithm)
        words.refuse("--disk, --algorithms and --algorithm are needed");
    for (const uint64_t disk_number : disk_numbers) {
        if (!disk_number) words.refuse("--disk counts from 1 (the first disk that da-driver list shows)");
        if (disk_number > UINT32_MAX) words.refuse("no such disk");
        if (std::count(disk_numbers.begin(), disk_numbers.end(), disk_number) > 1)
            words.refuse("--disk names disk " + std::to_string(disk_number) + " twice");
    }
    if (have_at && disk_numbers.size() > 1) words.refuse("--at needs a single --disk");
    after_wipe action = after == "nothing" ? after_wipe::nothing
                        : after == "delete" ? after_wipe::remove
                        : after == "format" ? after_wipe::format
                                            : after_wipe(-1);
    if (int(action) < 0) words.refuse("--after is nothing, delete or format");
    if (policy == "abort") io_policy = IO_ABORT;
    else if (policy == "retry") io_policy = IO_RETRY;
    else if (policy == "ignore") io_policy = IO_IGNORE;
    else if (policy == "ignore-all") io_policy = IO_IGNORE_ALL;
    else
        words.refuse("--on-error is abort, retry, ignore or ignore-all");
    auto wipe_usage = [&](const char* why) -> int { words.refuse(why); };

    std::string text, why;
    // What is no algorithm file (a FIFO, a folder, a giant) is said in one line: the command line
    // itself was right.
    if (!driver_read_file(algorithms, text, why, WContainer::MAX_FILE_SIZE)) {
        std::fprintf(stderr, "da-driver wipe: %s\n", why.c_str());
        return BAD_USAGE;
    }
    WProgramRandom random;
    WContainer container;
    if (!container.parse(text.data(), text.size(), &random)) return wipe_usage("the algorithm file cannot be read");
    WAlgorithm* algorithm = container.findAlgorithm(int(algorithm_number));
    if (!algorithm) return wipe_usage("no algorithm with that number");
    std::string plan;
    if (words.has("--plan") && !driver_read_file(words.value("--plan"), plan, why)) {
        std::fprintf(stderr, "da-driver wipe: %s\n", why.c_str());
        return BAD_USAGE;
    }

    load_words();
    da_register_file_systems();
    da_init(DA_INIT_JOURNAL);
    user_operation_hooks operations;
    // What the user planned before choosing the wipe: the area is then chosen as the plan leaves it.
    std::istringstream plan_lines(plan);
    unsigned plan_line = 0;
    for (std::string line; std::getline(plan_lines, line);) {
        ++plan_line;
        std::istringstream parts(line);
        std::string verb, name, arg;
        parts >> verb >> name >> arg;
        if (verb.empty() || verb[0] == '#') continue;
        std::string refusal;
        if ((verb != "execute" && verb != "query") ||
            execute_or_query(verb, name, arg, line, refusal) != line_outcome::done) {
            std::fprintf(stderr, "da-driver wipe: plan line %u: cannot %s \"%s\"%s%s\n", plan_line,
                         refusal.empty() ? "read" : "take", line.c_str(), refusal.empty() ? "" : ": ",
                         refusal.c_str());
            da_done();
            return BAD_USAGE;
        }
    }

    // The items the user would have checked: the disks, or the holder that holds the sector.
    std::vector<wipe_choice> choices;
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_NO_JOURNAL, 1);
    bool found = true;
    for (const uint64_t disk_number : disk_numbers) {
        da_execute(DA_DISK_NUMBER, disk_number);
        wipe_choice whole;
        whole.disk_id = uint32_t(da_query(DA_DISK_ID));
        found = found && whole.disk_id != 0;
        choices.push_back(whole);
    }
    wipe_choice& choice = choices.front();
    if (found && have_at) {
        da_execute(DA_SELECT_AT_SECTOR, at);
        found = da_query(DA_HOLDER) != 0 && !da_query(DA_IS_TABLE);
        if (found) {
            choice.first_sector = da_query(DA_START_SECTOR);
            if (da_query(DA_IS_PARTITION)) {
                choice.kind = da_query(DA_PRIMARY) ? 7 : 8;
                choice.partition_id = uint32_t(da_query(DA_PARTITION_ID));
            } else {
                choice.kind = da_query(DA_IS_FREE_SPACE) ? 6 : 5;
            }
        }
    }
    da_execute(DA_POP, DA_NO_JOURNAL);
    if (!found) {
        da_done();
        return wipe_usage(have_at ? "no partition or free region holds that sector" : "no such disk");
    }
    queueWipeOperations(choices, algorithm, action);
    for (const FXWString& step : buildScheduleText(0, false))
        std::printf("{\"schedule\":%s}\n", json_text(utf8(step)).c_str());
    std::fflush(stdout);

    auto old_io = set_io_error_hook(answer_io_error);
    auto old_progress = da_set_progress_hook(print_progress);
    auto old_end = da_set_operation_end_hook(print_step);
    auto old_message = da_set_message_hook(print_message);
    wipe_run_records().clear();

    // SIGINT and SIGTERM are taken here, not by a handler: the worker runs with every signal
    // blocked, and this thread turns them into the engine's cancel.
    if (words.has("--hold-before-run")) {
        std::printf("{\"held\":\"before the run\"}\n");
        std::fflush(stdout);
        wait_for_stdin();
    }
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    auto take_stop = [&](const timespec& wait) {
        const int taken = sigtimedwait(&stop, nullptr, &wait);
        if (taken <= 0) return;
        stop_taken.store(true);
        da_execute(DA_CANCEL, 1);
        std::printf("{\"cancel\":%d}\n", taken);
        std::fflush(stdout);
    };
    // A stop that came before the worker begins (while the run was held, say) is taken now: the
    // worker's first step then meets it, rather than writing while this thread gets to it.
    take_stop(timespec{0, 0});
    std::atomic<bool> done{false};
    std::thread worker([&] {
        da_commit();
        done.store(true);
    });
    // Back to the mask from before but with the stop signals still blocked, in one step: a signal
    // in between would end the process instead of cancelling the run.
    sigset_t waiting = previous;
    sigaddset(&waiting, SIGINT);
    sigaddset(&waiting, SIGTERM);
    pthread_sigmask(SIG_SETMASK, &waiting, nullptr);
    while (!done.load())
        take_stop(timespec{0, 50 * 1000 * 1000});
    worker.join();

    run_summary s = summarize_run();
    // The words the program would end with: the step under way and the run's share done as its
    // dialog would show them, and the engine's message as the reason of a failure.
    const schedule_display_state& state = scheduleDisplayState();
    run_position reached{state.current, state.steps,
                         unsigned(state.total_work ? std::min<uint64_t>(overall_work, state.total_work) *
                                                         100 / state.total_work
                                                   : 0)};
    const std::string run_words = utf8(runOutcomeWords(s, reached, FXWString(s.message.c_str(), "UTF-8")));
    // The counts are of distinct sectors, as the words count them: a sector that failed in every
    // pass is one sector, and the disks' skips count each sector once whatever transfer skipped it.
    std::printf("{\"result\":\"%s\",\"error\":%u,\"message_code\":%u,\"message\":%s,\"skipped_writes\":%llu,"
                "\"skipped_flushes\":%llu,\"unverified\":%llu,\"mismatched\":%llu,\"disk_skipped\":%llu,"
                "\"words\":%s,\"areas\":%s,\"after\":%s}\n",
                run_result_name(s.result), s.last_error, s.message_code, json_text(s.message).c_str(),
                (unsigned long long)runSectorCount(s, {&wipe_sectors::unwritten}),
                (unsigned long long)s.counts.skipped_flushes,
                (unsigned long long)runSectorCount(s, {&wipe_sectors::unread, &wipe_sectors::unchecked}),
                (unsigned long long)runSectorCount(s, {&wipe_sectors::different}),
                (unsigned long long)s.skipped_sector_count, json_text(run_words).c_str(),
                areas_json(s).c_str(), after_json(s).c_str());
    clearScheduleSteps();
    std::fflush(stdout);
    set_io_error_hook(old_io);
    da_set_progress_hook(old_progress);
    da_set_operation_end_hook(old_end);
    da_set_message_hook(old_message);
    da_done();
    switch (s.result) {
    case run_result::success: return 0;
    case run_result::cancelled: return 3;
    case run_result::incomplete: return 4;
    default: return 2;
    }
}

// Before anything of the program's own runs (its other constructors, main): a stop signal that comes
// while the process starts is kept waiting for the wipe to take, not left to end the process by its
// default action. Only the dynamic loader's and the shared libraries' start comes before this; a
// caller that must close that too starts the driver with the signals blocked (the mask is inherited).
__attribute__((constructor(101))) void block_stop_signals_at_start() {
    const sigset_t stop = stop_signals();
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "wipe") == 0)
        for (int i = 2; i < argc; ++i)
            if (std::strcmp(argv[i], "--hold-at-start") == 0) {
                std::printf("{\"held\":\"at start\"}\n");
                std::fflush(stdout);
                wait_for_stdin();
                break;
            }
    const std::string command = driver_command(usage, argc, argv);
    if (command == "wipe") return wipe_command(argc, argv);
    // Only a wipe takes the stop signals as a cancel: any other command ends by them as a program
    // does, also by one that came while it started.
    const sigset_t stop = stop_signals();
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    if (command == "list") {
        driver_command_line(usage, argc, argv, 2, {});
        return list();
    }
    if (command == "run") {
        const driver_command_line words(usage, argc, argv, 2, {}, {1, 1});
        const std::string& path = words.operands()[0];
        if (path == "-") return run(std::cin);
        std::string text, why;
        if (!driver_read_file(path, text, why)) {
            std::fprintf(stderr, "da-driver: %s\n", why.c_str());
            return 2;
        }
        std::istringstream file(text);
        return run(file);
    }
    driver_refuse(usage, "unknown command " + command);
}
