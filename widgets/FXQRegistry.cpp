#include "widgets/FXQRegistry.h"

#include "files/file_object.h"
#include "files/posix_dir.h"
#include "files/process.h"
#include "toolkit/FXFile.h"
#include "toolkit/fxwsyscalls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::u16string terminated(const FXWString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()), size_t(text.length()));
}

void write_bytes(const void* bytes, uint32_t length, void* handle) {
    auto* file = static_cast<o_file*>(handle);
    if (!file) return;
    uint32_t done = 0;
    file->write(bytes, length, done);
    if (done != length && file->error == FO_OK) file->error = FO_WRITE;
}

// The folder of the settings file; "." for a bare name.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Says that the settings cannot be saved, and why: nobody would notice otherwise until the next
// start shows the old ones.
void say_not_saved(const std::string& path, int error) {
    std::fprintf(stderr, "the settings cannot be saved to %s: %s\n", path.c_str(), std::strerror(error));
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
    const FXWString& filename = fileName_;
    const std::string narrow = narrowName(filename);
    // The folder the settings go to, not the working one, decides; asked without making anything
    // in it.
    if (::access(folder_of(narrow).c_str(), W_OK | X_OK) != 0) {
        say_not_saved(narrow, errno);
        return FALSE;
    }
    // The new file gets a name of its own beside the old one, so the rename that replaces the old
    // file stays on one file system and nobody else can be holding that name.
    FXWString temporary = filename + FXWString(u".XXXXXX");
    const int fd = fxwmkstemp(temporary);
    if (fd < 0) {
        say_not_saved(narrow, errno);
        return FALSE;
    }
    // Settings are no secret: the file keeps the ordinary permissions of the program's files.
    fchmod(fd, 0644);
    close(fd);
    FXbool ok = unparseFile(temporary);
    int error = ok ? 0 : EIO;
    if (ok && fxwrename(temporary, filename) != 0) {
        error = errno;
        ok = FALSE;
    }
    if (!ok) {
        FXFile::remove(temporary);
        say_not_saved(narrow, error);
        return FALSE;
    }
    setModified(FALSE);
    return TRUE;
}

void FXQRegistry::openRead(void*& handle, const FXWString& filename) {
    const std::u16string name = terminated(filename);
    i_file* file = posix_cwd()->open_file(name.c_str());
    handle = file;
}

void FXQRegistry::openWrite(void*& handle, const FXWString& filename) {
    // The name is the whole path of the new file beside the settings: the working folder plays
    // no part.
    const std::u16string name = terminated(filename);
    handle = posix_cwd()->create_file(name.c_str());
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
