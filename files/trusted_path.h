// Where the program writes files on a machine that other users share. The program usually runs as
// root: a link or a folder that another user controls anywhere on the way to a file it writes
// could send the bytes into any file of the system (a screenshot over a password file), not only
// a link at the file's own name. So every file the program writes is reached from the root one
// folder at a time, each opened without following a link, and is made relative to the last
// folder's descriptor; the rule each part of the way must pass:
//
//   - every folder belongs to root or to the user running the program, and others may not write
//     it, unless it is sticky (as /tmp is): there others may make new names but cannot move or
//     remove what belongs to root or to the user, which every next part must;
//   - a symbolic link on the way is followed only when it belongs to root or to the user (its
//     target is then walked by the same rule); one another user made is refused;
//   - the file itself is never reached through a link and is a regular file; where others may
//     make names beside it, an existing one must belong to root or to the user and have no other
//     name (another user may hard-link a file of root's there: writing it would write root's).
//
// Every file the program writes is opened by open_trusted_file below, directly or as the new file
// of a replacing_file (files/replacing_file.h); there is no other way to open one for writing.
//
// Once a folder passed, nobody but root and the user can change the way to it, so the descriptor
// stays right for as long as it is held.
#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// A folder reached by the rule above, held open (a path descriptor: it serves the *at calls).
class trusted_folder {
public:
    // Walks path (absolute, or relative to the working directory) from the root. A folder that
    // is not there, or is refused, leaves the object without a descriptor: error() and why() say
    // why.
    explicit trusted_folder(const std::string& path);
    ~trusted_folder();
    trusted_folder(trusted_folder&& other) noexcept;
    trusted_folder& operator=(trusted_folder&& other) noexcept;
    trusted_folder(const trusted_folder&) = delete;
    trusted_folder& operator=(const trusted_folder&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The errno of the failure: what the system said, or EPERM for a part refused by the rule.
    int error() const { return error_; }
    // One English phrase naming the part that failed and why ("the folder /pub/x belongs to
    // another user"); empty while all is well.
    const std::string& why() const { return why_; }
    // Others may make names in the folder (it passed by being sticky): what is found there must
    // belong to root or to the user.
    bool shared() const { return shared_; }

private:
    void fail(int error, std::string why);

    int fd_ = -1;
    int error_ = 0;
    bool shared_ = false;
    std::string why_;
};

// Splits the path of a file to write into its folder ("." for a bare name, "/" for a name at the
// root) and its last part. False when the path names no file: empty, ending in '/', or ending in
// "." or "..".
bool split_file_path(const std::string& path, std::string& folder, std::string& leaf);

// Whether a file's status lets it be written in the folder: a regular file (nothing else), and
// in a shared folder one of root's or the user's with no other name. Null when it may; otherwise
// why not.
const char* untrusted_file(const trusted_folder& folder, const struct stat& status);
// The same for a folder known by whether it is shared (held open elsewhere).
const char* untrusted_file(bool shared_folder, const struct stat& status);

// Opens leaf in the folder for writing: flags are the access mode with O_CREAT, O_EXCL and
// O_TRUNC as wanted, and mode the mode of a new file. The name is never followed as a link, a
// FIFO or device there is refused before anything is written (the open does not wait for a FIFO,
// and a truncation comes only after the checks), and so is a file untrusted_file refuses. The
// descriptor, or -1 with errno set and the reason in why (when given).
int open_trusted_file(const trusted_folder& folder, const std::string& leaf, int flags, mode_t mode,
                      std::string* why = nullptr);

// The same for a whole path: its folder walked by the rule, then the file opened in it.
int open_trusted_file(const std::string& path, int flags, mode_t mode, std::string* why = nullptr);

// rename(2) from one folder's descriptor to another's that never replaces what stands at the new
// name (errno EEXIST then): renameat2's own flag where the file system has it, else a hard link and
// the old name's removal, else (FAT has neither) a look whether the name is free.
int rename_no_replace(int from_folder, const char* from, int to_folder, const char* to);

// Why a file of this status, in a folder others may make names in or not, is not to be read; null
// when it may be. error: the errno to leave.
using input_judge = std::function<const char*(bool shared_folder, const struct stat& status, int& error)>;

// Opens the file at path for reading through its folder walked by the rule above: the name never
// followed as a link nor waited on as a FIFO, and the file kept only when judge lets it be (reads
// then wait as on any file). The descriptor, or -1 with errno set and one phrase that names the
// path and the reason in why: "PATH: the folder ... belongs to another user", "PATH is a symbolic
// link", "PATH is a FIFO, not a regular file", "cannot open PATH: No such file or directory".
int open_walked_input(const std::string& path, const input_judge& judge, std::string* why = nullptr);

// Where a path leads by the rule, for reading a file or a device as well as for writing one: the
// folder its last part lies in, walked, and that part's name there. A link on the way, the last
// part's own included, is followed only when it belongs to root or to the user (its target walked
// again); what is found at the end is no link. In a folder others may make names in, what is found
// must belong to root or to the user and have no other name (a hard link made there to a file of
// root's would otherwise pass for root's own).
class trusted_object {
public:
    explicit trusted_object(const std::string& path);

    explicit operator bool() const { return error_ == 0; }
    const trusted_folder& folder() const { return folder_; }
    const std::string& leaf() const { return leaf_; }
    // The object's status as found (not following a link).
    const struct stat& status() const { return status_; }
    // As trusted_folder's: the errno, and one English phrase naming the part and why.
    int error() const { return error_; }
    const std::string& why() const { return why_; }

    // Opens the object (flags as for openat; O_NOFOLLOW, O_NOCTTY and O_CLOEXEC are added). What is
    // opened must be the object found (the same device and inode): -1 with errno set otherwise
    // (ESTALE when something else stands at the name by now).
    int open(int flags) const;

private:
    void fail(int error, std::string why);

    trusted_folder folder_;
    std::string leaf_;
    struct stat status_ {};
    int error_ = 0;
    std::string why_;
};

// Whether two statuses are of the same object: the same kind, and the same device and inode.
bool same_file_object(const struct stat& a, const struct stat& b);

// Whether the object belongs to root or to the user running the program.
bool owned_by_us(const struct stat& status);
