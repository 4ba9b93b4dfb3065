#include "toolkit/FXFile.h"

#include "toolkit/fxwsyscalls.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>

namespace {

FXWString home_of(const struct passwd* entry) {
    if (!entry || !entry->pw_dir || entry->pw_dir[0] != '/') return FXWString();
    return FXWString(entry->pw_dir, "UTF-8");
}

// The password entry of a name or an id, reentrant.
template <typename Lookup> FXWString home_by(Lookup lookup) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry, *found = nullptr;
    for (;;) {
        int error = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (error != ERANGE || buffer.size() > (1u << 20)) break;
        buffer.resize(buffer.size() * 2);
    }
    return found ? home_of(found) : FXWString();
}

FXWString home_of_user(const FXWString& name) {
    std::string narrow;
    name.toUTF8String(narrow);
    if (narrow.empty() || narrow.size() > 255) return FXWString();
    return home_by([&](struct passwd* e, char* b, size_t n, struct passwd** f) {
        return getpwnam_r(narrow.c_str(), e, b, n, f);
    });
}

FXWString join(const FXWString& directory, const FXWString& name) {
    if (directory.endsWith(UChar('/'))) return directory + name;
    return directory + UChar('/') + name;
}

bool is_dot_entry(const FXWString& name) {
    return name == FXWString(u".") || name == FXWString(u"..");
}

// Reads, restarting after signals: the byte count, 0 at the end, -1 on error.
ssize_t read_retry(int fd, void* data, size_t count) {
    ssize_t n;
    do {
        n = ::read(fd, data, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

// Writes all of it, restarting after signals and short writes.
bool write_all(int fd, const char* data, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        count -= size_t(n);
    }
    return true;
}

} // namespace

FXWString FXFile::getEnvironment(const FXWString& name) {
    return fxwgetenv(name);
}

FXWString FXFile::getCurrentDirectory() {
    return fxwgetcwd();
}

FXWString FXFile::getUserDirectory(const FXWString& user) {
    FXWString home;
    if (!user.isEmpty()) {
        home = home_of_user(user);
    } else {
        home = fxwgetenv(FXWString(u"HOME"));
        if (!home.startsWith(UChar('/'))) home.remove();
        if (home.isEmpty()) {
            FXWString name = fxwgetenv(FXWString(u"USER"));
            if (name.isEmpty()) name = fxwgetenv(FXWString(u"LOGNAME"));
            if (!name.isEmpty()) home = home_of_user(name);
        }
        if (home.isEmpty()) {
            uid_t uid = getuid();
            home = home_by([&](struct passwd* e, char* b, size_t n, struct passwd** f) {
                return getpwuid_r(uid, e, b, n, f);
            });
        }
    }
    return home.isEmpty() ? FXWString(u"/") : home;
}

FXWString FXFile::getHomeDirectory() {
    return getUserDirectory(FXWString());
}

FXWString FXFile::getExecPath() {
    return fxwgetenv(FXWString(u"PATH"));
}

FXWString FXFile::expand(const FXWString& path) {
    FXWString out;
    FXint i = 0, n = path.length();
    if (n && path[0] == '~') {
        FXint end = path.indexOf(UChar('/'));
        if (end < 0) end = n;
        out = getUserDirectory(path.tempSubString(1, end - 1));
        i = end;
    }
    while (i < n) {
        UChar c = path[i++];
        if (c != '$') {
            out.append(c);
            continue;
        }
        if (i < n && (path[i] == '{' || path[i] == '(')) ++i;
        FXint start = i;
        while (i < n && (u_isalnum(path[i]) || path[i] == '_'))
            ++i;
        FXWString name = path.tempSubString(start, i - start);
        if (i < n && (path[i] == '}' || path[i] == ')')) ++i;
        if (!name.isEmpty()) out += getEnvironment(name);
    }
    return out;
}

FXWString FXFile::simplify(const FXWString& path) {
    if (path.isEmpty()) return FXWString();
    bool absolute = path[0] == '/';
    std::vector<FXWString> parts;
    FXint n = path.length();
    for (FXint i = 0; i < n;) {
        FXint end = path.indexOf(UChar('/'), i);
        if (end < 0) end = n;
        FXWString part = path.tempSubString(i, end - i);
        i = end + 1;
        if (part.isEmpty() || part == FXWString(u".")) continue;
        if (part == FXWString(u"..")) {
            if (!parts.empty() && parts.back() != FXWString(u"..")) parts.pop_back();
            else if (!absolute) parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    FXWString out(absolute ? u"/" : u"");
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out.append(UChar('/'));
        out += parts[k];
    }
    if (out.isEmpty()) return FXWString(u".");
    if (path.endsWith(UChar('/')) && !out.endsWith(UChar('/'))) out.append(UChar('/'));
    return out;
}

FXWString FXFile::absolute(const FXWString& path) {
    if (path.isEmpty()) return FXWString();
    FXWString expanded = expand(path);
    if (expanded.startsWith(UChar('/'))) return simplify(expanded);
    // Without a working directory a relative path has no absolute form; "/" + path would name
    // another file.
    FXWString cwd = getCurrentDirectory();
    if (cwd.isEmpty()) return FXWString();
    return simplify(cwd + UChar('/') + expanded);
}

FXWString FXFile::absolute(const FXWString& base, const FXWString& path) {
    if (path.isEmpty()) return FXWString();
    FXWString expanded = expand(path);
    if (expanded.startsWith(UChar('/'))) return simplify(expanded);
    FXWString start = absolute(base);
    if (start.isEmpty()) return FXWString();
    return simplify(start + UChar('/') + expanded);
}

FXWString FXFile::search(const FXWString& pathlist, const FXWString& path) {
    FXWString p = simplify(expand(path));
    if (p.isEmpty()) return FXWString();
    if (p.startsWith(UChar('/'))) return exists(p) ? p : FXWString();
    FXint n = pathlist.length();
    for (FXint i = 0; i < n;) {
        FXint end = pathlist.indexOf(UChar(':'), i);
        if (end < 0) end = n;
        FXWString directory = pathlist.tempSubString(i, end - i);
        i = end + 1;
        if (directory.isEmpty()) continue;
        FXWString candidate = absolute(directory, p);
        if (!candidate.isEmpty() && exists(candidate)) return candidate;
    }
    return FXWString();
}

FXbool FXFile::isDirectory(const FXWString& path) {
    struct stat info;
    return !path.isEmpty() && fxwstat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

FXbool FXFile::exists(const FXWString& path) {
    struct stat info;
    return !path.isEmpty() && fxwstat(path, &info) == 0;
}

FXbool FXFile::createDirectory(const FXWString& path, FXuint mode) {
    return fxwmkdir(path, mode_t(mode)) == 0;
}

FXWString FXFile::readLink(const FXWString& path) {
    std::vector<UChar> target(4096);
    for (;;) {
        FXint n = fxwreadlink(path, target.data(), FXint(target.size()));
        if (n >= 0) return FXWString(target.data(), n);
        if (errno != ENAMETOOLONG || target.size() >= (1u << 20)) return FXWString();
        target.resize(target.size() * 4);
    }
}

// ---------------------------------------------------------------------------------------------
// Copying

FXbool FXFile::copy(const FXWString& source, const FXWString& destination, FXbool overwrite) {
    if (source == destination) return FALSE;
    std::vector<Identity> chain;
    return copyEntry(source, destination, overwrite, chain);
}

FXbool FXFile::copyEntry(const FXWString& source, const FXWString& destination, FXbool overwrite,
                         std::vector<Identity>& chain) {
    struct stat from, to;
    if (fxwlstat(source, &from) != 0) return FALSE;
    if (fxwlstat(destination, &to) == 0) {
        // The same file under another name: replacing it would destroy the source.
        if (from.st_dev == to.st_dev && from.st_ino == to.st_ino && !S_ISDIR(from.st_mode)) return FALSE;
        if (!S_ISDIR(to.st_mode)) {
            if (!overwrite) return FALSE;
            // A file copied over a file is written into it by the one way files are written
            // (which refuses what another user leaves at the name, and a second name of root's
            // file where others make names); anything else is removed only where that way passes.
            if (!S_ISREG(from.st_mode) && fxwremove_replaceable(destination) != 0) return FALSE;
        }
    }
    Identity identity{FXulong(from.st_dev), FXulong(from.st_ino)};
    if (S_ISDIR(from.st_mode))
        return copyDirectory(source, destination, overwrite, from.st_mode, identity, chain);
    if (S_ISREG(from.st_mode)) return copyFile(source, destination);
    if (S_ISFIFO(from.st_mode)) return fxwmkfifo(destination, from.st_mode & 07777) == 0;
    if (S_ISCHR(from.st_mode) || S_ISBLK(from.st_mode) || S_ISSOCK(from.st_mode))
        return fxwmknod(destination, from.st_mode, from.st_rdev) == 0;
    if (S_ISLNK(from.st_mode)) {
        FXWString target = readLink(source);
        return !target.isEmpty() && fxwsymlink(target, destination) == 0;
    }
    return FALSE;
}

FXbool FXFile::copyDirectory(const FXWString& source, const FXWString& destination, FXbool overwrite,
                             mode_t mode, Identity identity, std::vector<Identity>& chain) {
    // A directory this copy made: the tree is being copied into itself.
    for (const Identity& made : chain)
        if (made == identity) return TRUE;
    if (fxwmkdir(destination, (mode & 07777) | 0200) != 0 && errno != EEXIST) return FALSE;
    struct stat to;
    if (fxwlstat(destination, &to) != 0 || !S_ISDIR(to.st_mode)) return FALSE;
    chain.push_back({FXulong(to.st_dev), FXulong(to.st_ino)});
    DIR* directory = fxwopendir(source);
    if (!directory) return FALSE;
    FXWDirEntry entry;
    FXbool ok = TRUE;
    while (ok && fxwreaddir(directory, entry)) {
        if (is_dot_entry(entry.name)) continue;
        ok = copyEntry(join(source, entry.name), join(destination, entry.name), overwrite, chain);
    }
    closedir(directory);
    return ok;
}

FXbool FXFile::copyFile(const FXWString& source, const FXWString& destination) {
    // The source is opened as the file it was seen to be, through its folder's descriptor: a FIFO
    // put at its name meanwhile would hold the copy for ever, a link would lead it to any file.
    int in = fxwopen_copy_source(source);
    if (in < 0) return FALSE;
    struct stat info;
    if (fstat(in, &info) != 0) {
        close(in);
        return FALSE;
    }
    // The copy is made where no link or folder another user controls leads it, and never into a
    // FIFO or device standing at the name.
    int out = fxwopen_output(destination, info.st_mode & 07777);
    if (out < 0) {
        close(in);
        return FALSE;
    }
    char buffer[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = read_retry(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 || !write_all(out, buffer, size_t(n))) {
            ok = false;
            break;
        }
    }
    close(in);
    // A write the kernel only refuses on close is still a failed copy.
    if (close(out) != 0) ok = false;
    return ok ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Removing and moving

FXbool FXFile::remove(const FXWString& path) {
    struct stat info;
    if (fxwlstat(path, &info) != 0) return FALSE;
    if (!S_ISDIR(info.st_mode)) return fxwremove(path) == 0;
    if (DIR* directory = fxwopendir(path)) {
        FXWDirEntry entry;
        FXbool ok = TRUE;
        while (ok && fxwreaddir(directory, entry))
            if (!is_dot_entry(entry.name)) ok = remove(join(path, entry.name));
        closedir(directory);
        if (!ok) return FALSE;
    }
    return fxwrmdir(path) == 0;
}

FXbool FXFile::move(const FXWString& source, const FXWString& destination, FXbool overwrite) {
    struct stat from, to;
    if (source == destination || fxwlstat(source, &from) != 0) return FALSE;
    bool exists = fxwlstat(destination, &to) == 0;
    if (exists) {
        if (!overwrite) return FALSE;
        // Renaming a file onto another name of itself does nothing and would report success.
        if (from.st_dev == to.st_dev && from.st_ino == to.st_ino) return FALSE;
    }
    // rename replaces a file or an empty directory in one step, so the destination is never
    // gone before the source has taken its place.
    if (fxwrename(source, destination) == 0) return TRUE;
    if (errno == EXDEV) return moveAcross(source, destination, overwrite);
    if (exists && (errno == EEXIST || errno == ENOTEMPTY || errno == EISDIR || errno == ENOTDIR)) {
        // A destination rename cannot replace (a full directory, or a file of the other kind):
        // the source stays where it is until the rename, so removing the destination loses
        // nothing of it.
        if (!remove(destination)) return FALSE;
        return fxwrename(source, destination) == 0;
    }
    return FALSE;
}

FXbool FXFile::moveAcross(const FXWString& source, const FXWString& destination, FXbool overwrite) {
    // A copy beside the destination first, under a name nobody can guess or already have.
    struct stat from;
    if (fxwlstat(source, &from) != 0) return FALSE;
    FXWString staging = destination + FXWString(u".moveXXXXXX");
    if (S_ISDIR(from.st_mode)) {
        if (!fxwmkdtemp(staging)) return FALSE;
    } else {
        int fd = fxwmkstemp(staging);
        if (fd < 0) return FALSE;
        close(fd);
    }
    if (!copy(source, staging, TRUE)) {
        remove(staging);
        return FALSE;
    }
    if (S_ISDIR(from.st_mode)) fxwchmod(staging, from.st_mode & 07777);
    if (fxwrename(staging, destination) != 0) {
        struct stat to;
        bool replaceable = overwrite && fxwlstat(destination, &to) == 0;
        if (!replaceable || !remove(destination) || fxwrename(staging, destination) != 0) {
            remove(staging);
            return FALSE;
        }
    }
    return remove(source);
}
