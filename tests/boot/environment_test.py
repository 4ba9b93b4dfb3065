#!/usr/bin/env python3
"""The boot environment's checks (tests/boot/guest/environment.sh) on the host, against made-up
/sys, /dev and /proc trees: which block devices are whole disks, the /dev/discs tree made of them
without the boot medium's disk, the disks that say their medium is removable, the console's words
for the disks left out, a menu choice without the escape sequences of keys that type nothing,
whether a keyboard or a pointing device that reports positions is among the input devices, whether
a framebuffer is there and its size.

    environment_test.py [SHELL...]       (default: sh; the image runs them with busybox's ash,
                                          e.g. `environment_test.py busybox sh`)
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FUNCTIONS = os.path.join(HERE, "guest", "environment.sh")
SHELL = sys.argv[1:] or ["sh"]
failures = []


def run(script, *args):
    done = subprocess.run(SHELL + ["-c", '. "$0"; ' + script, FUNCTIONS] + list(args), capture_output=True,
                          text=True, timeout=60)
    return done.returncode, done.stdout


def check(condition, why):
    if not condition:
        failures.append(why)


def make_sys(root, devices):
    """SYS/block/NAME/size for each (name, sectors)."""
    for name, sectors in devices:
        os.makedirs(os.path.join(root, "block", name))
        with open(os.path.join(root, "block", name, "size"), "w") as f:
            f.write("%d\n" % sectors)


# Block devices as /sys/block lists them, and the whole disks among them in the order wanted.
DISK_CASES = [
    ("nothing", [], []),
    ("every kind, each in its place",
     [("vdb", 8), ("sda", 8), ("mmcblk0", 8), ("nvme0n1", 8), ("hda", 8), ("sdb", 8), ("vda", 8)],
     ["sda", "sdb", "vda", "vdb", "nvme0n1", "hda", "mmcblk0"]),
    ("CD-ROMs, loop, RAM, device mapper, md, zram and floppies are not disks",
     [("sr0", 8), ("loop0", 8), ("ram0", 8), ("dm-0", 8), ("md0", 8), ("zram0", 8), ("fd0", 8), ("sda", 8)],
     ["sda"]),
    ("an empty card reader or a disk of no size is left out", [("sdb", 0), ("sdc", 8), ("mmcblk1", 0)], ["sdc"]),
    ("the boot and RPMB areas of an eMMC are not disks",
     [("mmcblk0", 8), ("mmcblk0boot0", 8), ("mmcblk0boot1", 8), ("mmcblk0rpmb", 8)], ["mmcblk0"]),
    ("NVMe namespaces, not the hidden multipath paths",
     [("nvme0n1", 8), ("nvme0n2", 8), ("nvme0c0n1", 8), ("nvme1n1", 8)], ["nvme0n1", "nvme0n2", "nvme1n1"]),
    ("more than 26 SCSI disks", [("sdz", 8), ("sdaa", 8)], ["sdaa", "sdz"]),
]

for name, devices, expected in DISK_CASES:
    with tempfile.TemporaryDirectory() as work:
        sys_dir, dev = os.path.join(work, "sys"), os.path.join(work, "dev")
        make_sys(sys_dir, devices)
        os.makedirs(dev)
        status, out = run('whole_disks "$1"', sys_dir)
        check(status == 0 and out.split() == expected, "%s: whole disks %r, not %r" % (name, out.split(), expected))
        # A tree left from an earlier start, with a disk since gone, is made afresh.
        os.makedirs(os.path.join(dev, "discs", "disc7"))
        status, out = run('make_disc_tree "$1" "$2"', dev, sys_dir)
        check(out.strip() == str(len(expected)), "%s: make_disc_tree said %r" % (name, out))
        links = sorted(os.listdir(os.path.join(dev, "discs")))
        check(links == ["disc%d" % i for i in range(len(expected))], "%s: the tree holds %r" % (name, links))
        for i, disk in enumerate(expected):
            target = os.readlink(os.path.join(dev, "discs", "disc%d" % i, "disc"))
            check(target == os.path.join(dev, disk), "%s: disc%d links to %s" % (name, i, target))


def input_device(name, key_bitmap, handlers):
    return ("I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\nN: Name=\"%s\"\nH: Handlers=%s\n"
            "B: PROP=0\nB: EV=120013\nB: KEY=%s\n\n" % (name, handlers, key_bitmap))


KEYBOARD = input_device("AT Translated Set 2 keyboard",
                        "402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe", "sysrq kbd event0 leds")
POWER_BUTTON = input_device("Power Button", "10000000000000 0", "kbd event1")
SPEAKER = input_device("PC Speaker", "0", "kbd event2")
MOUSE = input_device("ImExPS/2 Generic Explorer Mouse", "1f0000 0 0 0 0", "mouse0 event3")
# A keypad with Return but no letters (bit 28 set, bit 30 not).
KEYPAD = input_device("Keypad", "10000000", "kbd event4")
# The short bitmap form a USB keyboard gives when its lowest word has no leading digits to drop.
USB_KEYBOARD = input_device("USB Keyboard", "1000000000007 ff9f207ac14057ff febeffdfffefffff fffffffffffffffe",
                            "sysrq kbd leds event5")

KEYBOARD_CASES = [
    ("a PS/2 keyboard", POWER_BUTTON + KEYBOARD + SPEAKER, True),
    ("a USB keyboard beside a mouse", MOUSE + USB_KEYBOARD, True),
    ("only a power button, a speaker and a mouse", POWER_BUTTON + SPEAKER + MOUSE, False),
    ("a keypad with Return but no letters", KEYPAD, False),
    ("no input device at all", "", False),
]

for name, devices, expected in KEYBOARD_CASES:
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "devices")
        with open(path, "w") as f:
            f.write(devices)
        status, _ = run('keyboard_present "$1"', path)
        check((status == 0) == expected, "%s: keyboard_present answered %d" % (name, status))
        status, _ = run('keyboard_present "$1"', os.path.join(work, "none"))
        check(status != 0, "a missing devices list counts as a keyboard")

for name, nodes, expected in [("fb0", ["fb0"], True), ("fb1 only", ["fb1"], True),
                              ("no framebuffer", ["tty0", "fbx"], False), ("empty /dev", [], False)]:
    with tempfile.TemporaryDirectory() as work:
        for node in nodes:
            open(os.path.join(work, node), "w").close()
        status, _ = run('framebuffer_present "$1"', work)
        check((status == 0) == expected, "%s: framebuffer_present answered %d" % (name, status))

# The boot medium's disk: a whole disk whose ISO 9660 primary descriptor has the stamp as its
# creation time. The same volume under another stamp (another build) and a disk of the same size
# without one are disks like any other.
STAMP = "2026121517225500"


def iso_head(stamp, magic=b"CD001"):
    descriptor = bytearray(2048)
    descriptor[0:7] = b"\x01" + magic + b"\x01"
    descriptor[40:72] = b"WIPER".ljust(32)
    descriptor[813:830] = stamp.encode() + b"\0"
    descriptor[830:847] = b"2000010100000000\0"  # the modification time is not the stamp
    return bytes(32768) + bytes(descriptor) + bytes(4096)


MEDIUM_CASES = [
    ("the stick holding the medium", {"sda": iso_head(STAMP), "vda": bytes(40960)}, STAMP, ["sda"], ["vda"]),
    ("the medium on the second of two disks", {"vda": bytes(40960), "sdb": iso_head(STAMP)}, STAMP, ["sdb"], ["vda"]),
    ("another build's medium is a disk like any other", {"sda": iso_head("2025010100000000"), "vda": bytes(40960)},
     STAMP, [], ["sda", "vda"]),
    ("a volume that is not ISO 9660", {"sda": iso_head(STAMP, b"CD002")}, STAMP, [], ["sda"]),
    ("no stamp on the command line", {"sda": iso_head(STAMP)}, "", [], ["sda"]),
    ("a stamp that is no number", {"sda": iso_head(STAMP)}, "*", [], ["sda"]),
    ("a disk too short to hold a descriptor", {"sda": bytes(512)}, STAMP, [], ["sda"]),
    ("the medium in the CD drive and a copy on a stick", {"sr0": iso_head(STAMP), "sda": iso_head(STAMP),
                                                          "vda": bytes(40960)}, STAMP, ["sda"], ["vda"]),
    ("two sticks with copies of the medium", {"sda": iso_head(STAMP), "sdb": iso_head(STAMP), "vda": bytes(40960)},
     STAMP, ["sda", "sdb"], ["vda"]),
]
# The CD drives holding the medium, where a case has one.
MEDIUM_DRIVES = {"the medium in the CD drive and a copy on a stick": ["sr0"]}

for name, disks, stamp, medium, offered in MEDIUM_CASES:
    with tempfile.TemporaryDirectory() as work:
        sys_dir, dev = os.path.join(work, "sys"), os.path.join(work, "dev")
        make_sys(sys_dir, [(disk, len(data) // 512) for disk, data in disks.items()])
        os.makedirs(dev)
        for disk, data in disks.items():
            with open(os.path.join(dev, disk), "wb") as f:
                f.write(data)
        status, out = run('medium_disks "$1" "$2" "$3"', dev, sys_dir, stamp)
        check(status == 0 and out.split() == medium, "%s: medium_disks said %r, not %r" % (name, out.split(), medium))
        drives = MEDIUM_DRIVES.get(name, [])
        status, out = run('medium_drives "$1" "$2"', dev, stamp)
        check(status == 0 and out.split() == drives, "%s: medium_drives said %r, not %r" % (name, out.split(), drives))
        status, out = run('make_disc_tree "$1" "$2" $3', dev, sys_dir, " ".join(medium))
        check(out.strip() == str(len(offered)), "%s: make_disc_tree said %r" % (name, out))
        links = sorted(os.listdir(os.path.join(dev, "discs")))
        targets = [os.path.basename(os.readlink(os.path.join(dev, "discs", link, "disc"))) for link in links]
        check(targets == offered, "%s: the tree offers %r, not %r" % (name, targets, offered))


# Disks that say their medium is removable (SYS/block/NAME/removable), which the wiper leaves out:
# named on the console. Only whole disks count.
REMOVABLE_CASES = [
    ("a USB stick beside a fixed disk", [("sda", 8, 0), ("sdb", 8, 1)], ["sdb"]),
    ("a card reader with its card and a stick", [("sdb", 8, 1), ("sdc", 8, 1), ("vda", 8, 0)], ["sdb", "sdc"]),
    ("an empty card reader is no disk at all", [("sdb", 0, 1)], []),
    ("no attribute, no word", [("sda", 8, None), ("nvme0n1", 8, 0)], []),
    ("a CD drive is no disk", [("sr0", 8, 1)], []),
]

for name, devices, expected in REMOVABLE_CASES:
    with tempfile.TemporaryDirectory() as work:
        make_sys(work, [(disk, sectors) for disk, sectors, _ in devices])
        for disk, _, removable in devices:
            if removable is not None:
                with open(os.path.join(work, "block", disk, "removable"), "w") as f:
                    f.write("%d\n" % removable)
        status, out = run('removable_disks "$1"', work)
        check(status == 0 and out.split() == expected, "%s: removable_disks said %r, not %r" % (name, out.split(), expected))

# The console's sentences: one disk in the singular, several in the plural, none no sentence.
SAY_CASES = [
    # The medium on one device alone: that is the one the machine was started from.
    ("medium_left_out '' sda", "The disk this environment was started from (sda) is left out: it is not offered for "
     "wiping."),
    # Copies of it: the disks hold it, and the machine was started from one of them (the kernel does
    # not tell which).
    ("medium_left_out '' sda sdb", "The disks sda sdb hold this environment's bootable medium and are left out: they "
     "are not offered for wiping. The machine was started from one of them."),
    ("medium_left_out sr0 sda", "The disk sda holds this environment's bootable medium and is left out: it is not "
     "offered for wiping. The machine was started from it or from the CD in sr0."),
    ("medium_left_out sr0 sda sdb", "The disks sda sdb hold this environment's bootable medium and are left out: "
     "they are not offered for wiping. The machine was started from one of them or from the CD in sr0."),
    ("medium_left_out sr0", ""),
    ("medium_left_out ''", ""),
    ("removable_left_out sdb", "The disk sdb says its medium is removable (a USB stick or a memory card reader): "
     "the wiper leaves it out and does not offer it for wiping."),
    ("removable_left_out sdb sdc", "The disks sdb sdc say their media are removable (USB sticks or memory card "
     "readers): the wiper leaves them out and does not offer them for wiping."),
    ("removable_left_out", ""),
]
for call, expected in SAY_CASES:
    status, out = run(call)
    check(status == 0 and out.strip() == expected, "%s said %r" % (call, out))

# What is typed at the menu: the escape sequences of the keys that type nothing (the arrows, Home,
# a function key) are no choice, and blanks around it do not count.
ESC = "\033"
CHOICE_CASES = [
    ("w", "w"),
    (" w ", "w"),
    (ESC + "[C", ""),
    (ESC + "[A" + ESC + "[B" + ESC + "[D", ""),
    (ESC + "[C" + "w", "w"),
    ("p" + ESC + "[D", "p"),
    (ESC + "OA", ""),
    (ESC + "[1~" + ESC + "[15~", ""),
    (ESC + "[1;5C", ""),
    (ESC, ""),
    ("x", "x"),
    ("", ""),
]
for typed, expected in CHOICE_CASES:
    status, out = run('menu_choice "$1"', typed)
    check(status == 0 and out == expected + "\n", "menu_choice %r said %r, not %r" % (typed, out, expected))


def pointer_device(name, handlers, key_bitmap, abs_bitmap=None):
    return ("I: Bus=0003 Vendor=0627 Product=0001 Version=0001\nN: Name=\"%s\"\nH: Handlers=%s\n"
            "B: PROP=0\nB: EV=1f\nB: KEY=%s\n%s\n" % (name, handlers, key_bitmap,
                                                    "B: ABS=%s\n" % abs_bitmap if abs_bitmap else ""))


TABLET = pointer_device("QEMU QEMU USB Tablet", "mouse1 event3", "70000 0 0 0 0", "3")
TOUCHPAD = pointer_device("SynPS/2 Synaptics TouchPad", "mouse0 event4", "e520 10000 0 0 0 0", "660800011000003")
TOUCHSCREEN = pointer_device("Touchscreen", "mouse2 event5", "400 0 0 0 0 0", "3")
JOYSTICK = pointer_device("Joystick", "js0 event6", "ffff 0 0 0 0 0", "3")

POINTER_CASES = [
    ("QEMU's usb-tablet beside the PS/2 mouse", MOUSE + TABLET, True),
    ("a tablet listed first", TABLET + KEYBOARD, True),
    ("a touch screen", TOUCHSCREEN, True),
    ("a PS/2 mouse alone", KEYBOARD + MOUSE, False),
    ("a touchpad moves relatively", TOUCHPAD + MOUSE, False),
    ("a joystick is no pointer", JOYSTICK, False),
    ("no input device at all", "", False),
]

for name, devices, expected in POINTER_CASES:
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "devices")
        with open(path, "w") as f:
            f.write(devices)
        status, _ = run('absolute_pointer "$1"', path)
        check((status == 0) == expected, "%s: absolute_pointer answered %d" % (name, status))

for name, size, expected in [("800x600", "800,600\n", "800 600"), ("1024x768", "1024,768", "1024 768"),
                             ("no framebuffer", None, ""), ("garbage", "x\n", "")]:
    with tempfile.TemporaryDirectory() as work:
        if size is not None:
            os.makedirs(os.path.join(work, "class", "graphics", "fb0"))
            with open(os.path.join(work, "class", "graphics", "fb0", "virtual_size"), "w") as f:
                f.write(size)
        status, out = run('screen_size "$1"', work)
        check(out.strip() == expected, "%s: screen_size said %r" % (name, out))

for failure in failures:
    print("FAILED: " + failure)
sys.exit(1 if failures else 0)
