// The toolkit's writers (file streams, settings files, copies) on ways another user has planted
// links and folders on, and its readers given what is no file to read (a FIFO, a folder, a
// device, a giant).
#include "toolkit/FXFile.h"
#include "toolkit/FXSettings.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxwsyscalls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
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

} // namespace
