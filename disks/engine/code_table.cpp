// The code table as data: one row per code, in ascending order, each with its reader and handler.
// A one-line reader or handler is written in its row; longer ones are named after what they do
// (disks/engine/code_handlers.h).
#include "disks/engine/code_table.h"

#include "disks/speed_measurement.h"

#include <algorithm>
#include <iterator>

#include "disks/computer.h"
#include "disks/disk.h"
#include "disks/display_list.h"
#include "disks/engine/archive_view.h"
#include "disks/engine/code_handlers.h"
#include "disks/engine/da_codes.h"
#include "disks/engine/engine_state.h"
#include "disks/engine/journal.h"
#include "disks/engine/pending_operation.h"
#include "disks/engine/wipe_disk.h"
#include "disks/speed_measurement.h"
#include "disks/vol_handler.h"
#include "fsengine/generic/kinds.h"

namespace {

// The text the two message-text rows answer when there is no message to look up, so MessageText
// runs only for a message that is set. DA_FS_MESSAGE_TEXT also uses it for a holder without a
// file-system record. The array has static storage, so its address stays good after the reader has
// returned.
constexpr const char no_error_text[] = "No error";

// Turns an address into the 64-bit word that a reader returns. Only the address travels: nothing
// is copied and nothing is kept alive, so what it points at must outlive the reader. A pointer to
// a local string would dangle as soon as the caller looked at it, which is why disk_name and
// found_text hand over strings that are stored elsewhere.
uint64_t ptr(const void* p) {
    return reinterpret_cast<uint64_t>(p);
}

// The letter set that the two letter rows, DA_DRIVE_LETTER and DA_LETTER_VALUE, ask a holder for.
// DA_LETTER_SET itself reads the option back without this mask.
int letter_set() {
    // The mask keeps the result within 0 to 7 whatever the option holds; a stored 9, for instance,
    // comes out as 1.
    return displayOptions().letter_set & 7;
}

// A value of the holder's file-system record; error 7 when the holder has none.
uint64_t of_record(const da_read& r, uint64_t (*field)(const fs_info&)) {
    // The record is optional for a holder, so it has to be tested before the field function sees
    // it. Some other rows, such as DA_NO_SIZE_TRIM and DA_KEEP_START, answer a plain 0 for a
    // missing record and set no error.
    if (!r.fi) {
        // A stored value may itself be 0, so the error is what tells a missing record from a real
        // zero.
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    // The value is fetched through a function rather than passed in ready-made, because an
    // argument such as r.fi->tag would be evaluated before the test above and would dereference a
    // null record.
    return field(*r.fi);
}

// A value of the holder's table entry; error 7 for a holder without one.
uint64_t of_entry(const da_read& r, uint64_t value) {
    // Here the value arrives already computed, unlike in of_record: entryState() and entry_index
    // are read from the holder before this test runs. An expression passed in must therefore be
    // valid for a holder without a table entry too; the test only decides whether the result is
    // handed out.
    if (!r.h->parentEntry()) {
        set_error(DA_ERR_NO_PARTITION);
        return 0;
    }
    // Reached only with a parent entry, so a 0 from here is the entry's own value and comes
    // without an error.
    return value;
}

// Answers a flag of an existing file system in the coding that pending_flag uses, 1 for clear and
// 2 for set. The 0 of that coding never comes from here, since an existing file system has the
// flag either way.
uint64_t fs_flag(const resizer::partition_info& i, uint32_t bit) {
    // The argument is a mask, not a bit position. With fs_flags at 6, the masks 4 and 2 both
    // answer 2, while 8 answers 1.
    return (i.fs_flags & bit) ? 2 : 1;
}

// A pending file-system flag: 0 left to the file system, 1 clear, 2 set.
uint64_t pending_flag(uint32_t bit) {
    // Two words work together here: feature_mask holds which flags have been chosen, and
    // feature_set holds the values chosen for them.
    const auto& p = engine().params;
    // The mask must be tested first, because a clear bit in feature_set alone could mean either
    // "chosen as clear" or "not chosen".
    if (!(p.feature_mask & bit)) return 0;
    // With a mask of 12 and a set of 4, flag 4 answers 2, flag 8 answers 1, and flag 2 has already
    // answered 0 above.
    return (p.feature_set & bit) ? 2 : 1;
}

// The answer depends on the file system's kind: a fixed 1 for FAT16, a setting held in the engine
// for FAT32 and for NTFS, and 0 for other kinds. The FAT32 and NTFS answers can therefore change
// while the file system stays the same.
uint64_t fs_kind_switch(const resizer::partition_info& i) {
    if (i.kind == resizer::FS_KIND_FAT16) return 1;
    if (i.kind == resizer::FS_KIND_FAT32) return engine().fs_kind_switch_fat32;
    if (i.kind == resizer::FS_KIND_NTFS) return engine().fs_kind_switch_ntfs;
    return 0;
}

// Gives the width of a FAT entry, or 0 for a file system that is not FAT.
uint64_t fat_bits(const resizer::partition_info& i) {
    // FAT12 has no kind of its own here. It is held as FAT16 with the lowest bit of fs_flags set,
    // so the kind alone cannot tell 12 from 16.
    if (i.kind == resizer::FS_KIND_FAT16) return (i.fs_flags & 1) ? 12 : 16;
    return i.kind == resizer::FS_KIND_FAT32 ? 32 : 0;
}

// Tells whether a region matches one on its disk's list of saved free space. The holder's disk
// pointer is followed without a test, so the holder must belong to a disk.
bool coincides_with_saved_free(holder* h) {
    // Both the start and the length must be equal; overlap does not count. A saved region of 1000
    // sectors at 2048 matches a holder with just those numbers, but not one of 900 sectors at
    // 2048.
    for (holder* f = h->disk->saved_free_space.head; f; f = f->next)
        if (f->first_sector == h->first_sector && f->sector_count == h->sector_count) return true;
    // An empty list ends here as well, so a disk without saved free space matches nothing.
    return false;
}

// Reader of DA_ORIGINAL_PLACE. It answers only 0 or 1, although the row declares arguments up to
// 2: the handler stores a fit mode, while the reader tests the current holder.
uint64_t original_place(holder* h) {
    // The tests run from left to right and stop at the first that fails, so the saved list is
    // walked only for free space that can take a primary or a logical partition.
    return h->isFreeSpace() && (region_takes_primary(h) || region_takes_logical(h)) &&
           coincides_with_saved_free(h);
}

// Folds two flags into one word: 0 without a table, 1 for a table, 2 for a table marked as a
// backup header.
uint64_t claim_table_word(const foreign_signature& s) {
    // The table flag is tested first, so backup_header has no effect when no table was found.
    return !s.table ? 0 : s.backup_header ? 2 : 1;
}

// The finding's type or label (found_volume_of), "" without one. The label of a file system the
// engine knows, where its label bytes cut it, is libblkid's whole one (whole_label_of).
uint64_t found_text(holder* h, bool label) {
    // A finding takes precedence for both texts. The engine's own label is looked up only when
    // there is no finding and the label was asked for; a type without a finding is the empty
    // string.
    const fs_cache_record* found = found_volume_of(h);
    if (!found && label) {
        // This pointer may be null. It is followed below only when the whole label is not empty,
        // which relies on whole_label_of giving text solely for a holder whose record has an
        // analysed part. A change to that function must keep this link.
        const fs_info* fi = fs_info_of(h);
        const std::string whole = whole_label_of(h);
        // The local copy serves only for the emptiness test. The address returned is that of the
        // string kept in the analysed record, because the local one is destroyed when this
        // function returns. The empty literal has static storage and can be returned as it is.
        return ptr(!whole.empty() ? fi->analysed->whole_label.c_str() : "");
    }
    // Only a request for the type gets this far without a finding, as the label case has returned
    // above.
    if (!found) return ptr("");
    // Both pointers lead into the found record, so they are good only as long as that record and
    // its strings stay unchanged.
    return ptr(label ? found->found_label.c_str() : found->found_type.c_str());
}

// Reads the claim of a holder that is a claimed_holder.
uint64_t holder_claim(const holder* h) {
    // The cast gives null for other holder types, and those answer 0 without an error.
    const auto* claimed = dynamic_cast<const claimed_holder*>(h);
    return claimed ? claimed->claim : 0;
}

// Reader of DA_CHECK_DISK: 1 when no analysed file system on the disk still needs a check, else 0.
uint64_t disk_checked(stddisk* d) {
    // Holders without a record, or with one that was not analysed, are passed over and do not
    // count against the disk. The first one that needs a check settles the answer.
    for (holder* h = d->holders.head; h; h = h->next)
        if (fs_info* fi = fs_info_of(h); fi && fi->analysed && needs_check(fi->analysed, h)) return 0;
    // A disk without holders, or without an analysed file system, also ends here and so counts as
    // checked.
    return 1;
}

// Answers the device path as a zero-terminated string of 32-bit characters.
uint64_t disk_name(stddisk* d) {
    // The string lives in the engine, one per disk, because the caller receives a bare address.
    // Indexing creates the entry on the first request for a disk.
    std::u32string& wide = engine().wide_names[d];
    // The path is copied element by element, each becoming one char32_t. The copy is made again on
    // each read, so a pointer from an earlier read of the same disk may no longer be valid
    // afterwards; a caller that needs the text longer must copy it.
    wide.assign(d->devicePath().begin(), d->devicePath().end());
    return ptr(wide.c_str());
}

// An archive's disk reads nothing, so it has no measured rate: it answers the one the archive's
// computer was given.
uint64_t disk_rate(stddisk* d) {
    // The cast gives null for a disk that is not an archive's, and such a disk goes straight to
    // the measured rate.
    const auto* stored = dynamic_cast<const archive_disk*>(d);
    // A rate of 0 counts as none given, so an archive disk without a rate falls through to the
    // same path as other disks.
    if (stored && stored->rate) return stored->rate;
    // This must come before speed() is read, so that the value returned is the one after the wait.
    // An archive disk with a rate has already returned and never waits.
    await_speed_measurement(d);
    return d->speed();
}

// Reader of DA_DISK_BIOS_CYLINDERS: the disk's cylinder count held to a limit that depends on its
// heads. DA_DISK_CYLINDERS gives the same count without the limit.
uint64_t bios_cylinders(stddisk* d) {
    // The geometry holds the highest head number, not the number of heads, so 63 still belongs to
    // the larger limit and 64 is the first value that gets the smaller one.
    const uint64_t cap = d->geometry().max_head > 63 ? 1023 : 4095;
    // With a highest head of 254, 60801 cylinders are answered as 1023; with a highest head of 15,
    // 3000 cylinders stay 3000. The explicit type lets std::min compare the two values whatever
    // integer type the geometry uses.
    return std::min<uint64_t>(d->geometry().cylinders, cap);
}

// Reader of DA_BACKUP_RUN: 1 as soon as one disk or partition has a backup word that is not zero.
uint64_t backup_words_set() {
    // A null argument starts the walk and a null result ends it, so with no disks the answer is 0.
    for (stddisk* d = nextDisk(nullptr); d; d = nextDisk(d)) {
        // The disk's own word is looked at before those of its holders, so a marked disk answers
        // without its holders being walked.
        if (d->backupWord()) return 1;
        // Only partitions count. A word on a free region or on a table does not make the answer 1.
        for (holder* h = d->holders.head; h; h = h->next)
            if (h->isPartition() && h->word()) return 1;
    }
    // Zero means that the whole walk found no word. No error is set for it.
    return 0;
}

// Reader of DA_OPERATION_KIND, a query on the engine that works without an operation begun.
uint64_t operation_kind() {
    // A kind of 0 stands for no operation. The 0 is still returned, with the error set beside it.
    // This goes by pending_kind, whereas pending_result_placed goes by the pending record.
    if (!engine().pending_kind) set_error(DA_ERR_NO_PENDING);
    return engine().pending_kind;
}

// Whether the planner's result is valid and placed; error 1 when nothing is pending.
uint64_t pending_result_placed() {
    // Without a record the flags below have no operation to describe, so they are not consulted.
    if (!pending().record) {
        set_error(DA_ERR_NO_PENDING);
        return 0;
    }
    // Both flags are needed for a 1. While an operation is pending but its result is not valid,
    // this answers 0 and sets no error; pending_result, used by the neighbouring rows, reports
    // error 18 in that case. That makes this the row to ask whether a result is there.
    return pending().result_valid && pending().result_applied;
}

// Shared handler of the yes-or-no ordering options. The option comes by reference, so one body
// serves each of those rows, and a nonzero argument of any size counts as yes.
uint64_t set_order(bool& option, uint64_t argument) {
    option = argument != 0;
    // The rebuild must follow the assignment, since it works from the options as they stand; in
    // the other order the list would still show the old setting. The DA_ORDER_COMPUTER_ID and
    // DA_ORDER_DISK_ID rows keep the same order in their own bodies.
    rebuild_order();
    return 0;
}

// The counterpart of set_order for options that hold a number: the letter set, the sort key and
// the number scheme.
uint64_t set_number(int& option, uint64_t argument) {
    // The argument is narrowed to an int here with no range test. The rows that use this declare
    // 7, 4 and 2 as their largest arguments, which fit easily; a new row needs such a limit too,
    // as a larger argument would lose its upper 32 bits.
    option = int(argument);
    rebuild_order();
    return 0;
}

// The macros keep each row on a line or two: the code and its name, and a reader or handler whose
// body is an expression over `r` (the da_read) or statements over `c` (the da_command).
#define CODE(c) .code = c, .name = #c
// The lambda captures nothing, so it converts to a plain function pointer and can stand in a
// constant table; it works from r and global state alone. The result is converted to uint64_t, so
// a bool reads as 0 or 1. Rows with a signed field cast it to uint32_t first: a kind of -1 then
// reads as 0xFFFFFFFF instead of being sign-extended to 64 bits.
#define READ(...) .read = [](const da_read& r) -> uint64_t { return __VA_ARGS__; }
// For a handler whose result matters: the value of the expression goes back to the caller. The
// macro takes variable arguments so that commas in the expression do not split it.
#define RUN(...) .run = [](da_command& c) -> uint64_t { return __VA_ARGS__; }
// For handlers with nothing to report: the statements run and the result is 0 in each case, even
// when a lookup inside them found nothing. The macro supplies the last semicolon, so a row may
// hold several statements or a bare if. With no argument, as in DA_OPERATION_MARK, the handler
// does nothing.
#define DO(...)                                                                                              \
    .run = [](da_command& c) -> uint64_t {                                                                   \
        __VA_ARGS__;                                                                                         \
        return 0;                                                                                            \
    }

using Q = query_kind;
using C = command_kind;
using V = value_kind;

// Keep the rows sorted by code: da_code would miss a misplaced one, though da_code_by_name would
// still find it. Fields must follow the order in which da_code_info declares them, as designated
// initializers require. A row without a reader or handler leaves it at its default, so test before
// calling; DA_PUSH_MARKER has neither. Parameter handlers write into the pending operation, and
// DA_FS_KIND follows its record untested, so one must have begun. DA_ROOT_ENTRIES stores units of
// 16, rounded up: 500 becomes 32 and DA_PENDING_ROOT_ENTRIES reads 512.
constexpr da_code_info table[] = {
    {CODE(DA_ACTIVE), .query = Q::holder, .command = C::action, .value = V::not_saved, READ(r.h->isActive()),
     RUN(execute_property(c.code, c.argument))},
    {CODE(DA_CLEAR_MARKS), .command = C::action, DO(clearMarks())},
    {CODE(DA_ARCHIVE_COMPUTER), .query = Q::computer, .command = C::action, .value = V::not_saved,
     READ(!r.computer->isLocal()),
     DO(engine().computer = nextComputer(engine().computer, [](da_computer* x) { return !x->isLocal(); }))},
    {CODE(DA_LOCAL_COMPUTER), .query = Q::computer, .command = C::action, .value = V::not_saved,
     READ(r.computer == localComputer()), .run = run_local_computer},
    {CODE(DA_BEGIN_CHANGE), .command = C::action, RUN(pending_begin(c.code, true))},
    {CODE(DA_BEGIN_COPY), .command = C::action, RUN(pending_begin(c.code, false))},
    {CODE(DA_BEGIN_COPY_EMPTY), .command = C::action, RUN(pending_begin(c.code, false))},
    {CODE(DA_BEGIN_CREATE), .command = C::action, RUN(pending_begin(c.code, false))},
    {CODE(DA_DELETE_PARTITION), .command = C::action, RUN(execute_delete_partition(false))},
    {CODE(DA_END_OPERATION), .command = C::action, RUN(pending_end())},
    {CODE(DA_NEXT_HOLDER), .command = C::action, .run = run_next_holder},
    {CODE(DA_NEXT_PARTITION), .command = C::action, .run = run_next_partition},
    {CODE(DA_OPEN_LOCAL_COMPUTER), .command = C::action, .run = run_open_local_computer},
    {CODE(DA_BACKUP_RESET), .command = C::action, .run = run_backup_reset},
    {CODE(DA_CHECK_FS), .query = Q::fs_field, .command = C::action, .value = V::not_saved,
     READ(r.info->checked), .run = run_check_fs},
    {CODE(DA_CLOSE_COMPUTER), .command = C::action, .run = run_close_computer},
    {CODE(DA_DISCARD_REDO), .command = C::action, DO(if (journal_discard_redo()) rebuild_model())},
    {CODE(DA_CHECK_DISK), .query = Q::disk, .command = C::action, .value = V::not_saved,
     READ(disk_checked(r.disk)), .run = run_check_disk},
    {CODE(DA_MARKED), .query = Q::holder, .command = C::action, .value = V::not_saved, READ(r.h->mark),
     .run = run_marked},
    {CODE(DA_REPLAY_CAPTURED), .command = C::action, .run = run_replay_captured},
    {CODE(DA_NEXT_IN_ORDER), .command = C::action, .run = run_next_in_order},
    {CODE(DA_PUSH_ORDER), .command = C::action, .run = run_push_order},
    {CODE(DA_WIPE_DISK), .command = C::action, RUN(execute_wipe_disk(c.argument, false))},
    {CODE(DA_COMPUTER_ID), .query = Q::engine, .command = C::action,
     READ(engine().computer ? engine().computer->id() : 0),
     DO(engine().computer = c.argument ? findComputer(uint32_t(c.argument)) : nullptr)},
    {CODE(DA_COPY_DISK), .command = C::action, RUN(execute_copy_disk(c.argument))},
    {CODE(DA_COPY_TABLE_SECTOR), .command = C::action, RUN(execute_copy_table_sector(c.argument))},
    {CODE(DA_PARTITION_NUMBER), .query = Q::identity, .command = C::action,
     READ(r.h->number(0) >= 0xFFFF ? 0 : r.h->number(0)), .run = run_partition_number},
    {CODE(DA_DISK_ID), .query = Q::engine, .command = C::action,
     READ(current_disk() ? current_disk()->id() : 0),
     DO(select_disk(c.argument ? find_disk_by_id(uint32_t(c.argument)) : nullptr))},
    {CODE(DA_DISK_NUMBER), .query = Q::disk, .command = C::action, READ(r.disk->position()),
     .run = run_disk_number},
    {CODE(DA_DISK_TAG), .query = Q::disk, .command = C::action, .max_argument = 0xFFFFFFFF,
     READ(r.disk->fingerprint), .run = run_disk_tag},
    {CODE(DA_SELECT_AT_SECTOR), .command = C::action, .run = run_select_at_sector},
    {CODE(DA_HIDE_STATE), .query = Q::holder, .command = C::action, .max_argument = 2,
     READ(of_entry(r, r.h->entryState())), RUN(execute_property(c.code, c.argument))},
    {CODE(DA_HOLDER), .query = Q::identity, .command = C::action, READ(ptr(r.h)), .run = run_holder},
    {CODE(DA_PARTITION_ID), .query = Q::holder, .command = C::action, READ(r.h->id()),
     .run = run_partition_id},
    {CODE(DA_VOLUME_LABEL), .query = Q::fs_field, .command = C::action, .value = V::label,
     READ(ptr(r.info->label)), RUN(execute_property(c.code, c.argument))},
    {CODE(DA_DISK_MBR_MODE), .query = Q::disk, .command = C::action, .max_argument = 0xFF,
     READ(r.disk->tableMode()), RUN(execute_property(c.code, c.argument))},
    {CODE(DA_DRIVE_LETTER), .query = Q::holder, .command = C::action,
     READ(r.h->isPartition() ? r.h->letter(letter_set()) : NO_LETTER),
     RUN(execute_property(c.code, c.argument))},
    {CODE(DA_OPERATION_MARK), .command = C::action, DO()},
    {CODE(DA_OPEN_ARCHIVE), .command = C::action, .run = run_open_archive},
    {CODE(DA_PATH_PARTITION), .query = Q::holder, .command = C::action, .value = V::not_saved,
     READ(r.h->volumeHandler() ? r.h->volumeHandler()->id() : 0), .run = run_path_partition},
    {CODE(DA_POP), .command = C::action, .run = run_pop},
    {CODE(DA_PUSH), .command = C::action, .run = run_push},
    {CODE(DA_TABLE_ENTRY), .command = C::action, .run = run_table_entry},
    {CODE(DA_PARTITION_TYPE), .query = Q::holder, .command = C::action, .max_argument = 0xFF,
     READ(r.h->typeByte()), RUN(execute_property(c.code, c.argument))},
    {CODE(DA_PARTITION_TAG), .query = Q::holder, .command = C::action, .max_argument = 0xFFFFFFFF,
     READ(of_record(r, [](const fs_info& f) -> uint64_t { return f.tag; })), .run = run_partition_tag},
    {CODE(DA_USER_OPERATION), .query = Q::engine, .command = C::action, .value = V::not_saved,
     READ(engine().user_operation_value), RUN(execute_user_operation(c.argument))},
    {CODE(DA_TABLE_SLOT), .query = Q::holder, .command = C::action, .max_argument = 4,
     READ(of_entry(r, r.h->entry_index)), RUN(execute_property(c.code, c.argument))},

    // The parameter codes: what each stores in the pending operation.
    {CODE(DA_LIKE_SOURCE), .query = Q::engine, .command = C::parameter, READ(engine().like_source),
     DO(set_like_source(c.argument))},
    {CODE(DA_FORMAT), .query = Q::holder, .command = C::parameter, .value = V::not_saved,
     READ(!r.fi || !r.fi->analysed), DO(set_format())},
    {CODE(DA_PARTITION_DISK_ID), .query = Q::holder, .command = C::parameter,
     READ(r.h->disk ? r.h->disk->id() : 0), DO(set_target_disk(c.argument))},
    {CODE(DA_REPLACE_PARTITION), .command = C::parameter, DO(set_replaced_partition(c.argument))},
    {CODE(DA_START_SECTOR), .query = Q::holder, .command = C::parameter, READ(r.h->first_sector),
     DO(pending().requested_start = c.argument)},
    {CODE(DA_NO_SIZE_TRIM), .query = Q::holder, .command = C::parameter, READ(r.fi ? r.fi->no_size_trim : 0),
     DO(pending().no_size_trim = c.argument != 0)},
    {CODE(DA_SECTORS_PER_CLUSTER), .query = Q::fs_field, .command = C::parameter, .max_argument = 0xFF,
     READ(r.info->block_size), DO(engine().params.cluster_size = uint8_t(c.argument))},
    {CODE(DA_BIG_CLUSTERS), .query = Q::holder, .command = C::parameter,
     READ(r.fi ? r.fi->params.big_clusters : 0), DO(engine().params.big_clusters = c.argument != 0)},
    {CODE(DA_RESERVED_SECTORS), .query = Q::fs_field, .command = C::parameter, .max_argument = 0xFFFF,
     READ(r.info->reserved_sectors), DO(engine().params.reserved_sectors = uint16_t(c.argument))},
    {CODE(DA_FAT_COUNT), .query = Q::fs_field, .command = C::parameter, .max_argument = 0xFF,
     READ(r.info->fat_count), DO(engine().params.fat_count = uint8_t(c.argument))},
    {CODE(DA_FS_KIND), .query = Q::fs_field, .command = C::parameter, .max_argument = 7,
     READ(uint32_t(r.info->kind)),
     DO(engine().params.kind = int32_t(c.argument); if (c.argument) pending().record->archive_source = 0)},
    {CODE(DA_INODE_PARAMETER), .query = Q::fs_field, .command = C::parameter, .max_argument = 0xFFFFFFFF,
     READ(r.info->bytes_per_inode), DO(engine().params.inode_parameter = uint32_t(c.argument))},
    {CODE(DA_KEEP_START), .query = Q::holder, .command = C::parameter,
     READ(r.fi ? r.fi->params.keep_start : 0), DO(engine().params.keep_start = c.argument != 0)},
    {CODE(DA_FS_FLAG_4), .query = Q::fs_field, .command = C::parameter, .max_argument = 2,
     READ(fs_flag(*r.info, 4)), DO(set_fs_flag(4, c.argument))},
    {CODE(DA_FS_FLAG_8), .query = Q::fs_field, .command = C::parameter, .max_argument = 2,
     READ(fs_flag(*r.info, 8)), DO(set_fs_flag(8, c.argument))},
    {CODE(DA_FS_FLAG_2), .query = Q::fs_field, .command = C::parameter, .max_argument = 2,
     READ(fs_flag(*r.info, 2)), DO(set_fs_flag(2, c.argument))},
    {CODE(DA_PRIMARY), .query = Q::holder, .command = C::parameter, READ(r.h->isPrimary()),
     DO(set_primary(c.argument))},
    {CODE(DA_ROOT_ENTRIES), .query = Q::fs_field, .command = C::parameter, .max_argument = 0xFFFF * 16,
     READ(uint64_t(r.info->root_sectors) * 16),
     DO(engine().params.root_entries16 = uint16_t((c.argument + 15) / 16))},
    {CODE(DA_SIZE_SECTORS), .query = Q::holder, .command = C::parameter, READ(r.h->sector_count),
     DO(pending().requested_size = c.argument)},
    {CODE(DA_ORIGINAL_PLACE), .query = Q::holder, .command = C::parameter, .max_argument = 2,
     READ(original_place(r.h)), DO(pending().fit_mode = uint32_t(c.argument))},

    // Engine switches and the image backup's settings: never recorded in the journal.
    {CODE(DA_ARCHIVE_RATE), .command = C::action, .run = run_archive_rate},
    {CODE(DA_BACKUP_STEP_VALUE), .command = C::action, DO(backup_settings().step_value = c.argument)},
    {CODE(DA_BACKUP_RUN), .query = Q::engine, .command = C::action, .value = V::not_saved,
     READ(backup_words_set()), RUN(execute_backup_run(c.argument))},
    {CODE(DA_DISK_BACKUP), .query = Q::disk, .command = C::action, .max_argument = 0xFFFFFFFF,
     READ(r.disk->backupWord()), .run = run_disk_backup},
    {CODE(DA_BACKUP_PLAN), .query = Q::engine, .command = C::action, READ(backup_settings().plan),
     .run = run_backup_plan},
    {CODE(DA_BACKUP_TEXT), .query = Q::engine, .command = C::action, .value = V::text,
     READ(backup_settings().text.empty() ? 0 : ptr(backup_settings().text.data())),
     // The engine's own copy: the caller's text may go as soon as this returns.
     DO(backup_settings().text = value_bytes(value_kind::text, c.argument))},
    {CODE(DA_PARTITION_BACKUP), .query = Q::holder, .command = C::action, .max_argument = 0xFFFFFFFF,
     READ(r.h->word()), .run = run_partition_backup},
    {CODE(DA_BACKUP_RATE), .query = Q::engine, .command = C::action, READ(backup_settings().rate_divisor),
     DO(backup_settings().rate_divisor = c.argument)},
    {CODE(DA_BACKUP_TARGET), .query = Q::engine, .command = C::action, .value = V::not_saved,
     READ(backup_settings().target), .run = run_backup_target},
    {CODE(DA_CANCEL), .query = Q::engine, .command = C::action, READ(engine().cancel.load()),
     DO(engine().cancel.store(c.argument ? 1 : 0))},
    {CODE(DA_VERIFY_MODE), .query = Q::engine, .command = C::action, READ(engine().verify_mode),
     DO(engine().verify_mode = c.argument != 0)},
    {CODE(DA_LOCK_DISK), .query = Q::disk, .command = C::action, .value = V::not_saved,
     READ(countLockable(r.disk) == 0), .run = run_lock_disk},
    {CODE(DA_NEXT_DISK), .command = C::action, .run = run_next_disk},
    {CODE(DA_LAST_ERROR), .query = Q::engine, .command = C::action, .max_argument = 0xFFFFFFFF,
     READ(engine().last_error), DO(engine().last_error = uint32_t(c.argument))},
    {CODE(DA_VOLUME_LOCK), .query = Q::holder, .command = C::action, .value = V::not_saved,
     READ(r.h->lockState()), .run = run_volume_lock},
    {CODE(DA_QUIET_COMMIT), .query = Q::engine, .command = C::action, READ(engine().quiet_commit),
     DO(engine().quiet_commit = c.argument != 0)},
    {CODE(DA_SCHEDULE_VIEW), .query = Q::engine, .command = C::action, READ(engine().schedule_view),
     .run = run_schedule_view},
    {CODE(DA_SCHEDULE_CURSOR), .query = Q::engine, .command = C::action, .value = V::not_saved,
     READ(engine().schedule_cursor != nullptr), .run = run_schedule_cursor},
    {CODE(DA_SCHEDULE_AFTER), .query = Q::engine, .command = C::action, READ(engine().schedule_after),
     DO(engine().schedule_after = c.argument != 0)},
    {CODE(DA_INITIAL_VIEW), .query = Q::engine, .command = C::action, READ(engine().initial_view),
     DO(engine().initial_view = c.argument != 0)},
    {CODE(DA_ORDER_TABLES), .query = Q::engine, .command = C::action, READ(displayOptions().include_tables),
     RUN(set_order(displayOptions().include_tables, c.argument))},
    {CODE(DA_ORDER_COMPUTER_ID), .query = Q::engine, .command = C::action,
     READ(displayOptions().computer ? displayOptions().computer->id() : 0),
     DO(displayOptions().computer = c.argument ? findComputer(uint32_t(c.argument)) : nullptr;
        rebuild_order())},
    {CODE(DA_ORDER_DESCENDING), .query = Q::engine, .command = C::action, READ(displayOptions().descending),
     RUN(set_order(displayOptions().descending, c.argument))},
    {CODE(DA_ORDER_DISK_ID), .query = Q::engine, .command = C::action,
     READ(displayOptions().disk ? displayOptions().disk->id() : 0),
     DO(displayOptions().disk = c.argument ? find_disk_by_id(uint32_t(c.argument)) : nullptr;
        rebuild_order())},
    {CODE(DA_LETTER_SET), .query = Q::engine, .command = C::action, .max_argument = 7,
     READ(uint32_t(displayOptions().letter_set)), RUN(set_number(displayOptions().letter_set, c.argument))},
    {CODE(DA_ORDER_MODE), .query = Q::engine, .command = C::action, .max_argument = 4,
     READ(uint32_t(displayOptions().sort_key)), RUN(set_number(displayOptions().sort_key, c.argument))},
    {CODE(DA_ORDER_BY_NUMBER), .query = Q::engine, .command = C::action, READ(displayOptions().by_number),
     RUN(set_order(displayOptions().by_number, c.argument))},
    {CODE(DA_NUMBER_SCHEME), .query = Q::engine, .command = C::action, .max_argument = 2,
     READ(uint32_t(displayOptions().scheme)), RUN(set_number(displayOptions().scheme, c.argument))},
    {CODE(DA_ORDER_NO_FREE_SPACE), .query = Q::engine, .command = C::action,
     READ(displayOptions().leave_out_free), RUN(set_order(displayOptions().leave_out_free, c.argument))},
    {CODE(DA_PUSH_MARKER), .command = C::none},
    {CODE(DA_CAPTURE), .command = C::action,
     DO(engine().captured.fill(0); engine().capture = c.argument != 0)},
    {CODE(DA_NO_JOURNAL), .query = Q::engine, .command = C::action, READ(engine().direct_mode),
     DO(engine().direct_mode = c.argument != 0)},
    {CODE(DA_USER_WORD_A), .query = Q::engine, .command = C::action, READ(engine().user_word_a),
     DO(engine().user_word_a = c.argument)},
    {CODE(DA_USER_WORD_B), .query = Q::engine, .command = C::action, READ(engine().user_word_b),
     DO(engine().user_word_b = c.argument)},

    // Queries only.
    {CODE(DA_BOOT_PARTITION), .query = Q::holder,
     READ(of_record(r, [](const fs_info& f) -> uint64_t { return f.boot_partition; }))},
    {CODE(DA_ARCHIVE_VALUE), .query = Q::holder,
     READ(dynamic_cast<archive_holder*>(r.h) ? dynamic_cast<archive_holder*>(r.h)->index : 0)},
    {CODE(DA_FS_BLOCK_COUNT), .query = Q::fs_field, READ(r.info->block_count)},
    {CODE(DA_FS_BAD_BLOCKS), .query = Q::fs_field, READ(r.info->bad_blocks)},
    {CODE(DA_FS_FREE_BLOCKS), .query = Q::fs_field, READ(r.info->free_blocks)},
    {CODE(DA_COMPUTER_FLAGGED), .query = Q::engine, READ(anyComputerChanged())},
    {CODE(DA_FS_KIND_SWITCH), .query = Q::fs_field, READ(fs_kind_switch(*r.info))},
    {CODE(DA_LETTERS_ACTIVE), .query = Q::computer, READ(r.computer->handler_letter_set < 8)},
    {CODE(DA_COMPUTER_STATUS), .query = Q::computer, READ(r.computer->status_word)},
    {CODE(DA_OPERATION_KIND), .query = Q::engine, READ(operation_kind())},
    {CODE(DA_PENDING_SECTORS_PER_CLUSTER), .query = Q::engine, READ(engine().params.cluster_size)},
    {CODE(DA_PENDING_FAT_COUNT), .query = Q::engine, READ(engine().params.fat_count)},
    {CODE(DA_PENDING_FS_KIND), .query = Q::engine, READ(uint32_t(engine().params.kind))},
    {CODE(DA_PENDING_INODE_PARAMETER), .query = Q::engine, READ(engine().params.inode_parameter)},
    {CODE(DA_PENDING_FS_FLAG_4), .query = Q::engine, READ(pending_flag(4))},
    {CODE(DA_PENDING_FS_FLAG_8), .query = Q::engine, READ(pending_flag(8))},
    {CODE(DA_PENDING_FS_FLAG_2), .query = Q::engine, READ(pending_flag(2))},
    {CODE(DA_PENDING_ROOT_ENTRIES), .query = Q::engine, READ(uint64_t(engine().params.root_entries16) * 16)},
    {CODE(DA_FS_BLOCK_DEVICES), .query = Q::fs_field,
     READ(r.info->object_counts[resizer::COUNT_BLOCK_DEVICES])},
    {CODE(DA_FS_CHAR_DEVICES), .query = Q::fs_field,
     READ(r.info->object_counts[resizer::COUNT_CHAR_DEVICES])},
    {CODE(DA_FS_DIRECTORY_COUNT), .query = Q::fs_field, READ(r.info->directory_count)},
    {CODE(DA_DISK_BIOS_RECORD_B), .query = Q::disk, READ(ptr(r.disk->biosExtra()))},
    {CODE(DA_DISK_BIOS_RECORD_A), .query = Q::disk, READ(ptr(r.disk->biosParameters()))},
    {CODE(DA_DISK_VALUE_A), .query = Q::disk, READ(0)},
    {CODE(DA_DISK_BIOS_NUMBER), .query = Q::disk, READ(r.disk->biosNumber())},
    {CODE(DA_DISK_SECTORS_READ), .query = Q::disk, READ(r.disk->sectorsRead())},
    {CODE(DA_DISK_SECTORS_WRITTEN), .query = Q::disk, READ(r.disk->sectorsWritten())},
    {CODE(DA_DISK_MARKED), .query = Q::disk, READ(r.disk->matched)},
    {CODE(DA_DISK_HAS_BIOS_NUMBER), .query = Q::disk, READ(r.disk->biosKnown())},
    {CODE(DA_DISK_BUS_KIND), .query = Q::disk, READ(r.disk->kind())},
    {CODE(DA_DISK_HOST), .query = Q::disk, READ(r.disk->host())},
    {CODE(DA_DISK_BUS), .query = Q::disk, READ(r.disk->bus())},
    {CODE(DA_DISK_TARGET), .query = Q::disk, READ(r.disk->target())},
    {CODE(DA_DISK_SIZE_FROM_BIOS), .query = Q::disk, READ(r.disk->sizeFromBios())},
    {CODE(DA_DISK_HAS_TABLES), .query = Q::disk, READ(r.disk->hasTables())},
    {CODE(DA_DISK_HAS_BOOT_MARKER), .query = Q::disk, READ(r.disk->bootMarkerPresent())},
    {CODE(DA_DISK_WRITABLE), .query = Q::disk, READ(r.disk->writable())},
    {CODE(DA_DISK_MODEL), .query = Q::disk, READ(ptr(r.disk->name().c_str()))},
    {CODE(DA_DISK_CHS_LAST_SECTOR), .query = Q::disk, READ(r.disk->chsLastSector())},
    {CODE(DA_DISK_SIGNATURE), .query = Q::disk, READ(r.disk->diskSignature())},
    {CODE(DA_DISK), .query = Q::disk, READ(ptr(r.disk))},
    {CODE(DA_DISK_LAST_SECTOR), .query = Q::disk, READ(r.disk->lastSector())},
    {CODE(DA_DISK_RATE), .query = Q::disk, READ(disk_rate(r.disk))},
    {CODE(DA_DISK_NAME), .query = Q::disk, READ(disk_name(r.disk))},
    {CODE(DA_DISK_MBR_STATE), .query = Q::disk,
     READ(r.disk->overlayType() ? r.disk->overlayType() : r.disk->claim())},
    {CODE(DA_DISK_COUNT), .query = Q::engine, READ(engine().computer ? engine().computer->diskCount() : 0)},
    {CODE(DA_FS_SECTORS_PER_FAT), .query = Q::fs_field, READ(r.info->sectors_per_fat)},
    {CODE(DA_FAT_BITS), .query = Q::fs_field, READ(fat_bits(*r.info))},
    {CODE(DA_FS_FIFOS), .query = Q::fs_field, READ(r.info->object_counts[resizer::COUNT_FIFOS])},
    {CODE(DA_FS_FILE_COUNT), .query = Q::fs_field, READ(r.info->file_count)},
    {CODE(DA_FS_DATA_SECTORS), .query = Q::fs_field,
     READ(uint64_t(r.info->block_size) * r.info->free_blocks)},
    {CODE(DA_REGION_START), .query = Q::pending,
     READ(pending_result(pending_part::region, pending().region_start))},
    {CODE(DA_COMPUTER_LETTER_MASK), .query = Q::computer, READ(r.computer->letter_mask)},
    {CODE(DA_REGION_SIZE), .query = Q::pending,
     READ(pending_result(pending_part::region, pending().region_size))},
    {CODE(DA_FS_MESSAGE_CODE), .query = Q::holder, READ(r.fi ? resizer::MessageCode(r.fi->info.message) : 0)},
    {CODE(DA_FS_MESSAGE_TEXT), .query = Q::holder,
     READ(ptr(r.fi&& r.fi->info.message ? resizer::MessageText(r.fi->info.message) : no_error_text))},
    {CODE(DA_FS_CACHE_COUNT), .query = Q::engine, READ(fs_cache_count())},
    {CODE(DA_FS_SIZE), .query = Q::fs_field, READ(r.info->fs_size)},
    {CODE(DA_FS_PROBLEMS), .query = Q::fs_field, READ(r.info->problems)},
    {CODE(DA_NEW_START), .query = Q::pending,
     READ(pending_result(pending_part::result, pending().new_start))},
    {CODE(DA_NEW_SIZE), .query = Q::pending, READ(pending_result(pending_part::result, pending().new_size))},
    {CODE(DA_JOURNAL_COUNT), .query = Q::engine, READ(journal_count())},
    {CODE(DA_FS_RECORD_SIZE), .query = Q::fs_field, READ(r.info->record_size)},
    {CODE(DA_FS_RECORD_COUNT), .query = Q::fs_field, READ(r.info->record_count)},
    {CODE(DA_FS_FREE_RECORDS), .query = Q::fs_field, READ(r.info->free_records)},
    {CODE(DA_IS_NEW_PARTITION), .query = Q::engine,
     READ(current_holder() != nullptr && is_pending_new_partition(current_holder()))},
    {CODE(DA_NEW_VALID), .query = Q::pending, READ(pending_result_placed())},
    {CODE(DA_CAN_CREATE), .query = Q::holder, READ(region_takes_primary(r.h) || region_takes_logical(r.h))},
    {CODE(DA_CAN_CREATE_LOGICAL), .query = Q::holder, READ(region_takes_logical(r.h))},
    {CODE(DA_CAN_CREATE_PRIMARY), .query = Q::holder, READ(region_takes_primary(r.h))},
    {CODE(DA_IS_FREE_SPACE), .query = Q::holder, READ(r.h->isFreeSpace())},
    {CODE(DA_FS_IN_USE), .query = Q::fs_field,
     READ(resizer::KindHoldsFiles(r.info->kind) && r.info->block_count != 0)},
    {CODE(DA_FS_HAS_HOLDER), .query = Q::holder, READ(r.fi&& r.fi->analysed)},
    {CODE(DA_IS_MAIN_TABLE), .query = Q::holder, READ(r.h->isTable() && !r.h->parent_table)},
    {CODE(DA_IS_PARTITION), .query = Q::holder, READ(r.h->isPartition())},
    {CODE(DA_CHOICE_FIXED), .query = Q::pending,
     READ(pending_result(pending_part::region, pending().choice_fixed))},
    {CODE(DA_IS_TABLE), .query = Q::holder, READ(r.h->isTable())},
    {CODE(DA_VOLUME_STATE), .query = Q::holder,
     READ(r.h->volumeHandler() ? (r.h->volumeHandler()->isMounted() ? 2 : 1) : 0)},
    {CODE(DA_FS_JOURNAL_SIZE), .query = Q::fs_field, READ(r.info->journal_size)},
    {CODE(DA_LETTER_VALUE), .query = Q::holder, READ(r.h->letterValue(letter_set()))},
    {CODE(DA_FS_EXTRA_LINKS), .query = Q::fs_field, READ(r.info->object_counts[resizer::COUNT_EXTRA_LINKS])},
    {CODE(DA_FS_SYMLINKS), .query = Q::fs_field, READ(r.info->object_counts[resizer::COUNT_SYMLINKS])},
    {CODE(DA_DISK_IDENTIFY), .query = Q::disk, READ(ptr(r.disk->identifyData()))},
    {CODE(DA_DISK_CYLINDERS), .query = Q::disk, READ(r.disk->geometry().cylinders)},
    {CODE(DA_DISK_BIOS_CYLINDERS), .query = Q::disk, READ(bios_cylinders(r.disk))},
    {CODE(DA_DISK_MAX_HEAD), .query = Q::disk, READ(r.disk->geometry().max_head)},
    {CODE(DA_DISK_SECTORS_PER_TRACK), .query = Q::disk, READ(r.disk->geometry().sectors_per_track)},
    {CODE(DA_NEW_SIZE_BOUND_B), .query = Q::pending,
     READ(pending_result(pending_part::bounds, pending().largest))},
    {CODE(DA_NEW_SIZE_BOUND_A), .query = Q::pending,
     READ(pending_result(pending_part::bounds, pending().smallest))},
    {CODE(DA_COMPUTER_VALUE_B), .query = Q::computer, READ(r.computer->engine_byte_a)},
    {CODE(DA_VOLUME_LOCK_COUNT), .query = Q::engine, READ(forceLockCount())},
    {CODE(DA_SCHEME_NUMBER), .query = Q::holder, READ(r.h->number(displayOptions().scheme))},
    {CODE(DA_STEP_OPERATION), .query = Q::engine,
     READ(engine().schedule_cursor ? engine().schedule_cursor->code : 0)},
    {CODE(DA_STEP_DURATION), .query = Q::engine,
     READ(engine().schedule_cursor ? engine().schedule_cursor->duration_us : 0)},
    {CODE(DA_STEP_COUNT), .query = Q::engine, READ(schedule_count())},
    {CODE(DA_FS_FLAG_16), .query = Q::fs_field, READ(fs_flag(*r.info, 16))},
    {CODE(DA_COMPUTER_VALUE_C), .query = Q::computer, READ(r.computer->engine_word)},
    // A schedule step's value: outside the schedule view there is none.
    {CODE(DA_STEP_VALUE), .query = Q::engine, READ((set_error(DA_ERR_UNKNOWN_CODE), 0))},
    {CODE(DA_LAST_MESSAGE_CODE), .query = Q::engine, READ(resizer::MessageCode(engine().last_message))},
    {CODE(DA_LAST_MESSAGE_TEXT), .query = Q::engine,
     READ(ptr(engine().last_message ? resizer::MessageText(engine().last_message) : no_error_text))},
    {CODE(DA_FS_ROOT_ENTRIES_USED), .query = Q::fs_field, READ(r.info->root_entries_used)},
    {CODE(DA_FS_MIN_SIZE), .query = Q::fs_field, READ(r.info->minimum_size_sectors)},
    {CODE(DA_DISK_SECTOR_SIZE), .query = Q::disk, READ(r.disk->sectorSize())},
    {CODE(DA_FS_VOLUME_ID), .query = Q::fs_field, READ(ptr(r.info->volume_id))},
    {CODE(DA_FS_SOCKETS), .query = Q::fs_field, READ(r.info->object_counts[resizer::COUNT_SOCKETS])},
    {CODE(DA_ORDER_COUNT), .query = Q::engine, READ(displayList().size())},
    {CODE(DA_SAVED_COUNT), .query = Q::engine, READ(save_stack_count())},
    {CODE(DA_HOLDER_FLAGS), .query = Q::holder, READ(r.h->flags)},
    {CODE(DA_FS_DATA_BYTES_HIGH), .query = Q::fs_field, READ(r.info->data_bytes >> 32)},
    {CODE(DA_FS_DATA_BYTES_LOW), .query = Q::fs_field, READ(r.info->data_bytes & 0xFFFFFFFFu)},
    {CODE(DA_FS_EXT4), .query = Q::fs_field,
     READ(resizer::IsExtKind(r.info->kind) && (r.info->fs_flags & resizer::FS_FLAG_EXT4) ? 1 : 0)},
    {CODE(DA_DISK_CLAIM_TYPE), .query = Q::disk, READ(ptr(r.disk->foreignSignature().type.c_str()))},
    {CODE(DA_DISK_CLAIM_LABEL), .query = Q::disk, READ(ptr(r.disk->foreignSignature().label.c_str()))},
    {CODE(DA_DISK_CLAIM_TABLE), .query = Q::disk, READ(claim_table_word(r.disk->foreignSignature()))},
    {CODE(DA_HOLDER_CLAIM), .query = Q::holder, READ(holder_claim(r.h))},
    {CODE(DA_FOUND_TYPE), .query = Q::holder, READ(found_text(r.h, false))},
    {CODE(DA_FOUND_LABEL), .query = Q::holder, READ(found_text(r.h, true))},
};

#undef CODE
#undef READ
#undef RUN
#undef DO

} // namespace

// Finds the row of a code, or null for a code without one, so the result must be tested before
// use. The pointer leads into the constant table and stays good for the life of the program.
const da_code_info* da_code(uint32_t code) {
    // Rows are sorted; the table is small enough that a binary search is all it needs.
    size_t lo = 0, hi = std::size(table);
    // The candidates are the rows from lo up to but not including hi. If the code has a row, it
    // lies within that range at each turn; an empty range means there is none.
    while (lo < hi) {
        // Rounding down keeps mid below hi, so it names an existing row. With seven rows the first
        // probe is row 3; for a larger code lo becomes 4 and the next probe is row 5.
        size_t mid = (lo + hi) / 2;
        if (table[mid].code == code) return &table[mid];
        // A smaller code at mid rules out that row and those before it, hence the + 1. In the
        // other branch hi moves to mid itself, which already excludes it because hi is outside the
        // range. Both branches shrink the range, so the loop ends.
        if (table[mid].code < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Unlike the readers, a failed search sets no error here; the null is the whole report.
    return nullptr;
}

// Finds a row by the spelling of its code. The rows are sorted by code and not by name, so this
// has to look through them one after another, which makes it slower than da_code.
const da_code_info* da_code_by_name(std::string_view name) {
    // The CODE macro makes each name from the code's own spelling, so the text must match exactly,
    // with the DA_ prefix and in capitals: "DA_PUSH" finds its own row and not DA_PUSH_ORDER.
    for (const auto& row : table)
        if (name == row.name) return &row;
    // An unknown name and an empty one both end here.
    return nullptr;
}

// Gives the whole table to a caller that wants to walk it, for example to list the codes.
const da_code_info* da_code_table(size_t& count) {
    // The count is the only bound the caller gets, as no closing row marks the end. It comes from
    // the array itself, so it follows when rows are added or removed.
    count = std::size(table);
    return table;
}
