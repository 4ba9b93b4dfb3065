// The engine in this process over a memory disk: the save stack with every code it accepts and the
// engine's own copies of labels and texts, questions about unreadable sectors during a commit,
// messages that stay readable, a wipe of a read-only disk, and the simple wipe operation.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "disks/engine/code_table.h"
#include "disks/engine/da.h"
#include "disks/engine/user_operation.h"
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
        if (row.value == value_kind::number && row.query == query_kind::engine && row.code != DA_LAST_ERROR)
            EXPECT_EQ(da_query(row.code), before);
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

TEST(commit_analysis, an_unreadable_sector_is_asked_about_once_per_run) {
    ENGINE_OR_SKIP(e, standard_layout);
    // The swap area's first page: read by every analysis of the partition.
    const std::vector<uint64_t> bad = {14336, 14337, 14338, 14343};
    questions.clear();
    const io_error_hook_fn previous = set_io_error_hook(count_question);
    for (uint64_t s : bad)
        e.disk->fail_read(s);
    // A wipe of the swap area formatted afterwards: the commit analyses it again and again.
    queueWipeOperations({e.choice_at(14400)}, e.algorithm(1), after_wipe::format);
    da_commit();
    set_io_error_hook(previous);
    EXPECT_FALSE(questions.empty()) << "the analysis after the commit reads the partition";
    for (const auto& [sector, asked] : questions)
        EXPECT_EQ(asked, 1) << "sector " << sector;
    EXPECT_EQ(da_query(DA_LAST_ERROR), 0u);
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
