# Where the scripts write on a machine that other users share, by the rule the program holds its
# own files to (files/trusted_path.h). Imported by the Python scripts; the shell scripts run it as
# `python3 scripts/trusted_path.py [--make] [--own] [--] FOLDER`, which prints the folder as walked,
# or the refusal with exit status 1 (scripts/trusted_path.sh is the shell scripts' face of it). Scripts often run as root, and a link or a folder that another user
# controls anywhere on the way to a folder they write in could send what they write (screenshots,
# images, kept runs) into any folder of the system. So the way is walked from the root one part at
# a time, without following a link on the way:
#
#   - every folder belongs to root or to the user running the script, and others may not write it
#     unless it is sticky (as /tmp is: there others cannot move or remove what is not theirs, and
#     every next part must be root's or the user's);
#   - a symbolic link is followed only when it belongs to root or to the user (its target is then
#     walked by the same rule).
#
# Once a folder passed, nobody but root and the user can change the way to it, so its path may be
# used afterwards as it stands.

import collections
import os
import stat
import sys
import tempfile

# The kernel's own bound on the links of one path.
MAX_LINKS = 40


class Untrusted(Exception):
    """The way to a folder fails the rule, or cannot be walked: the message says which part and why."""


def _ours(status):
    return status.st_uid in (0, os.geteuid())


def _parts(path):
    return [part for part in path.split("/") if part]


def _check_folder(status, shown):
    if not _ours(status):
        raise Untrusted("the folder %s belongs to another user (uid %d)" % (shown, status.st_uid))
    if status.st_mode & (stat.S_IWGRP | stat.S_IWOTH) and not status.st_mode & stat.S_ISVTX:
        raise Untrusted("others may write the folder %s (mode %o) and it is not sticky"
                        % (shown, stat.S_IMODE(status.st_mode)))


def _joined(folder, name):
    return "/" + name if folder == "/" else folder + "/" + name


def walk(path, make=False, mode=0o755):
    """The folder at path (absolute, or relative to the working folder) walked by the rule; with
    make, missing folders are made on the way (with mode, less the umask). Returns the folder's
    path as walked (links resolved). Raises Untrusted."""
    if not path:
        raise Untrusted("no folder was named")
    parts = collections.deque(_parts(path))
    if not path.startswith("/"):
        parts.extendleft(reversed(_parts(os.getcwd())))
    stack = []
    try:
        root = os.open("/", os.O_PATH | os.O_DIRECTORY | os.O_CLOEXEC)
        stack.append((root, "/"))
        _check_folder(os.fstat(root), "/")
        links = 0
        while parts:
            name = parts.popleft()
            if name == ".":
                continue
            if name == "..":
                if len(stack) > 1:
                    os.close(stack.pop()[0])
                continue
            parent, shown_parent = stack[-1]
            shown = _joined(shown_parent, name)
            try:
                fd = os.open(name, os.O_PATH | os.O_NOFOLLOW | os.O_CLOEXEC, dir_fd=parent)
            except FileNotFoundError:
                if not make:
                    raise Untrusted("there is no folder %s" % shown)
                try:
                    os.mkdir(name, mode, dir_fd=parent)
                except FileExistsError:
                    pass  # made by someone meanwhile: opened and judged like any other
                parts.appendleft(name)
                continue
            except OSError as error:
                raise Untrusted("%s: %s" % (shown, error.strerror))
            status = os.fstat(fd)
            if stat.S_ISLNK(status.st_mode):
                os.close(fd)
                if not _ours(status):
                    raise Untrusted("%s is a symbolic link that belongs to another user (uid %d)"
                                    % (shown, status.st_uid))
                links += 1
                if links > MAX_LINKS:
                    raise Untrusted("%s: too many levels of symbolic links" % shown)
                target = os.readlink(name, dir_fd=parent)
                if target.startswith("/"):
                    while len(stack) > 1:
                        os.close(stack.pop()[0])
                parts.extendleft(reversed(_parts(target)))
                continue
            stack.append((fd, shown))
            if not stat.S_ISDIR(status.st_mode):
                raise Untrusted("%s is not a folder" % shown)
            _check_folder(status, shown)
        return stack[-1][1]
    except OSError as error:
        raise Untrusted("%s: %s" % (path, error.strerror))
    finally:
        for fd, _ in stack:
            os.close(fd)


def own_folder(path, make=False, mode=0o755):
    """walk, and then the folder itself held to the rule of a folder whose names a script makes,
    replaces, reads or runs: root's or the user's, and written by no one else, sticky or not. In a
    folder others may write, another user could put her link, file, FIFO or folder at any name the
    script uses (the output's, a scratch name, a program's) before the script comes to it."""
    folder = walk(path, make=make, mode=mode)
    status = os.stat(folder)
    if status.st_mode & (stat.S_IWGRP | stat.S_IWOTH):
        raise Untrusted("others may write the folder %s (mode %o): name a folder only you may write"
                        % (folder, stat.S_IMODE(status.st_mode)))
    return folder


def mkdtemp(prefix, dir=None):
    """tempfile.mkdtemp in dir (by default $TMPDIR, or /tmp), once the way to dir passed: the new
    folder is the script's own, made where nobody else can move it. A $TMPDIR that fails is
    refused, never passed over for another folder (as tempfile.gettempdir would, after trying to
    make a file in it)."""
    return tempfile.mkdtemp(prefix=prefix, dir=walk(dir or os.environ.get("TMPDIR") or "/tmp"))


def _read_command_line(argv):
    """(make, own, FOLDER, usage asked) from argv read from its start: [--make] [--own] [--] FOLDER,
    where after `--` nothing is an option (a folder named --help is walked). The first thing wrong
    is raised as ValueError: an unknown option, one given twice, no FOLDER, an empty one, one too
    many."""
    make, own, folders, ended = False, False, [], False
    for word in argv:
        if ended or word == "-" or not word.startswith("-"):
            if folders:
                raise ValueError("too many operands (from %s on)" % word)
            if not word:
                raise ValueError("FOLDER is given empty")
            folders.append(word)
        elif word == "--":
            ended = True
        elif word in ("--help", "-h"):
            return make, own, None, True
        elif word == "--make":
            if make:
                raise ValueError("--make is given twice")
            make = True
        elif word == "--own":
            if own:
                raise ValueError("--own is given twice")
            own = True
        else:
            raise ValueError("unknown option %s (a folder starting with '-' goes after --)" % word)
    if not folders:
        raise ValueError("no FOLDER is named")
    return make, own, folders[0], False


def main(argv):
    usage = "usage: python3 scripts/trusted_path.py [--help] [--make] [--own] [--] FOLDER"
    try:
        make, own, folder, asked = _read_command_line(argv)
    except ValueError as wrong:
        print("trusted_path.py: %s\n%s" % (wrong, usage), file=sys.stderr)
        return 2
    if asked:
        print(usage)
        return 0
    try:
        print(own_folder(folder, make=make) if own else walk(folder, make=make))
    except Untrusted as error:
        print("%s cannot be used: %s" % (folder, error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
