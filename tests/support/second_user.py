"""Another local user made for a test (useradd) and removed at its end, as the C++ tests' one
(tests/support/second_user.h): she owns folders, files and links that root's scripts are pointed at.

    with SecondUser() as her:
        if her.why_not: skip(her.why_not)
        her.run("mkdir x", cwd)        # a shell command with her rights alone
"""

import os
import pwd
import shutil
import subprocess
import time


def run_user_tool(words):
    """useradd and userdel lock the user database, which a test beside this one may hold a moment:
    a "cannot lock" answer is tried again rather than taken as the machine's no."""
    for _ in range(200):
        done = subprocess.run(words, capture_output=True, text=True)
        if done.returncode == 0 or "lock" not in done.stderr:
            return done
        time.sleep(0.05)
    return done


class SecondUser:
    def __init__(self):
        self.name = None
        self.uid = self.gid = None
        self.why_not = None

    def __enter__(self):
        if os.geteuid() != 0:
            self.why_not = "needs root to make a second user"
            return self
        if not all(shutil.which(tool) for tool in ("useradd", "userdel", "setpriv")):
            self.why_not = "needs useradd, userdel and setpriv to act as a second user"
            return self
        name = "wtest%dp" % os.getpid()
        done = run_user_tool(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", "--user-group", name])
        if done.returncode != 0:
            self.why_not = "a second user cannot be made here: " + (done.stderr.strip() or "useradd failed")
            return self
        self.name = name
        entry = pwd.getpwnam(name)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        return self

    def __exit__(self, *exception):
        if self.name:
            run_user_tool(["userdel", self.name])
        return False

    def run(self, command, cwd):
        """Runs a shell command as her (her group, no other); raises when it fails."""
        subprocess.run(["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid, "--clear-groups", "--",
                        "sh", "-c", command], cwd=cwd, check=True)
