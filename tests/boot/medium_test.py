#!/usr/bin/env python3
"""The bootable medium (scripts/boot-medium) booted from QEMU's CD drive for real use, on a machine
with neither a graphics card (-vga none) nor a disk: GRUB's menu boots the default entry; the init
says on the console that there is no framebuffer and no disk and what the user can do, starts no
wiper and offers its menu; the console's keyboard types there: a shell answers a command, `exit`
comes back to the menu, and its power-off choice ends the machine.

    medium_test.py IMAGE_DIR        (IMAGE_DIR/wiper-boot.iso, made by the medium's fixture)

Exit status 0 passed, 1 failed, 77 skipped (QEMU or the medium cannot be had; the reason is printed).
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qemu_machine import QEMU, BootFailure, Machine, _die_with_parent, _terminate  # noqa: E402


class MediumMachine(Machine):
    """A Machine that boots a CD image through its boot loader instead of a kernel given to QEMU."""

    def __init__(self, iso, work_dir, vga="none", boot_limit=420):
        self.work = work_dir
        self.serial = os.path.join(work_dir, "serial.log")
        self.monitor_path = os.path.join(work_dir, "monitor.sock")
        self.deadline = time.monotonic() + boot_limit
        command = [
            QEMU, "-nodefaults", "-machine", "pc,accel=tcg", "-m", "512", "-vga", vga, "-display", "none",
            "-no-reboot", "-serial", "file:" + self.serial,
            "-monitor", "unix:%s,server=on,wait=off" % self.monitor_path,
            "-drive", "file=%s,format=raw,media=cdrom,readonly=on" % iso, "-boot", "d",
        ]
        for stop in (signal.SIGTERM, signal.SIGINT):
            signal.signal(stop, _terminate)
        self.qemu_log = os.path.join(work_dir, "qemu.log")
        with open(self.qemu_log, "wb") as output:
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output,
                                            stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        self.read_at = 0
        self.monitor = None
        self.screens = 0

    def type_line(self, text):
        """Types a line of lower-case letters, digits, blanks and the few signs below, then Return."""
        names = {" ": "spc", "-": "minus", "_": "shift-minus", "/": "slash", ".": "dot", ">": "shift-dot",
                 "|": "shift-backslash", "$": "shift-4", "(": "shift-9", ")": "shift-0", "*": "shift-8",
                 "S": "shift-s"}
        self.keys(*[names.get(c, c) for c in text], "ret")


class Failed(Exception):
    pass


def check(condition, why):
    if not condition:
        raise Failed(why)


def boot_without_screen_or_disks(machine):
    # GRUB's menu, on the serial console too; Return boots its default entry without the wait.
    machine.wait_for("Disk wiper")
    machine.keys("ret")
    machine.wait_for("@@ real use")
    said = "\n".join(machine.wait_for("@@ menu"))
    for marker in ("@@ missing framebuffer", "@@ discs 0", "@@ missing disks"):
        check(marker in said, "the console did not show %r:\n%s" % (marker, said))
    check("@@ wiper start" not in said, "the wiper was started without a screen or a disk:\n" + said)
    for message in ("No graphics screen (framebuffer device /dev/fb0) was found", "No disk was found",
                    "a shell (type 'exit' to come back here)", "power off"):
        check(message in said, "the console did not say %r:\n%s" % (message, said))
    print("ok: the missing framebuffer and disks are said on the console, and the menu is offered")

    # The keyboard types on the console: a shell there answers (on the serial console, where the
    # test can read it) and `exit` comes back to the menu.
    machine.type_line("s")
    machine.wait_for("@@ shell")
    machine.type_line("echo answer-$((6*7)) >/dev/ttyS0")
    machine.wait_for("answer-42", limit=60)
    machine.type_line("exit")
    machine.wait_for("@@ shell end 0")
    machine.wait_for("@@ menu")
    print("ok: the console's keyboard types: a shell answers and exit comes back to the menu")

    machine.type_line("p")
    machine.wait_for("@@ power off")
    try:
        code = machine.process.wait(timeout=120)
    except subprocess.TimeoutExpired:
        machine.fail("the machine did not power off")
    check(code == 0, "QEMU ended with %d after the power-off choice" % code)
    print("ok: the menu's power off ends the machine")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    image = sys.argv[1]
    if not shutil.which(QEMU):
        print("SKIPPED: %s is not installed (scripts/setup installs qemu-system-x86)" % QEMU)
        return 77
    for reason in ("unavailable", "medium-unavailable"):
        path = os.path.join(image, reason)
        if os.path.exists(path):
            with open(path) as f:
                print("SKIPPED: the medium could not be made: " + f.read().strip())
            return 77
    iso = os.path.join(image, "wiper-boot.iso")
    if not os.path.exists(iso):
        print("FAILED: no medium %s" % iso)
        return 1
    work = tempfile.mkdtemp(prefix="boot-medium-")
    try:
        with MediumMachine(iso, work) as machine:
            boot_without_screen_or_disks(machine)
    except (Failed, BootFailure) as e:
        print("FAILED: %s" % e)
        print("(the test's files are kept in %s)" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
