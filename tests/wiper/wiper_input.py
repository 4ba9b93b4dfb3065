"""Writing WIPER_INPUT scripts for the wiper's end-to-end tests: keys by name, the mouse moved to a
point of the screen and clicked, idle and screenshot lines.

The mouse starts at the middle of the screen; a packet's movement counts double beyond 5 pixels,
so long moves go in doubled steps and the rest in single ones, and every move first goes to the
corner, so that a point is reached exactly whatever came before."""

# Medium-raw console codes.
KEYS = {"esc": 1, "tab": 15, "return": 28, "space": 57, "up": 103, "left": 105, "right": 106, "down": 108,
        "alt": 56, "shift": 42}


class Script:
    def __init__(self):
        self.lines = []

    def key(self, name):
        code = KEYS[name]
        self.lines += ["key %d" % code, "key %d" % (code | 0x80)]
        return self

    def idle(self):
        self.lines.append("idle")
        return self

    def sleep(self, ms):
        self.lines.append("sleep %d" % ms)
        return self

    def screenshot(self, path):
        self.lines += ["idle", "screenshot %s" % path]
        return self

    def _move(self, dx, dy):
        for axis, n in ((0, dx), (1, dy)):
            sign = 1 if n >= 0 else -1
            n = abs(n)
            while n:
                step = min(n // 2, 120) if n >= 12 else min(n, 5)
                moved = 2 * step if step > 5 else step
                packet = (sign * step, 0) if axis == 0 else (0, sign * step)
                self.lines.append("mouse %d %d 7" % packet)
                n -= moved

    def click(self, x, y):
        """A left click at the screen point (x, y)."""
        self._move(-2000, -2000)
        self._move(x, y)
        self.lines += ["mouse 0 0 3", "mouse 0 0 7"]
        return self

    def clicks(self, points, rounds, pause=250):
        """Clicks the points in turn, round after round, with a pause before each: for a window that
        comes when a run has got so far (an input script cannot wait for a window). Every point must
        be harmless wherever it lands before that window is there."""
        for _ in range(rounds):
            for point in points:
                self.sleep(pause)
                self.click(*point)
        return self

    def write(self, path):
        with open(path, "w") as f:
            f.write("\n".join(self.lines) + "\n")
