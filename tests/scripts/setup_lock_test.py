#!/usr/bin/env python3
"""scripts/setup beside another install that holds the package system's lock: every apt-get it runs
is told to wait for the lock (as apt can), and the script says once who holds it. Runs a copy of the
script in a folder of its own, with apt-get, dpkg-query, lslocks, id and cmake as doubles on PATH
(nothing is installed or built): the apt-get double fails as apt does on a held lock unless told
to wait.

    setup_lock_test.py SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


DOUBLES = {
    # Held by another process: refused at once unless told to wait (apt's own exit status 100).
    "apt-get": """#!/bin/sh
echo "$*" >> "$DOUBLE_LOG"
for word in "$@"; do
  case $word in DPkg::Lock::Timeout=[0-9]*) exit 0 ;; esac
done
echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
exit 100
""",
    "dpkg-query": "#!/bin/sh\nexit 1\n",
    "lslocks": "#!/bin/sh\n[ -n \"$DOUBLE_HOLDER\" ] && echo \"$DOUBLE_HOLDER\"\nexit 0\n",
    "id": "#!/bin/sh\necho 0\n",
    "cmake": "#!/bin/sh\nexit 0\n",
}


def copy_of_setup(work):
    """A tree holding scripts/setup and what it sources: the script works in its own folder."""
    tree = os.path.join(work, "tree")
    os.makedirs(os.path.join(tree, "scripts"))
    for name in ("setup", "options.sh"):
        shutil.copy2(os.path.join(SOURCE, "scripts", name), os.path.join(tree, "scripts", name))
    doubles = os.path.join(work, "doubles")
    os.mkdir(doubles)
    for name, text in DOUBLES.items():
        with open(os.path.join(doubles, name), "w") as f:
            f.write(text)
        os.chmod(os.path.join(doubles, name), 0o755)
    return tree, doubles


def run(work, holder, wait=None):
    tree, doubles = copy_of_setup(work)
    log = os.path.join(work, "apt-calls")
    env = {k: v for k, v in os.environ.items() if k not in ("CI", "DISPLAY", "WAYLAND_DISPLAY", "SETUP_LOCK_WAIT")}
    env.update(PATH=doubles + ":/usr/bin:/bin", DOUBLE_LOG=log, DOUBLE_HOLDER=holder)
    if wait is not None:
        env["SETUP_LOCK_WAIT"] = wait
    done = subprocess.run([os.path.join(tree, "scripts", "setup")], capture_output=True, text=True, env=env,
                          timeout=120)
    calls = open(log).read().splitlines() if os.path.exists(log) else []
    return done, calls


def main():
    for holder, wait, said in (
        ("4242 unattended-upgr /var/lib/dpkg/lock-frontend", None,
         "setup: unattended-upgr (process 4242) holds the package system's lock: waiting for it to end, up to 600 s"),
        ("77 apt-get /var/lib/apt/lists/lock", "30",
         "setup: apt-get (process 77) holds the package system's lock: waiting for it to end, up to 30 s"),
        ("", None, None),
        ("9 cupsd /run/cups/cups.lock", None, None),
    ):
        what = "a lock held by %r" % holder if holder else "no lock held"
        work = tempfile.mkdtemp(prefix="setup-lock-")
        try:
            done, calls = run(work, holder, wait)
            check(done.returncode == 0, "%s: setup ended with %d: %s" % (what, done.returncode, done.stderr))
            check(len(calls) == 3, "%s: apt-get ran %d times: %s" % (what, len(calls), calls))
            timeout = "DPkg::Lock::Timeout=%s" % (wait or "600")
            for call in calls:
                check(timeout in call.split(), "%s: apt-get was not told to wait for the lock: %s" % (what, call))
            lines = done.stdout.splitlines()
            if said:
                check(lines.count(said) == 1, "%s: the holder is not said once: %s" % (what, done.stdout))
            check(sum("holds the package system's lock" in line for line in lines) == (1 if said else 0),
                  "%s: said %s" % (what, done.stdout))
        finally:
            shutil.rmtree(work)
    for wait in ("abc", "-1", "", "99999999999999999999"):
        work = tempfile.mkdtemp(prefix="setup-lock-")
        try:
            done, calls = run(work, "", wait)
            check(done.returncode == 2 and "SETUP_LOCK_WAIT is a whole number" in done.stderr and not calls,
                  "SETUP_LOCK_WAIT=%r: %d %s %s" % (wait, done.returncode, done.stderr, calls))
        finally:
            shutil.rmtree(work)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
