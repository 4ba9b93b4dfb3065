#!/usr/bin/env python3
"""The bootable medium (scripts/boot-medium) booted from QEMU's CD drive for real use; GRUB's menu
boots its default entry. Two boots, each checking what the other cannot:

bare: a machine with neither a graphics card (-vga none) nor a disk. The init says on the console
that there is no framebuffer and no disk and what the user can do, starts no wiper and offers its
menu; the console's keyboard types there: a shell answers a command, `exit` comes back to the menu,
and its power-off choice ends the machine.
wiper: a machine with a graphics card and one disk, booted from the medium written to a USB stick
that does not say it is removable (usb-storage under qemu-xhci), as many sticks and USB disks do,
beside a second stick that says it is. The init finds the medium's stick by its stamp and says
that it is left out, and says that the wiper leaves out the removable one; it starts the wiper by
itself on the screen (and nothing else). The machine's pointer is a usb-tablet: scaled by the init
to the screen the boot loader chose, it puts the wiper's pointer where it points, so a click on the
welcome page's Cancel asks whether to leave; Return says yes, which brings the console back with
the end said and the menu, where an arrow key is no choice; the wiper started again from there has
its pointer where the tablet was left, not at the centre; left again, the keyboard types lines at
the menu; the disk and both sticks are unchanged.
uefi: the bare machine with a graphics card, started by UEFI firmware (Debian's ovmf) instead of
the BIOS: GRUB boots the wiper's entry from the CD drive, the init finds the firmware's
framebuffer, says that there is no disk and offers its menu, whose power off ends the machine.

    medium_test.py bare|wiper|uefi IMAGE_DIR        (IMAGE_DIR/wiper-boot.iso, made by the medium's fixture)

Exit status 0 passed, 1 failed, 77 skipped (QEMU or the medium cannot be had; the reason is printed).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qemu_machine import QEMU, BootFailure, Machine, pixel  # noqa: E402


class MediumMachine(Machine):
    """A Machine that boots the medium through its boot loader instead of a kernel given to QEMU:
    from the CD drive, or from a USB stick (`stick`, an image file of the test's own) that the
    firmware boots first."""

    def __init__(self, iso, work_dir, vga="none", disks=(), boot_limit=420, stick=None, tablet=False,
                 removable=None, firmware=None):
        """`removable`: an image file for a second USB stick, one that says its medium is removable;
        `firmware`: a UEFI firmware file in place of QEMU's BIOS."""
        self.stick = stick
        self.removable = removable
        self.firmware = firmware
        super().__init__(iso, work_dir, None, disks=disks, boot_limit=boot_limit, vga=vga, tablet=tablet)

    def boot_arguments(self, iso, run):
        firmware = ["-bios", self.firmware] if self.firmware else []
        if self.stick:
            sticks = ["-device", "qemu-xhci,id=usb", "-drive", "if=none,id=stick,format=raw,file=%s" % self.stick,
                      "-device", "usb-storage,bus=usb.0,drive=stick,removable=off,bootindex=0"]
            if self.removable:
                sticks += ["-drive", "if=none,id=removable,format=raw,file=%s" % self.removable,
                           "-device", "usb-storage,bus=usb.0,drive=removable,removable=on"]
            return firmware + sticks
        return firmware + ["-drive", "file=%s,format=raw,media=cdrom,readonly=on" % iso, "-boot", "d"]

    def type_line(self, text):
        """Types a line of lower-case letters, digits, blanks and the few signs below, then Return."""
        names = {" ": "spc", "-": "minus", "_": "shift-minus", "/": "slash", ".": "dot", ">": "shift-dot",
                 "|": "shift-backslash", "$": "shift-4", "(": "shift-9", ")": "shift-0", "*": "shift-8",
                 "S": "shift-s"}
        self.keys(*[names.get(c, c) for c in text], "ret")


DISK_SIZE = 8 << 20
UEFI_FIRMWARE = "/usr/share/ovmf/OVMF.fd"
# The removable stick: bytes of its own, so that any write to it shows.
REMOVABLE_BYTES = bytes(range(256)) * (4 << 12)


class Failed(Exception):
    pass


def check(condition, why):
    if not condition:
        raise Failed(why)


def boot_default_entry(machine):
    # GRUB's menu, on the serial console too, boots its default entry after its short countdown (a
    # key typed for it could come late and reach the wiper instead).
    machine.wait_for("Disk wiper")
    machine.wait_for("@@ real use")


def shell_answers(machine):
    """The console's keyboard types: a shell there answers (on the serial console, where the test can
    read it) and `exit` comes back to the menu."""
    machine.type_line("s")
    machine.wait_for("@@ shell")
    machine.type_line("echo answer-$((6*7)) >/dev/ttyS0")
    machine.wait_for("answer-42", limit=60)
    machine.type_line("exit")
    machine.wait_for("@@ shell end 0")
    machine.wait_for("@@ menu")


def power_off(machine):
    machine.type_line("p")
    machine.wait_for("@@ power off")
    try:
        code = machine.process.wait(timeout=120)
    except subprocess.TimeoutExpired:
        machine.fail("the machine did not power off")
    check(code == 0, "QEMU ended with %d after the power-off choice" % code)


def bare(machine):
    boot_default_entry(machine)
    said = "\n".join(machine.wait_for("@@ menu"))
    for marker in ("@@ missing framebuffer", "@@ discs 0", "@@ missing disks"):
        check(marker in said, "the console did not show %r:\n%s" % (marker, said))
    check("@@ wiper start" not in said, "the wiper was started without a screen or a disk:\n" + said)
    for message in ("No graphics screen (framebuffer device /dev/fb0) was found", "No disk was found",
                    "a shell (type 'exit' to come back here)", "power off"):
        check(message in said, "the console did not say %r:\n%s" % (message, said))
    print("ok: the missing framebuffer and disks are said on the console, and the menu is offered")

    shell_answers(machine)
    print("ok: the console's keyboard types: a shell answers and exit comes back to the menu")
    power_off(machine)
    print("ok: the menu's power off ends the machine")


def uefi(machine):
    boot_default_entry(machine)
    said = "\n".join(machine.wait_for("@@ menu"))
    check("@@ missing framebuffer" not in said, "no framebuffer after UEFI's graphics:\n" + said)
    check("@@ discs 0" in said and "@@ missing disks" in said and "No disk was found" in said,
          "the missing disk was not said:\n" + said)
    print("ok: started by UEFI firmware, the medium's GRUB boots the environment on the firmware's framebuffer")
    power_off(machine)
    print("ok: the menu's power off ends the machine")


def settled(machine, good, tries=60):
    """A screendump that `good` accepts, taken again every second while it is not; None after that."""
    for _ in range(tries):
        screen = machine.screendump()
        if good(screen):
            return screen
        time.sleep(1)
    return None


def changed_and_still(machine, before):
    """The screen once it differs from `before` (what was sent was taken, however slow the guest)
    and two dumps a second apart are alike; None when it does not come."""
    if not settled(machine, lambda screen: screen != before, tries=120):
        return None
    previous = [None]

    def still(screen):
        alike, previous[0] = screen == previous[0], screen
        return alike
    return settled(machine, still)


def crop(screen, box):
    """The part (x0, y0, x1, y1), ends left out, of a screen, as a screen of its own."""
    width = screen[0]
    x0, y0, x1, y1 = box
    rows = [screen[2][(y * width + x0) * 3:(y * width + x1) * 3] for y in range(y0, y1)]
    return x1 - x0, y1 - y0, b"".join(rows)


def differing_box(a, b):
    """The smallest box (x0, y0, x1, y1) holding the pixels where two screens of one size differ."""
    width = a[0]
    box = None
    for y in range(a[1]):
        row = slice(y * width * 3, (y + 1) * width * 3)
        if a[2][row] == b[2][row]:
            continue
        xs = [x for x in range(width) if a[2][row][x * 3:x * 3 + 3] != b[2][row][x * 3:x * 3 + 3]]
        box = [xs[0], y, xs[-1], y] if box is None else [min(box[0], xs[0]), box[1], max(box[2], xs[-1]), y]
    return box


def wiper(machine, disk, stick, iso, removable):
    boot_default_entry(machine)
    said = "\n".join(machine.wait_for("@@ wiper start"))
    # The two sticks are sda and sdb in the order the USB bus found them.
    medium_stick = re.findall(r"^@@ medium (sd[ab])$", said, re.M)
    removable_stick = re.findall(r"^@@ removable (sd[ab])$", said, re.M)
    check(len(medium_stick) == 1 and "(%s) is left out: it is not offered for wiping" % medium_stick[0] in said,
          "the stick holding the medium was not found and said to be left out:\n" + said)
    check(len(removable_stick) == 1 and removable_stick != medium_stick and
          "The disk %s says its medium is removable" % removable_stick[0] in said,
          "the removable stick was not said to be left out by the wiper:\n" + said)
    check("@@ discs 2" in said and "@@ missing" not in said, "the start was not plain:\n" + said)
    print("ok: the stick holding the medium is left out and the removable one named (said on the console)")
    # The wizard is on the screen once its root window's blue fills the corner: the keyboard is
    # read from then on.
    def painted(screen):
        return screen[0] >= 640 and pixel(screen, 2, 2) == b"\x3a\x6e\xa5"
    shown = settled(machine, painted, tries=120)
    check(shown, "the wiper's window did not come on the screen")
    print("ok: the init starts the wiper on the screen (%dx%d) with the disk linked" % shown[:2])

    # Cancel (where the wizard, centred, has it) asks whether to leave the wiper; Return answers
    # with its default, yes.
    width, height = shown[:2]
    cancel = (655 + (width - 800) // 2, 504 + (height - 600) // 2)

    def leave(screen):
        machine.point(*cancel, screen=(width, height))
        # The screen once the pointer has come there and nothing moves (two dumps alike).
        pointed = changed_and_still(machine, screen)
        check(pointed, "the screen did not settle with the pointer on Cancel")
        machine.tablet_click()
        check(settled(machine, lambda screen: screen != pointed), "a click on Cancel brought no question")
        machine.keys("ret")
        said = "\n".join(machine.wait_for("@@ menu"))
        check("@@ wiper end 0" in said and "The wiper has ended." in said,
              "the end of the wiper was not said:\n" + said)
        return pointed
    pointed = leave(shown)
    print("ok: leaving the wiper brings the console back with the end said and the menu")

    # An arrow key's escape sequence is no choice: the menu says nothing of it and asks again.
    machine.keys("right", "ret")
    said = "\n".join(machine.wait_for("@@ menu"))
    check("There is no choice" not in said, "an arrow key was taken for a choice:\n" + said)
    # The user's pointer moved on while the menu was up; the wiper started again has its pointer
    # there: the tip of its arrow on that pixel of the desktop, and nothing of it at the centre.
    x, y = 25, 30
    machine.point(x, y, screen=(width, height))
    machine.type_line("w")
    machine.wait_for("@@ wiper start")
    centre = (width // 2, height // 2, width // 2 + 24, height // 2 + 32)

    def pointer_there(screen):
        return (screen[:2] == shown[:2] and pixel(screen, x, y) == b"\0\0\0" and
                pixel(screen, x - 1, y) == pixel(shown, x - 1, y) and pixel(screen, x, y - 1) == pixel(shown, x, y - 1)
                and differing_box(crop(screen, centre), crop(pointed, centre)) is None)
    check(pixel(shown, x, y) != b"\0\0\0", "the desktop at %d,%d is black" % (x, y))
    again = settled(machine, pointer_there, tries=120)
    if not again:
        machine.fail("the wiper started again with its pointer elsewhere than where the tablet was left (%d,%d)"
                     % (x, y))
    print("ok: started again from the menu, the wiper's pointer is where the tablet was left, not at the centre")
    leave(again)
    shell_answers(machine)
    print("ok: after the wiper the console's keyboard types lines again")
    power_off(machine)
    with open(disk, "rb") as f:
        check(f.read().count(0) == DISK_SIZE, "the disk was written to")
    check(subprocess.run(["cmp", "-s", iso, stick]).returncode == 0, "the stick was written to")
    with open(removable, "rb") as f:
        check(f.read() == REMOVABLE_BYTES, "the removable stick was written to")
    print("ok: the disk and both sticks are unchanged")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("bare", "wiper", "uefi"):
        print(__doc__, file=sys.stderr)
        return 2
    which, image = sys.argv[1:]
    if not shutil.which(QEMU):
        print("SKIPPED: %s is not installed (scripts/setup installs qemu-system-x86)" % QEMU)
        return 77
    for reason in ("unavailable", "medium-unavailable"):
        path = os.path.join(image, reason)
        if os.path.exists(path):
            with open(path) as f:
                print("SKIPPED: the medium could not be made: " + f.read().strip())
            return 77
    if which == "uefi" and not os.path.exists(UEFI_FIRMWARE):
        print("SKIPPED: no UEFI firmware %s (Debian's ovmf, which scripts/setup installs)" % UEFI_FIRMWARE)
        return 77
    iso = os.path.join(image, "wiper-boot.iso")
    if not os.path.exists(iso):
        print("FAILED: no medium %s" % iso)
        return 1
    work = tempfile.mkdtemp(prefix="boot-medium-%s-" % which)
    try:
        if which == "bare":
            with MediumMachine(iso, work) as machine:
                bare(machine)
        elif which == "uefi":
            with MediumMachine(iso, work, vga="std", firmware=UEFI_FIRMWARE) as machine:
                uefi(machine)
        else:
            disk, stick = os.path.join(work, "disk.img"), os.path.join(work, "stick.img")
            removable = os.path.join(work, "removable.img")
            with open(disk, "wb") as f:
                f.truncate(DISK_SIZE)
            with open(removable, "wb") as f:
                f.write(REMOVABLE_BYTES)
            shutil.copyfile(iso, stick)
            with MediumMachine(iso, work, vga="std", disks=[disk], stick=stick, tablet=True,
                               removable=removable) as machine:
                wiper(machine, disk, stick, iso, removable)
    except (Failed, BootFailure) as e:
        print("FAILED: %s" % e)
        print("(the test's files are kept in %s)" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
