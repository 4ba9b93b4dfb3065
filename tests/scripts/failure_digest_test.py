#!/usr/bin/env python3
"""The digest scripts/test prints after a failing run: a real ctest run over a small project of
failing and passing tests, then the digest of its log names each failing test with the lines that
say why, leaves the passing ones out, and keeps one test's flood short.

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


def main():
    if shutil.which("ctest") is None or shutil.which("cmake") is None:
        print("SKIPPED: needs cmake and ctest")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT)
        build = os.path.join(work, "build")
        env = dict(os.environ, CASE=CASE)
        subprocess.run(["cmake", "-S", work, "-B", build], env=env, check=True, capture_output=True)
        ran = subprocess.run(["ctest"], cwd=build, env=env, capture_output=True, text=True)
        if ran.returncode == 0:
            failures.append("the small project's tests should fail")
        log = os.path.join(build, "Testing", "Temporary", "LastTest.log")
        out = subprocess.run([sys.executable, DIGEST, log], capture_output=True, text=True)
        text = out.stdout
        if out.returncode != 0:
            failures.append("the digest ended with %d: %s" % (out.returncode, out.stderr))
        for wanted in ["== a_gtest_case", "tests/disks/engine_test.cpp:397: Failure", "    Which is: 2",
                       "the disk is held by another part of the system", "== a_flood", "== a_crash",
                       "starting", "lines more)"]:
            if wanted not in text:
                failures.append("the digest lacks %r" % wanted)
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
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
