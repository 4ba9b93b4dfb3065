"""One boot of the boot image under qemu-system-x86_64 (software emulation), driven through QEMU's
monitor: keys, mouse moves and clicks, screendumps, and the guest's serial console followed line by
line. The guest sees only the disk image files given to it; the QEMU process is ended by its pid
when the boot is left, whatever happened; every wait is bounded and fails with the console log.
"""

import ctypes
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import zlib

QEMU = "qemu-system-x86_64"
# Width and height of the screen the kernel command line chooses (32 bits a pixel).
SCREEN = (800, 600)


class BootFailure(Exception):
    pass


def kernel_command_line(run):
    """The guest kernel's command line for the run named (the init runs /runs/RUN.sh). no_timer_check:
    a loaded host runs the emulated machine so slowly that the kernel's check of the IO-APIC timer
    fails and it panics ("IO-APIC + timer doesn't work")."""
    return "console=ttyS0 video=%dx%d panic=-1 quiet no_timer_check wiper.run=%s" % (SCREEN + (run,))


def in_scratch_folder(prefix, body, failures=(BootFailure,)):
    """Calls body with a new folder for the test's files: 0 and the folder removed when it returns,
    1 with the failure printed and the folder kept when it raises one of `failures`."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        body(work)
    except failures as e:
        print("FAILED: %s" % e)
        print("(the test's files are kept in %s)" % work)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


def cannot_boot(image_dir):
    """None when the boot image in image_dir can be booted; otherwise the boot test's exit status
    (77, a skip: QEMU or the image's packages cannot be had; 1: no image was built) and the text
    that says why."""
    if not shutil.which(QEMU):
        return 77, "SKIPPED: %s is not installed (scripts/setup installs qemu-system-x86)" % QEMU
    reason = os.path.join(image_dir, "unavailable")
    if os.path.exists(reason):
        with open(reason) as f:
            return 77, "SKIPPED: the boot image could not be built: " + f.read().strip()
    if not os.path.exists(os.path.join(image_dir, "initramfs-test.img")):
        return 1, "FAILED: no boot image in %s" % image_dir
    return None


def _die_with_parent():
    # QEMU goes with the harness even when the harness is killed outright (a test time-out).
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _terminate(signal_number, frame):
    # A polite end (SIGTERM, SIGINT) leaves through the machine's close like any failure.
    raise BootFailure("the harness was stopped by signal %d" % signal_number)


class Machine:
    def __init__(self, image_dir, work_dir, run, disks=(), boot_limit=420, vga="std", tablet=False):
        """`tablet`: a usb-tablet under an xHCI controller beside the PS/2 mouse, moved to screen
        positions by `point` (QMP's absolute input events). Each disk can hold the guest's writes
        (`hold_writes`)."""
        self.work = work_dir
        self.serial = os.path.join(work_dir, "serial.log")
        self.monitor_path = os.path.join(work_dir, "monitor.sock")
        self.qmp_path = os.path.join(work_dir, "qmp.sock")
        self.deadline = time.monotonic() + boot_limit
        for disk in disks:
            # Only image files of the test's own, never a device of the host.
            real = os.path.realpath(disk)
            if not os.path.isfile(real) or not real.startswith(os.path.realpath(work_dir) + os.sep):
                raise BootFailure("not an image file of this test: %s" % disk)
        # QEMU's output line by line (stdbuf, coreutils): a held write is told there at once.
        command = [
            "stdbuf", "-oL", QEMU, "-nodefaults", "-machine", "pc,accel=tcg", "-m", "512", "-vga", vga,
            "-display", "none", "-no-reboot", "-device", "isa-debug-exit",
            "-serial", "file:" + self.serial,
            "-monitor", "unix:%s,server=on,wait=off" % self.monitor_path,
            "-qmp", "unix:%s,server=on,wait=off" % self.qmp_path,
        ] + self.boot_arguments(image_dir, run)
        if tablet:
            command += ["-device", "qemu-xhci,id=tablet-bus", "-device", "usb-tablet,bus=tablet-bus.0"]
        # Each disk through QEMU's blkdebug layer, which does nothing until asked to hold a write.
        for number, disk in enumerate(disks):
            command += ["-drive", "if=virtio,id=disk%d,format=raw,file.driver=blkdebug,file.image.filename=%s"
                        % (number, disk)]
        for stop in (signal.SIGTERM, signal.SIGINT):
            signal.signal(stop, _terminate)
        self.qemu_log = os.path.join(work_dir, "qemu.log")
        with open(self.qemu_log, "wb") as output:
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output,
                                            stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        self.read_at = 0
        self.monitor = None
        self.qmp = None
        self.screens = 0

    def boot_arguments(self, image_dir, run):
        """QEMU's arguments for what it boots: the image's kernel and initramfs, with the kernel
        command line of the run (a machine booting another medium changes only these)."""
        return ["-kernel", os.path.join(image_dir, "vmlinuz"), "-initrd", os.path.join(image_dir, "initramfs-test.img"),
                "-append", kernel_command_line(run)]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        for channel in (self.monitor, self.qmp):
            if channel:
                channel.close()
        self.monitor = self.qmp = None
        if self.process.poll() is None:
            os.kill(self.process.pid, 9)
        self.process.wait()

    # The serial console.
    def log(self):
        try:
            with open(self.serial, "rb") as f:
                return f.read().decode("utf-8", "replace").replace("\r", "")
        except FileNotFoundError:
            return ""

    def fail(self, why):
        with open(self.qemu_log, "rb") as f:
            output = f.read().decode("utf-8", "replace")
        raise BootFailure("%s\n--- console log ---\n%s\n--- qemu ---\n%s" % (why, self.log(), output))

    def wait_for(self, text, limit=150, including=False, missing_fails=True):
        """The lines after the last wait up to the one holding `text` (which is left out unless
        `including`); None when it does not come within `limit` and not `missing_fails`."""
        end = min(time.monotonic() + limit, self.deadline)
        while True:
            log = self.log()
            found = log.find(text, self.read_at)
            # The serial line comes in pieces on a busy machine: a line that holds the text but has
            # not ended yet is waited for whole, or the caller would get half of it (and the next
            # wait its other half).
            if found >= 0 and (not including or "\n" in log[found:] or self.process.poll() is not None):
                start = log.rfind("\n", 0, found) + 1
                after = log.find("\n", found) + 1 if "\n" in log[found:] else len(log)
                lines = log[self.read_at:after if including else start].splitlines()
                self.read_at = after
                return lines
            if self.process.poll() is not None:
                self.fail("QEMU ended before the console showed %r" % text)
            if time.monotonic() > end:
                if not missing_fails:
                    return None
                self.fail("the console did not show %r in time" % text)
            time.sleep(0.1)

    # The monitor.
    def command(self, line):
        if not self.monitor:
            self.monitor = self._connect(self.monitor_path)
            self._prompt()
        self.monitor.sendall((line + "\n").encode())
        return self._prompt()

    def _connect(self, path):
        while True:
            channel = socket.socket(socket.AF_UNIX)
            try:
                channel.connect(path)
                channel.settimeout(60)
                return channel
            except OSError:
                channel.close()
                if self.process.poll() is not None or time.monotonic() > self.deadline:
                    self.fail("no monitor at %s" % path)
                time.sleep(0.1)

    def _prompt(self):
        data = b""
        while not data.endswith(b"(qemu) "):
            chunk = self.monitor.recv(4096)
            if not chunk:
                self.fail("the monitor closed")
            data += chunk
        return data.decode("utf-8", "replace")

    # QMP, for what the human monitor cannot send: absolute pointer positions.
    def qmp_command(self, name, **arguments):
        if not self.qmp:
            self.qmp = self._connect(self.qmp_path)
            self.qmp_reader = self.qmp.makefile("rb")
            self._qmp_reply()  # the greeting
            self.qmp_command("qmp_capabilities")
        self.qmp.sendall(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        reply = self._qmp_reply()
        if "error" in reply:
            self.fail("QMP %s failed: %s" % (name, reply["error"]))
        return reply

    def _qmp_reply(self):
        while True:
            line = self.qmp_reader.readline()
            if not line:
                self.fail("QMP closed")
            message = json.loads(line)
            if "event" not in message:
                return message

    def point(self, x, y, screen=SCREEN):
        """The tablet to the screen pixel (x, y). QEMU's tablet spans 0..32767 over the screen; the
        value sent is the one QEMU's window and its VNC server give for the pixel (rounded down)."""
        def axis(name, pixel, size):
            return {"type": "abs", "data": {"axis": name, "value": pixel * 32767 // size}}
        self.qmp_command("input-send-event", events=[axis("x", x, screen[0]), axis("y", y, screen[1])])

    def tablet_click(self):
        for down in (True, False):
            self.qmp_command("input-send-event", events=[{"type": "btn", "data": {"down": down, "button": "left"}}])

    # Writes held: the guest's next write to a disk waits in QEMU (blkdebug's break point) until it
    # is released, so that a run can be acted on while it goes, however fast or slow the machine.
    def hold_writes(self, disk):
        """The next write the guest makes to disk number `disk` (0-based, in the order given) waits."""
        self._qemu_io(disk, "break write_aio held%d" % disk)

    def wait_until_held(self, disk, limit=150):
        """Returns once a write to the disk is held, as QEMU's output tells (its monitor's own wait
        would stop the guest with it)."""
        told = "blkdebug: Suspended request 'held%d'" % disk
        end = min(time.monotonic() + limit, self.deadline)
        while True:
            with open(self.qemu_log, "rb") as f:
                if told.encode() in f.read():
                    return
            if self.process.poll() is not None or time.monotonic() > end:
                self.fail("no write to disk %d was held" % disk)
            time.sleep(0.1)

    def release_writes(self, disk):
        self._qemu_io(disk, "resume held%d" % disk)

    def _qemu_io(self, disk, line):
        answer = self.command('qemu-io disk%d "%s"' % (disk, line))
        # The monitor echoes the line; anything said after it is a failure.
        said = answer.replace("\r", "").split("\n")[1:-1]
        if any(text.strip() for text in said):
            self.fail("QEMU's qemu-io %r on disk %d: %s" % (line, disk, " ".join(said)))

    def keys(self, *names):
        for name in names:
            self.command("sendkey " + name)

    def mouse(self, dx, dy):
        self.command("mouse_move %d %d" % (dx, dy))

    def click(self):
        self.command("mouse_button 1")
        self.command("mouse_button 0")

    def mouse_button(self, down):
        """The left button pressed or released (the monitor's mouse_button)."""
        self.command("mouse_button %d" % bool(down))

    def screendump(self, path=None):
        """The screen as (width, height, RGB bytes); kept in `path`, by default in a new file of
        the work folder."""
        if path is None:
            self.screens += 1
            path = os.path.join(self.work, "screen%d.ppm" % self.screens)
        self.command("screendump " + path)
        return read_ppm(path)

    def finish(self, limit=150):
        """The guest's exit status, as the init gave it to the isa-debug-exit port."""
        try:
            code = self.process.wait(timeout=max(1, min(limit, self.deadline - time.monotonic())))
        except subprocess.TimeoutExpired:
            self.fail("the guest did not power off in time")
        if code % 2 != 1:
            self.fail("QEMU ended with %d, not through the exit port" % code)
        return code // 2


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    if fields[0] != b"P6" or fields[3] != b"255":
        raise BootFailure("%s is not an 8-bit PPM" % path)
    width, height = int(fields[1]), int(fields[2])
    pixels = fields[4]
    return width, height, pixels[:width * height * 3]


def read_png(path):
    """An 8-bit RGB or RGBA PNG (not interlaced) as (width, height, RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise BootFailure("%s is not a PNG" % path)
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise BootFailure("%s: only 8-bit RGB(A) PNGs are read" % path)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rgb = bytearray()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if channels == 3:
            rgb += line
        else:
            for x in range(width):
                rgb += line[x * 4:x * 4 + 3]
    return width, height, bytes(rgb)


def write_ppm(path, image):
    width, height, rgb = image
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)


def first_difference(a, b):
    """None when the two images are equal, otherwise a text naming the first pixel that differs."""
    if a[:2] != b[:2]:
        return "sizes differ: %dx%d and %dx%d" % (a[0], a[1], b[0], b[1])
    if a[2] == b[2]:
        return None
    for i in range(0, len(a[2]), 3):
        if a[2][i:i + 3] != b[2][i:i + 3]:
            x, y = (i // 3) % a[0], (i // 3) // a[0]
            return "pixel %d,%d is %s, not %s" % (x, y, a[2][i:i + 3].hex(), b[2][i:i + 3].hex())
    return "the images differ"


def pixel(image, x, y):
    width, _, rgb = image
    i = (y * width + x) * 3
    return rgb[i:i + 3]
