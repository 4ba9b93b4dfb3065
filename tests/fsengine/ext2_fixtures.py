#!/usr/bin/env python3
"""Fixtures for the ext2/ext3 tests, made with e2fsprogs.

  ext2_fixtures.py tree DIR SEED [plain]
      a random tree: files of random sizes (some empty, some over 12 blocks, one with holes),
      sub-directories and, unless plain, hard links, short and long symbolic links, a FIFO.
  ext2_fixtures.py make IMAGE TYPE BLOCK BYTES SEED [LABEL]
      an ext2 or ext3 volume (TYPE) with 128-byte inodes and only the features the engine supports,
      populated with the tree of SEED by mke2fs -d, then through debugfs -w with devices,
      extended attributes (also on a short symbolic link and a device) and a sparse file larger
      than 4 GiB. SEED - makes an empty volume.
  ext2_fixtures.py write IMAGE DIR
      copies the tree DIR into the volume's root with debugfs -w (mkdir, write, symlink).
  ext2_fixtures.py fragment IMAGE SEED
      removes every other file of the crowded directory and writes larger files into the gaps, so
      that files lie in pieces between others; adds a directory chain 12 deep with 200 small
      files along it.
  ext2_fixtures.py manifest IMAGE
      mounts the volume read-only through a loop device and prints, one line per object: path,
      type, mode, link count, size, the hard-link group, a hash of the data (only the data
      extents of sparse files), symbolic-link target and extended attributes. Exit status 77
      when the volume cannot be mounted.
"""
import hashlib
import os
import random
import subprocess
import sys
import tempfile
import time

FEATURES = "^dir_index,^resize_inode,^metadata_csum,^64bit,^flex_bg"


def tree(root, seed, plain=False):
    rnd = random.Random(seed)
    os.makedirs(root, exist_ok=True)
    dirs = [root]
    files = []
    for d in range(rnd.randint(3, 6)):
        parent = rnd.choice(dirs)
        path = os.path.join(parent, "dir%d" % d)
        os.mkdir(path)
        dirs.append(path)
    for f in range(rnd.randint(12, 24)):
        parent = rnd.choice(dirs)
        path = os.path.join(parent, "file%d.bin" % f)
        size = rnd.choice([0, 1, 100, 1023, 1024, 4097, 13 * 1024 + 5, rnd.randint(0, 300000)])
        with open(path, "wb") as out:
            out.write(bytes(rnd.getrandbits(8) for _ in range(size)))
        files.append(path)
    # Many entries in one directory, so it needs more than one block.
    crowded = os.path.join(root, "crowded")
    os.mkdir(crowded)
    for n in range(120):
        with open(os.path.join(crowded, "entry-with-a-longish-name-%03d" % n), "wb") as out:
            out.write(b"%d\n" % n)
    # A file with a hole between its pieces.
    with open(os.path.join(root, "holes.bin"), "wb") as out:
        out.write(b"head")
        out.seek(3 * 1024 * 1024)
        out.write(b"tail")
    if plain:
        return
    for n, target in enumerate(rnd.sample(files, 3)):
        os.link(target, os.path.join(root, "hardlink%d" % n))
    os.symlink("file0.bin", os.path.join(root, "short-link"))
    os.symlink("/" + "long/" * 30 + "target", os.path.join(root, "long-link"))
    os.mkfifo(os.path.join(root, "fifo"))


def run(args, **kw):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


def debugfs(image, commands):
    with tempfile.NamedTemporaryFile("w", suffix=".cmd", delete=False) as f:
        f.write("\n".join(commands) + "\n")
        name = f.name
    try:
        run(["debugfs", "-w", "-f", name, image])
    finally:
        os.unlink(name)


def make(image, fstype, block, size, seed, label):
    with open(image, "wb") as f:
        f.truncate(size)
    args = ["mke2fs", "-q", "-F", "-t", fstype, "-I", "128", "-b", str(block), "-O", FEATURES]
    if label:
        args += ["-L", label]
    with tempfile.TemporaryDirectory() as work:
        if seed != "-":
            src = os.path.join(work, "tree")
            tree(src, int(seed))
            args += ["-d", src]
        run(args + [image])
        if seed == "-":
            return
        big = os.path.join(work, "big")
        with open(big, "wb") as out:
            out.write(b"start")
            out.seek(5 * 1024 * 1024 * 1024)
            out.write(b"past four GiB")
        debugfs(image, [
            "mknod chardev c 1 3",
            "mknod blockdev b 7 0",
            "mknod pipe p",
            "ea_set /file0.bin user.comment a-comment-value",
            "ea_set /dir0 user.note something",
            # Security labels in attribute blocks of a short symbolic link and of a device.
            "symlink labelled-link short-target",
            "ea_set /labelled-link security.selinux a-label",
            "ea_set /chardev security.selinux another-label",
            "write %s big" % big,
        ])


def write(image, src):
    commands = []
    for dirpath, dirnames, filenames in os.walk(src):
        rel = os.path.relpath(dirpath, src)
        target = "/" if rel == "." else "/" + rel
        for d in sorted(dirnames):
            commands.append("mkdir %s" % os.path.join(target, d))
        commands.append("cd %s" % target)
        for f in sorted(filenames):
            commands.append("write %s %s" % (os.path.join(dirpath, f), f))
    debugfs(image, commands)


def fragment(image, seed):
    rnd = random.Random(seed)
    with tempfile.TemporaryDirectory() as work:
        commands = ["cd /crowded"]
        for n in range(0, 120, 2):
            commands.append("rm entry-with-a-longish-name-%03d" % n)
        for n in range(30):
            path = os.path.join(work, "piece%d" % n)
            with open(path, "wb") as out:
                out.write(bytes(rnd.getrandbits(8) for _ in range(rnd.randint(2000, 40000))))
            commands.append("write %s piece%d" % (path, n))
        small = os.path.join(work, "small")
        with open(small, "wb") as out:
            out.write(b"a small file\n")
        commands.append("cd /")
        for level in range(12):
            commands.append("mkdir level%d" % level)
            commands.append("cd level%d" % level)
            for n in range(200 // 12 + 1):
                commands.append("write %s small%d" % (small, n))
        debugfs(image, commands)


def data_hash(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        fd = f.fileno()
        end = os.fstat(fd).st_size
        at = 0
        while at < end:
            try:
                at = os.lseek(fd, at, os.SEEK_DATA)
            except OSError:
                break
            stop = os.lseek(fd, at, os.SEEK_HOLE)
            os.lseek(fd, at, os.SEEK_SET)
            h.update(b"@%d:" % at)
            h.update(os.read(fd, stop - at) if stop - at < 1 << 26 else f.read(stop - at))
            at = stop
    return h.hexdigest()


def manifest(image):
    with tempfile.TemporaryDirectory() as at:
        # mount -o loop takes the first free loop device, which another test may take in the
        # same moment (or udev may hold): such a failure is tried again before it counts as the
        # kernel's refusal.
        for attempt in range(10):
            tried = subprocess.run(["mount", "-o", "ro,loop", image, at], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
            if tried.returncode == 0:
                break
            time.sleep(0.5)
        else:
            sys.stderr.write("mount: " + tried.stderr)
            sys.exit(77)
        try:
            groups = {}
            lines = []
            for dirpath, dirnames, filenames in os.walk(at):
                dirnames.sort()
                for name in sorted(dirnames + filenames):
                    path = os.path.join(dirpath, name)
                    st = os.lstat(path)
                    rel = os.path.relpath(path, at)
                    group = groups.setdefault(st.st_ino, rel) if not os.path.isdir(path) else rel
                    data = target = ""
                    if os.path.islink(path):
                        target = os.readlink(path)
                    elif os.path.isfile(path):
                        data = data_hash(path)
                    try:
                        attrs = sorted("%s=%s" % (a, os.getxattr(path, a, follow_symlinks=False).hex())
                                       for a in os.listxattr(path, follow_symlinks=False))
                    except OSError:
                        attrs = ["?"]
                    lines.append("%s %o %d %d %s %s %s %s %s" % (rel, st.st_mode, st.st_nlink, st.st_size,
                                 group, data, target, st.st_rdev, ",".join(attrs)))
            print("\n".join(lines))
        finally:
            subprocess.run(["umount", at], check=True)


def main():
    if sys.argv[1] == "tree":
        tree(sys.argv[2], int(sys.argv[3]), len(sys.argv) > 4 and sys.argv[4] == "plain")
    elif sys.argv[1] == "make":
        label = sys.argv[7] if len(sys.argv) > 7 else ""
        make(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6], label)
    elif sys.argv[1] == "fragment":
        fragment(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "manifest":
        manifest(sys.argv[2])
    elif sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    main()
