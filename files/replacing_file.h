// A file written whole under a new name beside its target, then renamed over it. The rename puts
// the new file in place in one step and never writes through what stood there, and a write that
// fails leaves the old file as it was. The target's folder is reached by the rule of
// files/trusted_path.h, so no link or folder another user controls higher up the path leads the
// file elsewhere, and what stands at the target's name is held to the same rule: only a regular
// file is replaced, and in a folder where others may make names, only one of root's or the user's.
// A link, a FIFO, a device or another user's file there is left as it is and refused, before
// anything is written and again at the rename, which takes a name that was free only while it
// still is (another user may make one there meanwhile).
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
    // write failed, the file cannot be made durable or renamed, or what stands at the name by now
    // may not be replaced.
    bool commit();

private:
    void make(const trusted_folder& folder);
    void fail(int error);
    // Whether what stands at the target's name may be replaced (there says whether anything
    // does); false with the error and the reason kept when not.
    bool may_replace(bool& there);
    void put_in_place();

    int folder_ = -1;
    bool shared_ = false;
    std::string leaf_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;
    std::string refused_;
};
