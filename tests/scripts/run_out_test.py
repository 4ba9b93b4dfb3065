#!/usr/bin/env python3
"""Where the scripts write as root on a machine another user (nobody) shares.

scripts/run --out: the screenshot folder must be the runner's own and written by no one else.
Folders planted by the user nobody in a folder open to all (a folder of theirs, a link to one of
root's) and folders others may write are refused before the wiper runs; a folder of the runner's
own, new or there already, is used. The way to it is held to the rule of scripts/trusted_path.py on
every way of the planted table (tests/support/planted_paths.py), also while nobody swaps a folder of
the way for a link to root's folder again and again. The other scripts that write where they are
told (scripts/boot-image, scripts/boot-medium, the benchmarks' BENCH_DIR, the random runs' --keep)
refuse the planted ways before they write anything; the random runs' kept folders are always new,
never what another user (or an earlier run) left at a run's name.

    run_out_test.py SOURCE_DIR     exit 77 without root, setpriv or the user nobody

The runs use a build folder of their own whose programs only note that they ran: nothing is ever
built.
"""

import os
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1])
RUN = os.path.join(ROOT, "scripts", "run")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import planted_paths  # noqa: E402

failures = []
# Rounds of the race: a few in CI, many when run by hand.
RACE_ROUNDS = 5 if os.environ.get("CI") else 50


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def entries(folder, leaf):
    """Every entry under folder whose name holds leaf."""
    return sorted(os.path.join(top, name) for top, dirs, files in os.walk(folder)
                  for name in dirs + files if leaf in name)


class Fake:
    """A build folder whose programs only note that they ran."""

    def __init__(self, work):
        self.build = os.path.join(work, "build")
        os.makedirs(os.path.join(self.build, "bin"))
        self.ran = os.path.join(self.build, "ran")
        for name in ("wiper", "wipe-driver", "fs-driver"):
            program = os.path.join(self.build, "bin", name)
            with open(program, "w") as f:
                f.write("#!/bin/sh\ntouch \"%s\"\n" % self.ran)
            os.chmod(program, 0o755)
        self.disk = os.path.join(work, "disk.img")
        with open(self.disk, "wb") as f:
            f.truncate(1 << 20)

    def run_out(self, out):
        return subprocess.run([sys.executable, RUN, "--build", self.build, "--out", out, "--disk", self.disk],
                              capture_output=True, text=True, timeout=300, stdin=subprocess.DEVNULL)

    def took_place(self):
        there = os.path.exists(self.ran)
        if there:
            os.unlink(self.ran)
        return there


def last_part_refusals(work, fake):
    """The screenshot folder itself: another's, a link, or one others may write."""
    shared = os.path.join(work, "shared")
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
    planted_paths.as_nobody("mkdir %s && ln -s %s %s/01-first-window.png && ln -s %s %s"
                            % (theirs, victim, theirs, mine, link), work)

    cases = [
        (theirs, "belongs to another user (uid %d)" % planted_paths.NOBODY),
        (link, "is a symbolic link"),
        (open_to_all, "others may write the screenshot folder %s (mode 1777)" % open_to_all),
        (group, "others may write the screenshot folder %s (mode 775)" % group),
    ]
    for out, said in cases:
        done = fake.run_out(out)
        output = done.stdout + done.stderr
        check(done.returncode == 1, "%s: exit status %d, not 1: %s" % (out, done.returncode, output[-300:]))
        check(said in output, "%s: %r not said: %r" % (out, said, output[-300:]))
        check("Traceback" not in output, "%s: a traceback: %s" % (out, output[-500:]))
        check(not fake.took_place(), "%s: the wiper was run" % out)
    with open(victim) as f:
        check(f.read() == "root's secret", "the file behind the planted link changed")

    # The runner's own folders: a new one is made for them, one of theirs is used.
    for out in (os.path.join(work, "new", "shots"), mine):
        done = fake.run_out(out)
        output = done.stdout + done.stderr
        check(done.returncode == 0, "%s: exit status %d: %s" % (out, done.returncode, output[-500:]))
        check(fake.took_place(), "%s: the wiper did not run" % out)
        check(os.path.isdir(out), "%s: no folder" % out)


def planted_ways(ground, fake):
    """The way to the screenshot folder on every way of the planted table."""
    for what, path, lands, lexically, said in planted_paths.ways(ground, "shots"):
        before = entries(ground, "shots")
        done = fake.run_out(path)
        output = done.stdout + done.stderr
        ran = fake.took_place()
        # scripts/run takes ".." as the words of the path go (os.path.abspath): no link before it
        # is followed.
        if not lexically:
            check(done.returncode == 1, "%s: exit status %d, not 1: %s" % (what, done.returncode, output[-300:]))
            check("cannot be used: " in output and said in output, "%s: %r not said: %r" % (what, said, output[-300:]))
            check(not ran, "%s: the wiper was run" % what)
            check(entries(ground, "shots") == before, "%s: something was made: %s" % (what, entries(ground, "shots")))
            continue
        check(done.returncode == 0 and ran, "%s: exit status %d: %s" % (what, done.returncode, output[-300:]))
        check(os.path.isdir(lexically), "%s: no folder %s" % (what, lexically))
        planted_paths.remove(lexically)
    check(os.listdir(os.path.join(ground, "safe", "victim")) == [], "something landed in root's folder")


def race(ground, fake):
    """nobody swaps shared/race between their folder and their link to root's folder while
    scripts/run is asked again and again for a screenshot folder below it."""
    with planted_paths.Race(ground) as swapping:
        for _ in range(RACE_ROUNDS):
            done = fake.run_out(swapping.path("shots"))
            check(done.returncode == 1, "race: exit status %d, not 1: %s" % (done.returncode, done.stderr[-300:]))
            check(not fake.took_place(), "race: the wiper was run")
    check(swapping.exchanges > 0, "race: the way was not swapped")
    check(os.listdir(os.path.join(ground, "safe", "victim")) == [], "race: something landed in root's folder")


def other_scripts(ground, fake):
    """Every other script that writes where it is told: refused on a planted way, nothing made."""
    evil = os.path.join(ground, "shared", "evil")
    nd = os.path.join(ground, "shared", "nd")
    said = "belongs to another user (uid %d)" % planted_paths.NOBODY
    cases = [
        ("scripts/boot-image", [os.path.join(ROOT, "scripts", "boot-image"), os.path.join(nd, "boot"), fake.build],
         {}, 1),
        ("scripts/boot-medium", [os.path.join(ROOT, "scripts", "boot-medium"), os.path.join(evil, "w.iso"),
                                 fake.build], {}, 1),
        ("bench/wipe_throughput.sh", [os.path.join(ROOT, "bench", "wipe_throughput.sh"), fake.build, "1", "1"],
         {"BENCH_DIR": nd}, 1),
        ("bench/fs_relocation.sh", [os.path.join(ROOT, "bench", "fs_relocation.sh"), fake.build, "300", "1"],
         {"BENCH_DIR": nd}, 2),
        ("bench/random_input.py --keep", [sys.executable, os.path.join(ROOT, "bench", "random_input.py"),
                                          "--build", fake.build, "--runs", "1", "--keep", os.path.join(nd, "kept")],
         {}, 2),
    ]
    for what, command, env, status in cases:
        before = entries(ground, "")
        done = subprocess.run(command, capture_output=True, text=True, timeout=300, stdin=subprocess.DEVNULL,
                              env=dict(os.environ, **env))
        output = done.stdout + done.stderr
        check(done.returncode == status, "%s: exit status %d, not %d: %s" % (what, done.returncode, status,
                                                                             output[-300:]))
        check(said in output or "is a symbolic link that belongs to another user" in output,
              "%s: the refusal is not said: %r" % (what, output[-300:]))
        check(entries(ground, "") == before, "%s: something was made" % what)
        check(not fake.took_place(), "%s: a program was run" % what)


# What another user (nobody) plants at a name in the folder all may write, as a shell command run
# there with {0} for the name; and a way through her link on the way.
PLANTS = [
    ("her link", "ln -s {victim} {0}"),
    ("her file", "echo hers > {0} && chmod 666 {0}"),
    ("her FIFO", "mkfifo -m 666 {0}"),
    ("her folder", "mkdir -m 755 {0} && mkdir -m 755 {0}/bin {0}/debs {0}/kernel && touch {0}/kernel/done-block-crypto"),
    ("her link on the way", None),
]


def script_paths(work, fake):
    """Each output folder or file of every script, and each folder one reads or runs programs from:
    her link, file, FIFO or folder at the name, or her link on the way, is refused before anything is
    built, run or written, and the reason names the part and why; so is an output folder all may
    write. Nothing is left behind in the ground or in TMPDIR."""
    ground = os.path.join(work, "paths")
    os.mkdir(ground)
    shared = os.path.join(ground, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    victim = os.path.join(ground, "victim")
    os.mkdir(victim)
    with open(os.path.join(victim, "vmlinuz"), "w") as f:
        f.write("root's file")
    planted_paths.as_nobody("ln -s %s evil" % victim, shared)
    scripts, bench = os.path.join(ROOT, "scripts"), os.path.join(ROOT, "bench")
    image = os.path.join(work, "image")
    os.mkdir(image)
    for name in ("vmlinuz", "initramfs.img"):
        open(os.path.join(image, name), "w").close()
    # (what, the command with {} for the path, exit status of a refusal)
    roles = [
        ("boot-image OUT_DIR", [os.path.join(scripts, "boot-image"), "{}", fake.build], 1),
        ("boot-image BUILD_DIR", [os.path.join(scripts, "boot-image"), os.path.join(work, "image-out"), "{}"], 1),
        ("boot-medium OUT_FILE", [os.path.join(scripts, "boot-medium"), "--image", image, "{}", fake.build], 1),
        ("boot-medium --image", [os.path.join(scripts, "boot-medium"), "--image", "{}",
                                 os.path.join(work, "medium-out", "w.iso"), fake.build], 1),
        ("boot-medium BUILD_DIR", [os.path.join(scripts, "boot-medium"), os.path.join(work, "medium-out", "w.iso"),
                                   "{}"], 1),
        ("scripts/check_mbr_boot BUILD_DIR", [os.path.join(scripts, "check_mbr_boot"), "{}"], 2),
        ("scripts/run --build", [sys.executable, RUN, "--build", "{}", "--memory"], 1),
        ("scripts/run --image", [sys.executable, RUN, "--build", fake.build, "--check", "--image", "{}"], 1),
        ("bench/display_memory.py --build", [sys.executable, os.path.join(bench, "display_memory.py"), "--build",
                                             "{}", "--fills", "1"], 2),
        ("bench/random_input.py --build", [sys.executable, os.path.join(bench, "random_input.py"), "--build", "{}",
                                           "--runs", "1"], 2),
        ("bench/startup_size.py --build", [sys.executable, os.path.join(bench, "startup_size.py"), "--build", "{}"], 2),
        ("bench/wipe_throughput.sh BUILD_DIR", [os.path.join(bench, "wipe_throughput.sh"), "{}", "1", "1"], 1),
        ("bench/fs_relocation.sh BUILD_DIR", [os.path.join(bench, "fs_relocation.sh"), "{}", "300", "1"], 2),
        ("bench/wipe_bad_sector.sh BUILD_DIR", [os.path.join(bench, "wipe_bad_sector.sh"), "{}", "2", "1"], 1),
        ("bench/relocation_bad_sector.sh BUILD_DIR", [os.path.join(bench, "relocation_bad_sector.sh"), "{}", "128",
                                                      "1"], 1),
        ("bench/list_speed.py --build", [sys.executable, os.path.join(bench, "list_speed.py"), "--build", "{}",
                                         "--rounds", "1"], 2),
    ]
    for r, (role, command, status) in enumerate(roles):
        for n, (plant, make) in enumerate(PLANTS + [("a folder of root's all may write", "")]):
            what = "%s: %s" % (role, plant)
            name = "p%d-%d" % (r, n)
            path = os.path.join(shared, name)
            if make:
                planted_paths.as_nobody(make.format(name, victim=victim), shared)
            elif make is None:
                path = os.path.join(shared, "evil", name)
            else:
                os.mkdir(path)
                os.chmod(path, 0o1777)
            if role == "boot-medium OUT_FILE":
                # The medium goes into the folder named, under her name.
                path = os.path.join(path, "w.iso") if plant != "her file" and plant != "her FIFO" else path
            tmp = os.path.join(work, "tmp-" + name)
            os.mkdir(tmp, 0o700)
            before = name_state(ground)
            try:
                done = subprocess.run([word.replace("{}", path) for word in command], capture_output=True, text=True,
                                      timeout=300, stdin=subprocess.DEVNULL, env=dict(os.environ, TMPDIR=tmp))
                output = done.stdout + done.stderr
            except subprocess.TimeoutExpired:
                check(False, "%s: still running after five minutes" % what)
                continue
            check(done.returncode == status, "%s: exit status %d, not %d: %s" % (what, done.returncode, status,
                                                                                output[-400:]))
            check("cannot be used" in output and any(reason in output for reason in (
                "belongs to another user", "is not a folder", "others may write")),
                "%s: the refusal does not say the part and why: %r" % (what, output[-400:]))
            check("Traceback" not in output, "%s: a traceback: %s" % (what, output[-500:]))
            check(name_state(ground) == before, "%s: something was changed in the ground" % what)
            check(os.listdir(tmp) == [], "%s: scratch left in TMPDIR: %s" % (what, os.listdir(tmp)))
            check(not fake.took_place(), "%s: a program was run" % what)
    with open(os.path.join(victim, "vmlinuz")) as f:
        check(f.read() == "root's file", "root's file behind her link was written")


def stopped_medium(work):
    """scripts/boot-medium stopped by INT, TERM or HUP while grub-mkrescue (a double that starts an
    xorriso double and holds until the test lets it go) runs: the script ends, both children are
    ended, and neither its scratch folder nor grub-mkrescue's nor the medium's fresh name is left.
    Both doubles hold the report FIFO open: its end of file says that both are gone."""
    doubles = os.path.join(work, "medium-doubles")
    os.mkdir(doubles)
    hold = os.path.join(work, "medium-hold")
    os.mkfifo(hold)
    with open(os.path.join(doubles, "grub-mkrescue"), "w") as f:
        f.write("#!/bin/sh\nexec 9>\"$REPORT\"\nmkdir \"$TMPDIR/grub.scratch\"\nxorriso-double &\n"
                "echo \"$$ $!\" >&9\nwait\n")
    with open(os.path.join(doubles, "xorriso-double"), "w") as f:
        f.write("#!/bin/sh\nexec cat %s\n" % hold)
    for name in ("grub-mkrescue", "xorriso-double"):
        os.chmod(os.path.join(doubles, name), 0o755)
    image = os.path.join(work, "medium-image")
    os.mkdir(image)
    for name in ("vmlinuz", "initramfs.img"):
        open(os.path.join(image, name), "w").close()
    build = os.path.join(work, "medium-build")
    os.mkdir(build)
    for number, stop in ((2, signal.SIGINT), (15, signal.SIGTERM), (1, signal.SIGHUP)):
        out = os.path.join(work, "medium-out-%d" % number)
        tmp = os.path.join(work, "medium-tmp-%d" % number)
        os.mkdir(tmp, 0o700)
        report = os.path.join(work, "medium-report-%d" % number)
        os.mkfifo(report)
        env = dict(os.environ, PATH=doubles + ":" + os.environ["PATH"], TMPDIR=tmp, REPORT=report)
        script = subprocess.Popen([os.path.join(ROOT, "scripts", "boot-medium"), "--image", image,
                                   os.path.join(out, "w.iso"), build], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, start_new_session=True,
                                  # A shell cannot take a signal ignored when it started: none is.
                                  preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
        what = "boot-medium stopped by %s" % stop.name
        with open(report) as f:  # opened once the grub-mkrescue double runs
            pids = f.readline().split()
            script.send_signal(stop)
            rest = f.read()  # the end of file: every holder is gone
        output = script.communicate(timeout=120)[0].decode()
        check(len(pids) == 2 and rest == "", "%s: the doubles said %r %r" % (what, pids, rest))
        check(script.returncode == 128 + number, "%s: exit status %d: %s" % (what, script.returncode, output))
        check(os.listdir(tmp) == [], "%s: scratch left in TMPDIR: %s" % (what, os.listdir(tmp)))
        check(os.listdir(out) == [], "%s: left in the output folder: %s" % (what, os.listdir(out)))


def name_state(path):
    """What stands at path, in words that change when it is removed, replaced or written into."""
    if not os.path.lexists(path):
        return None
    status = os.lstat(path)
    state = (status.st_mode, status.st_uid, status.st_ino)
    if os.path.islink(path):
        return state + (os.readlink(path),)
    if os.path.isdir(path):
        return state + tuple((name, name_state(os.path.join(path, name))) for name in sorted(os.listdir(path)))
    if os.path.isfile(path):
        with open(path, "rb") as f:
            return state + (f.read(),)
    return state


def kept_runs(work):
    """The random runs' --keep: what stands at a run's name in the kept folder (another user's folder,
    link or FIFO in a folder all may write, a run kept before) is never removed or written into, the
    run goes to a fresh folder beside it and a line says where; the kept folder's own way is held to
    the rule on every way of the planted table, also while nobody swaps a folder of it."""
    build = os.path.join(work, "keep-build")
    os.makedirs(os.path.join(build, "bin"))
    # A wiper that ends at once, as when its exit question is answered: with --keep-all every run
    # is kept.
    with open(os.path.join(build, "bin", "wiper"), "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(os.path.join(build, "bin", "wiper"), 0o755)
    open(os.path.join(build, "bin", "wiper.dat"), "w").close()
    os.chmod(os.path.join(build, "bin", "wiper.dat"), 0o644)
    harness = os.path.join(ROOT, "tests", "wiper", "random_input.py")
    # A planting ground of its own: the race below needs one whose way was never swapped.
    parent = os.path.join(work, "keep-ground")
    os.mkdir(parent, 0o755)
    ground = planted_paths.make_ground(parent)

    def keep_run(keep):
        command = [sys.executable, harness, build, "--runs", "1", "--events", "30", "--seed", "1",
                   "--modes", "640x480x8", "--keep", keep, "--keep-all"]
        try:
            return subprocess.run(command, capture_output=True, text=True, timeout=300, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            # A guard only (a removal that opened her FIFO would wait for ever): said as a failure.
            return subprocess.CompletedProcess(command, -1, "", "still running after five minutes")

    name = "seed-1-640x480x8"
    shared = os.path.join(ground, "shared")
    victim = os.path.join(ground, "safe", "victim")
    stands = [
        ("her folder with her file", "mkdir -m 755 {0} && echo hers > {0}/notes"),
        ("her link to root's folder", "ln -s %s {0}" % victim),
        ("her dangling link", "ln -s %s/nothing {0}" % victim),
        ("her FIFO", "mkfifo {0}"),
        ("her file", "echo hers > {0}"),
        ("a run root kept before", None),
    ]
    for what, plant in stands:
        keep = os.path.join(shared, "keep-" + str(stands.index((what, plant))))
        os.mkdir(keep)
        os.chmod(keep, 0o1777)
        there = os.path.join(keep, name)
        if plant:
            planted_paths.as_nobody(plant.format(name), keep)
        else:
            os.mkdir(there)
            with open(os.path.join(there, "output"), "w") as f:
                f.write("the run before")
        before = name_state(there)
        done = keep_run(keep)
        output = done.stdout + done.stderr
        check(done.returncode == 0, "--keep, %s: exit status %d: %s" % (what, done.returncode, output[-500:]))
        check(name_state(there) == before, "--keep, %s: what stood at %s was changed" % (what, there))
        fresh = [entry for entry in os.listdir(keep) if entry.startswith(name + "-")]
        check(len(fresh) == 1 and os.path.isdir(os.path.join(keep, fresh[0]))
              and os.path.exists(os.path.join(keep, fresh[0], "output")),
              "--keep, %s: the run was not kept in a fresh folder: %s" % (what, os.listdir(keep)))
        if fresh:
            line = "kept in %s (%s stands already and is left as it is)" % (os.path.join(keep, fresh[0]), there)
            check(line in output, "--keep, %s: %r not said: %r" % (what, line, output[-500:]))
    check(os.listdir(victim) == [], "--keep: something landed in root's folder")

    # A free name is the run's own folder.
    keep = os.path.join(shared, "keep-free")
    os.mkdir(keep)
    done = keep_run(keep)
    check(done.returncode == 0 and os.listdir(keep) == [name] and ("kept in " + os.path.join(keep, name)) in done.stdout,
          "--keep at a free name: %d %s %r" % (done.returncode, os.listdir(keep), done.stdout[-300:]))

    # The kept folder's own way.
    for what, path, lands, lexically, said in planted_paths.ways(ground, "kept"):
        before = entries(ground, "kept")
        done = keep_run(path)
        output = done.stdout + done.stderr
        if not lands:
            check(done.returncode == 2, "--keep %s: exit status %d, not 2: %s" % (what, done.returncode, output[-300:]))
            check(said in output, "--keep %s: %r not said: %r" % (what, said, output[-300:]))
            check(entries(ground, "kept") == before, "--keep %s: something was made: %s" % (what, entries(ground, "kept")))
            continue
        check(done.returncode == 0 and os.path.isdir(os.path.join(lands, name)),
              "--keep %s: not kept in %s: %s" % (what, lands, output[-300:]))
        planted_paths.remove(lands)
    with planted_paths.Race(ground) as swapping:
        for _ in range(max(1, RACE_ROUNDS // 5)):
            done = keep_run(swapping.path("kept"))
            check(done.returncode == 2, "--keep, race: exit status %d, not 2: %s" % (done.returncode, done.stdout[-300:]))
    check(swapping.exchanges > 0, "--keep, race: the way was not swapped")
    check(os.listdir(victim) == [], "--keep: something landed in root's folder")


def main():
    why_not = planted_paths.why_not_nobody()
    if why_not:
        print("SKIPPED: " + why_not)
        return 77
    work = tempfile.mkdtemp()
    try:
        os.chmod(work, 0o755)
        fake = Fake(work)
        shared = os.path.join(work, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o1777)
        last_part_refusals(work, fake)

        ground = planted_paths.make_ground(work)
        planted_ways(ground, fake)
        race(ground, fake)
        other_scripts(ground, fake)
        kept_runs(work)
        script_paths(work, fake)
        stopped_medium(work)
    finally:
        planted_paths.remove(work)
    print("%d failures" % len(failures) if failures else "the scripts wrote only where root's own ways led")
    return 1 if failures else 0


sys.exit(main())
