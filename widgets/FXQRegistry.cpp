#include "widgets/FXQRegistry.h"

#include "files/file_object.h"
#include "files/no_throw.h"
#include "files/posix_file.h"
#include "files/process.h"
#include "files/regular_input.h"
#include "files/replacing_file.h"
#include "files/trusted_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void write_bytes(const void* bytes, uint32_t length, void* handle) {
    auto* file = static_cast<o_file*>(handle);
    if (!file) return;
    uint32_t done = 0;
    file->write(bytes, length, done);
    if (done != length && file->error == FO_OK) file->error = FO_WRITE;
}

// Says that the settings cannot be saved, and why: nobody would notice otherwise until the next
// start shows the old ones.
void say_not_saved(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "the settings cannot be saved to %s: %s\n", path.c_str(), why.c_str());
}

// Why what stands at the settings file's name is not taken as the settings file, neither read
// nor replaced; null when it may be. In a folder where others may make names, the file must be
// root's or the user's: settings another user wrote there would steer the program.
const char* settings_refusal(bool shared_folder, const struct stat& status) {
    if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
    if (const char* why = input_refusal(status, INPUT_LIMIT_SETTINGS)) return why;
    return untrusted_file(shared_folder, status);
}

} // namespace

FXQRegistry::FXQRegistry(const FXWString& application, const FXWString& vendor)
    : FXRegistry(application, vendor), fileName_(settingsFileName()) {}

FXWString FXQRegistry::settingsFileName(const FXWString& executable) {
    const FXint slash = executable.findb(UChar('/'));
    const FXint dot = executable.findb(UChar('.'));
    // Only a dot inside the last component, after its first character, starts an extension.
    FXWString stem = dot > slash + 1 ? FXWString(executable.tempSubString(0, dot)) : executable;
    return stem + FXWString(u".ini");
}

FXWString FXQRegistry::settingsFileName() {
    const char16_t* path = executable_path_wide();
    return settingsFileName(FXWString(path ? path : u""));
}

FXbool FXQRegistry::read() {
    return parseFile(fileName_, TRUE);
}

FXbool FXQRegistry::write() {
    const std::string narrow = narrowName(fileName_);
    std::string folderPath, leaf;
    if (!split_file_path(narrow, folderPath, leaf)) {
        say_not_saved(narrow, std::strerror(EISDIR));
        return FALSE;
    }
    // The folder the settings go to, not the working one, decides. It is reached without a link
    // or folder another user controls: the settings would land wherever that one points.
    const trusted_folder folder(folderPath);
    if (!folder) {
        say_not_saved(narrow, folder.why());
        return FALSE;
    }
    // What stands at the name and is no settings file (a link, a FIFO, a device, a folder, a file
    // far larger than any settings) is left as it is, neither followed nor replaced.
    struct stat old {};
    if (::fstatat(folder.fd(), leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const char* why = settings_refusal(folder.shared(), old)) {
            // Said once: reading it said so already.
            if (refusedFile_ != narrow) say_not_saved(narrow, why);
            return FALSE;
        }
    }
    // The new file gets a name of its own beside the old one, so the rename that replaces the old
    // file stays on one file system and nobody else can be holding that name. Another user's file
    // where others may make names is refused there too.
    replacing_file file(folder, leaf);
    if (!file) {
        say_not_saved(narrow, file.why());
        return FALSE;
    }
    // Settings are no secret: the file keeps the ordinary permissions of the program's files.
    ::fchmod(file.descriptor(), 0644);
    saving_ = &file;
    const FXbool written = unparseFile(fileName_);
    saving_ = nullptr;
    if (!written || !file.commit()) {
        say_not_saved(narrow, written ? file.why() : std::string(std::strerror(EIO)));
        return FALSE;
    }
    setModified(FALSE);
    return TRUE;
}

void FXQRegistry::openRead(void*& handle, const FXWString& filename) {
    handle = nullptr;
    // Never a FIFO (the program would wait for a writer before its first window), a device, a
    // folder, a link, a file far larger than any settings, or another user's file where others may
    // make names: one line says so, and the defaults serve.
    const std::string narrow = narrowName(filename);
    std::string why;
    // Read by the rule that saving keeps: the folder walked, the name never followed as a link.
    const int fd = open_walked_input(narrow, [](bool shared, const struct stat& status, int& error) {
        error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return settings_refusal(shared, status);
    }, &why);
    if (fd < 0) {
        // No settings file yet is the usual start.
        if (errno != ENOENT && errno != ENOTDIR && refusedFile_ != narrow) {
            refusedFile_ = narrow;
            std::fprintf(stderr, "the settings file is neither read nor replaced: %s\n", why.c_str());
        }
        return;
    }
    auto* file = new_or_null<posix_file>(fd);
    if (!file) ::close(fd);
    handle = static_cast<i_file*>(file);
}

void FXQRegistry::openWrite(void*& handle, const FXWString&) {
    // Only into the new file that write() made beside the settings file.
    handle = nullptr;
    if (!saving_) return;
    const int fd = ::fcntl(saving_->descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;
    auto* file = new_or_null<posix_file>(fd);
    if (!file) ::close(fd);
    handle = static_cast<o_file*>(file);
}

FXbool FXQRegistry::readLine(char* buffer, FXint size, void* handle) {
    if (!handle) return FALSE;
    // Lines may end in CR LF: the carriage return never stays in the line. A NUL ends what the line
    // says, as in every settings file.
    const auto next = [](void* opened) -> int {
        auto* file = static_cast<i_file*>(opened);
        unsigned char byte = 0;
        uint32_t done = 0;
        file->read(&byte, 1, done);
        if (done == 1) return byte;
        if (file->error == FO_OK) file->error = FO_SHORT;
        return -1;
    };
    return takeLine(buffer, size, handle, next, TRUE);
}

FXbool FXQRegistry::closeFile(void* handle, FXbool reading) {
    if (!handle) return TRUE;
    if (reading) {
        delete static_cast<i_file*>(handle);
        return TRUE;
    }
    auto* file = static_cast<o_file*>(handle);
    // The new settings replace the old file only once every byte is on the disk.
    if (file->error == FO_OK) file->flush();
    const bool ok = file->error == FO_OK;
    delete file;
    return ok ? TRUE : FALSE;
}

void FXQRegistry::writeText(const char* text, void* handle) {
    write_bytes(text, uint32_t(std::strlen(text)), handle);
}

void FXQRegistry::writeNewline(void* handle) {
    write_bytes("\n", 1, handle);
}
