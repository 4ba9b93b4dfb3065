// The sync that ends a run is where the writes of an image file, and those of the steps after a
// wipe, reach the medium: a failure there is the run's, told in its result and its words, never a
// success. A double in front of the C library (failing_sync_shim) makes one chosen sync fail; each
// sync of a run is made to fail in turn, so that none of them, first, middle or last, goes unsaid.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>

#include "files/catalogue.h"
#include "files/formatting.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/table_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// `da-driver wipe ARGUMENTS` over root, with the double loaded and the environment words given.
std::string final_sync_wipe(const std::string& root, const std::string& arguments,
                            const std::string& environment, int* status) {
    return run_da_driver_with_sync_shim(root, environment, "wipe " + arguments, status);
}

// A text field of the wipe's result line ("result", "message", "words"), as printed.
std::string final_sync_field(const std::string& out, const std::string& key) {
    const size_t line = out.find("{\"result\":");
    if (line == std::string::npos) return "<no result line>";
    const size_t at = out.find("\"" + key + "\":\"", line);
    if (at == std::string::npos) return "<no " + key + ">";
    const size_t from = at + key.size() + 4;
    size_t end = from;
    while (end < out.size() && !(out[end] == '"' && out[end - 1] != '\\'))
        ++end;
    return out.substr(from, end - from);
}

} // namespace

TEST(final_sync, every_failed_sync_of_a_wipe_is_reported_and_the_last_one_names_the_disk) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    if (::access(sync_shim_path().c_str(), R_OK) != 0) GTEST_SKIP() << "no " << sync_shim_path();
    const struct {
        const char* name;
        const char* arguments;
    } cases[] = {
        {"the whole disk", ""},
        // The format after the wipe writes through the cache: only the run's last sync settles it.
        {"a partition formatted again", "--at 2048 --after format"},
    };
    const icu::Formattable disk_one[] = {icu::UnicodeString("1")};
    const std::string unsynced = catalogue_utf8(1972, disk_one, 1);
    const icu::Formattable flushes_one[] = {int64_t(1)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string pristine = dir / "pristine.img", image = dir / "disk.img", root = dir / "root";
        ASSERT_TRUE(make_sfdisk_image(pristine, 16384 * 512, "label: dos\nstart=2048,size=8192,type=6\n"));
        ASSERT_EQ(run_command("mkfs.fat -F 16 -s 1 --offset 2048 " + shell_quote(pristine) +
                              " 4096 >/dev/null 2>&1"),
                  0);
        write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Ones]\r\nwrite = 0xFF\r\n");
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        const std::string arguments =
            "--disk 1 --algorithms " + shell_quote(dir / "alg.ini") + " --algorithm 1 " + c.arguments;

        // The syncs of a run that goes well, counted.
        ASSERT_EQ(run_command("cp " + shell_quote(pristine) + " " + shell_quote(image)), 0);
        int status = -1;
        std::string out =
            final_sync_wipe(root, arguments, "WIPER_TEST_SYNC_COUNT=" + shell_quote(dir / "count"), &status);
        ASSERT_EQ(status, 0) << out;
        ASSERT_EQ(final_sync_field(out, "result"), "success") << out;
        const int syncs = counted_syncs(dir / "count");
        ASSERT_GT(syncs, 0);

        for (int failing = 1; failing <= syncs; ++failing) {
            SCOPED_TRACE("sync " + std::to_string(failing) + " of " + std::to_string(syncs) + " fails");
            ASSERT_EQ(run_command("cp " + shell_quote(pristine) + " " + shell_quote(image)), 0);
            out =
                final_sync_wipe(root, arguments, "WIPER_TEST_SYNC_FAIL=" + std::to_string(failing), &status);
            EXPECT_NE(status, 0) << out;
            EXPECT_EQ(final_sync_field(out, "result"), "failure") << out;
            EXPECT_NE(final_sync_field(out, "words"), "") << out;
            // A failed write-back is told once, so every later flush fails with it: the words never
            // blame the last flush where an earlier sync failed.
            EXPECT_EQ(out.find(catalogue_utf8(1890, disk_one, 1)), std::string::npos) << out;
            if (failing == syncs) {
                // The run's last flush: the one that settles everything the passes left in the cache.
                EXPECT_EQ(final_sync_field(out, "message"), unsynced) << out;
                EXPECT_NE(final_sync_field(out, "words").find(unsynced), std::string::npos) << out;
            }
            // Let go by the user, the failed sync leaves the run short of done, and the words count it.
            ASSERT_EQ(run_command("cp " + shell_quote(pristine) + " " + shell_quote(image)), 0);
            out = final_sync_wipe(root, arguments + " --on-error ignore-all",
                                  "WIPER_TEST_SYNC_FAIL=" + std::to_string(failing), &status);
            if (final_sync_field(out, "result") != "failure") {
                EXPECT_EQ(final_sync_field(out, "result"), "incomplete") << out;
                EXPECT_NE(final_sync_field(out, "words").find(catalogue_utf8(1736, flushes_one, 1)),
                          std::string::npos)
                    << out;
            }
        }
    }
}
