#!/usr/bin/env python3
"""Peak memory of the memory display after many full-screen fills, at 4 bits (the 16-colour planar
screen, drawn through the emulated graphics controller) beside 32 bits, measured in one run.

    bench/display_memory.py [--build DIR] [--fills N]

Each depth runs `gr-driver play` on WIPER_DISPLAY=memory:1024x768xD with one window that N fill
lines draw into; the figure is the process's peak resident size. The two should be close: the
planar display keeps its four planes, not a record of what was written.

A benchmark, never a test: nothing here asserts a size.
"""

import argparse
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import options  # noqa: E402
import trusted_path  # noqa: E402


def peak_kib(driver, depth, fills):
    script = ["open", "window 1 0 0 1024 768", "show 1", "wait"]
    for i in range(fills):
        script.append("draw 1 setForeground #%02x%02x%02x" % (i % 256, (3 * i) % 256, (7 * i) % 256))
        script.append("draw 1 fillRegion 0,0,1024,768")
    script += ["wait", "close"]
    # In a scratch folder of its own, made where no link or folder another user controls leads:
    # the script is input that drives the program, which nobody else may swap.
    try:
        scratch = trusted_path.mkdtemp("display-memory-")
    except trusted_path.Untrusted as error:
        sys.exit("display_memory.py: no scratch folder can be made there: %s" % error)
    path = os.path.join(scratch, "fills.play")
    with open(path, "w") as f:
        f.write("\n".join(script) + "\n")
    try:
        env = dict(os.environ, WIPER_DISPLAY="memory:1024x768x%d" % depth)
        env.pop("WIPER_INPUT", None)
        proc = subprocess.Popen([driver, "play", path], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit("gr-driver play failed at depth %d: %s" % (depth, proc.stderr.read().decode()))
        return usage.ru_maxrss
    finally:
        shutil.rmtree(scratch)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", type=options.trusted_folder, default=os.path.join(ROOT, "build"),
                        help="the build folder whose gr-driver is measured (default build/)")
    parser.add_argument("--fills", type=options.whole_number(1, 1000000), default=400,
                        help="full-screen fills in each mode (default 400)")
    args = options.parse(parser, sys.argv[1:])
    driver = os.path.join(args.build, "bin", "gr-driver")
    if not os.access(driver, os.X_OK):
        sys.exit("no %s: build the tests first (scripts/setup)" % driver)
    planar = peak_kib(driver, 4, args.fills)
    direct = peak_kib(driver, 32, args.fills)
    print("%-38s %10s" % ("memory display, %d full-screen fills" % args.fills, "peak MiB"))
    print("%-38s %10.1f" % ("4 bits (planar)", planar / 1024))
    print("%-38s %10.1f" % ("32 bits", direct / 1024))
    print("%-38s %10.2f" % ("ratio 4 / 32 bits", planar / direct))


if __name__ == "__main__":
    main()
