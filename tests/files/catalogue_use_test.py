#!/usr/bin/env python3
"""The catalogue scan over a small source tree: every way of naming a text that the program uses
is followed to its number, and a number without its catalogue line is reported."""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

SOURCES = {
    "editor/menus.cpp": r'''
#include "widgets/fxqtext.h"
constexpr int TEXT_TITLE = 701;
struct entry_of_menu { int text; unsigned id; const char* picture; };
constexpr entry_of_menu kMenuEntries[] = {{702, 1, "a.png"}, {703, 2, nullptr}};
static constexpr int kTitles[2] = {704, 705};
namespace {
FXWString make_label(void* parent, int text) { return fxqtext(text); }
int pick(bool a) { if (a) return 706; return 707; }
}
void build(bool flag) {
    fxqtext(700);
    fxqformat(TEXT_TITLE, {});
    for (const entry_of_menu& e : kMenuEntries) fxqtext(e.text);
    for (int i = 0; i < 2; ++i) fxqtext(kTitles[i]);
    make_label(nullptr, 708);
    fxqtext(pick(flag));
    for (int header : {709, 710}) fxqtext(header);
    fxqtext(flag ? 711 : 712);
    const char* name = message_text_narrow(713);
}
''',
}


def run(catalogue_numbers, extra_source=None, list_first=False):
    with tempfile.TemporaryDirectory() as root:
        sources = dict(SOURCES)
        if extra_source:
            sources.update(extra_source)
        for path, text in sources.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        os.makedirs(os.path.join(root, "resources"))
        with open(os.path.join(root, "resources", "messages.txt"), "w") as f:
            f.write("# texts\n" + "".join("%d\tText %d\n" % (n, n) for n in catalogue_numbers))
        arguments = ["--list", root] if list_first else [root, "--list"]
        done = subprocess.run([sys.executable, os.path.join(HERE, "catalogue_use.py")] + arguments,
                              capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = []
    every = list(range(700, 714))
    code, out = run(every)
    found = {int(line.split()[0]) for line in out.splitlines() if re.fullmatch(r"\d+ \S+:\d+", line)}
    if code != 0 or found != set(every):
        failures.append("complete catalogue: exit %d, found %s\n%s" % (code, sorted(found), out))
    # --list may come before the folder as well as after it.
    if run(every, list_first=True) != (code, out):
        failures.append("--list before the folder: %s\n%s" % (run(every, list_first=True), out))
    # Each way of naming a text, with its line taken out of the catalogue, is reported.
    for absent in every:
        code, out = run([n for n in every if n != absent])
        if code != 1 or ("catalogue lacks text %d," % absent) not in out:
            failures.append("text %d left out: exit %d\n%s" % (absent, code, out))
    # A read whose number cannot be followed fails the scan rather than passing unseen.
    code, out = run(every, {"editor/odd.cpp": "void odd(const Thing& t) { fxqtext(t.compute()); }\n"})
    if code != 1 or "could not be followed: editor/odd.cpp" not in out:
        failures.append("unfollowed read: exit %d\n%s" % (code, out))
    for f in failures:
        print(f)
    print("%d passed, %d failed" % (3 + len(every) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
