#!/usr/bin/env python3
"""scripts/run's answers to what cannot be run, none of which needs a boot:

    run_test.py SOURCE_DIR refusals   a disk that is no image file (missing, a folder) is refused in
                                      every mode before anything is made, and a medium that is not
                                      there is an error naming it, with --check too (not a skip); a
                                      tool that fails on the scratch disks (sfdisk, mkfs.fat) is said
                                      in words, with status 1, and nothing is left behind; the
                                      start-up bench says such a failure under its own name
    run_test.py SOURCE_DIR qemu       a disk QEMU cannot open (a read-only image for a user who may
                                      not write it) ends the run with QEMU's own words and status 1;
                                      exit 77 where QEMU, setpriv or the user nobody is missing

The runs use a build folder of their own whose wiper only notes that it ran: nothing is ever built.
"""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1])
MODE = sys.argv[2]
RUN = os.path.join(ROOT, "scripts", "run")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def fake_build(work):
    """A build folder whose bin/wiper writes a mark beside itself and ends."""
    build = os.path.join(work, "build")
    os.makedirs(os.path.join(build, "bin"))
    wiper = os.path.join(build, "bin", "wiper")
    with open(wiper, "w") as f:
        f.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/../wiper-ran\"\n")
    os.chmod(wiper, 0o755)
    return build


def run(work, build, args, user=None, script=RUN, path=None):
    tmp = os.path.join(work, "tmp")
    os.makedirs(tmp, exist_ok=True)
    command = [sys.executable, script, "--build", build] + args
    if user:
        command = ["setpriv", "--reuid=" + user, "--regid=" + user_group(user), "--clear-groups"] + command
    env = dict(os.environ, TMPDIR=tmp)
    if path:
        env["PATH"] = path + os.pathsep + env["PATH"]
    done = subprocess.run(command, cwd=work, env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=300)
    return done.returncode, done.stdout + done.stderr, sorted(os.listdir(tmp))


def failing_tool(work, name):
    """A folder holding a program named name that says why it fails and ends with status 3."""
    folder = os.path.join(work, "failing-" + name)
    os.mkdir(folder)
    with open(os.path.join(folder, name), "w") as f:
        f.write("#!/bin/sh\necho \"%s: cannot do it\" >&2\nexit 3\n" % name)
    os.chmod(os.path.join(folder, name), 0o755)
    return folder


def tool_failures():
    """A tool that fails on the scratch disks: said in the script's own words (its name, the tool's,
    status 1), no traceback, the wiper never run, and neither the scratch folder nor a screenshot
    folder of the run's own left behind."""
    with tempfile.TemporaryDirectory() as work:
        build = fake_build(work)
        startup = os.path.join(ROOT, "bench", "startup_size.py")
        cases = [("sfdisk", RUN, ["--memory"], "scripts/run: sfdisk failed on the scratch disk"),
                 ("sfdisk", RUN, ["--out", os.path.join(work, "shots")], "scripts/run: sfdisk failed"),
                 ("mkfs.fat", RUN, ["--memory"], "scripts/run: mkfs.fat failed on the scratch disk"),
                 ("sfdisk", startup, ["--disks", "none", "--rounds", "1"], "startup_size.py: sfdisk failed")]
        for tool, script, args, text in cases:
            if tool != "sfdisk" and not shutil.which("sfdisk"):
                print("skipped: %s failing (no sfdisk to come before it)" % tool)
                continue
            status, output, tmp = run(work, build, args, script=script, path=failing_tool(work, tool))
            shutil.rmtree(os.path.join(work, "failing-" + tool))
            what = "%s %s with %s failing" % (os.path.basename(script), args, tool)
            check(status == 1, "%s: exit status %d, not 1: %s" % (what, status, output.strip()[-300:]))
            check(text in output and "cannot do it" in output, "%s: %r not said: %r" % (what, text, output[-300:]))
            check("Traceback" not in output, "%s: a traceback: %s" % (what, output[-500:]))
            check(script == RUN or "scripts/run" not in output, "%s: names scripts/run: %r" % (what, output[-300:]))
            check(not os.path.exists(os.path.join(build, "wiper-ran")), "%s: the wiper was run" % what)
            made = [n for n in os.listdir(os.path.join(build, "bin")) if n != "wiper"] + tmp
            check(not made, "%s: left %s" % (what, made))
            check(not os.path.exists(os.path.join(work, "shots")), "%s: left the screenshot folder" % what)
        # A temporary folder others may write: no scratch folder there, said by the bench itself.
        tmp = os.path.join(work, "tmp")
        os.chmod(tmp, 0o777)
        status, output, left = run(work, build, ["--disks", "none", "--rounds", "1"], script=startup)
        os.chmod(tmp, 0o755)
        check(status == 1 and "startup_size.py: no scratch folder can be made there" in output,
              "startup_size.py in a folder others may write: %d %r" % (status, output[-300:]))
        check("scripts/run" not in output and "Traceback" not in output,
              "startup_size.py in a folder others may write: %r" % output[-300:])
        check(not left, "startup_size.py in a folder others may write: left %s" % left)


def user_group(user):
    return str(pwd.getpwnam(user).pw_gid)


def refusals():
    with tempfile.TemporaryDirectory() as work:
        build = fake_build(work)
        folder = os.path.join(work, "a-folder")
        os.mkdir(folder)
        missing = os.path.join(work, "missing.img")
        empty = os.path.join(work, "empty.img")
        open(empty, "wb").close()
        cases = [
            (["--memory", "--disk", empty], empty + " holds less than one sector"),
            (["--memory", "--disk", missing], missing + " is not an image file"),
            (["--memory", "--disk", folder], folder + " is not an image file"),
            (["--out", os.path.join(work, "shots"), "--disk", missing], missing + " is not an image file"),
            (["--disk", missing], missing + " is not an image file"),
            (["--check", "--disk", folder], folder + " is not an image file"),
            (["--medium", "/typo.iso"], "there is no medium /typo.iso"),
            (["--check", "--medium", "/typo.iso"], "there is no medium /typo.iso"),
            # A folder named on the command line is there, or the run is refused (never the
            # demonstration instead, nor a skip).
            (["--image", missing], "there is no boot image folder " + missing),
            (["--check", "--image", missing], "there is no boot image folder " + missing),
            # An input script that cannot be read is refused before the wiper would wait on it.
            (["--input", missing], "cannot read the input script " + missing),
            (["--input", folder], "cannot read the input script %s (a folder)" % folder),
            (["--out", empty], empty + " is no folder for the screenshots"),
            # After `--`, the option's value is a path, however it starts.
            (["--memory", "--disk", "--", "-x.img"], "-x.img is not an image file"),
        ]
        for args, text in cases:
            status, output, tmp = run(work, build, args)
            check(status == 1, "%s: exit status %d, not 1: %s" % (args, status, output.strip()[-300:]))
            check(text in output, "%s: %r not said: %r" % (args, text, output[-300:]))
            check("Traceback" not in output, "%s: a traceback: %s" % (args, output[-500:]))
            check(not os.path.exists(os.path.join(build, "wiper-ran")), "%s: the wiper was run" % args)
            made = [n for n in os.listdir(os.path.join(build, "bin")) if n != "wiper"]
            made += [n for n in os.listdir(build) if n != "bin"] + tmp
            check(not made, "%s: left %s" % (args, made))
            check(not os.path.exists(os.path.join(work, "shots")), "%s: made the screenshot folder" % args)


def qemu_cannot_open_disk():
    qemu = "qemu-system-x86_64"
    for tool in (qemu, "setpriv"):
        if not shutil.which(tool):
            print("SKIPPED: %s is not installed" % tool)
            return 77
    user = None
    if os.geteuid() == 0:
        try:
            pwd.getpwnam("nobody")
        except KeyError:
            print("SKIPPED: there is no user nobody to run QEMU as")
            return 77
        user = "nobody"
    work = tempfile.mkdtemp()
    try:
        os.chmod(work, 0o755)
        build = fake_build(work)
        # A medium that boots nothing: QEMU would start with it and wait for ever; the disk ends it first.
        medium = os.path.join(work, "nothing.iso")
        open(medium, "wb").close()
        disk = os.path.join(work, "read-only.img")
        with open(disk, "wb") as f:
            f.truncate(1 << 20)
        os.chmod(disk, 0o444)
        tmp = os.path.join(work, "tmp")
        os.makedirs(tmp)
        os.chmod(tmp, 0o1777)
        status, output, left = run(work, build, ["--vnc", "--medium", medium, "--disk", disk], user)
        check(status == 1, "exit status %d, not 1: %s" % (status, output.strip()[-500:]))
        check("Traceback" not in output, "a traceback: %s" % output[-800:])
        check("Could not open '%s'" % disk in output and "Permission denied" in output,
              "QEMU's own words are not said: %r" % output[-500:])
        check(not left, "the scratch folder is left: %s" % left)
        check(not os.path.exists(os.path.join(build, "wiper-ran")), "the demonstration ran instead")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


status = (refusals() or tool_failures()) if MODE == "refusals" else qemu_cannot_open_disk()
if status == 77:
    sys.exit(77)
print("%d failures" % len(failures) if failures else "scripts/run answered as expected")
sys.exit(1 if failures else 0)
