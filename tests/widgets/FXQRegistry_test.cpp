// The application's settings file: where it lives, every kind of value read from a file written by
// hand and written back, line ends, and a write that fails leaving the old file and the modified
// state as they were.
#include "widgets/FXQRegistry.h"

#include "files/process.h"
#include "tests/support/planted_paths.h"
#include "tests/support/second_user.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXDict.h"
#include "toolkit/fxdefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct NameCase {
    const char* executable;
    const char* settings;
};

class SettingsFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SettingsFileName, ReplacesOnlyTheExtensionOfTheLastComponent) {
    EXPECT_EQ(utf8(FXQRegistry::settingsFileName(w(GetParam().executable))), GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(Paths, SettingsFileName,
                         ::testing::Values(NameCase{"/boot/tool.bin", "/boot/tool.ini"},
                                           NameCase{"/a.b/c.d.e", "/a.b/c.d.ini"},
                                           // A dot in a directory name is no extension.
                                           NameCase{"/a.b/tool", "/a.b/tool.ini"},
                                           NameCase{"/bin/tool", "/bin/tool.ini"},
                                           // Nor is the dot that starts a hidden name.
                                           NameCase{"/x/.hidden", "/x/.hidden.ini"},
                                           NameCase{"/x/tool.", "/x/tool.ini"},
                                           NameCase{"tool.exe", "tool.ini"},
                                           NameCase{"", ".ini"}));

TEST(FXQRegistry, TheRunningProgramsFileLiesBesideItsExecutable) {
    const std::string exe = executable_path();
    ASSERT_FALSE(exe.empty());
    ASSERT_EQ(exe.find('.', exe.rfind('/')), std::string::npos) << "the test binary has no extension";
    EXPECT_EQ(utf8(FXQRegistry::settingsFileName()), exe + ".ini");
    EXPECT_EQ(utf8(FXQRegistry().getFileName()), exe + ".ini");
}

class RegistryFile : public ::testing::Test {
protected:
    std::string path() const { return dir / "tool.ini"; }
    FXQRegistry* opened() {
        registry.setFileName(w(path()));
        return &registry;
    }
    // The names in the directory, sorted, one a line.
    std::string listing() const {
        std::string out;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            out += name + "\n";
        return out;
    }
    temp_dir dir;
    FXQRegistry registry;
};

// Every kind of value, one line end of each sort, a comment, a quoted value with escapes, and a
// last line without a line end.
const char* const hand_written = "; written by hand\r\n"
                                 "[SETTINGS]\r\n"
                                 "name=Erase\n"
                                 "count=-42\r\n"
                                 "size=4000000000\n"
                                 "ratio=0.125\n"
                                 "colour=#102030\n"
                                 "\n"
                                 "[Paths]\n"
                                 "quoted=\"tab\\there \\\"q\\\" \\x41\"\n"
                                 "last=end";

TEST_F(RegistryFile, ReadsEveryKindOfValueFromAFileWrittenByHand) {
    write_file(path(), hand_written);
    FXQRegistry* r = opened();
    ASSERT_TRUE(r->read());
    EXPECT_EQ(utf8(r->readStringEntry(w("SETTINGS"), w("name"))), "Erase");
    EXPECT_EQ(r->readIntEntry(w("settings"), w("COUNT")), -42);
    EXPECT_EQ(r->readUnsignedEntry(w("SETTINGS"), w("size")), 4000000000u);
    EXPECT_DOUBLE_EQ(r->readRealEntry(w("SETTINGS"), w("ratio")), 0.125);
    EXPECT_EQ(r->readColorEntry(w("SETTINGS"), w("colour")), FXRGB(0x10, 0x20, 0x30));
    EXPECT_EQ(utf8(r->readStringEntry(w("Paths"), w("quoted"))), "tab\there \"q\" A");
    EXPECT_EQ(utf8(r->readStringEntry(w("Paths"), w("last"))), "end");
    // No carriage return stays in a value.
    EXPECT_EQ(utf8(r->readStringEntry(w("SETTINGS"), w("count"))), "-42");
    EXPECT_FALSE(r->isModified());
}

TEST_F(RegistryFile, CarriageReturnLineEndsReadLikeLineFeeds) {
    std::string lf = hand_written, crlf;
    for (char c : lf) {
        if (c == '\r') continue;
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    FXQRegistry a, b;
    write_file(dir / "lf.ini", lf);
    write_file(dir / "crlf.ini", crlf);
    a.setFileName(w(dir / "lf.ini"));
    b.setFileName(w(dir / "crlf.ini"));
    ASSERT_TRUE(a.read());
    ASSERT_TRUE(b.read());
    for (const char* key : {"name", "count", "size", "ratio", "colour"})
        EXPECT_EQ(utf8(a.readStringEntry(w("SETTINGS"), w(key))), utf8(b.readStringEntry(w("SETTINGS"), w(key)))) << key;
    EXPECT_EQ(utf8(b.readStringEntry(w("Paths"), w("last"))), "end");
}

TEST_F(RegistryFile, EveryKindOfValueSurvivesAWriteAndARead) {
    FXQRegistry* r = opened();
    const std::string long_text(3000, 'x');
    r->writeStringEntry(w("SETTINGS"), w("name"), w("Säkert radera \"alla\"\tflikar"));
    r->writeStringEntry(w("SETTINGS"), w("long"), w(long_text));
    r->writeIntEntry(w("SETTINGS"), w("count"), -2147483647 - 1);
    r->writeUnsignedEntry(w("SETTINGS"), w("size"), 4294967295u);
    r->writeRealEntry(w("SETTINGS"), w("ratio"), 1.0 / 3.0);
    r->writeColorEntry(w("SETTINGS"), w("colour"), FXRGB(1, 2, 254));
    ASSERT_TRUE(r->write());
    EXPECT_FALSE(r->isModified());
    EXPECT_EQ(listing(), "tool.ini\n") << "no temporary file stays behind";

    FXQRegistry back;
    back.setFileName(w(path()));
    ASSERT_TRUE(back.read());
    EXPECT_EQ(utf8(back.readStringEntry(w("SETTINGS"), w("name"))), "Säkert radera \"alla\"\tflikar");
    EXPECT_EQ(utf8(back.readStringEntry(w("SETTINGS"), w("long"))), long_text);
    EXPECT_EQ(back.readIntEntry(w("SETTINGS"), w("count")), -2147483647 - 1);
    EXPECT_EQ(back.readUnsignedEntry(w("SETTINGS"), w("size")), 4294967295u);
    EXPECT_DOUBLE_EQ(back.readRealEntry(w("SETTINGS"), w("ratio")), 1.0 / 3.0);
    EXPECT_EQ(back.readColorEntry(w("SETTINGS"), w("colour")), FXRGB(1, 2, 254));
}

TEST_F(RegistryFile, ReadingAndWritingBackKeepsEveryEntry) {
    write_file(path(), hand_written);
    FXQRegistry* r = opened();
    ASSERT_TRUE(r->read());
    ASSERT_TRUE(r->write());
    // An independent reader sees the same sections and keys (the quoted value aside, whose
    // escapes are this program's own).
    const std::string program = "import configparser, sys\n"
                                "c = configparser.RawConfigParser(interpolation=None)\n"
                                "c.optionxform = str\n"
                                "c.read(sys.argv[1])\n"
                                "for s in sorted(c.sections()):\n"
                                "    for k in sorted(c[s]):\n"
                                "        v = c[s][k] if k != 'QUOTED' else '...'\n"
                                "        print(s, k, v)\n";
    EXPECT_EQ(python_output(program, shell_quote(path())),
              "PATHS LAST end\nPATHS QUOTED ...\n"
              "SETTINGS COLOUR #102030\nSETTINGS COUNT -42\nSETTINGS NAME Erase\n"
              "SETTINGS RATIO 0.125\nSETTINGS SIZE 4000000000\n");
    FXQRegistry back;
    back.setFileName(w(path()));
    ASSERT_TRUE(back.read());
    EXPECT_EQ(utf8(back.readStringEntry(w("Paths"), w("quoted"))), "tab\there \"q\" A");
    EXPECT_EQ(utf8(back.readStringEntry(w("SETTINGS"), w("name"))), "Erase");
}

TEST_F(RegistryFile, AMissingFileLeavesTheRegistryEmpty) {
    FXQRegistry* r = opened();
    EXPECT_FALSE(r->read());
    EXPECT_FALSE(r->existingSection(w("SETTINGS")));
}

TEST_F(RegistryFile, AnEmptiedRegistryWritesAnEmptyFile) {
    write_file(path(), hand_written);
    FXQRegistry* r = opened();
    ASSERT_TRUE(r->read());
    r->deleteSection(w("SETTINGS"));
    r->deleteSection(w("Paths"));
    ASSERT_TRUE(r->write());
    EXPECT_EQ(read_file(path()), "");
}

// The settings file is read as it is found: damaged files give what can be read of them and never
// more, and the entries after the damage still come through.
TEST_F(RegistryFile, DamagedFilesReadWithoutHarm) {
    const std::string noise = seeded_noise(4096, 12345);
    struct Case {
        const char* what;
        std::string bytes;
        const char* last; // the value of [S] LAST afterwards ("" when none can be read)
    } cases[] = {
        {"empty", "", ""},
        {"carriage returns only", "\r\r\r\r", ""},
        {"a line longer than the parser's piece", "[S]\n" + std::string(5000, 'x') + "\nLAST=after\n", "after"},
        {"a long value", "[S]\nLONG=" + std::string(4000, 'v') + "\nLAST=after\n", "after"},
        {"a NUL inside a line", std::string("[S]\nA=1\0junk\nLAST=after\n", 24), "after"},
        {"an entry before any section", "A=1\n[S]\nLAST=after", "after"},
        {"an unclosed section name", "[S\nLAST=lost\n[S]\nLAST=after\n", "after"},
        {"noise", noise, ""},
        {"noise, then an entry", noise + "\n[S]\nLAST=after\n", "after"},
    };
    for (const Case& c : cases) {
        write_file(path(), c.bytes);
        FXQRegistry r;
        r.setFileName(w(path()));
        EXPECT_TRUE(r.read()) << c.what;
        EXPECT_EQ(utf8(r.readStringEntry(w("S"), w("LAST"))), c.last) << c.what;
    }
}

// A NUL byte ends what its line says, as the toolkit's settings reader has it: the settings file
// beside the program reads exactly as the same bytes read through FXSettings, never joining what
// stands after a NUL to what stands before it. Carriage returns aside (this reader drops them), the
// two stores are the same.
TEST_F(RegistryFile, ANulEndsTheValueAsInEverySettingsFile) {
    const std::string nul(1, '\0');
    const std::string files[] = {
        "[S]\nA=1" + nul + "junk\nB=2\n",
        "[S]\nA=" + nul + "9\nB=\"x" + nul + "y\"\n",
        "[S" + nul + "T]\nA=1\n[T]\nB=2\n",
        "[S]\nA" + nul + "B=1\nC=3\r\nD=4" + nul + "\r\n",
        "[S]\nLONG=" + std::string(2500, 'v') + nul + "w\nE=5",
        nul + nul + "\n[S]\nA=1" + nul,
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 60)));
        write_file(path(), bytes);
        FXQRegistry ours;
        ours.setFileName(w(path()));
        FXSettings toolkit;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(ours.read());
        ASSERT_TRUE(toolkit.parseFile(w(path()), TRUE));
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(ours.no(), toolkit.no());
        for (FXint s = toolkit.first(); s < toolkit.size(); s = toolkit.next(s)) {
            const FXWString section = toolkit.key(s);
            auto* entries = static_cast<FXStringDict*>(toolkit.data(s));
            ASSERT_TRUE(ours.existingSection(section)) << utf8(section);
            EXPECT_EQ(ours.findSection(section)->no(), entries->no()) << utf8(section);
            for (FXint e = entries->first(); e < entries->size(); e = entries->next(e))
                EXPECT_EQ(utf8(ours.readStringEntry(section, entries->key(e), w("<none>"))),
                          utf8(FXWString(entries->data(e))))
                    << utf8(section) << " " << utf8(entries->key(e));
        }
    }
}

// The settings path names a directory: no file can replace it, as root or not.
TEST_F(RegistryFile, AFailedWriteKeepsTheOldFileAndTheModifiedState) {
    std::filesystem::create_directory(path());
    write_file(path() + "/keep", "old");
    FXQRegistry* r = opened();
    r->writeStringEntry(w("SETTINGS"), w("name"), w("new"));
    ASSERT_TRUE(r->isModified());
    EXPECT_FALSE(r->write());
    EXPECT_TRUE(r->isModified()) << "a later write must try again";
    EXPECT_EQ(read_file(path() + "/keep"), "old");
    EXPECT_EQ(listing(), "tool.ini\n") << "no temporary file stays behind";
}

TEST_F(RegistryFile, AWriteIntoAMissingDirectoryFails) {
    registry.setFileName(w(dir / "missing/tool.ini"));
    registry.writeStringEntry(w("SETTINGS"), w("name"), w("new"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(registry.write());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(registry.isModified());
    EXPECT_EQ(listing(), "");
    // Said on the console: nobody would notice otherwise.
    EXPECT_NE(said.find("the settings cannot be saved to " + dir / "missing/tool.ini"), std::string::npos)
        << said;
}

// Only the folder the settings go to matters: started from a folder nothing can be made in (as
// from /proc), the settings are saved beside the program all the same, and a working folder that
// can be written is left without a trace.
TEST_F(RegistryFile, TheWorkingFolderPlaysNoPartInSaving) {
    temp_dir working;
    for (const std::string& folder : {std::string("/proc"), working.path()}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(run_command(shell_quote(WIPER_REGISTRY_PROBE) + " " + shell_quote(folder) + " " +
                              shell_quote(path())),
                  0);
        EXPECT_EQ(read_file(path()), "[SETTINGS]\nNAME=new\n\n") << "saved beside the program";
        unlink(path().c_str());
    }
    EXPECT_TRUE(std::filesystem::is_empty(working.path())) << "no probe left in the working folder";
}

TEST_F(RegistryFile, AReadOnlyDirectoryKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories; the directory case above covers root";
    write_file(path(), "[SETTINGS]\nNAME=old\n");
    chmod(dir.path().c_str(), 0555);
    FXQRegistry* r = opened();
    ASSERT_TRUE(r->read());
    r->writeStringEntry(w("SETTINGS"), w("name"), w("new"));
    EXPECT_FALSE(r->write());
    chmod(dir.path().c_str(), 0755);
    EXPECT_TRUE(r->isModified());
    EXPECT_EQ(read_file(path()), "[SETTINGS]\nNAME=old\n");
    EXPECT_EQ(listing(), "tool.ini\n");
}

// The settings saved on every way the table plants: where another user controls a link or a
// folder on it, nothing is written anywhere and the console says where and why; on root's own
// ways the settings are where they belong.
TEST(RegistryWays, SavingNeverFollowsALinkOrFolderOfAnotherUsersOnTheWay) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    for (const planted_paths::way& way : paths.ways("tool.ini")) {
        SCOPED_TRACE(way.what);
        const std::string before = paths.entries_named("tool.ini");
        FXQRegistry registry;
        registry.setFileName(w(way.path));
        registry.writeStringEntry(w("SETTINGS"), w("name"), w("new"));
        testing::internal::CaptureStderr();
        const bool saved = registry.write();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(saved, !way.lands.empty()) << said;
        if (way.lands.empty()) {
            EXPECT_EQ(paths.entries_named("tool.ini"), before) << "nothing written anywhere";
            EXPECT_NE(said.find("the settings cannot be saved to " + way.path + ": "), std::string::npos) << said;
            EXPECT_NE(said.find(way.said), std::string::npos) << said;
            EXPECT_TRUE(registry.isModified());
            continue;
        }
        EXPECT_EQ(read_file(way.lands), "[SETTINGS]\nNAME=new\n\n");
        unlink(way.lands.c_str());
    }
    EXPECT_EQ(command_output("ls -A " + shell_quote(paths.victim())), "");
}

// What stands at the settings file's name and is no settings file: read as nothing, said in one
// line at once (no wait for a FIFO's writer, no minutes over a giant), and never replaced.
TEST(RegistryWays, AFifoAFolderADeviceOrAGiantIsNeitherReadNorReplaced) {
    temp_dir dir, made;
    const std::vector<not_an_input> kinds = make_not_inputs(made.path());
    ASSERT_EQ(kinds.size(), 4u);
    const std::string path = dir / "tool.ini";
    for (const not_an_input& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        const std::string said = kind.said + (kind.kind == "giant" ? " 4 MiB, far more than any such file holds" : "");
        ASSERT_EQ(run_command("rm -rf " + shell_quote(path) + " && mv " + shell_quote(made / kind.kind) + " " +
                              shell_quote(path)),
                  0);
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        FXQRegistry registry;
        registry.setFileName(w(path));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(registry.read());
        registry.writeStringEntry(w("SETTINGS"), w("name"), w("new"));
        EXPECT_FALSE(registry.write());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "the settings file is neither read nor replaced: " + path + " " + said + "\n");
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "left as it was";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(command_output("ls -A " + shell_quote(dir.path())), "tool.ini\n") << "nothing left behind";
    }
}

// The settings read and saved as the program does at its start and end, with what was said.
bool read_and_save_settings(const std::string& path, std::string& said) {
    FXQRegistry registry;
    registry.setFileName(w(path));
    testing::internal::CaptureStderr();
    registry.read();
    registry.writeStringEntry(w("SETTINGS"), w("name"), w("new"));
    const bool saved = registry.write();
    said = testing::internal::GetCapturedStderr();
    return saved;
}

bool holds_new_settings(const std::string& path) {
    return read_file(path) == "[SETTINGS]\nNAME=new\n\n";
}

// What a second user leaves at the settings file's name (her file, FIFO, device node, links,
// folder) in a sticky folder is neither read nor replaced, said in one line; a link of root's own
// in root's folder as well (the words and what is done agree); root's own files take the settings.
TEST(RegistryWays, WhatAnotherUserLeavesAtTheNameIsNeitherReadNorReplaced) {
    second_user her;
    SKIP_UNLESS_SECOND_USER(her);
    expect_held_names_kept(
        her, "tool.ini",
        [](const std::string& path, std::string& said) {
            const bool saved = read_and_save_settings(path, said);
            // Said once, not once for the read and again for the save.
            EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
            return saved;
        },
        holds_new_settings);
}

// She makes a FIFO at a free name and removes it again and again while root saves settings there:
// none of hers is ever replaced.
TEST(RegistryWays, ANameAnotherUserTakesWhileSavingIsNeverTakenFromHer) {
    second_user her;
    SKIP_UNLESS_SECOND_USER(her);
    expect_no_name_taken(her, read_and_save_settings, 10 * race_rounds());
}

// A link at the settings file's name, to a settings file or to nothing: not followed, left as it
// is, and the one line says so.
TEST(RegistryWays, ALinkAtTheNameIsLeftAsItIsAndTheWordsSaySo) {
    temp_dir dir;
    const std::string path = dir / "tool.ini";
    write_file(dir / "elsewhere.ini", "[SETTINGS]\nNAME=old\n");
    for (const std::string& target : {dir / "elsewhere.ini", dir / "nothing.ini"}) {
        SCOPED_TRACE(target);
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        std::string said;
        EXPECT_FALSE(read_and_save_settings(path, said));
        EXPECT_EQ(said, "the settings file is neither read nor replaced: " + path + " is a symbolic link\n");
        char to[4096] = {};
        ASSERT_GT(readlink(path.c_str(), to, sizeof to - 1), 0) << "still the link";
        EXPECT_EQ(std::string(to), target);
        unlink(path.c_str());
    }
    EXPECT_EQ(read_file(dir / "elsewhere.ini"), "[SETTINGS]\nNAME=old\n");
    EXPECT_EQ(command_output("ls -A " + shell_quote(dir.path())), "elsewhere.ini\n");
}

} // namespace
