// The C library's file-system, environment and wide-formatting calls for UTF-16 texts: each
// converts its arguments, makes one call and converts a textual result back.
//
// Paths reach the kernel in the file library's code page (UTF-8 unless the program sets another),
// with the same carrying rule as the file objects: a byte of a name that is not valid in the code
// page arrives as one unit U+F880-U+F8FF and goes back out as that byte, so a name read from a
// directory opens again. A path that is empty, holds a 0 unit or cannot be expressed in the code
// page (a lone surrogate) fails like the call would (-1 or null, errno ENOENT, EINVAL or EILSEQ)
// without reaching the kernel. Failures are reported by the result alone, never printed.
//
// Nothing here returns a pointer into storage that another call overwrites: texts come back as
// values or in the caller's buffers.
#pragma once

#include "toolkit/FXWString.h"
#include "toolkit/fxformatcheck.h"

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

FXint fxwstat(const FXWString& path, struct stat* info);
FXint fxwlstat(const FXWString& path, struct stat* info);
FXint fxwchmod(const FXWString& path, mode_t mode);
FXint fxwaccess(const FXWString& path, FXint mode);
FXint fxwrename(const FXWString& from, const FXWString& to);
FXint fxwremove(const FXWString& path);
FXint fxwchdir(const FXWString& path);
FXint fxwmkdir(const FXWString& path, mode_t mode);
FXint fxwrmdir(const FXWString& path);
DIR* fxwopendir(const FXWString& path);
FXint fxwmkfifo(const FXWString& path, mode_t mode);
FXint fxwmknod(const FXWString& path, mode_t mode, dev_t device);
FXint fxwlink(const FXWString& from, const FXWString& to);
FXint fxwsymlink(const FXWString& target, const FXWString& path);
FXint fxwopen(const FXWString& path, FXint flags);
FXint fxwopen(const FXWString& path, FXint flags, mode_t mode);
// mkstemp / mkdtemp of a template ending in "XXXXXX", which gets the name made. The file is
// opened with mode 0600 and its descriptor returned (-1 on failure); the directory is made with
// mode 0700 (FALSE on failure).
FXint fxwmkstemp(FXWString& pattern);
FXbool fxwmkdtemp(FXWString& pattern);
// The mode is a UTF-16 text too ("r", "wb" ...).
FILE* fxwfopen(const FXWString& path, const FXWString& mode);
// An open that may make, empty or change a file (fxwopen with a writing access mode, O_CREAT or
// O_TRUNC; fxwfopen with "w", "a" or "+"; fxwmkstemp's new file) goes the one way every file is
// written (open_trusted_file, files/trusted_path.h): its folder walked, the name never a link,
// FIFO or device, and where others make names never another user's file or a second name of root's.

// Removes what stands at path (no folder) where that way passes: its folder walked, and in a
// folder others may make names in, only what belongs to root or the user and has no other name.
// 0, or -1 with errno set (EPERM for a refusal).
FXint fxwremove_replaceable(const FXWString& path);

// The file at path as the toolkit's settings and streams read it: only a regular file no larger
// than limit, opened without waiting for a FIFO's writer (files/regular_input.h); null (errno set)
// for anything else.
FILE* fxwfopen_input(const FXWString& path, FXlong limit);
// The file at path as the toolkit's settings and streams write it: created or emptied with mode
// (less the umask), its folder reached without a link or folder another user controls and the
// file itself never a link, FIFO or device (files/trusted_path.h); null (errno set) otherwise.
FXint fxwopen_output(const FXWString& path, mode_t mode);
FILE* fxwfopen_output(const FXWString& path);
// The file at path to copy from: its folder reached by the same rule, the file itself opened
// without following a link or waiting for a FIFO's writer, and kept only when it is a regular
// file (reads then wait as on any file); -1 (errno set) otherwise.
FXint fxwopen_copy_source(const FXWString& path);

// The current directory, terminated, in buf of size units; null when it cannot be read or does
// not fit (errno ERANGE). With a null buf a block is allocated (fxfree releases it): size units
// when size is positive, else just enough.
UChar* fxwgetcwd(UChar* buf, FXint size);
// The current directory; empty when it cannot be read.
FXWString fxwgetcwd();

// The target of a symbolic link, terminated, in out of size units; returns the number of units
// before the terminator, or -1 (out untouched) when the link cannot be read or its target does
// not fit (errno ENAMETOOLONG).
FXint fxwreadlink(const FXWString& path, UChar* out, FXint size);

// One entry of a directory stream.
struct FXWDirEntry {
    FXulong inode = 0;
    FXWString name;
};
// The next entry of the stream into entry; FALSE at the end of the directory (or for a null
// stream).
FXbool fxwreaddir(DIR* directory, FXWDirEntry& entry);

// The value of an environment variable; set (when given) tells an unset variable from an empty
// one. The value is converted whole, however long it is.
FXWString fxwgetenv(const FXWString& name, FXbool* set = nullptr);

// wcsftime of a UTF-16 format into dst, which has room for max units; no terminator is added.
// Returns the units stored, 0 when the result does not fit (or max is not positive).
FXint fxwstrftime(UChar* dst, FXint max, const FXWString& format, const struct tm* time);

// vswscanf of a UTF-16 text with a 32-bit format; the number of fields stored, or -1 at the end
// of the input. A format that does not match the pointers passed (see fxformatcheck.h: "%s" and
// "%[" need a field width) stores nothing and answers -1.
namespace fxdetail {
FXint wsscanf_checked(const UChar* text, const wchar_t* format, ...);
}
template <typename... Args> FXint fxwsscanf(const UChar* text, const wchar_t* format, Args... pointers) {
    static constexpr fxformat::kind kinds[] = {fxformat::kind_of<Args>()..., {fxformat::NONE, 0}};
    if (!text || !fxformat::scanf_matches(format, kinds, sizeof...(Args))) return -1;
    return fxdetail::wsscanf_checked(text, format, pointers...);
}
