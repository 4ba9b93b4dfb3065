// The lines of a `da-driver run` script whose code the engine reads as an address (a label's bytes,
// a UTF-16 text, an object): the driver takes a text in its own form, never a number, which the
// engine would follow as an address wherever it points.
#include <gtest/gtest.h>

#include <string>

#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace {

struct script_line {
    const char* line; // the line after one that selects the disk's FAT partition
    const char* said; // what the refusal says after the line
};

const script_line refused_lines[] = {
    // A number, in every form the driver reads one.
    {"execute DA_VOLUME_LABEL 0x44", "DA_VOLUME_LABEL it takes a text in double quotes, not a number"},
    {"execute DA_VOLUME_LABEL 68", "DA_VOLUME_LABEL it takes a text in double quotes, not a number"},
    {"execute DA_VOLUME_LABEL 'D'", "DA_VOLUME_LABEL it takes a text in double quotes, not a number"},
    {"execute DA_VOLUME_LABEL 0", "DA_VOLUME_LABEL it takes a text in double quotes, not a number"},
    {"execute DA_BACKUP_TEXT 0x44", "DA_BACKUP_TEXT it takes a text in double quotes, not a number"},
    {"execute DA_BACKUP_TEXT 18446744073709551615", "DA_BACKUP_TEXT it takes a text in double quotes"},
    {"execute DA_PATH_PARTITION 0x44", "DA_PATH_PARTITION it takes a text in double quotes, not a number"},
    {"execute DA_BACKUP_TARGET 4096", "DA_BACKUP_TARGET it takes a text in double quotes, not a number"},
    // No text, or one that is not closed at the line's end.
    {"execute DA_VOLUME_LABEL", "DA_VOLUME_LABEL it takes a text in double quotes, and none follows"},
    {"execute DA_BACKUP_TEXT   ", "DA_BACKUP_TEXT it takes a text in double quotes, and none follows"},
    {"execute DA_BACKUP_TEXT \"words", "DA_BACKUP_TEXT its text has no closing double quote"},
    {"execute DA_VOLUME_LABEL \"", "DA_VOLUME_LABEL its text has no closing double quote"},
    {"execute DA_PATH_PARTITION \"/mnt\" 7", "DA_PATH_PARTITION its text has no closing double quote"},
    // An object's address: nothing a line says stands for one.
    {"execute DA_BACKUP_RUN 0x44", "DA_BACKUP_RUN it takes the address of an object"},
    {"execute DA_BACKUP_RUN \"writer\"", "DA_BACKUP_RUN it takes the address of an object"},
    {"execute DA_BACKUP_RUN 0", "DA_BACKUP_RUN it takes the address of an object"},
    {"execute DA_OPEN_ARCHIVE 0x1000", "DA_OPEN_ARCHIVE it takes the address of an object"},
};

class driver_script_lines : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_UNLESS_TOOL("sfdisk");
        SKIP_UNLESS_TOOL("mkfs.fat");
        SKIP_UNLESS_TOOL("blkid");
        image = dir / "disk.img";
        root = dir / "root";
        ASSERT_TRUE(make_sfdisk_image(image, 16 << 20, "label: dos\nstart=2048,size=16384,type=6\n"));
        const std::string volume = dir / "volume.img";
        ASSERT_EQ(run_command("truncate -s 8M " + shell_quote(volume) + " && mkfs.fat -n BEFORE " +
                              shell_quote(volume) + " >/dev/null && dd if=" + shell_quote(volume) +
                              " of=" + shell_quote(image) + " bs=512 seek=2048 conv=notrunc status=none"),
                  0);
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
    }

    // What the driver says on both streams for the script, and its exit status.
    std::string run(const std::string& script, int& status) {
        write_file(dir / "script", script);
        return run_da_driver(root, "run " + shell_quote(dir / "script") + " 2>&1", &status);
    }

    // The label libblkid reads on the partition.
    std::string label() {
        return command_output("blkid -p -o value -s LABEL --offset " + std::to_string(2048 * 512) + " " +
                              shell_quote(image));
    }

    temp_dir dir;
    std::string image, root;
};

const char select_partition[] = "execute DA_DISK_NUMBER 1\nexecute DA_SELECT_AT_SECTOR 2048\n";

} // namespace

TEST_F(driver_script_lines, a_number_where_the_engine_takes_an_address_is_refused_with_its_reason) {
    const std::string before = read_file(image);
    for (const script_line& c : refused_lines) {
        SCOPED_TRACE(c.line);
        int status = -1;
        const std::string out = run(std::string(select_partition) + c.line + "\ncommit\n", status);
        EXPECT_EQ(status, 2) << out;
        EXPECT_NE(out.find(std::string("da-driver: line 3: cannot take \"") + c.line + "\": " + c.said),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("{\"commit\""), std::string::npos) << "the script went on past the refused line\n"
                                                              << out;
    }
    EXPECT_EQ(read_file(image), before);
}

TEST_F(driver_script_lines, a_text_in_double_quotes_is_taken_as_the_text) {
    int status = -1;
    std::string out = run(std::string(select_partition) +
                              "execute DA_BACKUP_TEXT \"a \"quoted\" description\"\nquery DA_BACKUP_TEXT\n"
                              "execute DA_BACKUP_TARGET \"/no/such/folder\"  \nquery DA_BACKUP_TARGET\n"
                              "execute DA_VOLUME_LABEL \"AFTER\"\ncommit\n",
                          status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("{\"execute\":\"DA_BACKUP_TEXT\",\"argument\":\"a \\\"quoted\\\" description\""),
              std::string::npos)
        << out;
    EXPECT_NE(query_value(out, "DA_BACKUP_TEXT"), 0u) << out;
    EXPECT_EQ(query_value(out, "DA_BACKUP_TARGET"), 0u) << "no partition holds that folder\n" << out;
    EXPECT_NE(out.find("{\"commit\":true,\"error\":0}"), std::string::npos) << out;
    EXPECT_EQ(label(), "AFTER\n") << out;
    // The empty text is a text too: the label cleared.
    out = run(std::string(select_partition) + "execute DA_VOLUME_LABEL \"\"\ncommit\n", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(label(), "") << out;
}
