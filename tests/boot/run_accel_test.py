#!/usr/bin/env python3
"""scripts/run on a machine whose /dev/kvm opens but does not run the guest: with --accel auto it
says so in one line and runs the machine with software emulation; with --accel kvm it ends with
the reason; with --accel tcg it never tries KVM. No case needs a working KVM.

    run_accel_test.py SOURCE_DIR BUILD_DIR IMAGE_DIR cannot_start
        /dev/kvm a regular file (in a private mount namespace): QEMU cannot initialise KVM.
        --check boots to the wiper's first window after the fallback; --check --accel kvm fails.
    run_accel_test.py SOURCE_DIR BUILD_DIR IMAGE_DIR runs_nothing
        the same, and a stand-in for QEMU first on PATH starts every KVM machine with its processor
        stopped (-S, software emulation underneath): KVM "starts" and the guest never runs. The
        interactive run (--vnc) falls back and its guest writes on the serial line; --check --accel
        kvm fails with the words; --accel tcg starts software emulation at once.

Every QEMU start is noted by a stand-in on PATH (its accelerator), which then runs the real QEMU.
Exit 77 (with the reason) where this machine cannot make the namespace or has no QEMU or image.
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SOURCE, BUILD, IMAGE, MODE = sys.argv[1:5]
RUN = os.path.join(SOURCE, "scripts", "run")
QEMU = "qemu-system-x86_64"
FALLBACK = "KVM did not run the machine"
AGAIN = "starting it again with software emulation"
failures = []

# Notes the accelerator of every machine started; with RUN_ACCEL_PAUSE set, a KVM machine becomes
# one whose processor never runs (what a KVM that runs no guest shows: QEMU up, the guest silent).
STAND_IN = r'''#!/usr/bin/env python3
import os, sys
args = sys.argv[1:]
for i, a in enumerate(args):
    if a.startswith("pc,accel="):
        with open(os.environ["RUN_ACCEL_NOTES"], "a") as f:
            f.write(a[len("pc,accel="):] + "\n")
        if a.startswith("pc,accel=kvm") and os.environ.get("RUN_ACCEL_PAUSE"):
            args[i] = "pc,accel=tcg"
            args.append("-S")
real = os.environ["RUN_ACCEL_QEMU"]
os.execv(real, [real] + args)
'''

# /dev as it is, with a regular file at /dev/kvm: it opens for reading and writing, and KVM's first
# request to it fails. Only this namespace sees it. Where the host has a /dev/kvm of its own, the
# device is removed first: writing to it through the overlay would copy the device node up and leave
# it a device, and a host KVM that runs no guest would then answer for it.
NAMESPACE = ('mount -t overlay overlay -o "lowerdir=/dev,upperdir=$0/upper,workdir=$0/work" /dev '
             '&& rm -f /dev/kvm && : > /dev/kvm && exec "$@"')


def check_kvm_only(setup, reason):
    """--check --accel kvm where KVM does not run the machine: exit 1 with the reason, one KVM machine
    started and none after it, nothing left behind."""
    status, output = setup.run(["--check", "--accel", "kvm"])
    check(status == 1, "--check --accel kvm: exit status %d, not 1:\n%s" % (status, output[-2000:]))
    check(FALLBACK in output and reason in output and AGAIN not in output,
          "--check --accel kvm: the reason is not said (or it fell back):\n%s" % output[-2000:])
    accels = setup.started()
    check(accels == ["kvm"], "--check --accel kvm: machines started %s, not one with KVM" % accels)
    check(not setup.left(), "scratch files left: %s" % setup.left())


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, flush=True)


class Setup:
    def __init__(self, work, pause):
        self.work = work
        self.notes = os.path.join(work, "started")
        self.tmp = os.path.join(work, "tmp")
        self.layers = os.path.join(work, "dev")
        stand_in = os.path.join(work, "bin", QEMU)
        for folder in (os.path.dirname(stand_in), self.tmp, os.path.join(self.layers, "upper"),
                       os.path.join(self.layers, "work")):
            os.makedirs(folder)
        with open(stand_in, "w") as f:
            f.write(STAND_IN)
        os.chmod(stand_in, 0o755)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(PATH=os.path.dirname(stand_in) + os.pathsep + env["PATH"], TMPDIR=self.tmp,
                   RUN_ACCEL_NOTES=self.notes, RUN_ACCEL_QEMU=shutil.which(QEMU))
        if pause:
            env["RUN_ACCEL_PAUSE"] = "1"
        self.env = env

    def command(self, args):
        return (["unshare", "-m", "--propagation", "private", "sh", "-c", NAMESPACE, self.layers, sys.executable,
                 RUN, "--build", BUILD, "--image", IMAGE] + args)

    def started(self):
        """The accelerators of the machines started since the last call."""
        try:
            with open(self.notes) as f:
                accels = f.read().split()
            os.remove(self.notes)
            return accels
        except FileNotFoundError:
            return []

    def run(self, args):
        done = subprocess.run(self.command(args), env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=900)
        return done.returncode, done.stdout + done.stderr

    def left(self):
        return os.listdir(self.tmp)


def skip_reason():
    if not shutil.which(QEMU):
        return "%s is not installed" % QEMU
    if not shutil.which("unshare"):
        return "unshare (util-linux) is not installed"
    if os.geteuid() != 0:
        return "a private mount namespace over /dev needs root"
    if os.path.exists(os.path.join(IMAGE, "unavailable")) or not os.path.exists(os.path.join(IMAGE, "vmlinuz")):
        return "there is no boot image in %s" % IMAGE
    with tempfile.TemporaryDirectory() as work:
        setup = Setup(work, False)
        probe = subprocess.run(setup.command(["--help"]), env=setup.env, capture_output=True, text=True)
        if probe.returncode != 0:
            return "no /dev with a stand-in /dev/kvm can be made here: %s" % probe.stderr.strip()[-300:]
    return None


def said_once(output, text):
    return sum(text in line for line in output.splitlines()) == 1


def cannot_start(setup):
    status, output = setup.run(["--check", "--limit", "400"])
    check(status == 0, "--check: exit status %d, not 0:\n%s" % (status, output[-2000:]))
    check(said_once(output, FALLBACK) and said_once(output, AGAIN) and "initialize kvm" in output,
          "--check: the fallback is not said once with QEMU's reason:\n%s" % output[-2000:])
    check("first window is on the screen" in output, "--check: no first window:\n%s" % output[-2000:])
    accels = setup.started()
    check(accels == ["kvm", "tcg"], "--check: machines started %s, not KVM then software emulation" % accels)

    check_kvm_only(setup, "initialize kvm")


def interactive(setup, args, expected):
    """scripts/run --vnc ARGS until its guest writes on the serial line, then Ctrl+C: its output."""
    process = subprocess.Popen(setup.command(["--vnc"] + args), env=setup.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(process.stdout), daemon=True)
    reader.start()
    try:
        # The screen is served once the machine that stays has started; its guest then writes on the
        # serial line (its kernel's early console) as it runs.
        deadline = time.monotonic() + 300
        running = False
        while not running and time.monotonic() < deadline and process.poll() is None:
            if any("the machine's screen is on VNC" in line for line in list(lines)):
                running = any(os.path.getsize(p) > 0 for p in glob.glob(os.path.join(setup.tmp, "wiper-qemu-*", "serial.log")))
            time.sleep(0.5)
        check(running, "%s: the machine's guest did not run within 300 s:\n%s" % (args, "".join(lines)[-2000:]))
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGINT)
        try:
            process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        reader.join(timeout=10)
    output = "".join(lines)
    check(process.returncode == 0, "%s: exit status %d after Ctrl+C, not 0:\n%s" % (args, process.returncode, output[-2000:]))
    accels = setup.started()
    check(accels == expected, "%s: machines started %s, not %s" % (args, accels, expected))
    check(not setup.left(), "%s: scratch files left: %s" % (args, setup.left()))
    return output


def runs_nothing(setup):
    output = interactive(setup, [], ["kvm", "tcg"])
    check(said_once(output, FALLBACK) and said_once(output, AGAIN) and "nothing of the guest's kernel" in output,
          "the fallback is not said once with its reason:\n%s" % output[-2000:])

    output = interactive(setup, ["--accel", "tcg"], ["tcg"])
    check(FALLBACK not in output, "--accel tcg: a fallback is said:\n%s" % output[-2000:])

    check_kvm_only(setup, "nothing of the guest's kernel")


reason = skip_reason()
if reason:
    print("SKIPPED: " + reason)
    sys.exit(77)
with tempfile.TemporaryDirectory() as work:
    setup = Setup(work, MODE == "runs_nothing")
    (runs_nothing if MODE == "runs_nothing" else cannot_start)(setup)
print("%d failures" % len(failures) if failures else "ok: scripts/run falls back to software emulation where KVM runs nothing")
sys.exit(1 if failures else 0)
