#!/usr/bin/env python3
"""Ways to a file that another local user (nobody) has planted links and folders on: one table for
every writer that root runs, the C++ tests' (tests/support/planted_paths.h) and the scripts' alike.

    planted_paths.py make GROUND          builds the tree in GROUND (as root, and as nobody where said)
    planted_paths.py ways GROUND LEAF     the ways to a file named LEAF, one a line, fields by tabs:
                                          what, path, where it lands (empty: refused), where a writer
                                          that takes ".." without the file system puts it, the words
                                          of the refusal
    planted_paths.py swap                 (as nobody, in GROUND/shared) exchanges race and race-swap
                                          until race-stop is there: see race below
    planted_paths.py not-inputs FOLDER    makes each of NOT_INPUTS in FOLDER under its kind's name and
                                          prints the kinds, one a line: kind, then the words of the
                                          refusal after a tab

GROUND holds shared/ (mode 1777, root's, as /tmp) and safe/ (mode 755, root's). The tree:
    safe/victim/                     root's own folder (mode 700) that nothing may ever land in
    safe/target/                     root's folder that root's own link leads to
    safe/rootlink -> target          root's link
    safe/open/                       root's folder all may write, not sticky
    shared/evil -> ../safe/victim    nobody's link
    shared/nd/                       nobody's folder, holding sub -> ../../safe/victim (nobody's link)
                                     and rootsub/ (made there by root)
    shared/mine/                     root's folder in the sticky one

Beside the ways, what may stand at the name of a file the programs read and is no input file
(NOT_INPUTS), and the removal of whatever stands at a name (remove), which never opens a FIFO.
"""

import ctypes
import os
import pwd
import shutil
import subprocess
import sys

NOBODY = 65534


def as_nobody(command, cwd):
    subprocess.run(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "--",
                    "sh", "-c", command], cwd=cwd, check=True)


def make(ground):
    safe, shared = os.path.join(ground, "safe"), os.path.join(ground, "shared")
    subprocess.run("mkdir -m 700 victim && mkdir -m 755 target && ln -s target rootlink && mkdir open"
                   " && chmod 777 open", shell=True, cwd=safe, check=True)
    os.mkdir(os.path.join(shared, "mine"), 0o755)
    as_nobody("ln -s ../safe/victim evil && mkdir -m 755 nd && ln -s ../../safe/victim nd/sub", shared)
    os.mkdir(os.path.join(shared, "nd", "rootsub"), 0o755)


def ways(ground, leaf):
    """(what, path, lands, lexically, said) for each way: planted ones first, then root's own."""
    safe, shared = os.path.join(ground, "safe"), os.path.join(ground, "shared")
    link = "is a symbolic link that belongs to another user (uid %d)" % NOBODY
    folder = "belongs to another user (uid %d)" % NOBODY
    table = [
        ("another user's link as the first folder", shared + "/evil/" + leaf, "", link),
        ("another user's link, then ..", shared + "/evil/../" + leaf, "", link),
        ("another user's link in another user's folder", shared + "/nd/sub/" + leaf, "", folder),
        ("another user's folder as the last folder", shared + "/nd/" + leaf, "", folder),
        ("root's folder inside another user's folder", shared + "/nd/rootsub/" + leaf, "", folder),
        ("a folder all may write that is not sticky", safe + "/open/" + leaf, "", "others may write the folder"),
        ("root's folder in a sticky folder", shared + "/mine/" + leaf, shared + "/mine/" + leaf, ""),
        ("root's own link to root's folder", safe + "/rootlink/" + leaf, safe + "/target/" + leaf, ""),
        ("a sticky folder all may write", shared + "/" + leaf, shared + "/" + leaf, ""),
    ]
    # The file library joins ".." to a name without the file system: the link before it is never
    # followed, and the file goes to the sticky folder itself.
    lexically = {shared + "/evil/../" + leaf: shared + "/" + leaf}
    return [(what, path, lands, lexically.get(path, lands), said) for what, path, lands, said in table]


def swap():
    """Run as nobody in the sticky folder: race is a folder of theirs, race-swap their link to root's
    folder; renameat2's exchange swaps the two names in one step, so race is always there, as one or
    the other. Prints "ready" after the first exchange, and the count at the end: the swapper runs
    until race-stop is there, and at most a million exchanges."""
    libc = ctypes.CDLL(None, use_errno=True)
    os.mkdir("race", 0o755)
    os.symlink("../safe/victim", "race-swap")

    def exchange():
        if libc.renameat2(-100, b"race", -100, b"race-swap", 2) != 0:
            sys.exit("renameat2: " + os.strerror(ctypes.get_errno()))
    exchange()
    exchanges = 1
    print("ready", flush=True)
    while exchanges < 1000000 and not os.path.exists("race-stop"):
        exchange()
        exchanges += 1
    print(exchanges, flush=True)


def why_not_nobody():
    """Why files cannot be planted as the user nobody here, or None when they can."""
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        return "needs root and setpriv to plant files as the user nobody"
    try:
        pwd.getpwuid(NOBODY)
    except KeyError:
        return "there is no user %d" % NOBODY
    return None


def make_ground(parent):
    """A planting ground in parent (which nobody must be able to pass through), with the tree
    made in it: its path."""
    ground = os.path.join(parent, "ground")
    for folder, mode in ((ground, 0o755), (os.path.join(ground, "shared"), 0o1777),
                         (os.path.join(ground, "safe"), 0o755)):
        os.mkdir(folder)
        os.chmod(folder, mode)
    make(ground)
    return ground


# What stands at an input's name and is no input file: (kind, how it is made at a path, the words
# after the path when a program refuses it). A FIFO holds an open or a read for ever, a device
# (/dev/null's) or a folder has no end or no bytes, and a giant sparse file is far larger than any
# input of its kind (its words go on with the kind's limit).
NOT_INPUTS = [
    ("fifo", os.mkfifo, "is a FIFO, not a regular file"),
    ("folder", os.mkdir, "is a folder, not a regular file"),
    ("device", lambda path: os.mknod(path, 0o20644, os.makedev(1, 3)), "is a device, not a regular file"),
    ("giant", lambda path: open(path, "wb").truncate(1900 << 20), "is larger than"),
]


def remove(path):
    """Removes what stands at path, whatever it is (shutil.rmtree would open a FIFO and wait)."""
    if os.path.isdir(path) and not os.path.islink(path):
        for name in os.listdir(path):
            remove(os.path.join(path, name))
        os.rmdir(path)
    elif os.path.lexists(path):
        os.unlink(path)


class Race:
    """`with Race(ground) as race:` nobody swaps GROUND/shared/race (see swap) for the block; then
    race.exchanges counts the swaps made (0 when none was). race.path(leaf) is below the way that
    keeps changing."""

    def __init__(self, ground):
        self.shared = os.path.join(ground, "shared")
        self.exchanges = 0

    def path(self, leaf):
        return os.path.join(self.shared, "race", leaf)

    def __enter__(self):
        # The program text is handed over whole: nobody need not reach the source tree.
        with open(__file__) as f:
            program = f.read()
        self.swapper = subprocess.Popen(["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                                         "--clear-groups", "--", sys.executable, "-c", program, "swap"],
                                        cwd=self.shared, stdout=subprocess.PIPE, text=True)
        if self.swapper.stdout.readline().strip() != "ready":
            self.__exit__(None, None, None)
            raise RuntimeError("the swapper did not start")
        return self

    def __exit__(self, *_):
        open(os.path.join(self.shared, "race-stop"), "w").close()
        said = self.swapper.stdout.read().strip()
        self.swapper.wait()
        self.exchanges = int(said) if said.isdigit() else 0


def main(argv):
    if argv[:1] == ["make"] and len(argv) == 2:
        make(argv[1])
    elif argv[:1] == ["ways"] and len(argv) == 3:
        for way in ways(argv[1], argv[2]):
            print("\t".join(way))
    elif argv == ["swap"]:
        swap()
    elif argv[:1] == ["not-inputs"] and len(argv) == 2:
        for kind, make_one, said in NOT_INPUTS:
            make_one(os.path.join(argv[1], kind))
            print("%s\t%s" % (kind, said))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
