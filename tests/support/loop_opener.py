#!/usr/bin/env python3
"""Opens loop devices again and again, each for a second or two, as udev's probes do on a desktop.

A test that detaches its loop device while such an open is in flight finds the kernel still holding
the backing file for a moment after `losetup -d` returned; tests run beside this program show
whether they wait for that release before they unmount, remove or compare the file.

  loop_opener.py [--under DIR] [--for SECONDS]          runs in the foreground until ended
  loop_opener.py --start PIDFILE [--under DIR] [--for SECONDS]
                                                       runs in the background, its id in PIDFILE
  loop_opener.py --stop PIDFILE                        ends the one started so and waits for it

--under DIR opens only loop devices whose backing file lies under DIR, so that loop devices of
other programs on the machine are left alone. --for ends the program after so many seconds (a
guard against an opener left behind when nobody stops it).
"""
import argparse
import errno
import glob
import os
import random
import signal
import sys
import time

HOLD = (1.0, 2.0)  # seconds each open lasts
PAUSE = (0.0, 0.3)  # seconds between one open of a device and the next
SCAN = 0.02  # seconds between two looks at the devices


def backing_file(name):
    """The file the loop device is bound to as the kernel names it, or None when it is free."""
    try:
        with open("/sys/block/%s/loop/backing_file" % name) as f:
            path = f.read().rstrip("\n")
    except OSError:
        return None
    if path.endswith(" (deleted)"):
        path = path[: -len(" (deleted)")]
    return path or None


def wanted(name, under):
    path = backing_file(name)
    if path is None:
        return False
    return under is None or path.startswith(under + "/")


def run(under, lifetime):
    random.seed()
    end = time.monotonic() + lifetime if lifetime else None
    held = {}  # name -> (descriptor, time to close)
    next_open = {}  # name -> earliest time of the next open
    while end is None or time.monotonic() < end:
        now = time.monotonic()
        for name, (fd, until) in list(held.items()):
            if now >= until:
                os.close(fd)
                del held[name]
                next_open[name] = now + random.uniform(*PAUSE)
        for entry in glob.glob("/sys/block/loop[0-9]*"):
            name = os.path.basename(entry)
            if name in held or now < next_open.get(name, 0) or not wanted(name, under):
                continue
            try:
                fd = os.open("/dev/" + name, os.O_RDONLY | os.O_CLOEXEC | os.O_NONBLOCK)
            except OSError as e:
                if e.errno not in (errno.ENOENT, errno.ENXIO, errno.EBUSY, errno.EACCES):
                    raise
                continue
            # The device may have been detached and bound to someone else's file between the look
            # and the open: let go at once then.
            if not wanted(name, under):
                os.close(fd)
                continue
            held[name] = (fd, now + random.uniform(*HOLD))
        time.sleep(SCAN)


def start(pidfile, under, lifetime):
    pid = os.fork()
    if pid:
        with open(pidfile + ".new", "w") as f:
            f.write("%d\n" % pid)
        os.rename(pidfile + ".new", pidfile)
        return 0
    # The child leaves the caller's session and output, so that whoever started it (ctest) does not
    # wait for it.
    os.setsid()
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(null, fd)
    try:
        run(under, lifetime)
    finally:
        os._exit(0)


def stop(pidfile):
    try:
        with open(pidfile) as f:
            pid = int(f.read())
    except (OSError, ValueError) as e:
        print("loop_opener: no opener to stop: %s" % e, file=sys.stderr)
        return 1
    os.unlink(pidfile)
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        print("loop_opener: the opener %d had ended already" % pid, file=sys.stderr)
        return 1
    # Not our child (it left with setsid): wait for its process to go, with a generous limit.
    for _ in range(3000):
        if not os.path.exists("/proc/%d" % pid):
            return 0
        time.sleep(0.01)
    print("loop_opener: the opener %d did not end" % pid, file=sys.stderr)
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--under", metavar="DIR", help="only loop devices whose backing file lies under DIR")
    parser.add_argument("--for", dest="lifetime", metavar="SECONDS", type=float, default=0,
                        help="end after so many seconds")
    action = parser.add_mutually_exclusive_group()
    action.add_argument("--start", metavar="PIDFILE", help="run in the background, its id in PIDFILE")
    action.add_argument("--stop", metavar="PIDFILE", help="end the opener started with --start PIDFILE")
    args = parser.parse_args()
    if args.stop:
        return stop(args.stop)
    under = None
    if args.under:
        os.makedirs(args.under, exist_ok=True)
        under = os.path.realpath(args.under)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if args.start:
        return start(args.start, under, args.lifetime)
    try:
        run(under, args.lifetime)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
