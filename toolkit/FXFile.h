// File-system helpers over wide paths: the environment and home directory, expanding "~" and
// $VARIABLES, normalising and absolutising paths, searching a directory list, and testing,
// making, copying, moving and removing files and whole trees.
//
// Paths are UTF-16, '/'-separated. Every failure comes back as FALSE or an empty string, with
// errno as the failing call left it; nothing is printed. Partial work is not undone: a copy that
// fails halfway leaves what it copied, a removal what it did not reach.
#pragma once

#include "toolkit/FXWString.h"

#include <sys/types.h>
#include <utility>
#include <vector>

class FXFile {
public:
    FXFile() = delete;

    // The variable's value, empty when it is not set.
    static FXWString getEnvironment(const FXWString& name);
    // The working directory, empty when it cannot be read.
    static FXWString getCurrentDirectory();
    // The home directory of a user, for the empty name the current user's: "HOME" when it holds an
    // absolute path (an empty or relative HOME is ignored, so nothing lands in whatever directory
    // the program runs in), else the password entry named by "USER" or "LOGNAME", else the one of
    // the real user id. "/" when none is found.
    static FXWString getUserDirectory(const FXWString& user);
    static FXWString getHomeDirectory();
    // The value of "PATH".
    static FXWString getExecPath();

    // A leading "~" or "~user" replaced by that home directory, and every $NAME, ${NAME} and
    // $(NAME) by the variable's value.
    static FXWString expand(const FXWString& path);
    // Repeated '/' collapsed, "." dropped, ".." resolved against the component before it; ".."
    // that climbs above a relative path's start stays (a/../.. gives ".."), above the root it is
    // dropped. A relative path that comes to nothing is "."; a trailing '/' stays.
    static FXWString simplify(const FXWString& path);
    // The expanded path made absolute against the working directory (or base), simplified; empty
    // for an empty path or when the working directory cannot be read.
    static FXWString absolute(const FXWString& path);
    static FXWString absolute(const FXWString& base, const FXWString& path);
    // The first existing path along a ':'-separated directory list (an absolute path: itself when
    // it exists); empty when none.
    static FXWString search(const FXWString& pathlist, const FXWString& path);

    static FXbool isDirectory(const FXWString& path);
    static FXbool exists(const FXWString& path);
    static FXbool createDirectory(const FXWString& path, FXuint mode);

    // Copies a file, link, special file or whole tree. An existing destination directory takes the
    // copy into it; an existing other destination is replaced only with overwrite. A tree copied
    // into itself is not copied again inside the copy. Never copies a file onto itself.
    static FXbool copy(const FXWString& source, const FXWString& destination, FXbool overwrite = FALSE);
    // Removes a file, link or whole directory tree (links are not followed).
    static FXbool remove(const FXWString& path);
    // Moves by rename where it can. Across file systems the source is first copied beside the
    // destination, and only then does the copy replace the destination and the source go; a
    // destination is never removed while the source might still be lost.
    static FXbool move(const FXWString& source, const FXWString& destination, FXbool overwrite = FALSE);

    // The target of a symbolic link; empty on failure.
    static FXWString readLink(const FXWString& path);

private:
    // A file's identity: device and inode.
    using Identity = std::pair<FXulong, FXulong>;
    static FXbool copyEntry(const FXWString& source, const FXWString& destination, FXbool overwrite,
                            std::vector<Identity>& chain);
    static FXbool copyDirectory(const FXWString& source, const FXWString& destination, FXbool overwrite,
                                mode_t mode, Identity identity, std::vector<Identity>& chain);
    static FXbool copyFile(const FXWString& source, const FXWString& destination);
    static FXbool moveAcross(const FXWString& source, const FXWString& destination, FXbool overwrite);
};
