#!/usr/bin/env python3
"""scripts/run --out: the screenshot folder must be the runner's own and written by no one else.
Folders planted by the user nobody in a folder open to all (a folder of theirs, a link to one of
root's) and folders others may write are refused before the wiper runs; a folder of the runner's
own, new or there already, is used.

    run_out_test.py SOURCE_DIR     exit 77 without root, setpriv or the user nobody

The runs use a build folder of their own whose wiper only notes that it ran: nothing is ever built.
"""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1])
RUN = os.path.join(ROOT, "scripts", "run")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def as_nobody(command):
    subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c", command], check=True)


def main():
    if os.geteuid() != 0 or not shutil.which("setpriv"):
        print("SKIPPED: needs root and setpriv to plant folders as the user nobody")
        return 77
    try:
        pwd.getpwuid(65534)
    except KeyError:
        print("SKIPPED: there is no user 65534")
        return 77
    work = tempfile.mkdtemp()
    try:
        os.chmod(work, 0o755)
        build = os.path.join(work, "build")
        os.makedirs(os.path.join(build, "bin"))
        wiper = os.path.join(build, "bin", "wiper")
        ran = os.path.join(build, "wiper-ran")
        with open(wiper, "w") as f:
            f.write("#!/bin/sh\ntouch \"%s\"\n" % ran)
        os.chmod(wiper, 0o755)
        disk = os.path.join(work, "disk.img")
        with open(disk, "wb") as f:
            f.truncate(1 << 20)
        shared = os.path.join(work, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        mine = os.path.join(work, "mine")
        os.mkdir(mine)
        victim = os.path.join(mine, "victim")
        with open(victim, "w") as f:
            f.write("root's secret")
        open_to_all = os.path.join(work, "open-to-all")
        os.mkdir(open_to_all)
        os.chmod(open_to_all, 0o1777)
        group = os.path.join(work, "group")
        os.mkdir(group)
        os.chmod(group, 0o775)
        theirs = os.path.join(shared, "shots")
        link = os.path.join(shared, "link")
        as_nobody("mkdir %s && ln -s %s %s/01-first-window.png && ln -s %s %s" % (theirs, victim, theirs, mine, link))

        cases = [
            (theirs, "belongs to another user (uid 65534)"),
            (link, "is a symbolic link"),
            (open_to_all, "others may write the screenshot folder %s (mode 1777)" % open_to_all),
            (group, "others may write the screenshot folder %s (mode 775)" % group),
        ]
        for out, said in cases:
            done = subprocess.run([sys.executable, RUN, "--build", build, "--out", out, "--disk", disk],
                                  capture_output=True, text=True, timeout=300, stdin=subprocess.DEVNULL)
            output = done.stdout + done.stderr
            check(done.returncode == 1, "%s: exit status %d, not 1: %s" % (out, done.returncode, output[-300:]))
            check(said in output, "%s: %r not said: %r" % (out, said, output[-300:]))
            check("Traceback" not in output, "%s: a traceback: %s" % (out, output[-500:]))
            check(not os.path.exists(ran), "%s: the wiper was run" % out)
        with open(victim) as f:
            check(f.read() == "root's secret", "the file behind the planted link changed")

        # The runner's own folders: a new one is made for them, one of theirs is used.
        for out in (os.path.join(work, "new", "shots"), mine):
            done = subprocess.run([sys.executable, RUN, "--build", build, "--out", out, "--disk", disk],
                                  capture_output=True, text=True, timeout=300, stdin=subprocess.DEVNULL)
            output = done.stdout + done.stderr
            check(done.returncode == 0, "%s: exit status %d: %s" % (out, done.returncode, output[-500:]))
            check(os.path.exists(ran), "%s: the wiper did not run" % out)
            check(os.path.isdir(out), "%s: no folder" % out)
            if os.path.exists(ran):
                os.unlink(ran)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(failures) if failures else "scripts/run took only the runner's own folders")
    return 1 if failures else 0


sys.exit(main())
