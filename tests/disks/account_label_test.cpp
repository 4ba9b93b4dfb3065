// One reading of a volume's label wherever it is named: the account (the map's tiles and the
// listing), a partition's wipe and the whole disk's wipe, on an MBR disk and on a GUID one. A FAT
// label is kept in the OEM code page (libblkid hands the bytes over as they are; Python's own cp850
// codec is the oracle of their reading), a FAT label may be kept in its boot sector alone (libblkid's
// LABEL_FATBOOT), and mke2fs cuts a label too long for its 16 bytes in the middle of a character.
// Both tables on 512-byte sectors, the GUID one on 4096-byte sectors too (its FAT volumes made of
// such sectors, where the root folder that keeps the label lies elsewhere).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/disks/driver_run.h"
#include "tests/disks/sector_disk.h"
#include "tests/support/test_support.h"

namespace {

struct label_volume {
    const char* name;
    const char* make;     // makes the volume in the file @V@ (8 MiB) of @S@-byte sectors
    const char* blkid;    // the value libblkid gives its label under
    const char* expected; // how every view reads it
};

const label_volume label_volumes[] = {
    // Bytes 8E 42 43 99 45 46 47 in cp850: "ÄBCÖEFG".
    {"a FAT label in the OEM code page",
     "mkfs.fat -S @S@ -n ABCDEFG @V@ && @PY@ -c 'import sys; p=sys.argv[1]; "
     "d=bytearray(open(p,\"rb\").read()); "
     "i=-1\nwhile True:\n i=d.find(b\"ABCDEFG    \", i+1)\n if i<0: break\n d[i]=0x8E; d[i+3]=0x99\n"
     "open(p,\"wb\").write(d)' @V@",
     "LABEL", nullptr},
    {"a FAT label kept only in the boot sector",
     "mkfs.fat -S @S@ -n BOOTONLY @V@ && @PY@ -c 'import sys; p=sys.argv[1]; "
     "d=bytearray(open(p,\"rb\").read()); "
     "i=d.find(b\"BOOTONLY   \"); i=d.find(b\"BOOTONLY   \", i+1); d[i]=0xE5; open(p,\"wb\").write(d)' @V@",
     "LABEL_FATBOOT", "BOOTONLY"},
    {"an ext4 label cut in the middle of a character", "mkfs.ext4 -q -F -L aÄÄÄÄÄÄÄÄ @V@", "LABEL",
     "aÄÄÄÄÄÄÄ…"},
};

std::string label_quoted(const std::string& text) {
    return "\u201c" + text + "\u201d";
}

} // namespace

TEST(account_labels, a_label_reads_the_same_in_the_account_and_in_every_wipes_words) {
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    SKIP_UNLESS_TOOL("mkfs.ext4");
    SKIP_UNLESS_TOOL("blkid");
    for (const auto& [table, sector] :
         {std::pair<std::string, uint32_t>{"dos", 512}, {"gpt", 512}, {"gpt", 4096}}) {
        SCOPED_TRACE(table + ", " + std::to_string(sector) + "-byte sectors");
        if (!sector_size_usable(sector)) continue;
        temp_dir dir;
        const std::string image = dir / "disk.img";
        // Partitions of 8 MiB from 1 MiB on, in the disk's sectors.
        const uint64_t mib = (1 << 20) / sector;
        const auto first_of = [&](size_t i) { return mib + i * 8 * mib; };
        std::string script = "label: " + table + "\n";
        for (size_t i = 0; i < std::size(label_volumes); ++i)
            script += "start=" + std::to_string(first_of(i)) + ",size=" + std::to_string(8 * mib) +
                      (table == "dos" ? ",type=83\n" : "\n");
        ASSERT_EQ(run_command("truncate -s 64M " + shell_quote(image)), 0);
        ASSERT_TRUE(sfdisk_on_sectors(image, script, sector));
        std::vector<std::string> expected;
        for (size_t i = 0; i < std::size(label_volumes); ++i) {
            const label_volume& v = label_volumes[i];
            SCOPED_TRACE(v.name);
            const std::string volume = dir / ("v" + std::to_string(i) + ".img");
            std::string make = v.make;
            for (const auto& [word, text] : {std::pair<std::string, std::string>{"@V@", shell_quote(volume)},
                                             {"@PY@", python_command()},
                                             {"@S@", std::to_string(sector)}})
                for (size_t at; (at = make.find(word)) != std::string::npos;)
                    make.replace(at, word.size(), text);
            ASSERT_EQ(run_command("truncate -s 8M " + shell_quote(volume) + " && { " + make +
                                  "; } >/dev/null 2>&1"),
                      0)
                << make;
            // The oracle: libblkid names the label under the expected value, whose bytes are read in
            // the OEM code page for a FAT label of bytes past ASCII.
            const std::string bytes =
                command_output("blkid -p -o value -s " + std::string(v.blkid) + " " + shell_quote(volume));
            ASSERT_FALSE(bytes.empty());
            expected.push_back(
                v.expected ? v.expected
                           : command_output("printf %s " + shell_quote(bytes.substr(0, bytes.find('\n'))) +
                                            " | " + python_command() +
                                            " -c 'import sys; sys.stdout.buffer.write(sys.stdin.buffer"
                                            ".read().decode(\"cp850\").encode())'"));
            ASSERT_EQ(run_command("dd if=" + shell_quote(volume) + " of=" + shell_quote(image) +
                                  " bs=" + std::to_string(sector) + " seek=" + std::to_string(first_of(i)) +
                                  " conv=notrunc status=none"),
                      0);
        }
        write_file(dir / "alg.ini", "[COMMON]\r\nCP = windows-1252\r\n[Zero]\r\nwrite = 0\r\n");
        // Each wipe runs on a copy of its own.
        const auto first_step_of = [&](const std::string& arguments) {
            temp_dir run;
            const std::string copy = run / "disk.img";
            EXPECT_EQ(run_command("cp " + shell_quote(image) + " " + shell_quote(copy)), 0);
            const disk_of_sectors disk(copy, sector);
            EXPECT_TRUE(disk.attached()) << disk.reason();
            EXPECT_TRUE(make_sysroot(run / "root", plain_entry(disk.path())));
            const std::string out =
                run_da_driver(run / "root", "wipe " + arguments + " --algorithm 1 --algorithms " +
                                                shell_quote(dir / "alg.ini") + " </dev/null");
            return out.substr(0, out.find('\n'));
        };
        const disk_of_sectors disk(image, sector);
        ASSERT_TRUE(disk.attached()) << disk.reason();
        const std::string root = dir / "root";
        ASSERT_TRUE(make_sysroot(root, plain_entry(disk.path())));
        const std::string listing = run_da_driver(root, "list");
        ASSERT_EQ(listed_sector_size(listing), sector) << listing;
        const std::string whole = first_step_of("--disk 1");
        for (size_t i = 0; i < std::size(label_volumes); ++i) {
            SCOPED_TRACE(std::string(label_volumes[i].name) + ": " + expected[i]);
            EXPECT_NE(listing.find("\"label\":\"" + expected[i] + "\""), std::string::npos) << listing;
            EXPECT_NE(whole.find(label_quoted(expected[i])), std::string::npos) << whole;
            const std::string own = first_step_of("--disk 1 --at " + std::to_string(first_of(i)));
            EXPECT_NE(own.find(label_quoted(expected[i])), std::string::npos) << own;
        }
    }
}
