# The command line of the Python scripts (scripts/run, bench/*.py), read alike by each of them:
# imported, never run. argparse prints the usage for --help and refuses an unknown option with it
# (exit status 2); here are what it lacks: numbers read strictly within a range, folders that must
# be there, and `--` before an option's value, so that a path starting with '-' can be given
# (`--disk -- -x.img`, as `--disk=-x.img`).

import argparse
import os
import re


def whole_number(low, high):
    """An argparse type: a whole number from low to high, digits only (no sign, blank, '_' or
    leading '+'), so that a mistake is refused instead of read as something else."""
    def read(text):
        if re.fullmatch(r"[0-9]+", text) and len(text) <= 20 and low <= int(text) <= high:
            return int(text)
        raise argparse.ArgumentTypeError("a whole number from %d to %d is needed, not '%s'" % (low, high, text))
    return read


def whole_numbers(low, high):
    """An argparse type: comma-separated whole numbers from low to high; '' is no number."""
    one = whole_number(low, high)

    def read(text):
        return [one(part.strip()) for part in text.split(",")] if text.strip() else []
    return read


def existing_folder(text):
    """An argparse type: a folder that is there (a path named by mistake is said, never passed over)."""
    if not os.path.isdir(text):
        raise argparse.ArgumentTypeError("there is no folder %s" % text)
    return text


def parse(parser, argv):
    """The parser's reading of argv, where `OPTION -- VALUE` gives VALUE to an option that takes
    one, whatever VALUE starts with."""
    takes_value = {name for action in parser._actions if action.nargs is None and action.option_strings
                   for name in action.option_strings}
    words = []
    i = 0
    while i < len(argv):
        if argv[i] in takes_value and argv[i + 1:i + 2] == ["--"] and i + 2 < len(argv):
            words.append("%s=%s" % (argv[i], argv[i + 2]))
            i += 3
            continue
        if argv[i] == "--":
            words += argv[i:]
            break
        words.append(argv[i])
        i += 1
    return parser.parse_args(words)
