#!/usr/bin/env python3
"""The wiper started beside a keyboard layout file it refuses (empty, random bytes, cut in half,
2 % of its bytes flipped), in a working folder of root's own so that the file is the one read: it
stops before any window with a sentence naming the file and why, rather than show a window no key
reaches.

    wiper_keyboard_test.py BUILD_DIR
"""

import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile

build = os.path.abspath(sys.argv[1])
with open(os.path.join(build, "resources", "keyboard.kbd"), "rb") as f:
    good = f.read()
rng = random.Random(95)


def flipped(data, share):
    out = bytearray(data)
    for at in rng.sample(range(len(out)), max(1, int(len(out) * share))):
        out[at] ^= 1 << rng.randrange(8)
    return bytes(out)


cases = [
    ("empty", b"", "are missing, empty or cannot be read"),
    ("random bytes", bytes(rng.randrange(256) for _ in range(len(good))), "are damaged ("),
    ("cut in half", good[:len(good) // 2], "are damaged ("),
    ("2 % of the bytes flipped", flipped(good, 0.02), "are damaged ("),
]
failures = []
work = tempfile.mkdtemp(prefix="wiper-keyboard-")
try:
    machine = os.path.join(work, "machine")
    os.makedirs(os.path.join(machine, "dev"))
    script = os.path.join(work, "input")
    with open(script, "w") as f:
        f.write("keys 1 129\n")
    env = {k: v for k, v in os.environ.items() if not k.startswith("WIPER_")}
    env.update(WIPER_SYSROOT=machine, WIPER_DISPLAY="memory:640x480x8", WIPER_INPUT=script,
               WIPER_SCREENSHOT=os.path.join(work, "shot.png"), HOME=work)
    for name, data, why in cases:
        folder = os.path.join(work, "cwd")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "keyboard.kbd"), "wb") as f:
            f.write(data)
        try:
            done = subprocess.run([os.path.join(build, "bin", "wiper")], cwd=folder, env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60,
                                  preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
        except subprocess.TimeoutExpired:
            # The script's Escape never arrived: a window no key reaches.
            failures.append("%s: still running after a minute, deaf to the keys" % name)
            continue
        said = done.stderr
        if done.returncode != 1:
            failures.append("%s: exit status %d, not 1" % (name, done.returncode))
        if "wiper: the keyboard layouts keyboard.kbd " + why not in said:
            failures.append("%s: the refusal is not said: %r" % (name, said[-400:]))
        if os.path.exists(os.path.join(work, "shot.png")):
            failures.append("%s: a window was shown" % name)
            os.unlink(os.path.join(work, "shot.png"))
finally:
    shutil.rmtree(work, ignore_errors=True)
for failure in failures:
    print("FAILED:", failure)
print("%d failures" % len(failures) if failures else "every refused layout file stopped the wiper with its reason")
sys.exit(1 if failures else 0)
