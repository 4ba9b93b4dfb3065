#!/usr/bin/env python3
"""The long run of random keys and mouse: many seeded runs of the wiper on the memory display in the
three screen modes, over image disks of each run's own (tests/wiper/random_input.py, whose short
version is the test wiper_random_input), with what came of them, how many events reached a live
wiper (one that ends by itself is started again with the events still to come) and the rate of
events.

    bench/random_input.py [--build DIR] [--runs N] [--events N] [--seed S] [--jobs N] [--keep DIR]

By default 750 runs of 1000 events, two at a time, on build/. For the address and undefined-
behaviour sanitizers, give a build configured with -DWIPER_SANITIZE=address,undefined as --build
(build-sanitize/, which `scripts/test --sanitize` makes). A failing run prints its seed and mode and the end of the wiper's output; --keep
keeps its script and screenshots, and `tests/wiper/random_input.py BUILD --seed S --runs 1 --modes
MODE` plays it again.

A benchmark, never a test: the counts and the rate are printed, nothing is timed against a limit
but the harness's own watchdog for a hung run.
"""

import argparse
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "wiper"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import options  # noqa: E402
import random_input  # noqa: E402


def main():
    # The first paragraph whole: its first line alone stops in the middle of a sentence.
    parser = argparse.ArgumentParser(description=" ".join(__doc__.split("\n\n")[0].split()))
    parser.add_argument("--build", type=options.trusted_folder, default=os.path.join(ROOT, "build"),
                        help="the build folder whose wiper is run (default build/; build-sanitize/ for the sanitizers)")
    parser.add_argument("--runs", type=options.whole_number(*random_input.RUNS), default=750,
                        help="how many runs, each over image disks of its own (default 750)")
    parser.add_argument("--events", type=options.whole_number(*random_input.EVENTS), default=1000,
                        help="random keys, pointer moves and clicks played into each run (default 1000)")
    parser.add_argument("--seed", type=options.whole_number(*random_input.SEEDS), default=1,
                        help="the first run's seed; each later run takes the next (default 1)")
    parser.add_argument("--jobs", type=options.whole_number(*random_input.JOBS), default=2,
                        help="how many runs at a time (default 2)")
    parser.add_argument("--keep", metavar="DIR",
                        help="a folder where a failing run's script and screenshots are kept")
    args = options.parse(parser, sys.argv[1:])
    argv = [args.build] + ["--%s=%d" % (name, getattr(args, name)) for name in ("runs", "events", "seed", "jobs")]
    if args.keep:
        argv += ["--keep=" + args.keep]
    started = time.monotonic()
    sys.argv = [sys.argv[0]] + argv
    status = random_input.main()
    if status not in (0, 1):
        return status  # skipped, or the runs could not be made ready: no rate to speak of
    seconds = time.monotonic() - started
    events = args.runs * args.events
    print("random input: %d events in %.0f s, %.0f events a second, %.1f s a run" %
          (events, seconds, events / seconds if seconds else 0, seconds / args.runs))
    return status


if __name__ == "__main__":
    sys.exit(main())
