#!/usr/bin/env python3
"""Where the shell scripts make their scratch folders as root: in $TMPDIR only once the way there
is root's alone (scripts/scratch.sh, by the rule of scripts/trusted_path.py), as the Python scripts
make theirs. Every script that makes a scratch folder (scripts/check_mbr_boot, scripts/boot-medium)
runs with TMPDIR pointing at what a second user made for the test controls (her folder, a folder of
root's inside hers, her link to root's folder), at a folder all may write that is not sticky and at
a folder that is not there: each is refused in one line with exit status 1 before anything is made
or run, and nothing appears in her folders. Root's own folders (sticky as /tmp, or private) take the
scratch folder, which is gone again at the end.

    scratch_folder_test.py SOURCE_DIR     exit 77 without root or a second user

The scripts' tools are doubles on the PATH that only note where the scratch folder was and fail:
nothing is built, booted or written.
"""

import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1])
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from second_user import SecondUser  # noqa: E402

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def fake_tools(work):
    """A folder of doubles: each notes its arguments in work/ran and fails."""
    folder = os.path.join(work, "fake-bin")
    os.mkdir(folder)
    for name in ("cc", "qemu-system-i386", "grub-mkrescue", "xorriso", "mformat"):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write('#!/bin/sh\necho "%s $*" >> "%s"\nexit 1\n' % (name, os.path.join(work, "ran")))
        os.chmod(path, 0o755)
    return folder


def scripts(work):
    """(name, command line) of each script that makes a scratch folder, with what it needs first."""
    build = os.path.join(work, "build")
    os.makedirs(os.path.join(build, "disks"))
    open(os.path.join(build, "disks", "mbr_boot.bin"), "wb").close()
    image = os.path.join(work, "image")
    os.mkdir(image)
    for name in ("vmlinuz", "initramfs.img"):
        open(os.path.join(image, name), "wb").close()
    out = os.path.join(work, "out", "medium.iso")
    return [
        ("check_mbr_boot", [os.path.join(ROOT, "scripts", "check_mbr_boot"), "--", build]),
        ("boot-medium", [os.path.join(ROOT, "scripts", "boot-medium"), "--image", image, "--", out, build]),
    ]


def run(command, work, path, tmpdir):
    env = dict(os.environ, TMPDIR=tmpdir, PATH=path)
    ran = os.path.join(work, "ran")
    if os.path.exists(ran):
        os.unlink(ran)
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=120,
                          stdin=subprocess.DEVNULL)
    noted = ""
    if os.path.exists(ran):
        with open(ran) as f:
            noted = f.read()
    return done, noted


def main():
    with SecondUser() as her:
        if her.why_not:
            print("SKIPPED: " + her.why_not)
            return 77
        work = tempfile.mkdtemp(prefix="scratch-folder-")
        try:
            os.chmod(work, 0o755)
            return run_cases(her, work)
        finally:
            subprocess.run(["rm", "-rf", work])


def run_cases(her, work):
    shared = os.path.join(work, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    roots = os.path.join(work, "roots")
    os.mkdir(roots, 0o700)
    open_to_all = os.path.join(work, "open-to-all")
    os.mkdir(open_to_all)
    os.chmod(open_to_all, 0o777)
    hers, link = os.path.join(shared, "hers"), os.path.join(shared, "link")
    her.run("mkdir -m 777 hers && ln -s %s link" % roots, shared)
    inside = os.path.join(hers, "roots-inside")
    os.mkdir(inside, 0o755)
    sticky = os.path.join(work, "sticky")
    os.mkdir(sticky)
    os.chmod(sticky, 0o1777)

    refused = [
        (hers, "belongs to another user (uid %d)" % her.uid),
        (inside, "belongs to another user (uid %d)" % her.uid),
        (link, "is a symbolic link that belongs to another user (uid %d)" % her.uid),
        (open_to_all, "others may write the folder %s" % open_to_all),
        (os.path.join(work, "missing"), "there is no folder"),
    ]
    taken = [sticky, roots]
    path = fake_tools(work) + os.pathsep + os.environ.get("PATH", "")
    for name, command in scripts(work):
        for tmpdir, said in refused:
            what = "%s, TMPDIR %s" % (name, tmpdir)
            done, noted = run(command, work, path, tmpdir)
            if done.returncode == 77:
                print("SKIPPED %s: %s" % (name, done.stderr.strip()))
                break
            line = "%s: no scratch folder can be made in TMPDIR %s: " % (name, tmpdir)
            check(done.returncode == 1, "%s: exit status %d, not 1: %s" % (what, done.returncode, done.stderr))
            check(done.stderr.count(line) == 1 and said in done.stderr,
                  "%s: not refused in one line saying %r: %r" % (what, said, done.stderr))
            check(noted == "", "%s: a tool ran: %r" % (what, noted))
            check(os.listdir(hers) == ["roots-inside"] and os.listdir(inside) == [] and os.listdir(roots) == [],
                  "%s: something was made: %s %s" % (what, os.listdir(hers), os.listdir(roots)))
        else:
            for tmpdir in taken:
                what = "%s, TMPDIR %s" % (name, tmpdir)
                done, noted = run(command, work, path, tmpdir)
                check("no scratch folder" not in done.stderr, "%s: refused: %s" % (what, done.stderr))
                check((" %s/%s." % (tmpdir, name)) in noted,
                      "%s: no tool ran in a scratch folder there: %r %s" % (what, noted, done.stderr[-300:]))
                check(os.listdir(tmpdir) == [], "%s: the scratch folder is left: %s" % (what, os.listdir(tmpdir)))
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
