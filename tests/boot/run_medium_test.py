#!/usr/bin/env python3
"""scripts/run --medium ISO without --check (the machine shown on VNC) gives QEMU the medium in its
CD drive to boot, and neither the boot image's kernel nor its initramfs. QEMU here is a stand-in
on PATH that notes its arguments, writes the serial line given to it (the medium's boot loader,
then the guest's system, or the boot loader only) and answers its monitor as QEMU does (VNC's
port, then the end of the machine when the monitor lets go); nothing is booted. With --accel kvm,
the boot loader's text alone is no sign that KVM runs the guest: the run ends with the reason.

    run_medium_test.py SOURCE_DIR BUILD_DIR
"""

import os
import subprocess
import sys
import tempfile

source, build = sys.argv[1:3]

STAND_IN = r'''#!/usr/bin/env python3
import os, socket, sys
with open(os.environ["RUN_TEST_ARGUMENTS"], "w") as f:
    f.write("\n".join(sys.argv[1:]))
serial = next(a[len("file:"):] for a in sys.argv if a.startswith("file:"))
with open(serial, "w") as f:
    f.write(os.environ["RUN_TEST_SERIAL"])
path = next(a.split(",")[0][len("unix:"):] for a in sys.argv if a.startswith("unix:"))
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen(1)
client, _ = server.accept()
client.sendall(b"QEMU monitor\r\n(qemu) ")
buffer = b""
while True:
    data = client.recv(4096)
    if not data:
        break  # the monitor let go: the machine ends
    buffer += data
    while b"\n" in buffer:
        line, buffer = buffer.split(b"\n", 1)
        answer = b"VNC server info:\r\n  Server: 127.0.0.1:5907\r\n" if line.strip() == b"info vnc" else b""
        client.sendall(answer + b"(qemu) ")
'''

# What the medium's boot loader writes on the serial line (its menu, then the entry it starts).
BOOT_LOADER = "\x1b[2;24HGNU GRUB  version 2.06\r\n  Disk wiper\r\n\x1b[H\x1b[J  Booting `Disk wiper'\r\n\r\n"
failures = []
with tempfile.TemporaryDirectory() as work:
    stand_in = os.path.join(work, "bin", "qemu-system-x86_64")
    os.makedirs(os.path.dirname(stand_in))
    with open(stand_in, "w") as f:
        f.write(STAND_IN)
    os.chmod(stand_in, 0o755)
    medium = os.path.join(work, "medium", "wiper-boot.iso")
    os.makedirs(os.path.dirname(medium))
    with open(medium, "wb") as f:
        f.write(b"not booted")
    noted = os.path.join(work, "arguments")

    def run(args, serial):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(PATH=os.path.dirname(stand_in) + os.pathsep + env["PATH"], RUN_TEST_ARGUMENTS=noted,
                   RUN_TEST_SERIAL=serial)
        if os.path.exists(noted):
            os.remove(noted)
        return subprocess.run([os.path.join(source, "scripts", "run"), "--build", build, "--vnc", "--medium", medium]
                              + args, env=env, capture_output=True, text=True, timeout=300)

    done = run([], BOOT_LOADER + "\r@@ real use\r\n")
    if not os.path.exists(noted):
        print("FAILED: QEMU was not started:\n" + done.stdout + done.stderr)
        sys.exit(1)
    with open(noted) as f:
        arguments = f.read().split("\n")
    drives = [arguments[i + 1] for i, a in enumerate(arguments[:-1]) if a == "-drive"]
    if not any(d.startswith("file=%s," % medium) and "media=cdrom" in d for d in drives):
        failures.append("the medium is not in the CD drive: %s" % drives)
    if "-kernel" in arguments or "-initrd" in arguments:
        failures.append("the boot image's kernel was given: %s" % arguments)
    if "127.0.0.1::5907" not in done.stdout:
        failures.append("the VNC port was not said:\n" + done.stdout + done.stderr)

    # The boot loader ran, the kernel never wrote: KVM did not run the guest.
    done = run(["--accel", "kvm"], BOOT_LOADER)
    said = done.stdout + done.stderr
    if done.returncode != 1 or "KVM did not run the machine (nothing of the guest's kernel" not in said:
        failures.append("--accel kvm with the boot loader's text only: exit status %d:\n%s" % (done.returncode, said))
    if "127.0.0.1::5907" in said or "Traceback" in said:
        failures.append("--accel kvm with the boot loader's text only: the machine was shown:\n" + said)
for failure in failures:
    print("FAILED: " + failure)
if not failures:
    print("ok: scripts/run --medium gives QEMU the medium to boot from its CD drive")
sys.exit(1 if failures else 0)
