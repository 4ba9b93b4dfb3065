#!/usr/bin/env python3
"""Prints, for each test that failed in ctest's last run, the lines of its output that say why.

  failure_digest.py LAST_TEST_LOG

ctest's --output-on-failure prints a failing test's whole output where the test ended, which on a
long parallel run lies far above the summary; a log read from its end (a CI page) then shows only
the failing test's name. This digest goes after the summary: per failing test its name, then the
lines of googletest's failure reports (the file and line, the message, what was expected and what
came) and any other line that reports an error, each cut to a readable width, with a limit per test
so that one test's flood cannot hide the others.
"""
import re
import sys

WIDTH = 300  # characters of a line kept
PER_TEST = 16  # lines kept of one test's output
TESTS = 8  # failing tests digested
BLOCK = 10  # lines kept of one googletest failure report

# The lines that say why: googletest's failure reports and the lines around them, the script
# tests' own complaints, and anything that looks like a crash.
TELLING = re.compile(
    r"Failure|Expected|Which is|Value of|Actual|  Of:|To be equal|error|Error|FAIL|Traceback|"
    r"Assertion|still held|Sanitizer|runtime error|Segmentation|Aborted|timed out|Timeout|SKIPPED"
)

# googletest's closing list: "[  FAILED  ] 2 tests, listed below:", the names again, " 2 FAILED TESTS".
SUMMARY = re.compile(r"^\[  FAILED  \] (\d+ tests?, listed below:|[^ ]+(  # .*)?$)|^ *\d+ FAILED TESTS?$")


def sections(log):
    """(name, output lines) for each test of the log that failed."""
    name, lines, inside = None, [], False
    for line in log:
        line = line.rstrip("\n")
        started = re.match(r"^\d+/\d+ Test: (.*)$", line)
        if started:
            name, lines, inside = started.group(1), [], False
        elif line == "Output:":
            inside = True
        elif line == "<end of output>":
            inside = False
        elif inside:
            if not line.startswith("------------------"):
                lines.append(line)
        elif name and line.startswith("Test Failed"):
            yield name, lines
            name = None
        elif name and line.startswith("Test Passed"):
            name = None


def digest(lines):
    kept = []
    report = 0  # lines still kept of a googletest failure report
    for line in lines:
        if line.endswith(": Failure"):
            # The report runs to googletest's next status line: the values, then the test's message.
            report = BLOCK
        elif line.startswith("[ ") or line.startswith("[=") or line.startswith("[-"):
            report = 0
        if SUMMARY.match(line):
            continue  # googletest's closing list repeats the names of the failed cases
        if report or TELLING.search(line) or line.startswith("[  FAILED  ]"):
            kept.append(line)
        report = max(report - 1, 0)
    if not kept:
        kept = lines[-6:]
    out = [line if len(line) <= WIDTH else line[:WIDTH] + " ..." for line in kept]
    if len(out) > PER_TEST:
        out = out[: PER_TEST - 1] + ["... (%d lines more)" % (len(out) - PER_TEST + 1)]
    return out


def main():
    if len(sys.argv) != 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    try:
        with open(sys.argv[1], errors="replace") as f:
            failed = list(sections(f))
    except OSError as e:
        print("failure_digest: %s" % e, file=sys.stderr)
        return 1
    if not failed:
        return 0
    print("Why the failing tests failed (from %s):" % sys.argv[1])
    for name, lines in failed[:TESTS]:
        print("== %s" % name)
        for line in digest(lines):
            print("   " + line)
    if len(failed) > TESTS:
        print("== ... and %d failing tests more" % (len(failed) - TESTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
