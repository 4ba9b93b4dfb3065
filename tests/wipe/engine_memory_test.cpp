// The engine in this process over a memory disk: the save stack with every code it accepts and the
// engine's own copies of labels and texts, volumes the analysis cannot read, messages that stay
// readable, a wipe of a read-only disk, and the simple wipe operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "disks/engine/code_table.h"
#include "disks/engine/da.h"
#include "disks/engine/schedule_text.h"
#include "disks/holder.h"
#include "files/byte_order.h"
#include "fsengine/generic/kinds.h"
#include "disks/engine/user_operation.h"
#include "disks/engine/wipe_disk.h"
#include "fsengine/generic/coded_message.h"
#include "tests/wipe/engine_on_memory_disk.h"
#include "wipe/simple_wipe_operation.h"

namespace {

uint64_t address(const void* p) {
    return reinterpret_cast<uint64_t>(p);
}

TEST(save_stack, every_code_it_accepts_goes_on_and_comes_off_and_the_others_are_refused) {
    ENGINE_OR_SKIP(e, standard_layout);
    da_execute(DA_NO_JOURNAL, 1);
    size_t count = 0;
    const da_code_info* table = da_code_table(count);
    for (size_t i = 0; i < count; ++i) {
        const da_code_info& row = table[i];
        if (row.code == DA_PUSH_MARKER) continue;
        SCOPED_TRACE(row.name);
        da_execute(DA_DISK_NUMBER, 1);
        da_execute(DA_SELECT_AT_SECTOR, 2100);
        const bool accepted = row.query != query_kind::none && row.command != command_kind::none &&
                              row.value != value_kind::not_saved;
        const uint64_t before = accepted ? da_query(row.code) : 0;
        da_execute(DA_PUSH, row.code);
        EXPECT_EQ(da_query(DA_LAST_ERROR), accepted ? 0u : uint64_t(DA_ERR_UNKNOWN_CODE));
        EXPECT_EQ(da_query(DA_SAVED_COUNT), accepted ? 1u : 0u);
        if (!accepted) continue;
        da_execute(DA_POP, 0);
        EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
        EXPECT_EQ(da_query(DA_SAVED_COUNT), 0u);
        // A plain value comes back as it was (labels and texts are the engine's copies: new addresses).
        if (row.value == value_kind::number && row.query == query_kind::engine && row.code != DA_LAST_ERROR) {
            EXPECT_EQ(da_query(row.code), before);
        }
        da_execute(DA_END_OPERATION, 0);
        da_execute(DA_NO_JOURNAL, 1);
    }
    da_execute(DA_POP, DA_VOLUME_LABEL);
    EXPECT_EQ(da_query(DA_LAST_ERROR), uint64_t(DA_ERR_NOTHING_SAVED));
}

TEST(save_stack, a_pop_names_the_code_that_takes_the_value_and_never_takes_a_marker) {
    ENGINE_OR_SKIP(e, standard_layout);
    da_execute(DA_PUSH, DA_PUSH_MARKER);
    da_execute(DA_POP, DA_LETTER_SET);
    EXPECT_EQ(da_query(DA_LAST_ERROR), uint64_t(DA_ERR_NOTHING_SAVED)) << "a plain pop stops at a marker";
    EXPECT_EQ(da_query(DA_SAVED_COUNT), 1u);
    da_execute(DA_USER_WORD_A, 5);
    da_execute(DA_PUSH, DA_USER_WORD_A);
    da_execute(DA_POP, DA_USER_WORD_B); // the value saved from A goes into B
    EXPECT_EQ(da_query(DA_USER_WORD_B), 5u);
    da_execute(DA_POP, DA_PUSH_MARKER);
    EXPECT_EQ(da_query(DA_SAVED_COUNT), 0u);
}

TEST(save_stack, labels_and_texts_are_the_engines_copies_and_a_callers_buffer_is_never_freed) {
    ENGINE_OR_SKIP(e, standard_layout);
    da_execute(DA_NO_JOURNAL, 1);
    da_execute(DA_DISK_NUMBER, 1);
    da_execute(DA_SELECT_AT_SECTOR, 2100);
    // A label on the stack of the caller: pushed, popped and verified, never freed by the engine.
    std::array<uint8_t, 64> label{};
    std::memcpy(label.data(), "LABEL", 5);
    da_execute(DA_VOLUME_LABEL, address(label.data()));
    da_execute(DA_PUSH, DA_VOLUME_LABEL);
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    da_execute(DA_POP, 0);
    da_execute(DA_VERIFY_MODE, 1);
    const std::array<uint8_t, 64> current = [] {
        std::array<uint8_t, 64> bytes{};
        if (const auto* p = reinterpret_cast<const uint8_t*>(da_query(DA_VOLUME_LABEL)))
            std::memcpy(bytes.data(), p, 64);
        return bytes;
    }();
    da_execute(DA_VOLUME_LABEL, address(current.data()));
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u) << "the same bytes at another address are the same label";
    da_execute(DA_VOLUME_LABEL, address(label.data()));
    EXPECT_EQ(da_query(DA_LAST_ERROR), current == label ? 0u : uint64_t(DA_ERR_VERIFY_MISMATCH));
    da_execute(DA_VERIFY_MODE, 0);

    // The backup text: kept as a copy, restored by a pop from the copy the stack made.
    {
        std::u16string first = u"first";
        da_execute(DA_BACKUP_TEXT, address(first.c_str()));
        first.assign(5, u'x');
    }
    da_execute(DA_PUSH, DA_BACKUP_TEXT);
    std::u16string second = u"second";
    da_execute(DA_BACKUP_TEXT, address(second.c_str()));
    EXPECT_NE(da_query(DA_BACKUP_TEXT), address(second.c_str()));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(da_query(DA_BACKUP_TEXT))), u"second");
    da_execute(DA_POP, 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(da_query(DA_BACKUP_TEXT))), u"first");
    da_execute(DA_BACKUP_TEXT, 0);
    EXPECT_EQ(da_query(DA_BACKUP_TEXT), 0u);
}

std::map<uint64_t, int> questions;
int count_question(uint32_t, int, uint64_t sector) {
    ++questions[sector];
    return IO_IGNORE;
}

// Unreadable sectors that a commit's analyses meet: the first sectors of partitions that no processor
// recognises, which every processor's probe reads, in each analysis of the run.
struct unreadable_case {
    const char* name;
    std::vector<uint64_t> bad;
};

TEST(commit_analysis, an_unreadable_volume_is_shown_as_such_and_nobody_is_asked) {
    const unreadable_case cases[] = {
        {"the swap area's first page", {14336, 14337, 14338, 14343}},
        {"the first Linux partition's first sectors", {2048, 2049, 2050, 2051}},
        {"the logical partition's first sectors", {20480, 20481, 20482, 20483}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ENGINE_OR_SKIP(e, standard_layout);
        questions.clear();
        const io_error_hook_fn previous = set_io_error_hook(count_question);
        for (uint64_t s : c.bad)
            e.disk->fail_read(s);
        const size_t reads_before = e.disk->transfers.size();
        // A wipe of the swap area formatted afterwards: the commit analyses it again and again.
        queueWipeOperations({e.choice_at(14400)}, e.algorithm(1), after_wipe::format);
        da_commit();
        set_io_error_hook(previous);
        EXPECT_GT(e.disk->transfers.size(), reads_before);
        // The analyses only look at the disk: the run wrote without trouble, and none of its
        // questions is about a sector it did not ask for.
        EXPECT_TRUE(questions.empty()) << questions.size() << " questions, the first about sector "
                                       << questions.begin()->first;
        EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
        da_execute(DA_DISK_NUMBER, 1);
        da_execute(DA_SELECT_AT_SECTOR, c.bad.front());
        EXPECT_EQ(da_query(DA_FS_MESSAGE_CODE), uint64_t(resizer::FS_CODE_READ_ERROR))
            << "the map says the volume cannot be read";
        EXPECT_EQ(e.disk->skipped_sectors().total(), 0u);
    }
}

// The volumes beside a wipe, laid down by mkswap and mkfs.fat: a swap area in the partition at
// 14336 and a FAT volume in the logical one at 20480 (each 4096 sectors).
bool lay_volumes_beside(engine_on_memory_disk& e, const temp_dir& dir) {
    const std::string swap = dir / "swap.img", fat = dir / "fat.img";
    if (run_command("truncate -s 2M " + shell_quote(swap) + " " + shell_quote(fat) + " && mkswap " +
                    shell_quote(swap) + " >/dev/null 2>&1 && mkfs.fat -n BESIDE " + shell_quote(fat) +
                    " >/dev/null 2>&1") != 0)
        return false;
    for (const auto& [image, first] : {std::pair{swap, uint64_t(14336)}, std::pair{fat, uint64_t(20480)}}) {
        const std::string bytes = read_file(image);
        if (bytes.size() != 4096 * 512) return false;
        std::memcpy(e.disk->sector(first), bytes.data(), bytes.size());
    }
    return true;
}

// The stop the user confirms is for the wipe: the analyses the commit makes afterwards of the
// partitions left are not cut short by it. Each volume beside a stopped wipe is found as after a
// run that went to its end: its kind known and no record saying cancelled.
TEST(commit_analysis, the_volumes_beside_a_stopped_wipe_are_analysed_as_after_a_finished_run) {
    if (!have_tool("mkswap") || !have_tool("mkfs.fat"))
        GTEST_SKIP() << "mkswap and mkfs.fat lay the volumes down";
    const uint64_t beside[] = {14336, 20480};
    std::map<bool, std::vector<std::pair<uint64_t, uint64_t>>> found; // stopped -> (kind, code) of each
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "finished");
        ENGINE_OR_SKIP(e, standard_layout);
        temp_dir dir;
        ASSERT_TRUE(lay_volumes_beside(e, dir));
        queueWipeOperations({e.choice_at(2100)}, e.algorithm(1), after_wipe::nothing);
        int blocks = 0;
        e.disk->after_io = [&](int op, uint64_t first, uint64_t) {
            if (stopped && op == DISK_WRITE && first >= 2048 && first < 10240 && ++blocks == 5)
                da_execute(DA_CANCEL, 1);
        };
        da_commit();
        e.disk->after_io = nullptr;
        EXPECT_EQ(summarize_run().result, stopped ? run_result::cancelled : run_result::success);
        EXPECT_EQ(da_run_stopped(), stopped);
        for (uint64_t sector : beside) {
            da_execute(DA_DISK_NUMBER, 1);
            da_execute(DA_SELECT_AT_SECTOR, sector);
            const uint64_t kind = da_query(DA_FS_KIND), code = da_query(DA_FS_MESSAGE_CODE);
            EXPECT_NE(code, uint64_t(resizer::FS_CODE_CANCELLED))
                << "the analysis at " << sector << " says cancelled";
            found[stopped].emplace_back(kind, code);
        }
        da_execute(DA_CANCEL, 0);
    }
    const std::vector<std::pair<uint64_t, uint64_t>> expected = {{resizer::FS_KIND_SWAP, 0},
                                                                 {resizer::FS_KIND_FAT16, 0}};
    EXPECT_EQ(found[false], expected) << "the volumes as a finished run finds them";
    EXPECT_EQ(found[true], expected) << "the volumes as the stopped run finds them";
}

std::vector<const char*> texts_seen;
uint8_t keep_text(uint32_t, uint32_t, uint8_t, uint8_t, const char* text, uint8_t answer) {
    texts_seen.push_back(text);
    return answer;
}

TEST(engine_messages, a_message_handed_to_the_hook_stays_readable) {
    ENGINE_OR_SKIP(e, standard_layout);
    texts_seen.clear();
    const auto previous = da_set_message_hook(keep_text);
    for (int i = 0; i < 4; ++i)
        da_report_user_operation_message(resizer::FS_CODE_WRITE_ERROR, "message " + std::to_string(i), 1, 0);
    da_set_message_hook(previous);
    ASSERT_EQ(texts_seen.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(texts_seen[size_t(i)]), "message " + std::to_string(i));
}

TEST(wipe_operation_refusal, a_wipe_of_a_read_only_disk_says_the_disk_cannot_be_written) {
    ENGINE_OR_SKIP(e, standard_layout);
    e.choice_at(2100);
    auto* op = new AlgorithmWipeOperation(e.algorithm(1), true);
    e.disk->setWritable(false);
    EXPECT_FALSE(op->execute());
    const char* text = reinterpret_cast<const char*>(da_query(DA_LAST_MESSAGE_TEXT));
    EXPECT_NE(std::string(text ? text : "").find("cannot be written"), std::string::npos) << text;
    EXPECT_TRUE(e.changed().empty());
}

TEST(engine_overwrite, a_whole_disk_overwrite_reaches_the_physical_sector_zero_behind_an_overlay) {
    memory_disk disk(100);
    disk.fill_with_sector_numbers();
    disk.setSectorZeroRemapped(true);
    std::atomic<uint8_t> cancel{0};
    ASSERT_TRUE(overwrite_disk_range(&disk, 0, 100, 2, cancel));
    // The second pass writes 0xFF; an overwrite that went through the overlay would have left the
    // physical sector 0 as it was and written sector 1 twice.
    for (uint64_t s = 0; s < 100; ++s)
        ASSERT_TRUE(std::all_of(disk.sector(s), disk.sector(s) + 512, [](uint8_t b) { return b == 0xFF; }))
            << "sector " << s;
    EXPECT_TRUE(disk.sectorZeroRemapped()) << "the partition code's view comes back";
}

TEST(simple_wipe_operation, overwrites_its_range_with_alternating_passes_and_describes_itself) {
    ENGINE_OR_SKIP(e, standard_layout);
    SimpleWipeOperation op(e.disk, 30000, 100, 3);
    EXPECT_EQ(op.amountOfWork(), 300u);
    FXWString text;
    op.describe(text);
    std::string described;
    icu::UnicodeString(text).toUTF8String(described);
    EXPECT_NE(described.find("100"), std::string::npos) << described;
    EXPECT_NE(described.find("disk 1"), std::string::npos) << described;
    EXPECT_NE(described.find("3 passes"), std::string::npos) << described;
    EXPECT_TRUE(op.execute());
    const std::vector<uint64_t> changed = e.changed();
    ASSERT_EQ(changed.size(), 100u);
    EXPECT_EQ(changed.front(), 30000u);
    EXPECT_EQ(changed.back(), 30099u);
    EXPECT_TRUE(e.sector_is(30000, 0x00)) << "the last of three passes writes zeros";
    e.disk->setWritable(false);
    EXPECT_FALSE(op.execute());
}

} // namespace

namespace {

std::string utf8_of(const FXWString& text) {
    std::string out;
    icu::UnicodeString(text).toUTF8String(out);
    return out;
}

// Every argument of catalogue text 499, as the schedule fills it: the pattern is swapped for one that
// shows them all, separated by "|".
struct all_arguments_of_499 {
    std::u16string pattern;
    const char16_t* kept;
    all_arguments_of_499() : kept(message_texts[499]) {
        for (int i = 0; i < 41; ++i) {
            if (i) pattern += u"|";
            for (char c : "{" + std::to_string(i) + "}")
                pattern += char16_t(c);
        }
        message_texts[499] = pattern.c_str();
    }
    ~all_arguments_of_499() { message_texts[499] = kept; }
};

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t bar; (bar = text.find('|', at)) != std::string::npos; at = bar + 1)
        out.push_back(text.substr(at, bar - at));
    out.push_back(text.substr(at));
    return out;
}

TEST(schedule_texts, text_499_is_filled_from_the_model_and_the_file_system_records) {
    ENGINE_OR_SKIP(e, standard_layout);
    // The record a FAT processor would leave for the first partition: the test sets its fields.
    da_execute(DA_SELECT_AT_SECTOR, 2100);
    auto* h = reinterpret_cast<holder*>(da_query(DA_HOLDER));
    ASSERT_NE(h, nullptr);
    fs_info* fi = fs_info_of(h);
    ASSERT_TRUE(fi && fi->analysed);
    resizer::partition_info& info = fi->analysed->info;
    info.kind = resizer::FS_KIND_FAT16;
    info.block_size = 4;
    info.fat_count = 2;
    info.root_sectors = 32;
    info.bytes_per_inode = 0;
    std::memcpy(info.label, "MYLABEL    ", 11);
    fi->info = info;
    const auto letter_text = [] {
        const uint64_t letter = da_query(DA_DRIVE_LETTER);
        return letter >= 'C' && letter <= 'Z' ? std::string(1, char(letter)) + ":" : std::string("-");
    };
    const std::string letter_before = letter_text();
    da_execute(DA_OPERATION_MARK, 1);
    da_execute(DA_PARTITION_TYPE, 0x0e);
    const std::string letter_after = letter_text(); // a FAT type takes a drive letter
    all_arguments_of_499 pattern;
    const std::vector<FXWString> steps = buildScheduleText(0, false);
    ASSERT_EQ(steps.size(), 1u);
    const std::vector<std::string> a = split(utf8_of(steps[0]));
    ASSERT_EQ(a.size(), 41u) << utf8_of(steps[0]);
    const std::string size = utf8_of(format_size(8192.0 * 512, size_unit_for(8192.0 * 512, 0)));
    const std::vector<std::pair<int, std::string>> expected = {
        {0, "1"},
        {1, "1"}, // "%??" becomes the number of steps
        {2, utf8_of(catalogueText(1040))},
        {3, "1"},
        {4, "0"},
        {5, "1"},
        {6, letter_before},
        {7, letter_after},
        {8, letter_before != letter_after ? "1" : "0"},
        {9, "131"},
        {10, utf8_of(partitionTypeText(0x83))},
        {11, "1"},
        {12, "14"},
        {13, utf8_of(partitionTypeText(0x0e))},
        {14, "1"},
        {15, "1"},
        {16, utf8_of(catalogueText(508))},
        {17, utf8_of(catalogueText(508))},
        {18, "0"},
        {19, "MYLABEL"},
        {20, "MYLABEL"},
        {21, "0"},
        {22, "1"},
        {23, "1"}, // 0x83 is no FAT type
        {24, "1"},
        {25, size},
        {26, size},
        {27, "0"},
        {28, utf8_of(format_size(2048, 1))},
        {29, utf8_of(format_size(2048, 1))},
        {30, "1"},
        {31, "0"},
        {32, "2"},
        {33, "2"},
        {34, "0"},
        {35, utf8_of(format_size(0, 0))},
        {36, utf8_of(format_size(0, 0))},
        {37, "0"},
        {38, "512"},
        {39, "512"},
        {40, "0"},
    };
    for (const auto& [i, text] : expected)
        EXPECT_EQ(a[size_t(i)], text) << "argument " << i;
}

TEST(schedule_texts, every_scheduled_operation_has_an_operation_text) {
    ENGINE_OR_SKIP(e, standard_layout);
    da_execute(DA_OPERATION_MARK, 1);
    da_execute(DA_SELECT_AT_SECTOR, 20500);
    da_execute(DA_HIDE_STATE, 1);
    da_execute(DA_OPERATION_MARK, 2);
    da_execute(DA_SELECT_AT_SECTOR, 2100);
    da_execute(DA_BEGIN_CHANGE, 0);
    // An area of no known kind keeps its size: another one is refused.
    EXPECT_EQ(da_execute(DA_SIZE_SECTORS, 6144), 0u);
    da_execute(DA_SIZE_SECTORS, 8192);
    da_execute(DA_END_OPERATION, 0);
    const std::vector<FXWString> steps = buildScheduleText(0, false);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NE(utf8_of(steps[0]).find(utf8_of(catalogueText(1024))), std::string::npos) << utf8_of(steps[0]);
    // A change whose file system is carried as it is (no kind known): the change text.
    EXPECT_NE(utf8_of(steps[1]).find(utf8_of(catalogueText(1009))), std::string::npos) << utf8_of(steps[1]);
}

TEST(partition_texts, type_kind_and_label_texts) {
    ENGINE_OR_SKIP(e, standard_layout);
    EXPECT_EQ(utf8_of(typeWithCodeText(0x83)), utf8_of(partitionTypeText(0x83)) + " (0x83)");
    EXPECT_EQ(utf8_of(partitionTypeFsText(0x0c, resizer::FS_KIND_FAT32)), utf8_of(catalogueText(509)) + " (LBA)");
    EXPECT_EQ(utf8_of(partitionTypeFsText(0x0b, resizer::FS_KIND_FAT32)), utf8_of(catalogueText(509)));
    EXPECT_NE(utf8_of(partitionTypeFsText(0x83, resizer::FS_KIND_FAT32)).find("0x83"), std::string::npos);
    EXPECT_EQ(utf8_of(fsKindName(resizer::FS_KIND_FAT16, 12)), utf8_of(catalogueText(507)));
    uint8_t fat[64] = {};
    std::memcpy(fat, "NAME       ", 11);
    EXPECT_EQ(utf8_of(volumeLabelText(fat, resizer::FS_KIND_FAT16)), "NAME");
    uint8_t ntfs[64] = {};
    const char16_t units[] = u"Données ";
    for (size_t i = 0; units[i]; ++i)
        put_le16(ntfs + 2 * i, uint16_t(units[i]));
    EXPECT_EQ(utf8_of(volumeLabelText(ntfs, resizer::FS_KIND_NTFS)), "Données");
    const auto bytes = volumeLabelBytes(FXWString(u"A very long label text"), resizer::FS_KIND_FAT16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "A very long") << "cut at 11 bytes";
    EXPECT_EQ(volumeLabelText(nullptr, resizer::FS_KIND_FAT16).isEmpty(), true);
}

} // namespace

namespace {

TEST(pending_letters, a_letter_for_the_pending_new_partition_comes_from_the_free_letters_and_stays) {
    ENGINE_OR_SKIP(e, standard_layout);
    da_execute(DA_BEGIN_CREATE, 0);
    da_execute(DA_FS_KIND, resizer::FS_KIND_SWAP);
    ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
    da_execute(DA_PARTITION_ID, 1);
    ASSERT_EQ(da_query(DA_IS_NEW_PARTITION), 1u);
    // No letter is free: the move is refused and the partition keeps none.
    localComputer()->letter_mask = 0;
    da_execute(DA_DRIVE_LETTER, 'K');
    EXPECT_EQ(da_query(DA_LAST_ERROR), uint64_t(DA_ERR_NO_PARTITION));
    EXPECT_EQ(da_query(DA_DRIVE_LETTER), uint64_t(NO_LETTER));
    // 'K' free: taken from the mask, and a re-plan keeps it.
    localComputer()->letter_mask = 1u << ('K' - 'C');
    da_execute(DA_DRIVE_LETTER, 'K');
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
    EXPECT_EQ(localComputer()->letter_mask, 0u);
    da_execute(DA_SIZE_SECTORS, 4096);
    // The pending letter shows in the letter set of the computer's volume handlers.
    localComputer()->handler_letter_set = uint32_t(da_query(DA_LETTER_SET));
    EXPECT_EQ(da_query(DA_DRIVE_LETTER), uint64_t('K'));
    EXPECT_EQ(da_query(DA_OPERATION_KIND), 9u) << "still the pending creation";
    // Giving it no letter frees 'K' again.
    da_execute(DA_DRIVE_LETTER, 'B');
    EXPECT_EQ(localComputer()->letter_mask, 1u << ('K' - 'C'));
}

} // namespace

namespace {

struct table_write_case {
    const char* name;
    uint64_t select;      // a sector of the partition changed
    uint32_t code;        // the change
    uint64_t table;       // the table sector it rewrites, which the disk refuses
};

} // namespace

TEST(table_writes, a_table_that_cannot_be_written_is_named_by_disk_and_sector) {
    const std::vector<table_write_case> cases = {
        {"active flag in the MBR", 10000, DA_ACTIVE, 0},
        {"hidden logical partition", 14400, DA_HIDE_STATE, 12288},
    };
    for (const table_write_case& c : cases) {
        SCOPED_TRACE(c.name);
        ENGINE_OR_SKIP(e, standard_layout);
        da_execute(DA_OPERATION_MARK, 1);
        da_execute(DA_DISK_NUMBER, 1);
        da_execute(DA_SELECT_AT_SECTOR, c.select);
        da_execute(c.code, 1);
        ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
        da_execute(DA_END_OPERATION, 0);
        e.disk->fail_write(c.table);
        da_commit();
        EXPECT_NE(da_query(DA_LAST_ERROR), 0u);
        const auto* text = reinterpret_cast<const char*>(da_query(DA_LAST_MESSAGE_TEXT));
        const std::string message = text ? text : "";
        EXPECT_NE(message.find("disk 1"), std::string::npos) << message;
        EXPECT_NE(message.find("sector " + std::to_string(c.table)), std::string::npos) << message;
        EXPECT_EQ(std::memcmp(e.disk->sector(c.table), e.pristine.data() + c.table * 512, 512), 0);
    }
}
