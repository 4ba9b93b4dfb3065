#!/usr/bin/env python3
"""The digest scripts/test prints after a failing run: a real ctest run over a small project of
failing and passing tests, then the digest of its log names each failing test with the lines that
say why, leaves the passing ones out, and keeps one test's flood short. A test killed in the middle
of a googletest case is named with the signal (from ctest's own output) and the case.

    failure_digest_test.py SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1])
DIGEST = os.path.join(ROOT, "tests", "support", "failure_digest.py")

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(digest NONE)
enable_testing()
add_test(NAME a_gtest_case COMMAND sh -c "printf '%s' \\"$CASE\\"; exit 1")
set_tests_properties(a_gtest_case PROPERTIES ENVIRONMENT "CASE=$ENV{CASE}")
add_test(NAME a_pass COMMAND sh -c "echo Failure in words only; exit 0")
add_test(NAME a_flood COMMAND sh -c "i=0; while [ $i -lt 100 ]; do echo error $i; i=$((i+1)); done; exit 3")
add_test(NAME a_crash COMMAND sh -c "echo starting; kill -SEGV $$")
add_test(NAME a_killed_case COMMAND sh -c "printf '%s' \\"$KILLED\\"; kill -XFSZ $$")
set_tests_properties(a_killed_case PROPERTIES ENVIRONMENT "KILLED=$ENV{KILLED}")
"""

# googletest's words for a failed expectation, as a test case prints them.
CASE = """[ RUN      ] disks/driver_fixture.commits/loop_device
tests/disks/engine_test.cpp:397: Failure
Expected equality of these values:
  status
    Which is: 2
  0
the disk is held by another part of the system
[  FAILED  ] disks/driver_fixture.commits/loop_device (3509 ms)
"""


# A googletest program killed by a signal in its third case: a case skipped and one passed before.
KILLED = """[==========] Running 3 tests from 1 test suite.
[ RUN      ] Files.Skipped
[  SKIPPED ] Files.Skipped (0 ms)
[ RUN      ] Files.Passed
[       OK ] Files.Passed (1 ms)
[ RUN      ] Files.WritesTheLargeFile
writing 4 GiB
"""


def main():
    if shutil.which("ctest") is None or shutil.which("cmake") is None:
        print("SKIPPED: needs cmake and ctest")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT)
        build = os.path.join(work, "build")
        env = dict(os.environ, CASE=CASE, KILLED=KILLED)
        subprocess.run(["cmake", "-S", work, "-B", build], env=env, check=True, capture_output=True)
        ran = subprocess.run(["ctest"], cwd=build, env=env, capture_output=True, text=True)
        if ran.returncode == 0:
            failures.append("the small project's tests should fail")
        log = os.path.join(build, "Testing", "Temporary", "LastTest.log")
        out = subprocess.run([sys.executable, DIGEST, log], capture_output=True, text=True)
        text = out.stdout
        if out.returncode != 0:
            failures.append("the digest ended with %d: %s" % (out.returncode, out.stderr))
        output = os.path.join(work, "ctest-output.log")
        with open(output, "w") as f:
            f.write(ran.stdout)
        out = subprocess.run([sys.executable, DIGEST, log, output], capture_output=True, text=True)
        told = out.stdout
        if out.returncode != 0:
            failures.append("the digest with ctest's output ended with %d: %s" % (out.returncode, out.stderr))
        # Without ctest's output the digest knows the case, not the signal; with it, both.
        for digested, wanted in [
                (text, "== a_gtest_case"), (text, "tests/disks/engine_test.cpp:397: Failure"), (text, "    Which is: 2"),
                (text, "the disk is held by another part of the system"), (text, "== a_flood"), (text, "== a_crash"),
                (text, "starting"), (text, "lines more)"),
                (text, "ended while Files.WritesTheLargeFile was running"), (text, "writing 4 GiB"),
                (told, "killed by SIGXFSZ while Files.WritesTheLargeFile was running"), (told, "writing 4 GiB"),
                (told, "killed by SEGFAULT"), (told, "the disk is held by another part of the system")]:
            if wanted not in digested:
                failures.append("the digest%s lacks %r" % (" with ctest's output" * (digested is told), wanted))
        killed = told[told.find("== a_killed_case"):].split("\n== ")[0].splitlines()
        if len(killed) < 2 or not killed[1].strip().startswith("killed by SIGXFSZ"):
            failures.append("the signal is not said first: %r" % killed)
        if "a_pass" in text:
            failures.append("the digest names a test that passed")
        flood = text[text.find("== a_flood"):].split("\n== ")[0].splitlines()
        if len(flood) > 26:
            failures.append("one test's flood takes %d lines" % len(flood))
        # A run without failures prints nothing; a missing log is an error of its own.
        passed = subprocess.run([sys.executable, DIGEST, os.devnull], capture_output=True, text=True)
        if passed.returncode != 0 or passed.stdout:
            failures.append("a log without failures gave %r" % passed.stdout)
        missing = subprocess.run([sys.executable, DIGEST, os.path.join(work, "none.log")], capture_output=True,
                                 text=True)
        if missing.returncode == 0:
            failures.append("a missing log was taken")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        print(text)
        print(told)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
