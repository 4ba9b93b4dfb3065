#include "toolkit/FXRegistry.h"

#include "files/regular_input.h"
#include "files/replacing_file.h"
#include "files/trusted_path.h"
#include "toolkit/FXFile.h"
#include "toolkit/fxutils.h"
#include "toolkit/fxwsyscalls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const FXWString system_directories(u"/etc:/usr/lib:/usr/local/lib");

FXWString join(const FXWString& directory, const FXWString& name) {
    return directory + UChar('/') + name;
}

} // namespace

FXRegistry::FXRegistry(const FXWString& application, const FXWString& vendor)
    : applicationKey_(application), vendorKey_(vendor) {}

FXWString FXRegistry::userDirectory() {
    return join(FXFile::getHomeDirectory(), FXWString(u".fxrc"));
}

FXbool FXRegistry::readFromDir(const FXWString& directory, FXbool mark) {
    if (directory.isEmpty()) return FALSE;
    FXbool any = parseFile(join(directory, FXWString(u"Desktop")), FALSE);
    if (vendorKey_.isEmpty()) {
        if (!applicationKey_.isEmpty()) any |= parseFile(join(directory, applicationKey_), mark);
    } else {
        FXWString vendor = join(directory, vendorKey_);
        any |= parseFile(join(vendor, vendorKey_), FALSE);
        if (!applicationKey_.isEmpty()) any |= parseFile(join(vendor, applicationKey_), mark);
    }
    return any;
}

FXbool FXRegistry::read() {
    FXbool any = FALSE;
    FXWString shared = fxwgetenv(FXWString(u"FXDIR"));
    if (!shared.isEmpty()) any = readFromDir(shared, FALSE);
    if (!any) any = readFromDir(FXFile::search(system_directories, FXWString(u"fxrc")), FALSE);
    if (!any) any = readFromDir(FXFile::search(FXFile::getExecPath(), FXWString(u"fxrc")), FALSE);
    if (readFromDir(userDirectory(), TRUE)) any = TRUE;
    return any;
}

const char* FXRegistry::settingsRefusal(bool sharedFolder, const struct stat& status) {
    if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
    if (const char* why = input_refusal(status, INPUT_LIMIT_SETTINGS)) return why;
    return untrusted_file(sharedFolder, status);
}

void FXRegistry::sayNotSaved(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "the settings cannot be saved to %s: %s\n", path.c_str(), why.c_str());
}

int FXRegistry::openSettingsInput(const std::string& path) {
    // Never a FIFO (the program would wait for a writer before its first window), a device, a
    // folder, a link, a file far larger than any settings, or another user's file where others may
    // make names: one line says so, and the defaults serve.
    std::string why;
    const int fd = open_walked_input(
        path,
        [](bool shared, const struct stat& status, int& error) {
            error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return settingsRefusal(shared, status);
        },
        &why);
    // No settings file yet is the usual start.
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR && refused_.insert(path).second)
        std::fprintf(stderr, "the settings file is neither read nor replaced: %s\n", why.c_str());
    return fd;
}

void FXRegistry::openRead(void*& handle, const FXWString& filename) {
    handle = nullptr;
    const int fd = openSettingsInput(narrowName(filename));
    if (fd < 0) return;
    handle = ::fdopen(fd, "r");
    if (!handle) ::close(fd);
}

int FXRegistry::savingDescriptor() const {
    return saving_ ? saving_->descriptor() : -1;
}

void FXRegistry::openWrite(void*& handle, const FXWString&) {
    // Only into the new file that saveSettings made beside the settings file.
    handle = nullptr;
    const int fd = savingDescriptor() < 0 ? -1 : ::fcntl(savingDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return;
    handle = ::fdopen(fd, "w");
    if (!handle) ::close(fd);
}

FXbool FXRegistry::saveSettings(const std::string& path, mode_t mode) {
    std::string folderPath, leaf;
    if (!split_file_path(path, folderPath, leaf)) {
        sayNotSaved(path, std::strerror(EISDIR));
        return FALSE;
    }
    // The folder the settings go to, not the working one, decides. It is reached without a link
    // or folder another user controls: the settings would land wherever that one points.
    const trusted_folder folder(folderPath);
    if (!folder) {
        sayNotSaved(path, folder.why());
        return FALSE;
    }
    // What stands at the name and is no settings file (a link, a FIFO, a device, a folder, a file
    // far larger than any settings) is left as it is, neither followed nor replaced.
    struct stat old {};
    if (::fstatat(folder.fd(), leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (const char* why = settingsRefusal(folder.shared(), old)) {
            // Said once: reading it said so already.
            if (refused_.insert(path).second) sayNotSaved(path, why);
            return FALSE;
        }
    }
    // The new file gets a name of its own beside the old one, so the rename that replaces the old
    // file stays on one file system and nobody else can be holding that name. Another user's file
    // where others may make names is refused there too.
    replacing_file file(folder, leaf);
    if (!file) {
        sayNotSaved(path, file.why());
        return FALSE;
    }
    ::fchmod(file.descriptor(), mode);
    saving_ = &file;
    const FXbool written = unparseFile(FXWString(path.c_str(), "UTF-8"));
    saving_ = nullptr;
    if (!written || !file.commit()) {
        sayNotSaved(path, written ? file.why() : std::string(std::strerror(EIO)));
        return FALSE;
    }
    setModified(FALSE);
    return TRUE;
}

FXbool FXRegistry::ensureDirectory(const std::string& path, const std::string& target) {
    // Made in its parent's descriptor once the way there passed the rule, and kept only when what
    // then stands at the name passes too: a link or folder another user put there first (her link
    // at ~/.fxrc where the home is a folder all may write) is never taken for the user's own.
    std::string parentPath, leaf;
    if (!split_file_path(path, parentPath, leaf)) {
        sayNotSaved(target, path + ": no name of a folder");
        return FALSE;
    }
    const trusted_folder parent(parentPath);
    if (!parent) {
        sayNotSaved(target, parent.why());
        return FALSE;
    }
    if (::mkdirat(parent.fd(), leaf.c_str(), 0777) != 0 && errno != EEXIST) {
        sayNotSaved(target, "cannot make the folder " + path + ": " + std::strerror(errno));
        return FALSE;
    }
    const trusted_folder made(path);
    if (!made) {
        sayNotSaved(target, made.why());
        return FALSE;
    }
    return TRUE;
}

FXbool FXRegistry::write() {
    if (!isModified()) return TRUE;
    if (applicationKey_.isEmpty()) return FALSE;
    std::string folder = narrowName(userDirectory());
    const std::string vendor = narrowName(vendorKey_);
    const std::string target =
        folder + (vendor.empty() ? "" : "/" + vendor) + "/" + narrowName(applicationKey_);
    if (!ensureDirectory(folder, target)) return FALSE;
    if (!vendor.empty()) {
        folder += "/" + vendor;
        if (!ensureDirectory(folder, target)) return FALSE;
    }
    // The user's settings may hold what is nobody else's business: the file is the user's alone.
    return saveSettings(target, 0600);
}
