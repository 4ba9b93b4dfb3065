"""What the scripted runs of an algorithm file share (two starts of the wiper on the memory display,
one that saves an algorithm and one that loads it): the start of the wiper in a private mount
namespace, where the wiper's drive mounts never reach the machine's, and the wizard's way to the
algorithm page on the 800 x 600 screen."""

import os
import signal
import subprocess

# Where things are on the 800 x 600 screen (the wizard is centred).
NEXT, CANCEL = (575, 504), (655, 504)
FINISH_CLOSE = (415, 451)
TARGET_TILE = (590, 205)
LEAVE = (153, 190)
ALGORITHM_BOX = (682, 177)
DEFINE, LOAD = (177, 286), (177, 304)
PATTERN_FIELD = (680, 204)
SAVE_IN_FILE = (153, 225)
NAME_FIELD = (660, 441)


def start_wiper(work, folder, root, script, name, env_more, timeout=120):
    """Runs folder's wiper over the device tree root with the input script, in a mount namespace of
    its own whose "/mnt" is a tmpfs (the namespace ends with the wiper, and every mount in it with
    the namespace). With WIPER_RUN_SHOTS set, a screenshot goes there at every idle line. None when
    the wiper ended well, else what went wrong."""
    path = os.path.join(work, name + ".input")
    shots = os.environ.get("WIPER_RUN_SHOTS")
    if shots:
        lines, n = [], 0
        for line in script.lines:
            if line == "idle":
                n += 1
                lines += ["idle", "screenshot %s/%s-%02d.png" % (shots, name, n)]
            else:
                lines.append(line)
        script.lines = lines
    script.write(path)
    env = dict(os.environ, WIPER_DISPLAY="memory:800x600x32", WIPER_INPUT=path, WIPER_SYSROOT=root, **env_more)
    inner = 'mount -t tmpfs -o size=4m,mode=755 tmpfs /mnt && exec "$0"'
    p = subprocess.Popen(["unshare", "--mount", "--propagation", "private", "sh", "-c", inner,
                          os.path.join(folder, "wiper")], cwd=folder, env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, start_new_session=True)
    try:
        output, _ = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        output, _ = p.communicate()
        return "%s: the wiper did not end; stopped. %s" % (name, output[-2000:])
    return None if p.returncode == 0 else "%s: exit status %d: %s" % (name, p.returncode, output[-2000:])


def to_algorithm(s, entry):
    """From the welcome page to the algorithm page's entry chosen, the partition at TARGET_TILE
    chosen and left as it is after the wipe, and Next."""
    s.idle().key("return").idle()
    s.click(*TARGET_TILE).idle()
    s.click(*NEXT).idle()
    s.click(*LEAVE).idle()
    s.click(*NEXT).idle()
    s.click(*ALGORITHM_BOX).idle()
    s.click(*entry).idle()
    return s.click(*NEXT).idle()
