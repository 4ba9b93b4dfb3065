#!/usr/bin/env python3
"""The wiper on a machine without a framebuffer (a machine of the test's own through WIPER_SYSROOT,
neither WIPER_DISPLAY nor WIPER_INPUT set, so nothing of the real console is touched): it ends
through the toolkit's fatal error, after saying which framebuffer nodes it tried with the system's
error for each, once, and the toolkit's line on the video mode; it writes nothing.

    wiper_no_display_test.py BUILD_DIR
"""

import os
import resource
import shutil
import subprocess
import sys
import tempfile

build = os.path.abspath(sys.argv[1])
work = tempfile.mkdtemp(prefix="wiper-no-display-")
try:
    machine = os.path.join(work, "machine")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(machine, "dev"))
    os.makedirs(home)
    env = {k: v for k, v in os.environ.items() if not k.startswith("WIPER_")}
    env.update(WIPER_SYSROOT=machine, HOME=home)
    # The fatal error aborts: no core file is wanted among what the run leaves.
    done = subprocess.run([os.path.join(build, "bin", "wiper")], cwd=home, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=60,
                          preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
    said = done.stderr
    failures = []
    if done.returncode in (0, None) or done.returncode < 0 and done.returncode != -6:
        failures.append("exit status %d, neither an error status nor the fatal error's abort" % done.returncode)
    tried = "(%s/dev/fb0: No such file or directory, %s/dev/fb/0: No such file or directory, " \
            "%s/devfs/fb/0: No such file or directory)" % (machine, machine, machine)
    if said.count(tried) != 1:
        failures.append("the nodes tried are not named once with their errors")
    if "unable to set video mode" not in said:
        failures.append("no line on the video mode")
    left = [name for _, _, names in os.walk(work) for name in names]
    if left:
        failures.append("files were written: %s" % left)
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        print("--- what the wiper said ---\n" + said)
    sys.exit(1 if failures else 0)
finally:
    shutil.rmtree(work, ignore_errors=True)
