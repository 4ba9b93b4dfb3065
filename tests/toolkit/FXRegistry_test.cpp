// The registry: which files it reads and with which marks, and how it writes the user's file back.
#include "toolkit/FXRegistry.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/tk_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {



// HOME and FXDIR pointed at a temporary tree for one test; PATH left without any "fxrc".
class registry_env {
public:
    // The old values are saved before any is replaced, otherwise the destructor would restore the
    // temporary ones. The bin directory is named in PATH but not created, so a search along PATH
    // finds nothing until a test puts a file there.
    registry_env() {
        save("HOME");
        save("FXDIR");
        save("PATH");
        setenv("HOME", (dir / "home").c_str(), 1);
        setenv("FXDIR", (dir / "shared").c_str(), 1);
        setenv("PATH", (dir / "bin").c_str(), 1);
        std::filesystem::create_directories(dir / "home");
        std::filesystem::create_directories(dir / "shared");
    }
    // A variable that was not set is removed again instead of being left empty, since the two can
    // mean different things to later tests. This body runs before the member dir is destroyed.
    ~registry_env() {
        for (auto& [name, value] : saved) {
            if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // Takes a path relative to the temporary tree and creates its parent directories first:
    // "shared/Vendor/App" makes shared/Vendor.
    void file(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((dir / path).substr(0, (dir / path).rfind('/')));
        write_file(dir / path, text);
    }
    // The names in a directory, sorted, one a line (the PATH here finds no ls).
    std::string listing(const std::string& path) {
        // directory_iterator promises no order, so the names are sorted to make the result
        // comparable with a fixed string. An empty directory gives "".
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir / path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& name : names)
            out += name + "\n";
        return out;
    }
    temp_dir dir;

private:
    // The value is copied at once, because the pointer from getenv may no longer be valid after a
    // setenv. A null result is stored as "not set" with an empty text.
    void save(const char* name) {
        const char* value = getenv(name);
        saved.emplace_back(name, std::make_pair(value != nullptr, value ? std::string(value) : ""));
    }
    // Each variable's name, whether it was set, and its value.
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

// A registry whose writes are lost when the file is closed, as on a full disk.
class LossyRegistry : public FXRegistry {
public:
    using FXRegistry::FXRegistry;

protected:
    // The file is really closed by the base class. Returning reading reports success after a read
    // and failure after a write, so read() still works and only write() fails.
    FXbool closeFile(void* handle, FXbool reading) override {
        FXRegistry::closeFile(handle, reading);
        return reading;
    }
};

} // namespace

// The key font is in three of the files, and the user's application file wins over the shared
// ones. The other keys each come from a single file, which shows that all of them were read and
// merged.
TEST(FXRegistry, ReadsSharedFilesUnmarkedAndTheUsersMarked) {
    registry_env env;
    env.file("shared/Desktop", "[SETTINGS]\nbasecolor=red\nfont=shared\n");
    env.file("shared/Vendor/Vendor", "[SETTINGS]\nvendor=1\n");
    env.file("shared/Vendor/App", "[SETTINGS]\nfont=app\nshared=1\n");
    env.file("home/.fxrc/Vendor/App", "[SETTINGS]\nfont=user\n");
    env.file("home/.fxrc/Desktop", "[SETTINGS]\ndesktop=user\n");
    FXRegistry registry(w("App"), w("Vendor"));
    EXPECT_TRUE(registry.read());
    EXPECT_EQ(registry.readStringEntry(w("SETTINGS"), w("font")), w("user"));
    EXPECT_EQ(registry.readStringEntry(w("SETTINGS"), w("vendor")), w("1"));
    EXPECT_EQ(registry.readStringEntry(w("SETTINGS"), w("basecolor")), w("red"));
    EXPECT_EQ(registry.readStringEntry(w("SETTINGS"), w("desktop")), w("user"));
    // Loading entries does not count as a change.
    EXPECT_FALSE(registry.isModified());
    // Only the user's application file is written back, once something changed.
    registry.writeIntEntry(w("SETTINGS"), w("typingspeed"), 900);
    EXPECT_TRUE(registry.write());
    EXPECT_FALSE(registry.isModified());
    std::string text = read_file(env.dir / "home/.fxrc/Vendor/App");
    // The order of keys within a section is not fixed, so both orders pass. No key from the shared
    // files or from the user's Desktop file may appear, and names are written in upper case.
    EXPECT_TRUE(text == "[SETTINGS]\nFONT=user\nTYPINGSPEED=900\n\n" ||
                text == "[SETTINGS]\nTYPINGSPEED=900\nFONT=user\n\n")
        << text;
    // Nothing but the finished file may remain, such as a temporary one used while writing.
    EXPECT_EQ(env.listing("home/.fxrc/Vendor"), "App\n");
}

TEST(FXRegistry, WithoutAVendorTheApplicationFileSitsInTheDirectory) {
    registry_env env;
    env.file("shared/App", "[A]\nx=shared\n");
    env.file("home/.fxrc/App", "[A]\ny=user\n");
    FXRegistry registry(w("App"));
    EXPECT_TRUE(registry.read());
    EXPECT_EQ(registry.readStringEntry(w("A"), w("x")), w("shared"));
    registry.writeStringEntry(w("A"), w("z"), w("new"));
    EXPECT_TRUE(registry.write());
    std::string text = read_file(env.dir / "home/.fxrc/App");
    // x came from the shared file, so it is readable through the registry but must not be copied
    // into the user's own; the search uses the upper-case form that is written.
    EXPECT_EQ(text.find("X="), std::string::npos);
    EXPECT_NE(text.find("Y=user\n"), std::string::npos);
    EXPECT_NE(text.find("Z=new\n"), std::string::npos);
}

TEST(FXRegistry, FindsTheSharedDirectoryAlongThePath) {
    registry_env env;
    // FXDIR would name the shared directory outright, so it has to go before the search reaches
    // PATH.
    unsetenv("FXDIR");
    env.file("bin/fxrc/Desktop", "[A]\nfound=path\n");
    FXRegistry registry(w("App"));
    // /etc/fxrc and the others are the machine's; only when none of them exists does the PATH's
    // copy count.
    FXbool read = registry.read();
    if (access("/etc/fxrc", F_OK) == 0 || access("/usr/lib/fxrc", F_OK) == 0 || access("/usr/local/lib/fxrc", F_OK) == 0)
        GTEST_SKIP() << "this machine has a system fxrc directory";
    EXPECT_TRUE(read);
    EXPECT_EQ(registry.readStringEntry(w("A"), w("found")), w("path"));
}

TEST(FXRegistry, UnchangedIsNotWritten) {
    registry_env env;
    FXRegistry registry(w("App"), w("Vendor"));
    // With no file to be found read() returns FALSE, while write() still succeeds because there is
    // nothing to save. The empty listing shows that not even .fxrc was created.
    EXPECT_FALSE(registry.read());
    EXPECT_TRUE(registry.write());
    EXPECT_EQ(env.listing("home"), "");
    // This registry has a change but no application name, hence no file to write to, so write()
    // fails without creating a directory.
    FXRegistry nameless;
    nameless.writeIntEntry(w("A"), w("b"), 1);
    EXPECT_FALSE(nameless.write());
    EXPECT_EQ(env.listing("home"), "");
}

TEST(FXRegistry, RefusesAUserDirectoryThatIsAFile) {
    registry_env env;
    env.file("home/.fxrc", "not a directory");
    FXRegistry registry(w("App"));
    registry.writeIntEntry(w("A"), w("b"), 1);
    // Capturing starts just before write(), so the comparison sees its message alone.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(registry.write());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "the settings cannot be saved to " + env.dir / "home/.fxrc/App" +
                                                          ": " + env.dir / "home/.fxrc" + " is not a folder\n");
    // The change is still unsaved, so the flag stays set and a later write() can try again.
    EXPECT_TRUE(registry.isModified());
}

// The failure is reported only when the file is closed, after the text has been handed over. The
// old file must still be whole at that point, so the new text may not replace it before the close
// has succeeded.
TEST(FXRegistry, AFailedWriteKeepsTheOldFileAndTheModifiedFlag) {
    registry_env env;
    env.file("home/.fxrc/App", "[A]\nold=1\n");
    LossyRegistry registry(w("App"));
    registry.read();
    registry.writeIntEntry(w("A"), w("new"), 2);
    EXPECT_FALSE(registry.write());
    EXPECT_TRUE(registry.isModified());
    EXPECT_EQ(read_file(env.dir / "home/.fxrc/App"), "[A]\nold=1\n");
    // The failed attempt must also leave no partial file beside the old one.
    EXPECT_EQ(env.listing("home/.fxrc"), "App\n");
}

// Deleting the last section is a change like any other. If an empty store were skipped, the old
// file would stay and the deleted settings would return at the next read.
TEST(FXRegistry, AnEmptyStoreWritesAnEmptyFile) {
    registry_env env;
    env.file("home/.fxrc/App", "[A]\nold=1\n");
    FXRegistry registry(w("App"));
    registry.read();
    registry.deleteSection(w("A"));
    EXPECT_TRUE(registry.write());
    EXPECT_EQ(read_file(env.dir / "home/.fxrc/App"), "");
    EXPECT_EQ(env.listing("home/.fxrc"), "App\n");
}

TEST(FXRegistry, AnEmptyHomeNeverWritesIntoTheWorkingDirectory) {
    registry_env env;
    setenv("HOME", "", 1);
    std::string user_dir = utf8(FXRegistry::userDirectory());
    // A relative result would depend on the working directory, so only the leading slash is
    // required; the rest varies with the machine. Index 0 of an empty std::string is a null
    // character, so an empty result fails the check too.
    EXPECT_EQ(user_dir[0], '/') << user_dir;
}
