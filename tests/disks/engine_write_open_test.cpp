// A run whose disk cannot be opened for writing when its first write comes (the device went, or its
// entry names another device now) fails as a write error of that step, with a message that says
// why, and nothing is written anywhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "disks/engine/da.h"
#include "files/catalogue.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace {

const char* small_two_partitions = "label: dos\nstart=2048,size=2048,type=83\nstart=4096,type=83\n";

std::string last_message() {
    const auto* text = reinterpret_cast<const char*>(da_query(DA_LAST_MESSAGE_TEXT));
    return text ? text : "";
}

} // namespace

TEST(engine_write_open, a_step_whose_disk_cannot_be_opened_for_writing_fails_and_says_why) {
    SKIP_UNLESS_TOOL("sfdisk");
    // The words are the catalogue's, loaded as the program loads it.
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    struct step_case {
        const char* name;
        std::vector<std::pair<uint32_t, uint64_t>> commands; // after disk 1 is selected
        bool replace;                                        // a new file where the image was
        uint32_t error;
        const char* reason;
    };
    const std::vector<step_case> cases = {
        {"clearing the disk, image gone",
         {{DA_WIPE_DISK, 0}, {DA_END_OPERATION, 0}},
         false,
         DA_ERR_WRITE_FAILED,
         "Disk 1 was not written: the disk is no longer there."},
        {"deleting a partition, image replaced",
         {{DA_SELECT_AT_SECTOR, 4096}, {DA_DELETE_PARTITION, 0}, {DA_END_OPERATION, 0}},
         true,
         DA_ERR_LOCK_FAILED,
         "Disk 1 was not written: the disk could not be opened for writing (its entry names another device now)."},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string image = dir / "disk.img", kept = dir / "kept.img", root = dir / "root";
        ASSERT_TRUE(make_sfdisk_image(image, 8192 * 512, small_two_partitions));
        const std::string before = read_file(image);
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        {
            sysroot_scope scope(root);
            da_register_file_systems();
            da_init(DA_INIT_JOURNAL);
            da_execute(DA_DISK_NUMBER, 1);
            ASSERT_EQ(da_query(DA_DISK_WRITABLE), 1u);
            for (const auto& [code, argument] : c.commands) {
                da_execute(code, argument);
                ASSERT_EQ(da_query(DA_LAST_ERROR), 0u) << "command " << code;
            }
            ASSERT_EQ(std::rename(image.c_str(), kept.c_str()), 0);
            const std::string stranger(8192 * 512, '\x5A');
            if (c.replace) write_file(image, stranger);
            da_commit();
            EXPECT_EQ(da_query(DA_LAST_ERROR), c.error);
            EXPECT_EQ(da_query(DA_LAST_MESSAGE_CODE), 4u) << "a write error";
            EXPECT_EQ(last_message(), c.reason);
            da_done();
            if (c.replace) {
                EXPECT_EQ(read_file(image), stranger) << "the device the entry names now was written";
            }
        }
        EXPECT_EQ(read_file(kept), before) << "the disk found was written";
    }
}
