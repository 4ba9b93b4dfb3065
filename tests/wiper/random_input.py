#!/usr/bin/env python3
"""Random keys and mouse for the wiper: seeded input scripts (WIPER_INPUT) of key presses with and
without modifiers, pointer moves and clicks, short sleeps and waits for the idle loop, played into
the wiper on the memory display over image disks of the run's own. A run passes when the wiper
neither dies by a signal nor reports a sanitizer fault, and either ends by itself or comes, after
the last random event, to an idle loop that takes a screenshot; it is then stopped. A wiper that
ends well before the events are played (a random Escape and Return answer its exit question) is
started again with the events after the segment it ended in, so that the events reach a live
wiper rather than a program that has gone; each run and the whole say how many did.

    random_input.py BUILD [--runs N] [--events N] [--seed S] [--modes WxHxD,...] [--keep DIR]

Each run's seed is SEED + its number, so a failing run is replayed alone with --seed and --runs 1
(its script and the wiper's output are kept under --keep, in a new folder seed-S-MODE, or in a fresh
one beside it where anything stands at that name: nothing there is removed or written into, as it may
be another user's; a line says where). The modes go round in turn.

Nothing outside the run's folder can be touched: the wiper sees only the run's images
(WIPER_SYSROOT), works in the run's folder (its settings file goes beside the staged program
there), and, when started as root, runs as the unprivileged user "nobody" in a mount namespace of
its own whose /mnt is an empty tmpfs, so that no drive it mounts and no file it saves reaches the
machine. The harness never measures time: a run that neither ends nor comes to its screenshot
within the watchdog's limit (far beyond what any run needs) is reported as hung.

The runs' folders go to the temporary folder, or, where the user nobody cannot reach it (a TMPDIR of
mode 0700), to /tmp or /var/tmp, as said at the start. A run that cannot be made ready (its disks,
or a program or resource archive that user may not read) is said as a setup failure, never counted
as a crash: the harness then ends with status 2."""

import argparse
import concurrent.futures
import os
import pwd
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(SOURCE, "scripts"))
import options  # noqa: E402
import trusted_path  # noqa: E402

# The ranges of the numbers on the command line (bench/random_input.py reads its own alike).
RUNS = (1, 1000000)
EVENTS = (1, 1000000)
SEEDS = (0, 1 << 62)
JOBS = (1, 256)
# Where the runs' folders go when the user nobody cannot reach the temporary folder.
REACHABLE_BASES = ("/tmp", "/var/tmp")

MODES = ("640x480x8", "800x600x32", "1024x768x16")
WATCHDOG_SECONDS = 300
# A wiper that ends by itself (a random Escape and Return answer its exit question) is started
# again with the events still to come, so that they reach the map, the run, the finish dialog
# and the editor instead of a program that has gone. Every SEGMENT events the script waits for an
# idle loop and takes a screenshot: the marks a life leaves say how far its events reached.
SEGMENT = 25
END_SHOT = "end.png"

# Linux key codes, as the console's medium-raw mode gives them (the release adds 0x80).
SHIFT, CTRL, ALT = 42, 29, 56
PLAIN_KEYS = (
    [1, 14, 15, 28, 57] +               # Escape, Backspace, Tab, Return, Space
    list(range(2, 12)) +                # 1 ... 0
    list(range(16, 26)) + list(range(30, 39)) + list(range(44, 51)) +  # letters
    [12, 13, 26, 27, 39, 40, 41, 43, 51, 52, 53] +  # punctuation
    list(range(59, 69)) + [87, 88] +    # F1 ... F12
    [102, 103, 104, 105, 106, 107, 108, 109, 110, 111] +  # Home, arrows, End, pages, Insert, Delete
    [71, 72, 73, 75, 76, 77, 79, 80, 81, 82, 83, 96, 98, 55, 74, 78] +  # the keypad
    [127])                              # the menu key
# Keys that matter most, drawn more often: moving, confirming, the function keys (Escape, which
# soon leaves the wizard, is drawn only as a plain key).
FAVOURITE_KEYS = [15, 28, 57, 59, 60, 61, 62, 68, 102, 103, 105, 106, 107, 108, 104, 109]


def key_lines(code, modifiers=()):
    lines = ["key %d" % m for m in modifiers] + ["key %d" % code, "key %d" % (code | 0x80)]
    return lines + ["key %d" % (m | 0x80) for m in reversed(modifiers)]


def random_key(rng, lines):
    code = rng.choice(FAVOURITE_KEYS if rng.random() < 0.5 else PLAIN_KEYS)
    roll = rng.random()
    modifiers = ((SHIFT,) if roll < 0.08 else (ALT,) if roll < 0.16 else (CTRL,) if roll < 0.2
                 else (CTRL, ALT) if roll < 0.21 else ())
    lines += key_lines(code, modifiers)


def random_events(seed, events):
    """The input of one run: `events` random events, each a list of input lines. Every other seed
    plays keys alone, now and then a few milliseconds apart (so that they meet timers, start-up and
    windows coming and going, as a hand at the keyboard does); the others mix keys with pointer
    moves, clicks and drags."""
    rng = random.Random(seed)
    keys_only = seed % 2 == 0
    played = []
    held = 7  # mouse buttons, a set bit is a button up
    for _ in range(events):
        lines = []
        played.append(lines)
        kind = rng.random()
        if keys_only:
            random_key(rng, lines)
            if kind < 0.4:
                lines.append("sleep %d" % rng.randint(0, 30))
        elif kind < 0.45:
            random_key(rng, lines)
        elif kind < 0.75:
            lines.append("mouse %d %d %d" % (rng.randint(-120, 120), rng.randint(-120, 120), held))
        elif kind < 0.9:
            # A click (or, now and then, a press held over the next moves, a drag).
            button = rng.choice((3, 3, 3, 6, 5))
            lines.append("mouse 0 0 %d" % button)
            if rng.random() < 0.9:
                lines.append("mouse 0 0 7")
                if rng.random() < 0.15:
                    lines += ["mouse 0 0 %d" % button, "mouse 0 0 7"]  # a double click
                held = 7
            else:
                held = button
        elif kind < 0.95:
            lines.append("sleep %d" % rng.randint(0, 40))
        else:
            lines.append("idle")
    if held != 7:
        played[-1].append("mouse 0 0 7")
    return played


def segments(events):
    """The events cut into segments of SEGMENT events, the last one maybe shorter."""
    return [events[n:n + SEGMENT] for n in range(0, len(events), SEGMENT)]


def life_script(parts, first):
    """The input of one life of the wiper: the segments from `first` on, each but the last followed
    by an idle loop's mark (a screenshot named after it), the last by the end's screenshot. The
    marks a life leaves say which of its events reached a live wiper."""
    lines = []
    for n in range(first, len(parts)):
        for event in parts[n]:
            lines += event
        lines += ["idle", "screenshot %s" % (mark_name(n) if n + 1 < len(parts) else END_SHOT)]
    return lines


def mark_name(segment):
    return "mark-%d.png" % segment


def make_disks(folder):
    """Three image disks: partitions with file systems where the tools exist, one partition alone,
    and a disk of a single sector. Each entry is a make_sysroot entry."""
    def image(name, mib, layout):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.truncate(mib << 20)
        if layout and shutil.which("sfdisk"):
            subprocess.run(["sfdisk", "-q", path], input=layout.encode(), check=True)
        return path
    first = image("disk1.img", 8, "label: dos\nstart=2048, size=8192, type=c\nstart=10240, type=83\n")
    if shutil.which("mkfs.fat"):
        subprocess.run(["mkfs.fat", "--offset", "2048", first, "4096"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    second = image("disk2.img", 4, "label: dos\nstart=2048, type=83\n")
    tiny = os.path.join(folder, "disk3.img")
    with open(tiny, "wb") as f:
        f.write(bytes(512))
    return ["plain:" + p for p in (first, second, tiny)]


def nobody():
    """The unprivileged user a root harness runs the wiper as; None when not root or unknown."""
    if os.geteuid() != 0:
        return None
    try:
        entry = pwd.getpwnam("nobody")
    except KeyError:
        return None
    return entry.pw_uid, entry.pw_gid


def unreachable_part(path, user):
    """The folder on the way to path (path included) that the user may not pass through, else None.
    The wiper runs in a folder below path as that user: it must reach its program, resource archive
    and input there."""
    uid, gid = user
    parts = os.path.abspath(path).split(os.sep)
    for n in range(1, len(parts) + 1):
        folder = os.sep.join(parts[:n]) or os.sep
        info = os.stat(folder)
        bit = 0o100 if info.st_uid == uid else 0o010 if info.st_gid == gid else 0o001
        if not info.st_mode & bit:
            return folder
    return None


def run_folder_base(user):
    """The folder the runs' folders go into: the temporary folder, or, where the user the wiper runs
    as cannot reach it, the first of REACHABLE_BASES that user can. Answers (base, note), or (None,
    the reason) where there is none."""
    base = tempfile.gettempdir()
    if user is None:
        return base, None
    blocked = unreachable_part(base, user)
    if blocked is None:
        return base, None
    why = "the user nobody, who runs the wiper, cannot pass through %s (mode %04o)" % (
        blocked, os.stat(blocked).st_mode & 0o7777)
    for other in REACHABLE_BASES:
        if os.path.isdir(other) and unreachable_part(other, user) is None:
            return other, "%s: the runs' folders go to %s instead" % (why, other)
    return None, "%s, nor through any of %s: set TMPDIR to a folder it can reach" % (why, ", ".join(REACHABLE_BASES))


def user_can_start(program, script, user):
    """Whether the user can run the staged program and read its resource archive and the input."""
    uid, gid = user
    check = ["setpriv", "--reuid=%d" % uid, "--regid=%d" % gid, "--clear-groups", "--", "sh", "-c",
             'test -x "$1" && test -r "$1.dat" && test -r "$2"', "sh", program, script]
    return subprocess.run(check, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def confined_command(program, user):
    """The command that starts the program: as root, in a mount namespace of its own with an empty
    tmpfs on /mnt, as the user; otherwise as it is."""
    if user is None:
        return [program]
    uid, gid = user
    inner = 'mount -t tmpfs wiper-random-mnt /mnt && exec setpriv --reuid=%d --regid=%d --clear-groups -- "$0"' % (
        uid, gid)
    return ["unshare", "--mount", "--propagation", "private", "sh", "-c", inner, program]


def stage(build, folder):
    """The wiper linked (or copied) into the run's folder with its resource archive, so that its
    settings file is written there."""
    staged = os.path.join(folder, "wiper")
    for source, target in ((os.path.join(build, "bin", "wiper"), staged),
                           (os.path.join(build, "bin", "wiper.dat"), staged + ".dat")):
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)
    return staged


def fault_in(output):
    for mark in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehavior"):
        if mark in output:
            return mark
    return None


def play_life(command, folder, env, script, log):
    """Starts the wiper on one life's script and waits until it ends or comes to the end's
    screenshot (then it is stopped); answers its exit status, None when it was stopped (or hung:
    END_SHOT tells the two apart)."""
    env = dict(env, WIPER_INPUT=script)
    process = subprocess.Popen(command, cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True)
    shot = os.path.join(folder, END_SHOT)
    deadline = time.monotonic() + WATCHDOG_SECONDS
    status = None
    while status is None and not os.path.exists(shot) and time.monotonic() < deadline:
        try:
            status = process.wait(timeout=0.2)
        except subprocess.TimeoutExpired:
            pass
    if status is None:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    return status


def new_kept_folder(keep, name):
    """A folder of the harness's own in keep, made new: keep/name, or, where anything stands at that
    name (a run kept before, or what another user made in a folder all may write), a fresh name
    beside it. Nothing that stands is removed or written into: in a sticky folder such as /tmp it
    may be another user's. Answers (path, the name that stood or None)."""
    wanted = os.path.join(keep, name)
    try:
        os.mkdir(wanted, 0o700)
        return wanted, None
    except FileExistsError:
        return tempfile.mkdtemp(prefix=name + "-", dir=keep), wanted


def keep_run(folder, keep, name):
    """Copies the run's folder (but its images and the staged program) into a new folder of keep;
    answers the line that says where it went."""
    target, stood = new_kept_folder(keep, name)
    # Links are copied as links: the run's files are the unprivileged user's, and a link of theirs
    # must not make root copy what it points at.
    shutil.copytree(folder, target, symlinks=True, dirs_exist_ok=True,
                    ignore=shutil.ignore_patterns("*.img", "wiper", "wiper.dat"))
    if stood:
        return "kept in %s (%s stands already and is left as it is)" % (target, stood)
    return "kept in %s" % target


def run_once(build, seed, events, mode, keep=None, keep_all=False, base=None):
    """One run; answers (verdict, details, reached, lives, kept): verdict is "ok", "ended", "crash",
    "fault", "hung" or "setup" (the run could not be made ready: never the wiper's fault, never
    counted as a crash); reached counts the events that reached a live wiper, lives the wiper's
    starts, kept the line that says where the run was kept (None when it was not). A wiper that ends well before its events are played is started again with the segment
    after the one it ended in."""
    folder = tempfile.mkdtemp(prefix="wiper-random-", dir=base)
    parts = segments(random_events(seed, events))
    try:
        user = nobody()
        try:
            sysroot = os.path.join(folder, "root")
            entries = make_disks(folder)
            subprocess.run([sys.executable, os.path.join(SOURCE, "tests", "disks", "make_sysroot.py"), sysroot]
                           + entries, check=True)
            scripts = []
            for first in range(len(parts)):
                scripts.append(os.path.join(folder, "input" if first == 0 else "input-from-%d" % first))
                with open(scripts[-1], "w") as f:
                    f.write("\n".join(life_script(parts, first)) + "\n")
            if user:
                # The run's own files become the user's; the program, staged after, stays the
                # build's (a hard link shares its owner with the build's file).
                for top, dirs, files in os.walk(folder):
                    for name in dirs + files + ["."]:
                        os.lchown(os.path.join(top, name), *user)
            program = stage(build, folder)
            if user and not user_can_start(program, scripts[0], user):
                raise OSError("the user nobody cannot run %s or read its resource archive or input" % program)
        except (OSError, subprocess.CalledProcessError) as failure:
            return "setup", "seed %d, %s: setup failed, the wiper did not run: %s" % (seed, mode, failure), 0, 0, None
        env = {k: v for k, v in os.environ.items() if not k.startswith("WIPER_")}
        env.update(WIPER_DISPLAY="memory:" + mode, WIPER_SYSROOT=sysroot,
                   WIPER_SCREENSHOT=os.path.join(folder, "first.png"), HOME=folder,
                   ASAN_OPTIONS="detect_leaks=0:abort_on_error=1", UBSAN_OPTIONS="print_stacktrace=1")
        log = open(os.path.join(folder, "output"), "w+")
        first, reached, lives = 0, 0, 0
        while True:
            lives += 1
            status = play_life(confined_command(program, user), folder, env, scripts[first], log)
            # The segments whose mark (or the end's screenshot) was taken reached a live wiper; the
            # one it ended in did only in part, and counts for nothing.
            done = first
            while done + 1 < len(parts) and os.path.exists(os.path.join(folder, mark_name(done))):
                done += 1
            finished = os.path.exists(os.path.join(folder, END_SHOT))
            reached += sum(len(part) for part in parts[first:done]) + (len(parts[-1]) if finished else 0)
            if status != 0 or finished or done + 1 >= len(parts):
                break
            first = done + 1
        log.seek(0)
        output = log.read()
        log.close()
        fault = fault_in(output)
        if fault:
            verdict = "fault"
        elif status is not None and status != 0:
            verdict = "crash"
        elif status is None and not finished:
            verdict = "hung"
        else:
            verdict = "ok" if status is None else "ended"
        details = "seed %d, %s: %s%s; %d of %d events reached a live wiper in %d start%s" % (
            seed, mode, verdict, "" if status is None else " (exit status %d)" % status, reached, events, lives,
            "" if lives == 1 else "s")
        if verdict not in ("ok", "ended"):
            details += "\n" + "\n".join(output.splitlines()[-40:])
        kept = None
        if keep and (keep_all or verdict not in ("ok", "ended")):
            try:
                kept = "seed %d, %s: %s" % (seed, mode, keep_run(folder, keep, "seed-%d-%s" % (seed, mode)))
            except OSError as failure:
                kept = "seed %d, %s: not kept: %s" % (seed, mode, failure)
        return verdict, details, reached, lives, kept
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--runs", type=options.whole_number(*RUNS), default=3)
    parser.add_argument("--events", type=options.whole_number(*EVENTS), default=300)
    parser.add_argument("--seed", type=options.whole_number(*SEEDS), default=1)
    parser.add_argument("--modes", default=",".join(MODES))
    parser.add_argument("--keep", help="folder for the scripts, output and screenshots of failing runs")
    parser.add_argument("--jobs", type=options.whole_number(*JOBS), default=1, help="runs at the same time")
    parser.add_argument("--keep-all", action="store_true", help="keep those of every run")
    args = options.parse(parser, sys.argv[1:])
    args.build = os.path.abspath(args.build)
    if not os.path.exists(os.path.join(args.build, "bin", "wiper")):
        print("skipped: no wiper in %s" % args.build)
        return 77
    if os.geteuid() == 0 and (nobody() is None or not shutil.which("unshare") or not shutil.which("setpriv")):
        print("skipped: as root the wiper runs confined, which needs the user nobody, unshare and setpriv")
        return 77
    base, note = run_folder_base(nobody())
    if base is None:
        print("random input: cannot run: %s" % note)
        return 2
    # As root, the runs' folders and the kept ones go only where no link or folder another user
    # controls leads.
    try:
        base = trusted_path.walk(base)
        if args.keep:
            args.keep = trusted_path.walk(args.keep, make=True)
    except trusted_path.Untrusted as error:
        print("random input: cannot run: %s" % error)
        return 2
    if note:
        print("random input: %s" % note, flush=True)
    modes = args.modes.split(",")
    counts, failures = {}, []
    reached = lives = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = [pool.submit(run_once, args.build, args.seed + n, args.events, modes[n % len(modes)], args.keep,
                            args.keep_all, base) for n in range(args.runs)]
        for run in runs:
            verdict, details, run_reached, run_lives, kept = run.result()
            counts[verdict] = counts.get(verdict, 0) + 1
            reached += run_reached
            lives += run_lives
            if verdict not in ("ok", "ended"):
                failures.append(details)
                print(details, flush=True)
            if kept:
                print(kept, flush=True)
    print("random input: %d runs of %d events: %s" % (args.runs, args.events,
                                                      ", ".join("%s %d" % kv for kv in sorted(counts.items()))))
    print("random input: %d of %d events reached a live wiper, which was started %d times"
          % (reached, args.runs * args.events, lives), flush=True)
    # A run that could not be made ready says nothing of the wiper: status 2, apart from its faults.
    if any(verdict not in ("ok", "ended", "setup") for verdict in counts):
        return 1
    return 2 if counts.get("setup") else 0


if __name__ == "__main__":
    sys.exit(main())
