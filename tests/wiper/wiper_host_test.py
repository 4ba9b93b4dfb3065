#!/usr/bin/env python3
"""The wiper run by root on a machine another user (nobody) shares, over an empty machine of the
test's own (WIPER_SYSROOT) on the memory display, closed by its input script.

  - Screenshots (WIPER_SCREENSHOT, and the input script's relative "screenshot NAME" beside it) on
    every way of the planted table (tests/support/planted_paths.py): where another user controls a
    link or folder on the way, no picture is written anywhere; on root's own ways both are there.
    The same while nobody swaps a folder of the way for a link to root's folder, run after run.
  - What is no resource in the working folder (a FIFO, a folder, a device, a giant sparse file) under
    each resource's name, and the same beside the wiper under its settings file's name: no wait,
    one line for each file passed over, the run as usual, and nothing of them changed.
  - A damaged message catalogue (empty, cut in half, random bytes): its sentence and exit status 1,
    never a signal, and nothing written.

    wiper_host_test.py SOURCE_DIR BUILD_DIR     exit 77 without root, setpriv or the user nobody

A run that hangs ends by the timeout, a guard only: it is said as a failure.
"""

import os
import random
import resource
import subprocess
import sys
import tempfile

SOURCE, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import planted_paths  # noqa: E402
from planted_paths import remove  # noqa: E402

# Rounds of the race: a few in CI, many when run by hand.
RACE_ROUNDS = 5 if os.environ.get("CI") else 200
# The OK of the no-disks box, then Escape and yes to closing the wizard.
CLOSE = "key 28\nkey 156\nidle\nkey 1\nkey 129\nidle\nkey 28\nkey 156\n"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def status_of(path):
    try:
        s = os.lstat(path)
        return (s.st_ino, s.st_mode, s.st_size, s.st_mtime_ns)
    except FileNotFoundError:
        return None


def listing(folder):
    return {name: status_of(os.path.join(folder, name)) for name in sorted(os.listdir(folder))}


class Wiper:
    """The wiper as a link in a folder of the test's own, so the settings file it writes beside
    itself goes there."""

    def __init__(self, work):
        self.bin = os.path.join(work, "bin")
        os.makedirs(self.bin)
        for name in ("wiper", "wiper.dat"):
            os.link(os.path.join(BUILD, "bin", name), os.path.join(self.bin, name))
        self.machine = os.path.join(work, "machine")
        os.makedirs(os.path.join(self.machine, "dev"))
        self.script = os.path.join(work, "input")
        self.home = work

    def run(self, cwd, script, screenshot=None, timeout=60):
        with open(self.script, "w") as f:
            f.write(script)
        env = {k: v for k, v in os.environ.items() if not k.startswith("WIPER_")}
        env.update(WIPER_SYSROOT=self.machine, WIPER_DISPLAY="memory:640x480x8", WIPER_INPUT=self.script,
                   HOME=self.home)
        if screenshot:
            env["WIPER_SCREENSHOT"] = screenshot
        try:
            return subprocess.run([os.path.join(self.bin, "wiper")], cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=timeout,
                                  preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
        except subprocess.TimeoutExpired:
            return None


def screenshots(ground, wiper):
    cwd = os.path.join(ground, "safe", "target")
    for what, path, lands, _, said in planted_paths.ways(ground, "first.png"):
        before = sorted(p for top, _, names in os.walk(ground) for p in names if p.endswith(".png"))
        done = wiper.run(cwd, "idle\nscreenshot rel.png\n" + CLOSE, screenshot=path)
        if done is None:
            check(False, "%s: the wiper hung" % what)
            continue
        check(done.returncode == 0, "%s: exit status %d: %s" % (what, done.returncode, done.stderr[-300:]))
        if lands:
            folder = os.path.dirname(lands)
            for name in ("first.png", "rel.png"):
                check(os.path.isfile(os.path.join(folder, name)), "%s: no %s in %s" % (what, name, folder))
                if os.path.exists(os.path.join(folder, name)):
                    os.unlink(os.path.join(folder, name))
            continue
        after = sorted(p for top, _, names in os.walk(ground) for p in names if p.endswith(".png"))
        check(after == before, "%s: pictures were written: %s" % (what, after))
        for name in ("first.png", "rel.png"):
            check(done.stderr.count(said) >= 2 and name in done.stderr,
                  "%s: the refusal of %s is not said: %r" % (what, name, done.stderr[-400:]))
    # The working folder itself on the way: a relative screenshot without WIPER_SCREENSHOT.
    planted = os.path.join(ground, "shared", "nd")
    done = wiper.run(planted, "idle\nscreenshot rel.png\n" + CLOSE)
    check(done is not None and done.returncode == 0, "the run in another user's folder did not end well")
    check(not os.path.exists(os.path.join(planted, "rel.png")), "a picture was written in another user's folder")
    check(os.listdir(os.path.join(ground, "safe", "victim")) == [], "something landed in root's folder")


def race(ground, wiper):
    landed = 0
    victim = os.path.join(ground, "safe", "victim")
    with planted_paths.Race(ground) as swapping:
        for _ in range(RACE_ROUNDS):
            done = wiper.run(os.path.join(ground, "safe", "target"), "idle\nscreenshot rel.png\n" + CLOSE,
                             screenshot=swapping.path("first.png"))
            check(done is not None and done.returncode == 0, "race: the run did not end well")
            if os.listdir(victim):
                landed += 1
                for name in os.listdir(victim):
                    remove(os.path.join(victim, name))
    check(swapping.exchanges > 0, "race: the way was not swapped")
    check(landed == 0, "race: pictures landed in root's folder in %d of %d runs" % (landed, RACE_ROUNDS))


def icu_data_name():
    version = subprocess.run(["pkg-config", "--modversion", "icu-uc"], capture_output=True, text=True).stdout
    major = version.split(".")[0]
    return "icudt%sl.dat" % major if major.isdigit() else None


# What the wiper reads from its working folder before and around its first window.
RESOURCES = ["scrubber.msg", "keyboard.kbd", "quorcode.qgf", "algoritm.ini", "welcome.png"]
# The words of a resource passed over, by kind of what is no input (a folder of the name is passed
# over in silence); the settings file says the words of planted_paths.NOT_INPUTS.
RESOURCE_SAID = {"fifo": "it is not a regular file", "device": "it is not a regular file",
                 "giant": "it is larger than", "folder": None}
SETTINGS_LIMIT = " 4 MiB"


def resources(work, wiper):
    names = RESOURCES + ([icu_data_name()] if icu_data_name() else [])
    settings = os.path.join(wiper.bin, "wiper.ini")
    for what, make, settings_said in planted_paths.NOT_INPUTS:
        said = RESOURCE_SAID[what]
        if what == "giant":
            settings_said += SETTINGS_LIMIT
        cwd = os.path.join(work, "cwd")
        remove(cwd)
        os.mkdir(cwd)
        for name in names:
            make(os.path.join(cwd, name))
        remove(settings)
        make(settings)
        before, settings_before = listing(cwd), status_of(settings)
        done = wiper.run(cwd, "idle\n" + CLOSE)
        if done is None:
            check(False, "%s: the wiper hung" % what)
            continue
        check(done.returncode == 0, "%s: exit status %d: %s" % (what, done.returncode, done.stderr[-500:]))
        for name in names:
            line = "resource %s: %s is passed over (%s" % (name, os.path.join(cwd, name), said)
            if said:
                check(done.stderr.count(line) == 1, "%s: %s is not passed over in one line: %r"
                      % (what, name, done.stderr[-600:]))
            else:
                check("resource %s:" % name not in done.stderr, "%s: %s is said: %r" % (what, name, done.stderr))
        check(done.stderr.count("the settings file is neither read nor replaced: %s %s"
                                % (settings, settings_said)) == 1,
              "%s: the settings file is not refused in one line: %r" % (what, done.stderr[-600:]))
        check(listing(cwd) == before, "%s: the working folder changed" % what)
        check(status_of(settings) == settings_before, "%s: the settings file was replaced" % what)
        check(sorted(os.listdir(wiper.bin)) == ["wiper", "wiper.dat", "wiper.ini"],
              "%s: written beside the wiper: %s" % (what, os.listdir(wiper.bin)))
        remove(settings)
    remove(os.path.join(work, "cwd"))


def damaged_catalogue(work, wiper):
    with open(os.path.join(BUILD, "resources", "scrubber.msg"), "rb") as f:
        good = f.read()
    rng = random.Random(101)
    cases = [
        ("empty", b"", "is shorter than its header says"),
        ("cut in half", good[:len(good) // 2], "is shorter than its header says"),
        ("random bytes", bytes(rng.randrange(256) for _ in range(len(good))),
         "does not hold the expected number of texts"),
    ]
    for what, data, why in cases:
        cwd = os.path.join(work, "cwd")
        remove(cwd)
        os.mkdir(cwd)
        with open(os.path.join(cwd, "scrubber.msg"), "wb") as f:
            f.write(data)
        shot = os.path.join(work, "shot.png")
        done = wiper.run(cwd, "idle\n" + CLOSE, screenshot=shot)
        if done is None:
            check(False, "catalogue %s: the wiper hung" % what)
            continue
        check(done.returncode == 1, "catalogue %s: exit status %d, not 1" % (what, done.returncode))
        sentence = 'The message catalogue "scrubber.msg" %s; the program cannot start without it.\n' % why
        check(done.stderr == sentence, "catalogue %s: not its sentence alone: %r" % (what, done.stderr[-400:]))
        check(os.listdir(cwd) == ["scrubber.msg"] and not os.path.exists(shot),
              "catalogue %s: something was written" % what)
        check(sorted(os.listdir(wiper.bin)) == ["wiper", "wiper.dat"],
              "catalogue %s: written beside the wiper: %s" % (what, os.listdir(wiper.bin)))


def main():
    why_not = planted_paths.why_not_nobody()
    if why_not:
        print("SKIPPED: " + why_not)
        return 77
    work = tempfile.mkdtemp(prefix="wiper-host-")
    try:
        os.chmod(work, 0o755)
        wiper = Wiper(work)
        damaged_catalogue(work, wiper)
        resources(work, wiper)
        ground = planted_paths.make_ground(work)
        screenshots(ground, wiper)
        race(ground, wiper)
    finally:
        remove(work)
    print("%d failures" % len(failures) if failures else "the wiper kept to root's own ways and refused what is no input")
    return 1 if failures else 0


sys.exit(main())
