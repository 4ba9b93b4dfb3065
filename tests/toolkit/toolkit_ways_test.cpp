// The toolkit's writers (file streams, settings files, copies) on ways another user has planted
// links and folders on, and its readers given what is no file to read (a FIFO, a folder, a
// device, a giant).
#include "toolkit/FXFile.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXSettings.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxwsyscalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/planted_paths.h"
#include "tests/support/second_user.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/tk_text.h"

namespace {

struct toolkit_writer {
    const char* what;
    bool (*write)(const std::string& path, const std::string& source);
};

bool saved_by_stream(const std::string& path, const std::string&) {
    FXFileStream stream;
    if (!stream.open(w(path), FXStreamSave)) return false;
    FXuint value = 0x01020304;
    stream << value;
    return stream.close();
}

bool saved_as_settings(const std::string& path, const std::string&) {
    FXSettings settings;
    settings.writeStringEntry(w("S"), w("K"), w("v"));
    return settings.unparseFile(w(path));
}

bool copied(const std::string& path, const std::string& source) {
    return FXFile::copy(w(source), w(path), TRUE);
}

bool written_by_fopen(const std::string& path, const std::string&) {
    FILE* file = fxwfopen(w(path), w("w"));
    if (!file) return false;
    const bool put = std::fputs("put", file) >= 0;
    return std::fclose(file) == 0 && put;
}

bool written_by_open(const std::string& path, const std::string&) {
    const int fd = fxwopen(w(path), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool put = ::write(fd, "put", 3) == 3;
    return ::close(fd) == 0 && put;
}

const toolkit_writer toolkit_writers[] = {
    {"FXFileStream save", saved_by_stream},
    {"FXSettings::unparseFile", saved_as_settings},
    {"FXFile::copy", copied},
    {"fxwfopen for writing", written_by_fopen},
    {"fxwopen for writing", written_by_open},
};

// What she leaves at the name of a file the toolkit writes (her file, FIFO, device or links, and a
// second name of root's file): left exactly as it is, root's file behind it never written.
TEST(ToolkitWays, NoWriterWritesWhatAnotherUserLeavesAtTheName) {
    second_user her;
    SKIP_UNLESS_SECOND_USER(her);
    temp_dir dir;
    const std::string source = dir / "source";
    write_file(source, "copied bytes");
    for (const toolkit_writer& writer : toolkit_writers) {
        SCOPED_TRACE(writer.what);
        expect_held_names_kept(
            her, "written",
            [&](const std::string& path, std::string&) { return writer.write(path, source); },
            [](const std::string& path) { return !read_file(path).empty(); }, false);
    }
}

TEST(ToolkitWays, NoWriterFollowsALinkOrFolderOfAnotherUsersOnTheWay) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    const std::string source = ground / "source";
    write_file(source, "copied bytes");
    for (const toolkit_writer& writer : toolkit_writers) {
        for (const planted_paths::way& way : paths.ways("written")) {
            SCOPED_TRACE(std::string(writer.what) + ": " + way.what);
            const std::string before = paths.entries_named("written");
            EXPECT_EQ(writer.write(way.path, source), !way.lands.empty());
            if (way.lands.empty()) {
                EXPECT_EQ(paths.entries_named("written"), before) << "nothing written anywhere";
                continue;
            }
            EXPECT_FALSE(read_file(way.lands).empty());
            unlink(way.lands.c_str());
        }
    }
    EXPECT_EQ(command_output("ls -A " + shell_quote(paths.victim())), "");
}

// A FIFO, a folder, a device or a giant named as a settings file or a stream to load: refused at
// once (no wait for a FIFO's writer, nothing read of the giant), and all left as they were.
TEST(ToolkitWays, ReadersTakeOnlyARegularFileOfASaneSize) {
    temp_dir dir;
    const std::vector<not_an_input> kinds = make_not_inputs(dir.path());
    ASSERT_EQ(kinds.size(), 4u);
    const std::string listing = command_output("ls -l " + shell_quote(dir.path()));
    for (const not_an_input& kind : kinds) {
        const std::string& name = kind.kind;
        SCOPED_TRACE(name);
        FXSettings settings;
        EXPECT_FALSE(settings.parseFile(w(dir / name), TRUE));
        FXFileStream stream;
        EXPECT_FALSE(stream.open(w(dir / name), FXStreamLoad));
        EXPECT_EQ(stream.status(), FXStreamNoRead);
        // Nor is what is no regular file written over as a settings file or a stream's file (a
        // large regular file may be: it is the writer's own to replace).
        if (name == "giant") continue;
        settings.writeStringEntry(w("S"), w("K"), w("v"));
        EXPECT_FALSE(settings.unparseFile(w(dir / name)));
        FXFileStream out;
        EXPECT_FALSE(out.open(w(dir / name), FXStreamSave));
    }
    EXPECT_EQ(command_output("ls -l " + shell_quote(dir.path())), listing);
}

// The registry's files for one test: HOME as given, FXDIR a folder that is not there (the shell
// commands of the test keep their PATH), both restored at the end.
class registry_home {
public:
    explicit registry_home(const std::string& home) {
        for (const char* name : {"HOME", "FXDIR"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::make_pair(true, std::string(value)) : std::make_pair(false, std::string())});
        }
        set(home);
        ::setenv("FXDIR", "/nonexistent-fxdir", 1);
    }
    ~registry_home() {
        for (const auto& [name, value] : saved_) {
            if (value.first)
                ::setenv(name.c_str(), value.second.c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void set(const std::string& home) { ::setenv("HOME", home.c_str(), 1); }

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

// One save of the registry of App (of Vendor when given) with HOME at home, as a program does at its
// end: whether it saved, with what it said.
bool registry_saved(const std::string& home, std::string& said, const char* vendor = "Vendor") {
    registry_home env(home);
    FXRegistry registry(w("App"), vendor ? w(vendor) : FXWString());
    registry.writeStringEntry(w("A"), w("b"), w("new"));
    testing::internal::CaptureStderr();
    const bool saved = registry.write();
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(registry.isModified(), !saved) << "a store not saved stays modified";
    return saved;
}

// The registry's folders and file saved on every way the table plants, HOME the folder the way's
// last part (.fxrc) lies in: where another user controls a link or a folder on it, nothing is made
// anywhere (no .fxrc, no Vendor in the folder her link points at) and one line says where and why.
TEST(ToolkitRegistry, SavingNeverFollowsALinkOrFolderOfAnotherUsersOnTheWay) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    for (const planted_paths::way& way : paths.ways(".fxrc")) {
        SCOPED_TRACE(way.what);
        const std::string before = paths.entries_named(".fxrc");
        const std::string home = way.path.substr(0, way.path.rfind('/'));
        std::string said;
        EXPECT_EQ(registry_saved(home, said), !way.lands.empty()) << said;
        if (way.lands.empty()) {
            EXPECT_EQ(paths.entries_named(".fxrc"), before) << "nothing made anywhere";
            EXPECT_EQ(said.find("the settings cannot be saved to " + home + "/.fxrc/Vendor/App: "), 0u) << said;
            EXPECT_NE(said.find(way.said), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            continue;
        }
        EXPECT_EQ(read_file(way.lands + "/Vendor/App"), "[A]\nB=new\n\n");
        EXPECT_EQ(run_command("rm -r " + shell_quote(way.lands)), 0);
    }
    EXPECT_EQ(command_output("ls -A " + shell_quote(paths.victim())), "");
}

// What another user leaves at the registry's folder in a home all may write (her link to a folder
// of root's that holds root's own settings, her folder with her settings, her FIFO), at the
// registry's file in a folder of root's all may write (her file, a second name of root's file),
// and her folder as the shared settings folder: nothing of hers is read, root's file behind her
// link neither, nothing is written through or into any of it, and each is said in one line.
TEST(ToolkitRegistry, WhatAnotherUserLeavesOnTheWayIsNeitherReadNorWritten) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    const std::string home = ground.shared(), secret = ground.safe() + "/secret";
    ASSERT_EQ(run_command("mkdir -m 700 " + shell_quote(secret)), 0);
    write_file(secret + "/App", "[A]\nx=root's secret\n");
    ASSERT_EQ(run_command("chmod 600 " + shell_quote(secret + "/App")), 0);
    const std::string uid = " (uid 65534)";
    struct planted {
        const char* what;
        std::string plant;  // run as nobody in home
        std::string folder; // HOME
        std::string said;   // in the line of the read and of the save
    };
    const std::vector<planted> cases = {
        {"her link at .fxrc to root's folder", "ln -s " + shell_quote(secret) + " link/.fxrc", home + "/link",
         home + "/link/.fxrc is a symbolic link that belongs to another user" + uid},
        {"her folder at .fxrc with her settings", "mkdir -m 755 hers/.fxrc && printf '[A]\\nx=hers\\n' > hers/.fxrc/App",
         home + "/hers", "the folder " + home + "/hers/.fxrc belongs to another user" + uid},
        {"her FIFO at .fxrc", "mkfifo fifo/.fxrc", home + "/fifo", home + "/fifo/.fxrc is not a folder"},
    };
    for (const planted& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run_command("mkdir -m 1777 " + shell_quote(c.folder)), 0);
        ASSERT_EQ(run_command(as_nobody("cd " + shell_quote(home) + " && " + c.plant)), 0);
        const std::string before = command_output("ls -laR " + shell_quote(c.folder) + " " + shell_quote(secret));
        {
            registry_home env(c.folder);
            FXRegistry registry(w("App"));
            testing::internal::CaptureStderr();
            EXPECT_FALSE(registry.read());
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(registry.readStringEntry(w("A"), w("x"), w("unread")), w("unread"));
            // Her FIFO holds no file to read, and a FIFO is not waited on: nothing to say.
            if (std::string(c.what) != "her FIFO at .fxrc") {
                EXPECT_NE(said.find("the settings file is neither read nor replaced: " + c.folder + "/.fxrc/App: " + c.said),
                          std::string::npos)
                    << said;
            }
        }
        std::string said;
        EXPECT_FALSE(registry_saved(c.folder, said, nullptr));
        EXPECT_EQ(said, "the settings cannot be saved to " + c.folder + "/.fxrc/App: " + c.said + "\n");
        EXPECT_EQ(command_output("ls -laR " + shell_quote(c.folder) + " " + shell_quote(secret)), before);
    }
    EXPECT_EQ(read_file(secret + "/App"), "[A]\nx=root's secret\n");

    // Root's own .fxrc that all may write (sticky): her file and a second name of root's secret
    // file at the application's name are neither read nor replaced.
    const std::string open = home + "/open";
    ASSERT_EQ(run_command("mkdir -m 755 " + shell_quote(open) + " && mkdir -m 1777 " + shell_quote(open + "/.fxrc")), 0);
    for (const auto& [what, make, why] :
         {std::make_tuple("her file", as_nobody("printf '[A]\\nx=hers\\n' > " + shell_quote(open + "/.fxrc/App")),
                          std::string("belongs to another user, in a folder others may write")),
          std::make_tuple("a second name of root's file", "ln " + shell_quote(secret + "/App") + " " + shell_quote(open + "/.fxrc/App"),
                          std::string("has other names, in a folder others may write"))}) {
        SCOPED_TRACE(what);
        ASSERT_EQ(run_command(make), 0);
        const std::string before = command_output("ls -lai " + shell_quote(open + "/.fxrc"));
        registry_home env(open);
        FXRegistry registry(w("App"));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(registry.read());
        EXPECT_EQ(registry.readStringEntry(w("A"), w("x"), w("unread")), w("unread"));
        registry.writeStringEntry(w("A"), w("b"), w("new"));
        EXPECT_FALSE(registry.write());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(open + "/.fxrc/App " + why), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "said once: " << said;
        EXPECT_EQ(command_output("ls -lai " + shell_quote(open + "/.fxrc")), before);
        ASSERT_EQ(run_command("rm " + shell_quote(open + "/.fxrc/App")), 0);
    }
    EXPECT_EQ(read_file(secret + "/App"), "[A]\nx=root's secret\n");

    // Her folder named as the shared settings folder is not read either.
    ASSERT_EQ(run_command(as_nobody("mkdir -m 755 " + shell_quote(home + "/fxdir") + " && printf '[A]\\nx=hers\\n' > " +
                                    shell_quote(home + "/fxdir/App"))),
              0);
    registry_home env(ground.safe());
    ::setenv("FXDIR", (home + "/fxdir").c_str(), 1);
    FXRegistry registry(w("App"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(registry.read());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(registry.readStringEntry(w("A"), w("x"), w("unread")), w("unread"));
    EXPECT_NE(said.find("the folder " + home + "/fxdir belongs to another user" + uid), std::string::npos) << said;
}

// A FIFO, a folder, a device or a giant at the registry's file: read as nothing and said in one
// line at once (no wait for a FIFO's writer, nothing read of the giant), never replaced.
TEST(ToolkitRegistry, AFifoAFolderADeviceOrAGiantIsNeitherReadNorReplaced) {
    temp_dir home, made;
    const std::vector<not_an_input> kinds = make_not_inputs(made.path());
    ASSERT_EQ(kinds.size(), 4u);
    ASSERT_EQ(run_command("mkdir " + shell_quote(home / ".fxrc")), 0);
    const std::string path = home / ".fxrc/App";
    for (const not_an_input& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        const std::string why = kind.said + (kind.kind == "giant" ? " 4 MiB, far more than any such file holds" : "");
        ASSERT_EQ(run_command("rm -rf " + shell_quote(path) + " && mv " + shell_quote(made / kind.kind) + " " +
                              shell_quote(path)),
                  0);
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        registry_home env(home.path());
        FXRegistry registry(w("App"));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(registry.read());
        registry.writeStringEntry(w("A"), w("b"), w("new"));
        EXPECT_FALSE(registry.write());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "the settings file is neither read nor replaced: " + path + " " + why + "\n");
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "left as it was";
        EXPECT_EQ(command_output("ls -A " + shell_quote(home / ".fxrc")), "App\n") << "nothing left behind";
    }
}

// The home's folder is swapped again and again between a folder of hers and her link to root's
// folder while root saves: nothing is ever made in root's folder (no .fxrc, no Vendor there).
TEST(ToolkitRegistry, ARacedSwapOfTheHomeNeverLeadsASave) {
    planting_ground ground;
    SKIP_UNLESS_PLANTING(ground);
    planted_paths paths(ground);
    SKIP_UNLESS_PLANTED(paths);
    const race_outcome race = write_during_race(ground, race_rounds(), [](const std::string& path) {
        std::string said;
        return registry_saved(path.substr(0, path.rfind('/')), said);
    });
    if (!race.why_not.empty()) GTEST_SKIP() << race.why_not;
    EXPECT_GT(race.exchanges, 0);
    EXPECT_EQ(race.written, 0);
    EXPECT_EQ(command_output("ls -A " + shell_quote(paths.victim())), "");
}

} // namespace
