// The ways to the files the program writes, walked by the rule of files/trusted_path.h, and the
// input files it reads whole (files/regular_input.h): planted links and folders of another user,
// FIFOs, devices and giants.
#include "files/posix_dir.h"
#include "files/regular_input.h"
#include "files/trusted_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/planted_paths.h"
#include "tests/support/second_user.h"
#include "tests/support/test_support.h"

namespace {

std::u16string wide_name(const std::string& name) {
    return std::u16string(name.begin(), name.end());
}

// Each writer of the file library, given the whole path of a new file: true when it made it.
struct trusted_writer {
    const char* what;
    bool (*write)(const std::string& path);
};

bool write_by_helper(const std::string& path) {
    const int fd = open_trusted_file(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, "x", 1) == 1;
    ::close(fd);
    return ok;
}

// Through a directory object on the file's folder, as the program's saves go.
template <typename Call> bool in_its_folder(const std::string& path, Call call) {
    const size_t slash = path.rfind('/');
    posix_dir folder(path.substr(0, slash));
    return call(folder, wide_name(path.substr(slash + 1)));
}

bool create_file_in_folder(const std::string& path) {
    return in_its_folder(path, [](posix_dir& folder, const std::u16string& name) {
        std::unique_ptr<ro_file> file(folder.create_file(name.c_str()));
        return file != nullptr;
    });
}

bool create_new_file_in_folder(const std::string& path) {
    return in_its_folder(path, [](posix_dir& folder, const std::u16string& name) {
        std::unique_ptr<ro_file> file(folder.create_new_file(name.c_str()));
        return file != nullptr;
    });
}

// The algorithm save's way: a new file under a name of its own, renamed to the name asked for.
bool renamed_into_folder(const std::string& path) {
    return in_its_folder(path, [](posix_dir& folder, const std::u16string& name) {
        const std::u16string temporary = name + u".saving";
        std::unique_ptr<ro_file> file(folder.create_new_file(temporary.c_str()));
        if (!file) return false;
        file.reset();
        return folder.rename_new(temporary.c_str(), name.c_str());
    });
}

bool made_dir_in_folder(const std::string& path) {
    return in_its_folder(path, [](posix_dir& folder, const std::u16string& name) {
        return folder.make_dir(name.c_str());
    });
}

const trusted_writer trusted_writers[] = {
    {"open_trusted_file", write_by_helper},
    {"posix_dir::create_file", create_file_in_folder},
    {"posix_dir::create_new_file", create_new_file_in_folder},
    {"posix_dir::rename_new", renamed_into_folder},
    {"posix_dir::make_dir", made_dir_in_folder},
};

TEST(TrustedPath, EveryWriterOfTheFileLibraryKeepsToRootsOwnWays) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    for (const trusted_writer& writer : trusted_writers) {
        for (const planted_paths::way& way : paths.ways("written")) {
            SCOPED_TRACE(std::string(writer.what) + ": " + way.what);
            const std::string before = paths.entries_named("written");
            EXPECT_EQ(writer.write(way.path), !way.lands.empty());
            if (way.lands.empty()) {
                EXPECT_EQ(paths.entries_named("written"), before) << "nothing made anywhere";
                continue;
            }
            struct stat status {};
            EXPECT_EQ(lstat(way.lands.c_str(), &status), 0);
            run_command("rm -rf " + shell_quote(way.lands));
        }
        EXPECT_EQ(command_output("ls -A " + shell_quote(paths.victim())), "");
    }
}

// What she leaves at the name of a file the file library writes (her file, FIFO, device or links,
// and a second name of root's file): left exactly as it is, and the refusal names the reason.
TEST(TrustedPath, NoWriterOfTheFileLibraryWritesWhatAnotherUserLeavesAtTheName) {
    second_user her;
    SKIP_UNLESS_SECOND_USER(her);
    expect_held_names_kept(
        her, "written",
        [](const std::string& path, std::string& said) {
            const int fd = open_trusted_file(path, O_WRONLY | O_CREAT | O_TRUNC, 0644, &said);
            if (fd < 0) return false;
            const bool put = ::write(fd, "put", 3) == 3;
            return ::close(fd) == 0 && put;
        },
        [](const std::string& path) { return read_file(path) == "put"; });
    expect_held_names_kept(
        her, "created", [](const std::string& path, std::string&) { return create_file_in_folder(path); },
        [](const std::string& path) {
            struct stat status {};
            return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
        },
        false);
}

TEST(TrustedPath, TheRefusalNamesThePartOfTheWayAndWhy) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    for (const planted_paths::way& way : paths.ways("written")) {
        SCOPED_TRACE(way.what);
        std::string why;
        const int fd = open_trusted_file(way.path, O_WRONLY | O_CREAT, 0644, &why);
        if (fd >= 0) {
            ::close(fd);
            EXPECT_FALSE(way.lands.empty());
            unlink(way.lands.c_str());
            continue;
        }
        EXPECT_TRUE(way.lands.empty()) << why;
        EXPECT_EQ(errno, EPERM);
        EXPECT_EQ(why.rfind(way.path + ": ", 0), 0u) << why;
        EXPECT_NE(why.find(way.said), std::string::npos) << why;
    }
    // A relative path is walked from the root too: the working folder's way counts.
    char resolved[4096];
    ASSERT_NE(realpath((ground.shared() + "/nd").c_str(), resolved), nullptr);
    const std::string planted = resolved;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(planted.c_str()), 0);
    const trusted_folder working(".");
    const trusted_folder below("rootsub");
    ASSERT_EQ(chdir(here), 0);
    EXPECT_FALSE(working);
    EXPECT_FALSE(below);
    EXPECT_EQ(below.why(), "the folder " + planted + " belongs to another user (uid 65534)");
}

TEST(TrustedPath, TheWayIsWalkedLikeTheKernelWalksIt) {
    temp_dir dir;
    ASSERT_EQ(run_command("cd " + shell_quote(dir.path()) +
                          " && mkdir -p a/b c && ln -s a/b up && ln -s loop loop && ln -s /dev/null null"
                          " && ln -s ../../c a/b/back && touch file"),
              0);
    struct expected {
        std::string path;
        std::string folder; // where the folder is, or empty when there is none
    } cases[] = {
        {dir / "up", dir / "a/b"},
        {dir / "up/..", dir / "a"}, // ".." after a link leaves its target, not the link
        {dir / "up/back", dir / "c"},
        {dir / "up/back/../a/./b/", dir / "a/b"},
        {dir / "loop", ""},
        {dir / "null", ""},
        {dir / "file", ""},
        {dir / "missing/deeper", ""},
    };
    for (const expected& e : cases) {
        SCOPED_TRACE(e.path);
        const trusted_folder folder(e.path);
        ASSERT_EQ(bool(folder), !e.folder.empty()) << folder.why();
        if (e.folder.empty()) continue;
        struct stat a {}, b {};
        ASSERT_EQ(fstat(folder.fd(), &a), 0);
        ASSERT_EQ(stat(e.folder.c_str(), &b), 0);
        EXPECT_EQ(a.st_ino, b.st_ino);
    }
    EXPECT_EQ(trusted_folder(dir / "loop").error(), ELOOP);
    EXPECT_EQ(trusted_folder(dir / "file").error(), ENOTDIR);
}

// What stands at the file's own name: never followed, never waited on, and in a folder others may
// write, never another user's.
TEST(TrustedPath, OnlyARegularFileOfRootsOrTheUsersIsWrittenAtTheName) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    const std::string shared = ground.shared(), safe = ground.safe();
    ASSERT_EQ(run_command(as_nobody("cd " + shell_quote(shared) +
                                    " && mkfifo fifo && echo theirs > theirs && ln -s ../safe/kept link")),
              0);
    ASSERT_EQ(run_command("cd " + shell_quote(safe) + " && mknod device c 1 3 && echo kept > kept && mkdir folder"
                          " && echo given > given && chown 65534 given"),
              0);
    const struct {
        std::string path;
        const char* why; // empty when it is written
    } cases[] = {
        {shared + "/fifo", "it is not a regular file"},
        {shared + "/theirs", "it belongs to another user, in a folder others may write"},
        {shared + "/link", "it is a symbolic link"},
        {safe + "/device", "it is not a regular file"},
        {safe + "/folder", "it is a folder"},
        // In a folder only root may write, what stands there was put there by root.
        {safe + "/given", ""},
        {safe + "/new", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        const int fd = open_trusted_file(c.path, O_WRONLY | O_CREAT | O_TRUNC, 0644, &why);
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(fd >= 0, !*c.why) << why;
        if (*c.why) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
    EXPECT_EQ(read_file(shared + "/theirs"), "theirs\n");
    EXPECT_EQ(read_file(safe + "/kept"), "kept\n");
}

// The user nobody swaps a folder of the way for a link to root's folder while root makes files
// there again and again: nothing ever lands in root's folder.
TEST(TrustedPath, AFolderSwappedForALinkNeverLeadsAFileIntoRootsFolder) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    const race_outcome race = write_during_race(ground, 10 * race_rounds(), [](const std::string& path) {
        bool any = false;
        for (const trusted_writer& writer : trusted_writers)
            any = writer.write(path) || any;
        return any;
    });
    if (!race.why_not.empty()) GTEST_SKIP() << race.why_not;
    EXPECT_GT(race.exchanges, 0) << "the way was swapped";
    EXPECT_EQ(race.written, 0);
    EXPECT_EQ(command_output("ls -A " + shell_quote(paths.victim())), "");
}

// Input read whole: only a regular file within its limit, and the open never waits.
TEST(RegularInput, AFifoAFolderADeviceOrAGiantIsRefusedAtOnceWithItsReason) {
    temp_dir dir;
    const std::vector<not_an_input> kinds = make_not_inputs(dir.path());
    ASSERT_EQ(kinds.size(), 4u);
    ASSERT_EQ(run_command("printf 'two\\nlines\\n' > " + shell_quote(dir / "text")), 0);
    const std::map<std::string, int> errors = {{"fifo", EINVAL}, {"folder", EISDIR}, {"device", EINVAL},
                                               {"giant", EFBIG}};
    struct read_case {
        std::string name;
        std::string said; // after the path; empty when read
        int error;
    };
    std::vector<read_case> cases = {{"missing", "", ENOENT}, {"text", "", 0}};
    for (const not_an_input& kind : kinds)
        cases.push_back({kind.kind,
                         " " + kind.said +
                             (kind.kind == "giant" ? " 64 MiB, far more than any such file holds" : ""),
                         errors.at(kind.kind)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text, why;
        const bool read = read_regular_input(dir / c.name, INPUT_LIMIT_SCRIPT, text, &why);
        EXPECT_EQ(read, c.error == 0) << why;
        if (c.error == 0) {
            EXPECT_EQ(text, "two\nlines\n");
        } else {
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(why, !c.said.empty() ? dir / c.name + c.said
                                           : "cannot open " + dir / c.name + ": No such file or directory");
        }
    }
}


// What is read as input that steers the program (a script, a disk of WIPER_SYSROOT's tree) goes the
// ways a file is written: through another user's link or folder it is never reached, and the
// refusal names the part; root's own ways lead to the file.
TEST(TrustedObject, InputIsReachedOnlyByRootsOwnWays) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    // Every way leads to a file of root's: the planted ones to the victim folder's.
    write_file(paths.victim() + "/script", "key 2\n");
    for (const planted_paths::way& way : paths.ways("script")) {
        SCOPED_TRACE(way.what);
        if (!way.lands.empty()) write_file(way.lands, "key 2\n");
        const trusted_object place(way.path);
        std::string why;
        const int fd = open_trusted_input(way.path, INPUT_LIMIT_SCRIPT, false, &why);
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(bool(place), !way.lands.empty()) << place.why();
        EXPECT_EQ(fd >= 0, !way.lands.empty()) << why;
        if (way.lands.empty()) {
            EXPECT_EQ(place.error(), EPERM);
            EXPECT_NE(place.why().find(way.said), std::string::npos) << place.why();
            EXPECT_EQ(why.rfind(way.path + ": ", 0), 0u) << why;
            EXPECT_NE(why.find(way.said), std::string::npos) << why;
            EXPECT_EQ(trusted_input_problem(way.path, INPUT_LIMIT_SCRIPT, true), why);
        } else {
            struct stat there {};
            ASSERT_EQ(stat(way.lands.c_str(), &there), 0);
            EXPECT_TRUE(same_file_object(place.status(), there));
            unlink(way.lands.c_str());
        }
    }
}

// At the input's own name: only root's or the user's file that nobody else may write, a FIFO only
// where the reader takes one, and another user's link never; each refused in one phrase.
TEST(TrustedObject, AnInputFileIsRootsOrTheUsersAndWrittenByNobodyElse) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    const std::string shared = ground.shared(), safe = ground.safe();
    ASSERT_EQ(run_command(as_nobody("cd " + shell_quote(shared) +
                                    " && echo 'key 2' > theirs && ln -s ../safe/own their-link")),
              0);
    ASSERT_EQ(run_command("cd " + shell_quote(safe) +
                          " && echo 'key 2' > own && echo 'key 2' > given && chown 65534 given"
                          " && echo 'key 2' > open && chmod 666 open && mkfifo -m 600 fifo && ln -s own own-link"
                          " && ln own " + shell_quote(shared + "/hard") + " && mkdir -m 700 folder"),
              0);
    const std::string uid = " (uid 65534)";
    const struct {
        std::string path;
        bool fifo;       // the reader takes a FIFO
        std::string why; // after the path; empty when taken
    } cases[] = {
        {safe + "/own", false, ""},
        {safe + "/own-link", false, ""},
        {safe + "/fifo", true, ""},
        {safe + "/fifo", false, " is a FIFO, not a regular file"},
        {safe + "/folder", true, " is a folder, not a regular file"},
        {"/dev/zero", true, " is a device, not a regular file"},
        {safe + "/given", false, " belongs to another user" + uid},
        {safe + "/open", false, " may be written by others"},
        {shared + "/theirs", false, " belongs to another user" + uid + ", in a folder others may write"},
        {shared + "/their-link", false, " is a symbolic link that belongs to another user" + uid},
        {shared + "/hard", false, " has other names, in a folder others may write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.fifo ? " (FIFO taken)" : ""));
        std::string why;
        const int fd = open_trusted_input(c.path, INPUT_LIMIT_SCRIPT, c.fifo, &why);
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(fd >= 0, c.why.empty()) << why;
        if (!c.why.empty()) {
            EXPECT_EQ(why, c.path + c.why);
        }
        EXPECT_EQ(trusted_input_problem(c.path, INPUT_LIMIT_SCRIPT, c.fifo), c.why.empty() ? "" : c.path + c.why);
    }
}

// The user nobody swaps a folder of the way for a link to root's folder while root looks for its
// input there again and again: root's file is never reached, whichever the way is at the moment.
TEST(TrustedObject, AFolderSwappedForALinkNeverLeadsToRootsFile) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    write_file(paths.victim() + "/disk", std::string(4096, 'v'));
    race_swapper race(ground);
    if (!race.why_not().empty()) GTEST_SKIP() << race.why_not();
    int reached = 0;
    for (int round = 0; round < 10 * race_rounds(); ++round) {
        const trusted_object place(race.path("disk"));
        const int fd = place ? place.open(O_RDONLY) : open_trusted_input(race.path("disk"), INPUT_LIMIT_SCRIPT, true);
        if (fd >= 0) {
            ++reached;
            ::close(fd);
        }
    }
    EXPECT_GT(race.stop(), 0) << "the way was swapped";
    EXPECT_EQ(reached, 0);
}

} // namespace
