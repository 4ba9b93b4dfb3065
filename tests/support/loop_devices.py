"""Loop devices for the Python tests: detaching one returns only once the kernel has let go of its
file. Whoever else had the device open at that moment (udev's probes) keeps it bound after
`losetup -d`; until then the file may lack the last writes and cannot be unmounted."""
import os
import subprocess
import time

# Far beyond the second or two a probe keeps a device open, also on a busy machine.
RELEASE_LIMIT = 120


def backing_file(device):
    """What the loop device is bound to, as the kernel names it; None when it is free."""
    try:
        with open("/sys/block/%s/loop/backing_file" % os.path.basename(device)) as f:
            return f.read().rstrip("\n") or None
    except OSError:
        return None


def detach(device):
    """Detaches the device and waits until it has let go of its file. None when it did, else why not."""
    bound = backing_file(device)
    subprocess.run(["losetup", "-d", device], stderr=subprocess.DEVNULL)
    end = time.monotonic() + RELEASE_LIMIT
    while bound is not None and backing_file(device) == bound:
        if time.monotonic() > end:
            return "%s still held %s %d s after losetup -d" % (device, bound, RELEASE_LIMIT)
        time.sleep(0.01)
    return None
