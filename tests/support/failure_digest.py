#!/usr/bin/env python3
"""Prints, for each test that failed in ctest's last run, the lines of its output that say why.

  failure_digest.py LAST_TEST_LOG [CTEST_OUTPUT]

ctest's --output-on-failure prints a failing test's whole output where the test ended, which on a
long parallel run lies far above the summary; a log read from its end (a CI page) then shows only
the failing test's name. This digest goes after the summary: per failing test its name, then the
lines of googletest's failure reports (the file and line, the message, what was expected and what
came) and any other line that reports an error, each cut to a readable width, with a limit per test
so that one test's flood cannot hide the others.

A test that ended in the middle of a googletest case (killed by a signal, stopped at its time
limit, or gone by exit) leaves no report of its own: the digest names the case that was running
and its last lines. The log does not say how a test ended; ctest's own output does ("The following
tests FAILED: ... (SIGXFSZ)"), so when CTEST_OUTPUT, a copy of it, is given, the digest names the
signal or the time limit too.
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


# googletest's start and verdict of one case.
CASE_START = re.compile(r"^\[ RUN      \] (\S+)")
CASE_END = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] (\S+)")
# ctest's closing list of the tests that failed and how: "  12 - name (SIGXFSZ)".
ENDED = re.compile(r"^\s*\d+ - (.+) \(([^()]+)\)$")
RUNNING_TAIL = 4  # last lines kept of a case that never ended


def how_tests_ended(output):
    """{test name: how ctest says it ended} from ctest's closing list in its output."""
    ended, listed = {}, False
    for line in output:
        line = line.rstrip("\n")
        if line.startswith("The following tests FAILED:"):
            listed = True
        elif listed:
            found = ENDED.match(line)
            if found:
                ended[found.group(1)] = found.group(2)
            elif line.strip():
                listed = False
    return ended


def running_case(lines):
    """(case name, its lines so far) of the googletest case started and never ended, or None."""
    case, start = None, 0
    for i, line in enumerate(lines):
        started = CASE_START.match(line)
        if started:
            case, start = started.group(1), i
            continue
        ended = CASE_END.match(line)
        if ended and ended.group(2) == case:
            case = None
    return (case, lines[start + 1:]) if case else None


def end_of(how, lines):
    """The digest's first lines, saying how the test ended where that is more than a failed exit
    (`how`: ctest's word for it, None when unknown), with the case that was running and its last
    lines; and how many lines at the output's end that takes in."""
    running = running_case(lines)
    if how is None or how in ("Failed", "Not Run"):
        if not running:
            return [], 0
        said = "ended while %s was running, without its verdict" % running[0]
        if how is None:
            said += " (killed by a signal, or an exit: ctest's own output says which)"
    else:
        if how == "Timeout":
            said = "stopped at ctest's time limit"
        elif how.isupper():  # a signal: SIGXFSZ, SEGFAULT, ILLEGAL, INTERRUPT ...
            said = "killed by %s" % how
        else:
            said = "ended so: %s" % how  # "Subprocess aborted", "Exception" ...
        if running:
            said += " while %s was running" % running[0]
    tail = running[1][-RUNNING_TAIL:] if running else []
    return [said] + ["  its last lines:"] * bool(tail) + ["  " + line for line in tail], len(tail)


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


def digest(lines, how=None):
    """The lines that tell why, after what is known of how the test ended (`how`: ctest's word)."""
    ending, tail = end_of(how, lines)
    lines = lines[: len(lines) - tail]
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
    if not kept and not tail:
        kept = lines[-6:]
    out = [line if len(line) <= WIDTH else line[:WIDTH] + " ..." for line in ending + kept]
    if len(out) > PER_TEST:
        out = out[: PER_TEST - 1] + ["... (%d lines more)" % (len(out) - PER_TEST + 1)]
    return out


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    try:
        with open(sys.argv[1], errors="replace") as f:
            failed = list(sections(f))
        ended = {}
        if len(sys.argv) == 3:
            with open(sys.argv[2], errors="replace") as f:
                ended = how_tests_ended(f)
    except OSError as e:
        print("failure_digest: %s" % e, file=sys.stderr)
        return 1
    if not failed:
        return 0
    print("Why the failing tests failed (from %s):" % sys.argv[1])
    for name, lines in failed[:TESTS]:
        print("== %s" % name)
        for line in digest(lines, ended.get(name)):
            print("   " + line)
    if len(failed) > TESTS:
        print("== ... and %d failing tests more" % (len(failed) - TESTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
