#!/usr/bin/env python3
"""Root beside another user, made for the test (a throwaway account, removed at the end): her device
tree given as WIPER_SYSROOT, her link or folder inside root's tree, her input scripts. Nothing of
hers decides what root reads or wipes: each case is refused at once with one line that names the
part and why, root's file under her link keeps its bytes, and root's own tree, script and disk
still serve. Then she re-points her link between her own file and root's while root wipes again
and again: no wipe ever goes through.

    foreign_user_test.py SOURCE_DIR BUILD_DIR

Skipped with the reason where a user cannot be made (not root, no useradd or setpriv).
"""

import hashlib
import os
import secrets
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from second_user import run_user_tool  # noqa: E402

SOURCE, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
BIN = os.path.join(BUILD, "bin")
MAKE_SYSROOT = os.path.join(SOURCE, "tests", "disks", "make_sysroot.py")
ALGORITHMS = os.path.join(SOURCE, "resources", "algoritm.ini")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def why_no_user():
    if os.geteuid() != 0:
        return "needs root to make a user"
    for tool in ("useradd", "userdel", "setpriv"):
        if not shutil.which(tool):
            return "needs %s to act as another user" % tool
    return None


class Her:
    """The other user: made with a name nobody has, removed with everything of hers at the end."""

    def __init__(self):
        self.name = "wtf" + secrets.token_hex(6)
        made = run_user_tool(["useradd", "--no-create-home", "--user-group", "--shell", "/bin/sh", self.name])
        if made.returncode != 0:
            raise subprocess.CalledProcessError(made.returncode, made.args, made.stdout, made.stderr)
        out = subprocess.run(["id", "-u", self.name], check=True, capture_output=True, text=True).stdout
        self.uid = int(out)
        self.gid = int(subprocess.run(["id", "-g", self.name], check=True, capture_output=True,
                                      text=True).stdout)

    def command(self, argv):
        return ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups", "--"] + argv

    def run(self, shell, cwd):
        subprocess.run(self.command(["sh", "-c", shell]), cwd=cwd, check=True)

    def remove(self):
        run_user_tool(["userdel", self.name])


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def image(path, byte):
    with open(path, "wb") as f:
        f.write(bytes([byte]) * (1 << 20))


def run(argv, env=None, cwd=None):
    """(exit status, stdout, stderr); a run past the guard's minute is said as a failure."""
    try:
        done = subprocess.run(argv, env=env, cwd=cwd, capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "", "still running after a minute"
    return done.returncode, done.stdout, done.stderr


def driver(tree, *arguments):
    env = dict(os.environ, WIPER_SYSROOT=tree)
    return run([os.path.join(BIN, "da-driver")] + list(arguments), env=env)


def wipe(tree):
    return driver(tree, "wipe", "--disk", "1", "--algorithms", ALGORITHMS, "--algorithm", "1")


def one_line(said, line, what):
    check(said == line + "\n", "%s: not the one line %r but %r" % (what, line, said[-400:]))


def trees(her, work, shared, safe, victim):
    uid = " (uid %d)" % her.uid
    her_tree = os.path.join(shared, "her-tree")
    her.run("python3 %s %s plain:%s" % (MAKE_SYSROOT, her_tree, victim), work)
    # Her link to root's file, and root's copy of it in her folder, both in trees of root's own.
    her.run("ln -s %s her-link && mkdir -m 755 her-folder" % victim, shared)
    shutil.copy(victim, os.path.join(shared, "her-folder", "root.img"))
    through_link, through_folder = os.path.join(safe, "tree-link"), os.path.join(safe, "tree-folder")
    subprocess.run(["python3", MAKE_SYSROOT, through_link, "plain:" + os.path.join(shared, "her-link")], check=True)
    subprocess.run(["python3", MAKE_SYSROOT, through_folder, "plain:" + os.path.join(shared, "her-folder", "root.img")],
                   check=True)
    entry = lambda tree: os.path.join(tree, "devfs", "discs", "disc0", "disc")
    return [
        # (what, tree, the one line of the listing's refusal, the wipe's status and line)
        ("her own tree", her_tree, 2,
         "da-driver: WIPER_SYSROOT %s is refused: the folder %s belongs to another user%s" % (her_tree, her_tree, uid)),
        ("root's tree, the disk her link to root's file", through_link, 0,
         "wiper: disk entry %s left out: %s is a symbolic link that belongs to another user%s"
         % (entry(through_link), os.path.join(shared, "her-link"), uid)),
        ("root's tree, the disk root's file in her folder", through_folder, 0,
         "wiper: disk entry %s left out: the folder %s belongs to another user%s"
         % (entry(through_folder), os.path.join(shared, "her-folder"), uid)),
    ]


def sysroot_cases(her, work, shared, safe):
    victim = os.path.join(safe, "victim.img")
    image(victim, 0x5A)
    before = digest(victim)
    for what, tree, status, line in trees(her, work, shared, safe, victim):
        code, out, said = driver(tree, "list")
        check(code == status, "list, %s: exit status %s, not %d" % (what, code, status))
        check(out == "", "list, %s: a disk was listed: %r" % (what, out))
        one_line(said, line, "list, " + what)
        code, out, said = wipe(tree)
        check(code == (2 if status == 2 else 64), "wipe, %s: exit status %s" % (what, code))
        check('"result"' not in out, "wipe, %s: a wipe ran: %r" % (what, out[-300:]))
        check(said.startswith(line + "\n"), "wipe, %s: not refused with %r: %r" % (what, line, said[-300:]))
        if status == 2:
            code, _, said = run([os.path.join(BIN, "wiper")], env=dict(os.environ, WIPER_SYSROOT=tree,
                                                                        WIPER_DISPLAY="memory:640x480x8"), cwd=work)
            check(code == 1, "the wiper on %s: exit status %s, not 1" % (what, code))
            one_line(said, line.replace("da-driver: ", "wiper: "), "the wiper on " + what)
        check(digest(victim) == before, "%s: root's file was written" % what)
    # Root's own tree of root's own file still serves, and is wiped.
    own = os.path.join(safe, "own.img")
    image(own, 0x5A)
    tree = os.path.join(safe, "tree-own")
    subprocess.run(["python3", MAKE_SYSROOT, tree, "plain:" + own], check=True)
    code, out, said = driver(tree, "list")
    check(code == 0 and '"path":"%s"' % os.path.join(tree, "devfs", "discs", "disc0", "disc") in out and said == "",
          "root's own tree is not listed: %s %r %r" % (code, out, said))
    code, out, said = wipe(tree)
    check(code == 0 and digest(own) == hashlib.sha256(bytes(1 << 20)).hexdigest(),
          "root's own disk is not wiped: %s %r" % (code, said[-300:]))
    check(digest(victim) == before, "root's file was written")


def tree_file_cases(her, shared, safe):
    """A FIFO at every file the program reads from a tree of root's (the kernel's mount table, swap
    list, a loop device's backing file, the boot command line and the memory it points into), her
    proc/ folder and her link at proc/: the listing and the wipe never wait on them, each is said
    once as not read, and root's disk is still listed; it is wiped, except where the list of mounts
    or swap areas is not read: then nothing tells whether the disk is in use, and it is not written."""
    uid = " (uid %d)" % her.uid
    fifo = lambda path: "%s is a FIFO, not a regular file" % path
    files = ["proc/self/mountinfo", "proc/swaps", "sys/block/loop0/loop/backing_file", "proc/cmdline", "dev/mem"]
    cases = [("a FIFO at " + name, name, lambda tree, name=name: os.mkfifo(os.path.join(tree, name)),
              lambda tree, name=name: fifo(os.path.join(tree, name))) for name in files]

    def her_proc(tree):
        her.run("mkdir -m 755 her-proc && mkdir her-proc/self && mkfifo her-proc/self/mountinfo her-proc/swaps", shared)
        shutil.rmtree(os.path.join(tree, "proc"))
        return os.path.join(shared, "her-proc")

    def her_folder(tree):
        her_proc(tree)
        os.rename(os.path.join(shared, "her-proc"), os.path.join(tree, "proc"))

    def her_link(tree):
        target = her_proc(tree)
        her.run("ln -s %s her-proc-link" % target, shared)
        os.rename(os.path.join(shared, "her-proc-link"), os.path.join(tree, "proc"))

    mountinfo = lambda tree: os.path.join(tree, "proc", "self", "mountinfo")
    cases += [
        ("her proc/ folder", "proc", her_folder,
         lambda tree: "%s: the folder %s belongs to another user%s" % (mountinfo(tree), os.path.join(tree, "proc"), uid)),
        ("her link at proc/", "proc", her_link,
         lambda tree: "%s: %s is a symbolic link that belongs to another user%s"
         % (mountinfo(tree), os.path.join(tree, "proc"), uid)),
    ]
    for number, (what, name, plant, said) in enumerate(cases):
        disk = os.path.join(safe, "tree-file-%d.img" % number)
        image(disk, 0x5A)
        tree = os.path.join(safe, "tree-file-%d" % number)
        subprocess.run(["python3", MAKE_SYSROOT, tree, "--bios", "plain:" + disk], check=True)
        for folder in ("proc/self", "sys/block/loop0/loop"):
            os.makedirs(os.path.join(tree, folder), exist_ok=True)
        target = os.path.join(tree, name)
        if os.path.isfile(target):
            os.unlink(target)
        plant(tree)
        line = "wiper: %s is not read: %s" % (os.path.join(tree, name) if name != "proc" else mountinfo(tree), said(tree))
        code, out, stderr = driver(tree, "list")
        check(code == 0 and '"path":"%s"' % os.path.join(tree, "devfs", "discs", "disc0", "disc") in out,
              "list, %s: %s %r %r" % (what, code, out[-300:], stderr[-300:]))
        before = digest(disk)
        code, out, stderr = wipe(tree)
        if name in ("proc/self/mountinfo", "proc/swaps", "proc"):
            # Without the list of mounts or swap areas nothing tells that the disk is free: it is
            # not written, and the words say which list and why.
            listed = "the list of swap areas" if name == "proc/swaps" else "the list of mounted file systems"
            words = "whether the disk is in use cannot be told: %s %s cannot be read (%s)" % (
                listed, os.path.join(tree, name) if name != "proc" else mountinfo(tree), said(tree))
            check(code == 2 and digest(disk) == before and words in out + stderr,
                  "wipe, %s: %s, %r not said: %r %r" % (what, code, words, out[-600:], stderr[-300:]))
            continue
        check(code == 0 and digest(disk) == hashlib.sha256(bytes(1 << 20)).hexdigest(),
              "wipe, %s: the disk is not wiped: %s %r" % (what, code, stderr[-300:]))
        if name == "sys/block/loop0/loop/backing_file":
            check(stderr.count(line + "\n") == 1, "wipe, %s: not said once: %r in %r" % (what, line, stderr[-600:]))


def mounted_under(folder):
    with open("/proc/self/mounts") as f:
        return [line for line in f if (" " + folder) in line]


def support_program_cases(her, shared, safe):
    """The test support programs run as root too: tk-driver's settings file and failing-file's
    mount point and image are taken by the rules root's programs keep."""
    uid = " (uid %d)" % her.uid
    settings = os.path.join(safe, "root.ini")
    with open(settings, "w") as f:
        f.write("[S]\nK=root\n")
    her.run("printf '[S]\\nK=hers\\n' > her.ini && ln -s %s her-link.ini" % settings, shared)
    tk = os.path.join(BIN, "tk-driver")
    for path, why in [
            (os.path.join(shared, "her.ini"), "belongs to another user%s, in a folder others may write" % uid),
            (os.path.join(shared, "her-link.ini"), "is a symbolic link that belongs to another user%s" % uid)]:
        code, out, said = run([tk, "settings", path])
        check(code == 1 and out == "", "tk-driver settings %s: %s %r" % (path, code, out))
        one_line(said, "tk-driver: %s %s" % (path, why), "tk-driver settings " + path)
    code, out, said = run([tk, "settings", settings])
    check(code == 0 and "root" in out, "tk-driver settings of root's own file: %s %r %r" % (code, out, said))

    picture_cases(her, shared, safe)
    output_cases(her, shared, safe, settings)
    disk_program_cases(her, shared, safe)

    program = os.path.join(BIN, "failing-file")
    if not os.path.exists(program) or not shutil.which("fusermount3"):
        print("skipped: failing-file (not built here, or no fusermount3)")
        return
    image_path = os.path.join(safe, "failing.img")
    image(image_path, 0x5A)
    before = digest(image_path)
    folder = os.path.join(safe, "root-folder")
    os.mkdir(folder, 0o755)
    her.run("ln -s %s her-mount && touch her.img" % folder, shared)
    os.link(image_path, os.path.join(shared, "linked.img"))
    cases = [
        ([os.path.join(shared, "her-mount"), image_path, "-"],
         "%s: %s is a symbolic link that belongs to another user%s"
         % (os.path.join(shared, "her-mount"), os.path.join(shared, "her-mount"), uid)),
        ([folder, os.path.join(shared, "her.img"), "-"],
         "%s: it belongs to another user, in a folder others may write" % os.path.join(shared, "her.img")),
        ([folder, os.path.join(shared, "linked.img"), "-"],
         "%s: it has other names, in a folder others may write" % os.path.join(shared, "linked.img")),
    ]
    for arguments, line in cases:
        what = "failing-file " + " ".join(arguments)
        code, _, said = run([program] + arguments)
        if code is None or mounted_under(folder):
            subprocess.run(["fusermount3", "-u", folder], stderr=subprocess.DEVNULL)
        check(code == 2, "%s: exit status %s, not 2" % (what, code))
        one_line(said, "%s: %s" % (program, line), what)
    check(not mounted_under(folder), "failing-file mounted over root's folder")
    check(digest(image_path) == before, "failing-file wrote root's image")


def png_bytes():
    """A PNG of one opaque pixel."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00\xff")) + chunk(b"IEND", b""))


def picture_cases(her, shared, safe):
    """tk-driver's picture lines (image, icon) in a script of root's take a picture only as every
    driver input is taken: hers, root's behind her link or in her folder, and a second name of root's
    in the folder all may write are each refused with the part of the way and why; root's own serves."""
    uid = " (uid %d)" % her.uid
    own = os.path.join(safe, "root.png")
    with open(own, "wb") as f:
        f.write(png_bytes())
    her.run("cp %s her.png && ln -s %s her-link.png && mkdir -m 755 her-pictures" % (own, own), shared)
    shutil.copy(own, os.path.join(shared, "her-pictures", "root.png"))
    os.link(own, os.path.join(shared, "linked.png"))
    cases = [
        (os.path.join(shared, "her.png"), "%s belongs to another user%s, in a folder others may write"
         % (os.path.join(shared, "her.png"), uid)),
        (os.path.join(shared, "her-link.png"), "%s is a symbolic link that belongs to another user%s"
         % (os.path.join(shared, "her-link.png"), uid)),
        (os.path.join(shared, "her-pictures", "root.png"), "%s: the folder %s belongs to another user%s"
         % (os.path.join(shared, "her-pictures", "root.png"), os.path.join(shared, "her-pictures"), uid)),
        (os.path.join(shared, "linked.png"), "%s has other names, in a folder others may write"
         % os.path.join(shared, "linked.png")),
    ]
    env = dict(os.environ, WIPER_DISPLAY="memory:640x480x8")
    script = os.path.join(safe, "picture.script")
    for command in ("image", "icon"):
        for path, why in cases + [(own, None)]:
            with open(script, "w") as f:
                f.write("%s P %s\n" % (command, path))
            code, out, said = run([os.path.join(BIN, "tk-driver"), "run", script], env=env)
            what = "tk-driver %s %s" % (command, path)
            if why is None:
                check(code == 0 and '{"%s":"P","width":1,"height":1}' % command in out,
                      "%s: root's own picture is not taken: %s %r %r" % (what, code, out, said[-300:]))
                continue
            check(code == 1 and out == "", "%s: exit status %s, not 1: %r" % (what, code, out[-200:]))
            check(said.startswith("tk-driver: %s: %s" % (command, why)),
                  "%s: not refused with %r: %r" % (what, why, said[-300:]))


def output_cases(her, shared, safe, settings):
    """tk-driver's outputs (settings-copy, png-copy) at her link or in her folder: nothing is written
    through either, and the one line says the part of the way and why under tk-driver's name."""
    uid = " (uid %d)" % her.uid
    victim = os.path.join(safe, "output-victim")
    with open(victim, "w") as f:
        f.write("root's")
    her.run("ln -s %s her-out && mkdir -m 755 her-outputs" % victim, shared)
    picture = os.path.join(safe, "root.png")
    for out, why in [
            (os.path.join(shared, "her-out"), "it is a symbolic link"),
            (os.path.join(shared, "her-outputs", "out"),
             "the folder %s belongs to another user%s" % (os.path.join(shared, "her-outputs"), uid))]:
        for command, source in (("settings-copy", settings), ("png-copy", picture)):
            what = "tk-driver %s %s" % (command, out)
            code, printed, said = run([os.path.join(BIN, "tk-driver"), command, source, out])
            check(code == 1 and printed == "", "%s: exit status %s, not 1" % (what, code))
            one_line(said, "tk-driver: cannot write %s: %s" % (out, why), what)
    check(open(victim).read() == "root's", "tk-driver wrote through her link")
    check(os.path.islink(os.path.join(shared, "her-out")), "her link was replaced")
    check(os.listdir(os.path.join(shared, "her-outputs")) == [], "tk-driver wrote into her folder")


def disk_program_cases(her, shared, safe):
    """fs-driver and wipe-driver given her link to root's image: refused under their own names with
    the part of the way and why, in one line (no usage: the command line was right), and root's
    image is neither read nor written."""
    uid = " (uid %d)" % her.uid
    victim = os.path.join(safe, "disk-victim.img")
    image(victim, 0x5A)
    before = digest(victim)
    link = os.path.join(shared, "her-disk-link")
    her.run("ln -s %s her-disk-link" % victim, shared)
    why = "%s is a symbolic link that belongs to another user%s" % (link, uid)
    code, out, said = run([os.path.join(BIN, "fs-driver"), "analyse", link, "--first", "0"])
    check(code == 2 and out == "", "fs-driver analyse through her link: exit status %s, not 2: %r" % (code, out))
    one_line(said, "fs-driver: cannot open %s: %s" % (link, why), "fs-driver analyse through her link")
    code, out, said = run([os.path.join(BIN, "wipe-driver"), link, "write = 0x00"])
    check(code == 1 and '"result"' not in out, "wipe-driver through her link: exit status %s, not 1" % code)
    one_line(said, "wipe-driver: cannot open %s: %s" % (link, why), "wipe-driver through her link")
    check(digest(victim) == before, "root's image was written through her link")


def race_case(her, shared, safe):
    """She re-points her link between her own file and root's while root wipes through a tree of
    root's whose disk is that link: every wipe is refused, and neither file changes."""
    victim = os.path.join(safe, "raced.img")
    image(victim, 0x5A)
    hers = os.path.join(shared, "her-own.img")
    her.run("python3 -c 'import sys; open(sys.argv[1], \"wb\").write(bytes([0x33]) * (1 << 20))' " + hers, shared)
    before, hers_before = digest(victim), digest(hers)
    tree = os.path.join(safe, "tree-race")
    subprocess.run(["python3", MAKE_SYSROOT, tree, "plain:" + os.path.join(shared, "swapped")], check=True)
    swapper = (
        "import os, sys\n"
        "targets = [sys.argv[1], sys.argv[2]]\n"
        "os.symlink(targets[0], 'swapped')\n"
        "print('ready', flush=True)\n"
        "n = 0\n"
        "while n < 1000000 and not os.path.exists('swap-stop'):\n"
        "    os.symlink(targets[n % 2], 'swapping')\n"
        "    os.rename('swapping', 'swapped')\n"
        "    n += 1\n"
        "print(n, flush=True)\n")
    process = subprocess.Popen(her.command(["python3", "-c", swapper, hers, victim]), cwd=shared,
                               stdout=subprocess.PIPE, text=True)
    try:
        check(process.stdout.readline().strip() == "ready", "the swapper did not start")
        rounds = 10 if os.environ.get("CI") else 40
        for _ in range(rounds):
            code, out, _ = wipe(tree)
            check(code == 64 and '"result"' not in out, "a wipe through her re-pointed link ran: %s" % code)
    finally:
        her.run("touch swap-stop", shared)
        swaps = process.stdout.readline().strip()
        process.wait()
    check(swaps.isdigit() and int(swaps) > 0, "the link was not re-pointed: %r" % swaps)
    check(digest(victim) == before, "root's file was written through her link")
    check(digest(hers) == hers_before, "her file was written through her link")


def script_cases(her, work, shared, safe):
    uid = " (uid %d)" % her.uid
    her.run("echo '# hers' > her.script", shared)
    her_script = os.path.join(shared, "her.script")
    in_her_folder = os.path.join(shared, "her-folder", "root.script")
    with open(in_her_folder, "w") as f:
        f.write("# root's, in her folder\n")
    own = os.path.join(safe, "own.script")
    with open(own, "w") as f:
        f.write("# root's own\n")
    giant = os.path.join(safe, "giant.script")
    with open(giant, "wb") as f:
        f.truncate(2 << 30)
    scripts = [
        (her_script, "%s belongs to another user%s, in a folder others may write" % (her_script, uid)),
        (in_her_folder, "%s: the folder %s belongs to another user%s" % (in_her_folder, os.path.dirname(in_her_folder), uid)),
        ("/dev/zero", "/dev/zero is a device, not a regular file"),
        (safe, "%s is a folder, not a regular file" % safe),
        (giant, "%s is larger than 64 MiB, far more than any such file holds" % giant),
    ]
    machine = os.path.join(safe, "tree-own")
    env = dict(os.environ, WIPER_SYSROOT=machine, WIPER_DISPLAY="memory:640x480x8")
    drivers = [("da-driver", ["run"]), ("gr-driver", ["play"]), ("tk-driver", ["run"])]
    for path, why in scripts:
        for program, arguments in drivers:
            code, _, said = run([os.path.join(BIN, program)] + arguments + [path], env=env)
            check(code == 2, "%s with %s: exit status %s, not 2" % (program, path, code))
            one_line(said, "%s: %s" % (program, why), "%s %s" % (program, path))
        code, _, said = run([os.path.join(BIN, "wiper")], env=dict(env, WIPER_INPUT=path), cwd=work)
        check(code == 1, "the wiper with WIPER_INPUT=%s: exit status %s, not 1" % (path, code))
        one_line(said, "wiper: input script refused: " + why, "the wiper with WIPER_INPUT=" + path)
    code, _, said = run([os.path.join(BIN, "da-driver"), "run", own], env=env)
    check(code == 0 and said == "", "root's own script is not run: %s %r" % (code, said))


def main():
    why = why_no_user()
    if why:
        print("SKIPPED: " + why)
        return 77
    # A run stopped from outside (ctest's timeout) still removes the user it made.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit("stopped by signal %d" % number))
    her = Her()
    work = tempfile.mkdtemp(prefix="foreign-user-")
    try:
        os.chmod(work, 0o755)
        shared, safe = os.path.join(work, "shared"), os.path.join(work, "safe")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        os.mkdir(safe, 0o755)
        sysroot_cases(her, work, shared, safe)
        script_cases(her, work, shared, safe)
        tree_file_cases(her, shared, safe)
        support_program_cases(her, shared, safe)
        race_case(her, shared, safe)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        her.remove()
    print("%d failures" % len(failures) if failures else "nothing of the other user's steered root")
    return 1 if failures else 0


sys.exit(main())
