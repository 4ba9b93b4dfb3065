#include "widgets/FXQRegistry.h"

#include "files/file_object.h"
#include "files/no_throw.h"
#include "files/posix_file.h"
#include "files/process.h"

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
    // Settings are no secret: the file keeps the ordinary permissions of the program's files.
    return saveSettings(narrowName(fileName_), 0644);
}

void FXQRegistry::openRead(void*& handle, const FXWString& filename) {
    handle = nullptr;
    const int fd = openSettingsInput(narrowName(filename));
    if (fd < 0) return;
    auto* file = new_or_null<posix_file>(fd);
    if (!file) ::close(fd);
    handle = static_cast<i_file*>(file);
}

void FXQRegistry::openWrite(void*& handle, const FXWString&) {
    // Only into the new file that the save made beside the settings file.
    handle = nullptr;
    const int fd = savingDescriptor() < 0 ? -1 : ::fcntl(savingDescriptor(), F_DUPFD_CLOEXEC, 0);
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
