// A file written whole under a new name beside its target, then renamed over it. The rename
// replaces whatever stands at the target's name (a link included) in one step and never writes
// through it, so a link planted where the file goes cannot lead the write into another file, and
// a write that fails leaves the old file as it was. The target's folder is reached by the rule of
// files/trusted_path.h, so no link or folder another user controls higher up the path leads the
// file elsewhere either.
#pragma once

#include <string>
#include <sys/stat.h>

#include "files/trusted_path.h"

class replacing_file {
public:
    // Makes the new file beside path, under a name nobody holds (made with O_EXCL, so a link
    // waiting there is never followed), with mode 0666 less the umask, as a new file would get.
    explicit replacing_file(const std::string& path);
    // The same in a folder already walked (the caller looked at the old file through it).
    replacing_file(const trusted_folder& folder, const std::string& leaf);
    // Removes the new file unless it was committed.
    ~replacing_file();
    replacing_file(const replacing_file&) = delete;
    replacing_file& operator=(const replacing_file&) = delete;

    // The new file's descriptor (read and write), or -1 when it could not be made.
    int descriptor() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // The errno of the first failure (0 while all went well).
    int error() const { return error_; }
    // The first failure in words: the part of the path refused and why, or what the system said.
    std::string why() const;

    // Writes all of the bytes at the descriptor's position; false (error kept) when it cannot.
    bool write_all(const void* bytes, size_t length);
    // The owner, group and read, write and execute bits of an old file, kept by its replacement
    // where the system allows (another user's file keeps its owner only when root replaces it).
    void keep_status_of(const struct stat& old);
    // Puts the new file in the target's place; false (the new file removed, error kept) when any
    // write failed or the file cannot be made durable or renamed.
    bool commit();

private:
    void make(const trusted_folder& folder);
    void fail(int error);

    int folder_ = -1;
    std::string leaf_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;
    std::string refused_;
};
