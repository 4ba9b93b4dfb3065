/*
 * Wraps file, environment, time-formatting and scanning calls so that callers pass and receive
 * UTF-16 text. native_path converts a path to the file library's code page, the wrapped call runs
 * on those bytes, and from_native turns names that come back into an FXWString. A path that cannot
 * be converted never reaches the system: the wrapper answers its failure value with errno set, as
 * the call itself would. Opens that may create, empty or change a file go through
 * open_trusted_file, while the simple wrappers hand the path straight to the C library.
 */
#include "toolkit/fxwsyscalls.h"
#include "toolkit/fxutils.h"

#include "files/codepage.h"
#include "files/regular_input.h"
#include "files/trusted_path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

namespace {

// A path in the file library's code page for one call, or null with errno set when the path
// cannot name a file: the C library would crash on a null path and cut a path at a 0 unit.
class native_path {
public:
    explicit native_path(const FXWString& path) {
        // The constructor cannot return a failure, so it leaves the reason in errno and bytes_
        // null; test the object before using get().
        if (path.isEmpty()) {
            errno = ENOENT;
            return;
        }
        if (path.indexOf(UChar(0)) >= 0) {
            errno = EINVAL;
            return;
        }
        bytes_ = to_codepage_owned(path.text());
        if (!bytes_) errno = EILSEQ;
    }
    const char* get() const { return bytes_.get(); }
    explicit operator bool() const { return bytes_ != nullptr; }

private:
    std::unique_ptr<char[]> bytes_;
};

// Text from the kernel (names, link targets, the environment) as UTF-16; a byte the code page
// cannot read is carried, so nothing is lost.
FXWString from_native(const char* bytes) {
    // A failed conversion gives the empty text, which fxwgetcwd into a buffer reports as EILSEQ.
    std::unique_ptr<char16_t[]> units = from_codepage_owned(bytes);
    return units ? FXWString(units.get()) : FXWString();
}

// Runs call with the converted path, or answers failure when there is none.
template <typename Result, typename Call> Result with_path(const FXWString& path, Result failure, Call call) {
    // The converted bytes live only until this function returns, so call must not keep the
    // pointer. Result is deduced from the failure value, which is why callers cast their null to
    // DIR* or FILE*.
    native_path p(path);
    if (!p) return failure;
    return call(p.get());
}

template <typename Result, typename Call>
Result with_paths(const FXWString& first, const FXWString& second, Result failure, Call call) {
    // The second text is converted only after the first has passed, so errno speaks of the first
    // one that fails.
    native_path a(first);
    if (!a) return failure;
    native_path b(second);
    if (!b) return failure;
    return call(a.get(), b.get());
}

// Copies a text with its terminator into a caller's buffer of size units; false when it does not
// fit.
bool copy_terminated(const FXWString& text, UChar* out, FXint size) {
    // The length must stay below size to leave a unit for the zero: a text of 4 units needs a size
    // of 5. When it does not fit, out is left untouched.
    if (size <= 0 || text.length() >= size) return false;
    text.extract(0, text.length(), out);
    out[text.length()] = 0;
    return true;
}

} // namespace

FXint fxwstat(const FXWString& path, struct stat* info) {
    return with_path(path, -1, [&](const char* p) { return stat(p, info); });
}

// Describes a symbolic link itself, where fxwstat follows it to its target.
FXint fxwlstat(const FXWString& path, struct stat* info) {
    return with_path(path, -1, [&](const char* p) { return lstat(p, info); });
}

FXint fxwchmod(const FXWString& path, mode_t mode) {
    return with_path(path, -1, [&](const char* p) { return chmod(p, mode); });
}

FXint fxwaccess(const FXWString& path, FXint mode) {
    return with_path(path, -1, [&](const char* p) { return access(p, mode); });
}

FXint fxwrename(const FXWString& from, const FXWString& to) {
    return with_paths(from, to, -1, [](const char* a, const char* b) { return rename(a, b); });
}

// Also removes an empty folder and does not look at the owner, unlike fxwremove_replaceable.
FXint fxwremove(const FXWString& path) {
    return with_path(path, -1, [](const char* p) { return remove(p); });
}

// Removes a single name, but never a folder. The path is split into folder and leaf, and both the
// check and the unlink name the leaf relative to the same open folder, so they cannot end up in
// two different folders if the path changes in between.
FXint fxwremove_replaceable(const FXWString& path) {
    return with_path(path, -1, [](const char* p) {
        std::string folder, leaf;
        if (!split_file_path(p, folder, leaf)) {
            errno = EINVAL;
            return -1;
        }
        const trusted_folder place(folder);
        struct stat there {};
        if (!place) {
            errno = place.error();
            return -1;
        }
        // A link is examined itself and not its target, because unlinkat removes the link too.
        if (::fstatat(place.fd(), leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return -1;
        // In a shared folder the file must be ours and have no second name; in any other folder
        // everything but a folder may go. A folder gives EISDIR, the other refusals EPERM.
        if (S_ISDIR(there.st_mode) || (place.shared() && (!owned_by_us(there) || there.st_nlink > 1))) {
            errno = S_ISDIR(there.st_mode) ? EISDIR : EPERM;
            return -1;
        }
        return ::unlinkat(place.fd(), leaf.c_str(), 0);
    });
}

FXint fxwchdir(const FXWString& path) {
    return with_path(path, -1, [](const char* p) { return chdir(p); });
}

FXint fxwmkdir(const FXWString& path, mode_t mode) {
    return with_path(path, -1, [&](const char* p) { return mkdir(p, mode); });
}

FXint fxwrmdir(const FXWString& path) {
    return with_path(path, -1, [](const char* p) { return rmdir(p); });
}

DIR* fxwopendir(const FXWString& path) {
    return with_path(path, static_cast<DIR*>(nullptr), [](const char* p) { return opendir(p); });
}

FXint fxwmkfifo(const FXWString& path, mode_t mode) {
    return with_path(path, -1, [&](const char* p) { return mkfifo(p, mode); });
}

FXint fxwmknod(const FXWString& path, mode_t mode, dev_t device) {
    return with_path(path, -1, [&](const char* p) { return mknod(p, mode, device); });
}

FXint fxwlink(const FXWString& from, const FXWString& to) {
    return with_paths(from, to, -1, [](const char* a, const char* b) { return link(a, b); });
}

// The target need not exist, but it is converted like a path, so an empty one fails here with
// ENOENT.
FXint fxwsymlink(const FXWString& target, const FXWString& path) {
    return with_paths(target, path, -1, [](const char* a, const char* b) { return symlink(a, b); });
}

namespace {

// Whether an open may make, empty or change a file: such an open goes the one way every file is
// written (files/trusted_path.h), never a plain open that would follow a link or write through
// another name of root's file.
bool opens_for_writing(int flags) {
    // The access mode is a field and not a set of bits, so it is masked out and compared. O_RDONLY
    // with O_CREAT or O_TRUNC still counts as writing, since it can make or empty a file.
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
}

// The open(2) flags of an fopen mode ("r", "w+", "ab", "wx" ...); -1 for a mode that is none.
int fopen_flags(const char* mode) {
    // The first letter picks the base and the rest adjust it: "w+" starts as O_WRONLY | O_CREAT |
    // O_TRUNC and ends as O_RDWR | O_CREAT | O_TRUNC. Other letters, such as 'b', are passed over.
    int flags = 0;
    switch (mode[0]) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return -1;
    }
    for (const char* c = mode + 1; *c; ++c) {
        if (*c == '+') flags = (flags & ~O_ACCMODE) | O_RDWR;
        else if (*c == 'x') flags |= O_EXCL;
    }
    return flags;
}

} // namespace

// The mode counts only when the open creates the file.
FXint fxwopen(const FXWString& path, FXint flags) {
    return fxwopen(path, flags, 0666);
}

FXint fxwopen(const FXWString& path, FXint flags, mode_t mode) {
    return with_path(path, -1, [&](const char* p) {
        return opens_for_writing(flags) ? open_trusted_file(p, flags, mode) : open(p, flags, mode);
    });
}

namespace {

// Runs a call that fills in the template's X's in place, and takes the name it made.
template <typename Call> bool fill_template(FXWString& pattern, Call call) {
    // The call edits a writable copy of the converted bytes and must keep their length. The
    // pattern is replaced only on success, so after a failure the caller still has its template.
    native_path p(pattern);
    if (!p) return false;
    std::string bytes = p.get();
    if (!call(bytes.data())) return false;
    pattern = from_native(bytes.c_str());
    return true;
}

} // namespace

FXint fxwmkstemp(FXWString& pattern) {
    FXint fd = -1;
    fill_template(pattern, [&](char* name) {
        // mkstemp's own names, made in the folder walked by the rule every writer keeps to.
        std::string folder, leaf;
        const size_t length = std::strlen(name);
        if (length < 6 || std::strcmp(name + length - 6, "XXXXXX") != 0 || !split_file_path(name, folder, leaf)) {
            errno = EINVAL;
            return false;
        }
        // The folder is opened once and serves all the attempts.
        const trusted_folder place(folder);
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            unsigned char random[6];
            // A short read counts as failure too, so no name is built from bytes that were not
            // filled in.
            if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return false;
            // Only the last six bytes of the leaf change. The division leaves out the array's
            // terminating zero, so the index runs from 0 to 61: a byte of 64 gives index 2, the
            // letter 'C'.
            for (size_t i = 0; i < 6; ++i)
                leaf[leaf.size() - 6 + i] = letters[random[i] % (sizeof letters - 1)];
            // O_EXCL makes the open fail when the name is already there, so checking and creating
            // are one step.
            fd = open_trusted_file(place, leaf, O_RDWR | O_CREAT | O_EXCL, 0600);
            if (fd >= 0) {
                // The leaf ends where the whole name ends, so its last six bytes also complete the
                // name that fill_template converts back.
                std::memcpy(name + length - 6, leaf.data() + leaf.size() - 6, 6);
                return true;
            }
            // Only a name already in use is worth another draw; any other error would come back
            // each time. After 100 taken names errno is still EEXIST.
            if (errno != EEXIST) return false;
        }
        return false;
    });
    return fd;
}

FXbool fxwmkdtemp(FXWString& pattern) {
    return fill_template(pattern, [](char* name) { return mkdtemp(name) != nullptr; }) ? TRUE : FALSE;
}

FILE* fxwfopen(const FXWString& path, const FXWString& mode) {
    // Tested here because native_path would report an empty mode as ENOENT, as if the file were
    // missing.
    if (mode.isEmpty()) {
        errno = EINVAL;
        return nullptr;
    }
    return with_paths(path, mode, static_cast<FILE*>(nullptr), [](const char* p, const char* m) -> FILE* {
        const int flags = fopen_flags(m);
        if (flags < 0) {
            errno = EINVAL;
            return nullptr;
        }
        // A reading mode needs no descriptor of its own. For the others the flags must do the
        // creating and emptying, since fdopen does neither.
        if (!opens_for_writing(flags)) return fopen(p, m);
        const int fd = open_trusted_file(p, flags, 0666);
        if (fd < 0) return nullptr;
        FILE* file = fdopen(fd, m);
        // The descriptor belongs to the FILE only once fdopen succeeds; before that it has to be
        // closed here.
        if (!file) close(fd);
        return file;
    });
}

FILE* fxwfopen_input(const FXWString& path, FXlong limit) {
    return with_path(path, static_cast<FILE*>(nullptr), [&](const char* p) -> FILE* {
        // A negative limit becomes 0, as the cast alone would turn it into a huge unsigned one.
        const int fd = open_regular_input(p, limit < 0 ? 0 : uint64_t(limit));
        if (fd < 0) return nullptr;
        FILE* file = fdopen(fd, "r");
        if (!file) close(fd);
        return file;
    });
}

FXint fxwopen_output(const FXWString& path, mode_t mode) {
    return with_path(path, -1, [&](const char* p) { return open_trusted_file(p, O_WRONLY | O_CREAT | O_TRUNC, mode); });
}

FXint fxwopen_copy_source(const FXWString& path) {
    return with_path(path, -1, [](const char* p) {
        // The check answers null for a regular file and a reason for anything else, with EISDIR
        // for a folder and EINVAL for the rest, such as a pipe or a device.
        return open_walked_input(p, [](bool, const struct stat& status, int& error) -> const char* {
            error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return S_ISREG(status.st_mode) ? nullptr : "it is not a regular file";
        });
    });
}

FILE* fxwfopen_output(const FXWString& path) {
    const int fd = fxwopen_output(path, 0666);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "w");
    if (!file) close(fd);
    return file;
}

FXWString fxwgetcwd() {
    // With a null buffer getcwd allocates as much as the path needs, and that block must go back
    // through free.
    std::unique_ptr<char, decltype(&std::free)> name(getcwd(nullptr, 0), &std::free);
    return name ? from_native(name.get()) : FXWString();
}

UChar* fxwgetcwd(UChar* buf, FXint size) {
    std::unique_ptr<char, decltype(&std::free)> name(getcwd(nullptr, 0), &std::free);
    if (!name) return nullptr;
    FXWString text = from_native(name.get());
    if (text.isEmpty()) {
        errno = EILSEQ;
        return nullptr;
    }
    if (!buf) {
        // Without a buffer from the caller one is allocated, to be released with fxfree. A
        // positive size is kept as its length in units, so it may still be too small and give
        // ERANGE; otherwise it is made to fit the text and its zero.
        FXint units = size > 0 ? size : text.length() + 1;
        UChar* made = nullptr;
        if (!fxmalloc(&made, size_t(units) * sizeof(UChar))) {
            errno = ENOMEM;
            return nullptr;
        }
        if (!copy_terminated(text, made, units)) {
            fxfree(&made);
            errno = ERANGE;
            return nullptr;
        }
        return made;
    }
    if (!copy_terminated(text, buf, size)) {
        errno = ERANGE;
        return nullptr;
    }
    return buf;
}

FXint fxwreadlink(const FXWString& path, UChar* out, FXint size) {
    if (!out || size <= 0) {
        errno = EINVAL;
        return -1;
    }
    native_path p(path);
    if (!p) return -1;
    // Asked with room to spare, so that a target exactly filling the buffer is known to be whole.
    std::vector<char> target(size_t(size) * 4 + 1);
    // readlink writes no terminator and cuts a long target without saying so. For a size of 10 it
    // may fill 41 bytes; a result of 41 could be a cut target and is refused, which also leaves
    // room for the zero below.
    ssize_t n = readlink(p.get(), target.data(), target.size());
    if (n < 0) return -1;
    if (size_t(n) >= target.size()) {
        errno = ENAMETOOLONG;
        return -1;
    }
    target[size_t(n)] = 0;
    FXWString text = from_native(target.data());
    if (!copy_terminated(text, out, size)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // The length in UTF-16 units without the terminator, not the byte count from readlink.
    return text.length();
}

FXbool fxwreaddir(DIR* directory, FXWDirEntry& entry) {
    if (!directory) return FALSE;
    struct dirent* found = readdir(directory);
    // The end of the folder and a read error both give FALSE. The entries "." and ".." are handed
    // on like the others.
    if (!found) return FALSE;
    entry.inode = FXulong(found->d_ino);
    // Converted right away, because the next readdir may overwrite the entry.
    entry.name = from_native(found->d_name);
    return TRUE;
}

FXWString fxwgetenv(const FXWString& name, FXbool* set) {
    // Cleared first, so that each early return reports the variable as not set. A variable that is
    // set but empty gives the same empty text with TRUE.
    if (set) *set = FALSE;
    // Variable names are plain ASCII; anything else names no variable.
    std::string ascii;
    for (FXint i = 0; i < name.length(); ++i) {
        UChar c = name.charAt(i);
        if (c == 0 || c > 127 || c == u'=') return FXWString();
        ascii.push_back(char(c));
    }
    if (ascii.empty()) return FXWString();
    const char* value = getenv(ascii.c_str());
    if (!value) return FXWString();
    if (set) *set = TRUE;
    return from_native(value);
}

FXint fxwstrftime(UChar* dst, FXint max, const FXWString& format, const struct tm* time) {
    if (!dst || max <= 0 || !time || format.isEmpty()) return 0;
    wchar_t* wide_format = nullptr;
    fxtowchar(wide_format, format);
    // Takes over the array from fxtowchar, so that every return below frees it.
    std::unique_ptr<wchar_t[]> owned_format(wide_format);
    // One place more than max, because wcsftime counts its terminator while dst gets none: with
    // max 5 a result of 5 characters still fits.
    std::vector<wchar_t> result(size_t(max) + 1);
    size_t produced = wcsftime(result.data(), result.size(), wide_format, time);
    if (produced == 0) return 0;
    FXWString text = fxfromwchar(result.data(), produced);
    // Measured again in UTF-16 units after the conversion, since that is what dst holds. A result
    // that is too long gives 0 and leaves dst untouched.
    if (text.length() > max) return 0;
    text.extract(0, text.length(), dst);
    return text.length();
}

namespace fxdetail {

FXint wsscanf_checked(const UChar* text, const wchar_t* format, ...) {
    std::vector<wchar_t> wide;
    // The text must not be null and must end in a zero unit. Each unit becomes one wchar_t, so
    // surrogate pairs are not joined.
    for (const UChar* p = text; *p; ++p)
        wide.push_back(wchar_t(*p));
    wide.push_back(0);
    va_list arguments;
    va_start(arguments, format);
    // The arguments must be pointers that match the format. The result is the number of fields
    // stored, or EOF when the text ends before the first one.
    int fields = vswscanf(wide.data(), format, arguments);
    va_end(arguments);
    return fields;
}

} // namespace fxdetail
