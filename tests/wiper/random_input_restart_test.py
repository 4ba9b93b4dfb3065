#!/usr/bin/env python3
"""The random-input harness keeps its events going to a live wiper: a stand-in wiper that ends by
itself (status 0, as when the exit question is answered) after a number of input lines in each
start is started again with the events after the segment it ended in, every run comes to its end (or
ends by itself in its last segment), and the harness says how many events reached a live wiper and how many starts it took. The
stand-in notes each start's first input line, so the restarts are seen to go on from where the
last one ended, never from the beginning.

    random_input_restart_test.py
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
HARNESS = os.path.join(HERE, "random_input.py")
EVENTS = 400
LINES_A_LIFE = 300

# Plays its input script as the wiper would, as far as the harness can tell: a screenshot line
# writes the file named; after LINES lines of events it ends with status 0; after its last line
# it waits to be stopped. Each start appends the script's name to starts.log beside it.
STAND_IN = r'''#!/usr/bin/env python3
import os, sys, time
script = os.environ["WIPER_INPUT"]
with open(os.path.join(os.path.dirname(script), "starts.log"), "a") as log:
    log.write(os.path.basename(script) + "\n")
played = 0
for line in open(script):
    words = line.split()
    if words and words[0] == "screenshot":
        open(words[1], "wb").close()
    elif words and words[0] != "idle":
        played += 1
        if played >= %d:
            sys.exit(0)
while True:
    time.sleep(1)
''' % LINES_A_LIFE

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def main():
    if os.geteuid() == 0 and not (shutil.which("unshare") and shutil.which("setpriv")):
        print("SKIPPED: as root the harness runs the wiper confined, which needs unshare and setpriv")
        return 77
    work = tempfile.mkdtemp(prefix="random-restart-")
    try:
        os.chmod(work, 0o755)
        bin_dir = os.path.join(work, "build", "bin")
        os.makedirs(bin_dir)
        with open(os.path.join(bin_dir, "wiper"), "w") as f:
            f.write(STAND_IN)
        os.chmod(os.path.join(bin_dir, "wiper"), 0o755)
        open(os.path.join(bin_dir, "wiper.dat"), "w").close()
        os.chmod(os.path.join(bin_dir, "wiper.dat"), 0o644)
        keep = os.path.join(work, "kept")
        done = subprocess.run([sys.executable, HARNESS, os.path.join(work, "build"), "--runs", "2", "--events",
                               str(EVENTS), "--seed", "3", "--modes", "640x480x8", "--keep", keep, "--keep-all"],
                              capture_output=True, text=True, timeout=600, stdin=subprocess.DEVNULL)
        out = done.stdout + done.stderr
        check(done.returncode == 0, "harness exit status %d, not 0: %s" % (done.returncode, out[-1500:]))
        check(re.search(r"2 runs of %d events: (ended \d+|ok \d+|ended \d+, ok \d+)$" % EVENTS, out, re.M) is not None,
              "a run neither came to its end nor ended by itself: %s" % out[-1500:])
        said = re.search(r"(\d+) of (\d+) events reached a live wiper, which was started (\d+) times", out)
        check(said is not None, "the events that reached a live wiper are not said: %s" % out[-1500:])
        if said:
            reached, total, starts = map(int, said.groups())
            check(total == 2 * EVENTS, "%d events said, not %d" % (total, 2 * EVENTS))
            # Each start but the last loses the rest of the segment it ended in, no more.
            check(total // 2 < reached < total, "%d of %d events reached a live wiper" % (reached, total))
            check(starts > 2, "the wiper was started %d times for two runs that it ends early" % starts)
        for run in sorted(os.listdir(keep)) if os.path.isdir(keep) else []:
            starts = open(os.path.join(keep, run, "starts.log")).read().split()
            froms = [0] + [int(name.rsplit("-", 1)[1]) for name in starts[1:]]
            check(starts[0] == "input" and froms == sorted(set(froms)),
                  "%s: the starts did not go on from where the last one ended: %s" % (run, starts))
        check(os.path.isdir(keep) and len(os.listdir(keep)) == 2, "the runs were not kept: %s" % out[-500:])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failures" % len(failures) if failures else "the events went on reaching a live wiper")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
