#!/usr/bin/env python3
"""The random-input harness as root, where the wiper runs as the user nobody: a temporary folder
that user cannot reach (mode 0700) still gives runs the wiper can start in, and a run that cannot be
made ready (a resource archive the user may not read) is said as such, never counted as a crash.

    random_input_setup_test.py BUILD_DIR

Exit 77 where the harness would skip (not root, no user nobody, unshare or setpriv, no wiper).
"""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1])
HARNESS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "random_input.py")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def harness(build, tmpdir):
    """The harness's status and output for one short run; a run that does not end is ended."""
    process = subprocess.Popen([sys.executable, HARNESS, build, "--runs", "1", "--events", "20"],
                               env=dict(os.environ, TMPDIR=tmpdir), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True)
    try:
        out, _ = process.communicate(timeout=600)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, 9)
        out, _ = process.communicate()
        return "a hang", out
    return process.returncode, out


def main():
    if os.geteuid() != 0:
        print("SKIPPED: the wiper runs as another user only when the harness is root")
        return 77
    try:
        pwd.getpwnam("nobody")
    except KeyError:
        print("SKIPPED: there is no user nobody")
        return 77
    for tool in ("unshare", "setpriv"):
        if not shutil.which(tool):
            print("SKIPPED: %s is missing" % tool)
            return 77
    if not os.path.exists(os.path.join(BUILD, "bin", "wiper")):
        print("SKIPPED: no wiper in %s" % BUILD)
        return 77
    work = tempfile.mkdtemp(prefix="wiper-random-setup-")
    try:
        os.chmod(work, 0o755)
        private = os.path.join(work, "private-tmp")
        os.mkdir(private, 0o700)
        status, out = harness(BUILD, private)
        check(status == 0, "TMPDIR of mode 0700: exit status %s, not 0: %s" % (status, out[-1500:]))
        check("cannot pass through %s (mode 0700)" % private in out,
              "TMPDIR of mode 0700: the other folder is not said: %s" % out[-500:])
        check(not os.listdir(private), "TMPDIR of mode 0700: left %s" % os.listdir(private))

        # A build whose resource archive only root may read: the wiper cannot start as nobody.
        build = os.path.join(work, "build")
        os.makedirs(os.path.join(build, "bin"))
        shutil.copy2(os.path.join(BUILD, "bin", "wiper"), os.path.join(build, "bin", "wiper"))
        shutil.copyfile(os.path.join(BUILD, "bin", "wiper.dat"), os.path.join(build, "bin", "wiper.dat"))
        os.chmod(os.path.join(build, "bin", "wiper.dat"), 0o600)
        shared = os.path.join(work, "tmp")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        status, out = harness(build, shared)
        check(status == 2, "unreadable resource archive: exit status %s, not 2: %s" % (status, out[-1500:]))
        check("setup failed" in out and "crash" not in out,
              "unreadable resource archive: not said as a setup failure: %s" % out[-800:])
        check(not os.listdir(shared), "unreadable resource archive: left %s" % os.listdir(shared))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(failures) if failures else "the harness made its runs ready or said why")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
