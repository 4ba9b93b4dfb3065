#!/usr/bin/env python3
"""The long run of random keys and mouse: many seeded runs of the wiper on the memory display in the
three screen modes, over image disks of each run's own (tests/wiper/random_input.py, whose short
version is the test wiper_random_input), with what came of them and the rate of events.

    bench/random_input.py [--build DIR] [--runs N] [--events N] [--seed S] [--jobs N] [--keep DIR]

By default 750 runs of 1000 events, two at a time, on build/. For the address and undefined-
behaviour sanitizers, give a build configured with
-DCMAKE_CXX_FLAGS='-fsanitize=address,undefined -fno-omit-frame-pointer' (and the same C and linker
flags) as --build. A failing run prints its seed and mode and the end of the wiper's output; --keep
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
import random_input  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", default="750")
    parser.add_argument("--events", default="1000")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--jobs", default="2")
    parser.add_argument("--keep")
    args = parser.parse_args()
    argv = [args.build, "--runs", args.runs, "--events", args.events, "--seed", args.seed, "--jobs", args.jobs]
    if args.keep:
        argv += ["--keep", args.keep]
    started = time.monotonic()
    sys.argv = [sys.argv[0]] + argv
    status = random_input.main()
    seconds = time.monotonic() - started
    events = int(args.runs) * int(args.events)
    print("random input: %d events in %.0f s, %.0f events a second, %.1f s a run" %
          (events, seconds, events / seconds if seconds else 0, seconds / int(args.runs) if int(args.runs) else 0))
    return status


if __name__ == "__main__":
    sys.exit(main())
