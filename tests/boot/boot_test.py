#!/usr/bin/env python3
"""The boot tests: the boot image (scripts/boot-image) under QEMU, one boot a test.

    boot_test.py graphics|disks IMAGE_DIR BUILD_DIR

graphics: every scene of tests/boot/guest/scenes on the real framebuffer equals the memory display's
screenshot of the same script; keys typed on the monitor arrive as key events in the US and German
layouts; a mouse move and click arrive as pointer events and the pointer is drawn; Ctrl+Alt+F2
releases the screen and Ctrl+Alt+F1 repaints it; after the program the console is in text mode and
its keyboard types again.
disks: `da-driver list` in the guest sees the virtio disks the test made, with their sizes.

Exit status 0 passed, 1 failed, 77 skipped (QEMU or the boot image cannot be had; the reason is
printed).
"""

import json
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from qemu_machine import (SCREEN, BootFailure, cannot_boot, in_scratch_folder, Machine, first_difference, pixel,  # noqa: E402
                          read_png, write_ppm)

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "guest", "scenes")
KEY_RETURN, KEY_F2 = 65293, 65471


class Failed(Exception):
    pass


def check(condition, why):
    if not condition:
        raise Failed(why)


def events(lines):
    out = []
    for line in lines:
        line = line.strip()
        if line.startswith("{"):
            try:
                out.append(json.loads(line))
            except ValueError:
                pass
    return out


def memory_screenshot(build, scene, work):
    """The memory display's screenshot of the scene's script."""
    shot = os.path.join(work, os.path.basename(scene) + ".png")
    with open(scene) as f:
        script = f.read() + "\nscreenshot\nclose\n"
    env = {k: v for k, v in os.environ.items() if k not in ("WIPER_INPUT", "WIPER_DISPLAY")}
    env["WIPER_DISPLAY"] = "memory:%dx%dx32" % SCREEN
    env["WIPER_SCREENSHOT"] = shot
    done = subprocess.run([os.path.join(build, "bin", "gr-driver"), "play", "-"], input=script.encode(),
                          env=env, capture_output=True, timeout=120)
    check(done.returncode == 0, "the memory display did not play %s: %s" % (scene, done.stderr.decode()))
    return read_png(shot)


def typed_texts(lines):
    """The texts of the key presses among the lines, Return left out."""
    return [e["text"] for e in events(lines) if e.get("code") == 256 and e.get("keysym") != KEY_RETURN and e["text"]]


def typed_again(machine, keys, answer):
    """Types the keys until the guest answers: a console that is still changing hands drops them."""
    for attempt in range(10):
        machine.keys(*keys)
        try:
            machine.wait_for(answer, limit=10)
            return
        except BootFailure:
            if attempt == 9:
                raise


def settled_screen(machine, good):
    """A screendump that `good` accepts, taken again while it is not: the kernel's framebuffer
    emulation copies what the program wrote to the video memory shortly after, not at once, and a
    guest on a busy machine takes its time (two minutes at most: a watchdog, not a measure of
    speed). The last screendump when none is accepted."""
    for attempt in range(240):
        screen = machine.screendump()
        if good(screen):
            break
        time.sleep(0.5)
    return screen


def same_screen(machine, work, name, expected):
    actual = settled_screen(machine, lambda screen: screen == expected)
    difference = first_difference(actual, expected)
    if difference:
        write_ppm(os.path.join(work, name + ".actual.ppm"), actual)
        write_ppm(os.path.join(work, name + ".expected.ppm"), expected)
        raise Failed("%s: the screen differs from the expected one (%s); both are in %s" % (name, difference, work))


# How often a mouse step is sent before its not being shown fails the run.
MOUSE_SENDS = 4


def graphics(machine, build, work):
    # Each scene is held on the screen until Return.
    for scene in sorted(os.listdir(SCENES)):
        name = scene[:-len(".play")]
        expected = memory_screenshot(build, os.path.join(SCENES, scene), work)
        machine.wait_for('{"mark":"%s"}' % name)
        same_screen(machine, work, name, expected)
        machine.keys("ret")
        machine.wait_for("@@ status %s 0" % name)
        print("ok: scene %s on the framebuffer equals the memory display's" % name)

    # The same keys in the US and the German layout.
    keys = ("y", "z", "shift-a", "minus", "bracket_left", "ret")
    machine.wait_for('{"mark":"keys-us"}')
    machine.keys(*keys)
    us = typed_texts(machine.wait_for('{"mark":"keys-de"}'))
    check(us == ["y", "z", "A", "-", "["], "US layout typed %r" % us)
    machine.keys(*keys)
    german = typed_texts(machine.wait_for('{"mark":"mouse"}'))
    check(german == ["z", "y", "A", "\u00df", "\u00fc"], "German layout typed %r" % german)
    print("ok: keys arrive in the US and German layouts")

    # A move and a click: motion, then the press and release where the pointer is, drawn there.
    # Each step is sent once the program has shown the one before, not all three at once: a busy
    # guest takes the emulated mouse's packets at its own pace. A step the program has not shown a
    # while after it was sent is sent again (a move twice moves the pointer further; a button's state
    # sent twice makes one press or release), said in the output, so that a packet the guest lost
    # on the way is named without failing the run; a step never shown fails it.
    seen = []
    for name, send, shown in (("the move", lambda: machine.mouse(40, 30), '{"code":1,"x":'),
                              ("the press", lambda: machine.mouse_button(True), '{"code":2,"x":'),
                              ("the release", lambda: machine.mouse_button(False), '{"code":4,"x":')):
        for attempt in range(1, MOUSE_SENDS + 1):
            send()
            last = attempt == MOUSE_SENDS
            lines = machine.wait_for(shown, limit=150 if last else 40, including=True, missing_fails=last)
            if lines is not None:
                seen += lines
                break
            print("note: %s was not shown 40 s after it was sent (send %d); sending it again" % (name, attempt))
    pointer = [e for e in events(seen + machine.wait_for('{"mark":"pointer"}')) if e.get("code") in (1, 2, 4)]
    check([e["code"] for e in pointer][-2:] == [2, 4], "no press and release: %r" % pointer)
    motions = [e for e in pointer if e["code"] == 1]
    check(motions, "no motion: %r" % pointer)
    x, y = motions[-1]["x"], motions[-1]["y"]
    check((x, y) != (SCREEN[0] // 2, SCREEN[1] // 2), "the pointer did not move: %r" % pointer)
    check(all((e["x"], e["y"]) == (x, y) for e in pointer[-2:]), "the click is not where the pointer is: %r" % pointer)
    # The arrow: a black edge at the hot spot, a white inside, over the green root.
    def arrow(screen):
        return (pixel(screen, x, y) == b"\0\0\0" and pixel(screen, x + 1, y + 5) == b"\xff\xff\xff" and
                pixel(screen, x + 10, y + 5) == bytes([0x30, 0x60, 0x30]))
    check(arrow(settled_screen(machine, arrow)), "no pointer drawn at %d,%d" % (x, y))
    print("ok: the mouse moves and clicks at %d,%d and the pointer is drawn there" % (x, y))
    machine.keys("ret")

    # Away to console 2 (whose input clears the framebuffer) and back: the screen is repainted.
    machine.wait_for('{"mark":"switch"}')
    before = settled_screen(machine, lambda screen: pixel(screen, 100, 100) == b"\xff\xff\xff")
    machine.keys("ctrl-alt-f2")
    machine.wait_for('"keysym":%d' % KEY_F2)
    typed_again(machine, ("x", "ret"), "@@ cleared")
    def black(screen):
        return screen[2].count(0) == len(screen[2])
    check(black(settled_screen(machine, black)), "the screen was not released to console 2")
    machine.keys("ctrl-alt-f1")
    machine.wait_for('{"mark":"back"}')
    same_screen(machine, work, "back", before)
    print("ok: Ctrl+Alt+F2 releases the screen, Ctrl+Alt+F1 repaints it")

    # No modifier is left pressed by the switch.
    machine.keys("a")
    presses = [e for e in events(machine.wait_for('{"mark":"exit"}')) if e.get("code") == 256]
    check(presses and presses[-1]["keysym"] == 97 and presses[-1]["state"] == 0,
          "after the switch 'a' arrived as %r" % presses)
    machine.wait_for("@@ status input 0")

    # After the program: the console is as before it, and its keyboard types lines again.
    machine.wait_for("@@ console after")
    typed_again(machine, ("o", "k", "ret"), "@@ typed ok")
    log = machine.log()
    before = log.split("@@ console before ", 1)[1].split("\n", 1)[0]
    after = log.split("@@ console after ", 1)[1].split("\n", 1)[0]
    check(json.loads(before)["mode"] == "text", "the console was not in text mode to begin with: " + before)
    check(after == before, "after the program the console is %s, before it was %s" % (after, before))
    print("ok: after the program the console is back in text mode (%s) and its keyboard types" % after)
    check(machine.finish() == 0, "the guest's run failed:\n" + machine.log())


def disks(machine, sizes):
    lines = machine.wait_for("@@ end")
    listed = [e for e in events(lines) if "path" in e]
    check([e["path"] for e in listed] == ["/dev/discs/disc%d/disc" % i for i in range(len(sizes))],
          "disks listed: %r" % listed)
    check([e["sectors"] for e in listed] == [s // 512 for s in sizes], "sizes listed: %r" % listed)
    check(machine.finish() == 0, "da-driver list failed in the guest:\n" + machine.log())
    print("ok: da-driver list sees the virtio disks with their sizes")


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("graphics", "disks"):
        print(__doc__, file=sys.stderr)
        return 2
    which, image, build = sys.argv[1:]
    unable = cannot_boot(image)
    if unable:
        print(unable[1])
        return unable[0]

    def run(work):
        if which == "graphics":
            with Machine(image, work, "graphics") as machine:
                graphics(machine, build, work)
        else:
            sizes = [64 << 20, 20 << 20]
            paths = []
            for i, size in enumerate(sizes):
                path = os.path.join(work, "disk%d.img" % i)
                with open(path, "wb") as f:
                    f.truncate(size)
                paths.append(path)
            with Machine(image, work, "disks", disks=paths) as machine:
                disks(machine, sizes)
    return in_scratch_folder("boot-%s-" % which, run, (Failed, BootFailure))


if __name__ == "__main__":
    sys.exit(main())
