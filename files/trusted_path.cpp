/*
 * Walks a path from the root one part at a time, judging each part through a descriptor already
 * opened on it, so that a name swapped meanwhile does not change what was judged. trusted_folder
 * does the walk and ends up holding the last folder; the functions that open files, and
 * trusted_object, then work on a single name relative to that descriptor. A link's target is fed
 * back into the same walk, so it meets the same ownership rule as the path that led to it.
 * Failures travel as an errno and a phrase, which callers set or prefix before returning -1.
 */
#include "files/trusted_path.h"

#include "files/regular_input.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The kernel's own bound on the links of one path.
constexpr int MAX_LINKS = 40;

// The effective user id counts, not the real one.
bool ours(const struct stat& status) {
    return status.st_uid == 0 || status.st_uid == ::geteuid();
}

std::string uid_text(const struct stat& status) {
    return " (uid " + std::to_string(status.st_uid) + ")";
}

// A file with another name, where others may make names: a hard link made there to a file of
// root's would otherwise pass for root's own, and what is written to it would land in root's file.
bool has_other_names(const struct stat& status) {
    // Folders are exempt because their link count passes one without any second name: "." and each
    // subfolder's ".." are counted on many file systems.
    return !S_ISDIR(status.st_mode) && status.st_nlink > 1;
}

// Group write counts as others: mode 0775 is writable here, 0755 is not.
bool others_may_write(const struct stat& status) {
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The parts of a path in order; empty parts (repeated or trailing slashes) left out.
void push_parts(std::deque<std::string>& parts, const std::string& path) {
    // Collected apart and inserted in front as one block, so the new parts keep their order and
    // come before what is still to be walked: with "c" waiting, "a//b/" gives a, b, c.
    std::deque<std::string> these;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (end > at) these.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    parts.insert(parts.begin(), these.begin(), these.end());
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folders walked so far, each with its descriptor and the path it was reached by.
class folder_stack {
public:
    // Every early return of the walk relies on this to close what it had opened; a descriptor
    // handed over by release() has left the list and stays open.
    ~folder_stack() {
        for (auto& entry : entries_)
            ::close(entry.first);
    }
    void push(int fd, std::string shown) { entries_.emplace_back(fd, std::move(shown)); }
    // Keeps the first entry, the root, so an absolute link starts over without opening "/" again.
    void pop_to_root() {
        while (entries_.size() > 1)
            pop();
    }
    void pop() {
        ::close(entries_.back().first);
        entries_.pop_back();
    }
    size_t size() const { return entries_.size(); }
    int fd() const { return entries_.back().first; }
    const std::string& shown() const { return entries_.back().second; }
    // Hands the innermost descriptor over.
    int release() {
        const int fd = entries_.back().first;
        entries_.pop_back();
        return fd;
    }

private:
    std::vector<std::pair<int, std::string>> entries_;
};

} // namespace

// An errno of 0 becomes EIO, since error() must not read as success after a failure.
void trusted_folder::fail(int error, std::string why) {
    error_ = error ? error : EIO;
    why_ = std::move(why);
}

// parts is the way still ahead, folders the way already passed. For /a/b with b a link to ../c, a
// is pushed, b is replaced by the parts ".." and "c", ".." pops a, and c is opened under the root.
// Each early return leaves fd_ at -1, which is what marks the object as failed.
trusted_folder::trusted_folder(const std::string& path) {
    if (path.empty()) {
        fail(ENOENT, "no folder was named");
        return;
    }
    std::deque<std::string> parts;
    if (path[0] != '/') {
        // The working folder as the kernel knows it, links resolved: walked again from the root
        // like the rest.
        std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
        if (!cwd) {
            const int error = errno;
            fail(error, std::string("the working folder cannot be read: ") + std::strerror(error));
            return;
        }
        // The path goes in first and the working folder is then put before it: "x" in /home/u is
        // walked as home, u, x.
        push_parts(parts, path);
        push_parts(parts, cwd.get());
    } else {
        push_parts(parts, path);
    }

    folder_stack folders;
    // Mode 1777 passes and marks the folder shared, 0755 passes unshared, and 0775 is refused for
    // want of the sticky bit.
    auto check_folder = [&](const struct stat& status, const std::string& shown) {
        if (!ours(status)) {
            fail(EPERM, "the folder " + shown + " belongs to another user" + uid_text(status));
            return false;
        }
        if (others_may_write(status) && !(status.st_mode & S_ISVTX)) {
            fail(EPERM, "others may write the folder " + shown + " (and it is not sticky)");
            return false;
        }
        shared_ = others_may_write(status);
        return true;
    };

    const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat status {};
    if (root < 0 || ::fstat(root, &status) != 0) {
        // Saved at once, because the close below may change errno.
        const int error = errno;
        if (root >= 0) ::close(root);
        fail(error, std::string("the root folder cannot be opened: ") + std::strerror(error));
        return;
    }
    folders.push(root, "/");
    if (!check_folder(status, "/")) return;

    int links = 0;
    while (!parts.empty()) {
        const std::string name = parts.front();
        parts.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            // The folder above is one already walked (and passed): nothing new to trust.
            if (folders.size() > 1) folders.pop();
            const int fd = folders.fd();
            // shared_ still describes the folder just left, so it is taken again: going from a
            // sticky /tmp up to a root of mode 0755 turns it from true to false.
            if (::fstat(fd, &status) == 0) shared_ = others_may_write(status);
            continue;
        }
        const std::string shown = joined(folders.shown(), name);
        // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so the owner check and
        // the reading of the target below both concern the very same link.
        const int next = ::openat(folders.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 || ::fstat(next, &status) != 0) {
            const int error = errno;
            if (next >= 0) ::close(next);
            fail(error, shown + ": " + std::strerror(error));
            return;
        }
        if (S_ISLNK(status.st_mode)) {
            // Some links, such as those in /proc, report size 0, so PATH_MAX stands in. The extra
            // byte shows a cut target: a link of size 5 gets a buffer of 6, and a result of 6
            // means that it did not fit.
            std::vector<char> target(size_t(status.st_size > 0 && status.st_size < PATH_MAX ? status.st_size : PATH_MAX) + 1);
            const ssize_t length = ours(status) ? ::readlinkat(next, "", target.data(), target.size()) : 0;
            const int error = errno;
            ::close(next);
            if (!ours(status)) {
                fail(EPERM, shown + " is a symbolic link that belongs to another user" + uid_text(status));
                return;
            }
            if (length <= 0 || size_t(length) >= target.size()) {
                fail(length < 0 ? error : ENAMETOOLONG, shown + ": the link cannot be read");
                return;
            }
            // Counted over the whole walk, links met inside other links' targets included; the
            // 41st is refused, which also ends a circle of links.
            if (++links > MAX_LINKS) {
                fail(ELOOP, shown + ": " + std::strerror(ELOOP));
                return;
            }
            const std::string to(target.data(), size_t(length));
            // A link is never pushed, so the innermost folder is still the one that holds it,
            // which is where a relative target starts.
            if (to[0] == '/') folders.pop_to_root();
            push_parts(parts, to);
            continue;
        }
        // Pushed before it is judged, so that the stack closes it if it is refused.
        folders.push(next, shown);
        if (!S_ISDIR(status.st_mode)) {
            fail(ENOTDIR, shown + " is not a folder");
            return;
        }
        if (!check_folder(status, shown)) return;
    }
    // Only the last folder is kept; the stack closes those above it.
    fd_ = folders.release();
}

trusted_folder::~trusted_folder() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
trusted_folder::trusted_folder(trusted_folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), shared_(other.shared_), why_(std::move(other.why_)) {}

trusted_folder& trusted_folder::operator=(trusted_folder&& other) noexcept {
    // Assigning an object to itself would otherwise close the descriptor it goes on holding.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        shared_ = other.shared_;
        why_ = std::move(other.why_);
    }
    return *this;
}

// "/a/b" gives "/a" and "b", "/b" gives "/" and "b", "b" gives "." and "b". When the last part is
// "." or "..", folder and leaf are already overwritten by the time false is returned.
bool split_file_path(const std::string& path, std::string& folder, std::string& leaf) {
    if (path.empty() || path.back() == '/') return false;
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    return leaf != "." && leaf != "..";
}

// The kind is judged everywhere, owner and link count only in a shared folder, since elsewhere
// others cannot place a name. The reasons are string literals, so the pointer stays valid.
const char* untrusted_file(bool shared_folder, const struct stat& status) {
    if (S_ISLNK(status.st_mode)) return "it is a symbolic link";
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    if (!S_ISREG(status.st_mode)) return "it is not a regular file";
    if (shared_folder && !ours(status)) return "it belongs to another user, in a folder others may write";
    if (shared_folder && has_other_names(status)) return "it has other names, in a folder others may write";
    return nullptr;
}

const char* untrusted_file(const trusted_folder& folder, const struct stat& status) {
    return untrusted_file(folder.shared(), status);
}

int open_trusted_file(const trusted_folder& folder, const std::string& leaf, int flags, mode_t mode, std::string* why) {
    auto refuse = [&](int error, const std::string& reason) {
        if (why) *why = leaf + ": " + reason;
        errno = error;
        return -1;
    };
    // The folder's own phrase is passed on without the leaf in front, unlike the reasons given
    // through refuse; the overload for whole paths depends on that difference.
    if (!folder) {
        if (why) *why = folder.why();
        errno = folder.error();
        return -1;
    }
    // A leaf with a slash or ".." would have openat walk further by itself, past the checks of the
    // folder.
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos)
        return refuse(EINVAL, "no name of a file");
    // The truncation waits until the file is known to be one that may be written.
    const bool truncate = flags & O_TRUNC;
    const int fd = ::openat(folder.fd(), leaf.c_str(),
                            (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_LARGEFILE, mode);
    if (fd < 0) {
        const int error = errno;
        // What stands there says best why (the kernel answers EACCES for another user's link or
        // FIFO in a sticky folder, ENXIO for a FIFO without a reader or a socket).
        struct stat there {};
        const char* refused = nullptr;
        if (error != ENOENT && ::fstatat(folder.fd(), leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
            refused = untrusted_file(folder, there);
        return refuse(error, refused ? refused : std::strerror(error));
    }
    const char* refused = keep_open_file_if(fd, [&folder](const struct stat& status, int& error) {
        error = S_ISDIR(status.st_mode) ? EISDIR : EPERM;
        return untrusted_file(folder, status);
    });
    if (refused) return refuse(errno, refused);
    // Done through the descriptor, so what is emptied is the file that was checked, whatever the
    // name leads to by now.
    if (truncate && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(error, std::strerror(error));
    }
    return fd;
}

int open_trusted_file(const std::string& path, int flags, mode_t mode, std::string* why) {
    std::string folder, leaf;
    if (!split_file_path(path, folder, leaf)) {
        if (why) *why = path + ": no name of a file";
        errno = EINVAL;
        return -1;
    }
    trusted_folder trusted(folder);
    std::string reason;
    const int fd = open_trusted_file(trusted, leaf, flags, mode, &reason);
    // The whole path names the file in what is said: "PATH: the folder ... belongs to another
    // user", "PATH: it is a symbolic link".
    const int error = errno;
    // Reasons from a folder that passed begin with the leaf and ": ", which is cut off here: for
    // "a.png" that is 7 characters, turning "a.png: it is a symbolic link" into "PATH: it is a
    // symbolic link".
    if (fd < 0 && why) *why = path + ": " + (trusted ? reason.substr(leaf.size() + 2) : reason);
    errno = error;
    return fd;
}

int rename_no_replace(int from_folder, const char* from, int to_folder, const char* to) {
    if (::renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE) == 0) return 0;
    // Only the errors that tell of a missing flag or call go on to the next way; others, such as
    // EEXIST or ENOENT, are final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    // linkat itself fails with EEXIST when the name is taken. An old name already gone counts as
    // success; if its removal fails otherwise, -1 is returned while the file has both names.
    if (::linkat(from_folder, from, to_folder, to, 0) == 0)
        return ::unlinkat(from_folder, from, 0) == 0 || errno == ENOENT ? 0 : -1;
    if (errno == EEXIST) return -1;
    struct stat status {};
    // Not following links makes even a dangling link count as a taken name.
    if (::fstatat(to_folder, to, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(from_folder, from, to_folder, to);
}

int open_walked_input(const std::string& path, const input_judge& judge, std::string* why) {
    auto refuse = [&](int error, const std::string& said) {
        if (why) *why = said;
        errno = error;
        return -1;
    };
    std::string folderPath, leaf;
    if (!split_file_path(path, folderPath, leaf)) return refuse(EISDIR, path + ": no name of a file");
    const trusted_folder folder(folderPath);
    if (!folder) return refuse(folder.error(), path + ": " + folder.why());
    const int fd = ::openat(folder.fd(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_LARGEFILE);
    if (fd < 0) {
        const int error = errno;
        // ELOOP is what O_NOFOLLOW gives for a link at the last part; links in the folder's part
        // were dealt with by the walk.
        return refuse(error, error == ELOOP ? path + " is a symbolic link"
                                            : "cannot open " + path + ": " + std::strerror(error));
    }
    const char* refused = keep_open_file_if(fd, [&](const struct stat& status, int& error) {
        return judge(folder.shared(), status, error);
    });
    if (!refused) return fd;
    // Skipping 2 characters drops "it" but keeps the space: "it is a FIFO" becomes "PATH is a
    // FIFO". Any other reason follows a colon.
    return refuse(errno, path + (std::strncmp(refused, "it ", 3) == 0 ? refused + 2 : std::string(": ") + refused));
}

bool owned_by_us(const struct stat& status) {
    return ours(status);
}

// An inode number is unique only within its device, so both are compared.
bool same_file_object(const struct stat& a, const struct stat& b) {
    return (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void trusted_object::fail(int error, std::string why) {
    error_ = error ? error : EIO;
    why_ = std::move(why);
}

// folder_ starts as a failed folder, since it has no default constructor, and is replaced in each
// round. A round walks the folder and looks at the last part; a link there gives the path of the
// next round. So /dev/cd linking to hdc takes two rounds and ends with the folder /dev and the
// leaf hdc. Devices, FIFOs and folders are accepted as well, so callers must look at status() for
// the kind they want.
trusted_object::trusted_object(const std::string& path) : folder_(std::string()) {
    std::string at = path;
    for (int links = 0;; ++links) {
        std::string folder;
        if (!split_file_path(at, folder, leaf_)) {
            fail(EINVAL, at.empty() ? "no path was named" : at + ": no name of a file");
            return;
        }
        folder_ = trusted_folder(folder);
        if (!folder_) {
            fail(folder_.error(), folder_.why());
            return;
        }
        if (::fstatat(folder_.fd(), leaf_.c_str(), &status_, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            fail(error, at + ": " + std::strerror(error));
            return;
        }
        if (!S_ISLNK(status_.st_mode)) {
            if (folder_.shared() && !ours(status_)) {
                fail(EPERM, at + " belongs to another user" + uid_text(status_) + ", in a folder others may write");
                return;
            }
            if (folder_.shared() && has_other_names(status_)) {
                fail(EPERM, at + " has other names, in a folder others may write");
                return;
            }
            return;
        }
        if (!ours(status_)) {
            fail(EPERM, at + " is a symbolic link that belongs to another user" + uid_text(status_));
            return;
        }
        // Counts the links at the last part only, with 40 followed and the 41st refused; each
        // folder walk has its own count.
        if (links >= MAX_LINKS) {
            fail(ELOOP, at + ": " + std::strerror(ELOOP));
            return;
        }
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlinkat(folder_.fd(), leaf_.c_str(), target.data(), target.size());
        if (length <= 0 || size_t(length) >= target.size()) {
            fail(length < 0 ? errno : ENAMETOOLONG, at + ": the link cannot be read");
            return;
        }
        const std::string to(target.data(), size_t(length));
        // A relative target is joined to the folder as it was spelled, and any ".." in it is left
        // to the next walk: /dev/cd linking to ../x becomes /dev/../x.
        at = to[0] == '/' ? to : joined(folder, to);
    }
}

int trusted_object::open(int flags) const {
    if (error_) {
        errno = error_;
        return -1;
    }
    int fd;
    do
        fd = ::openat(folder_.fd(), leaf_.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // The name is looked up anew by this open, while callers may have decided by status(), as
    // open_tree_node does when it turns away FIFOs. Comparing the two keeps that decision true for
    // the descriptor returned.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !same_file_object(opened, status_)) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}
