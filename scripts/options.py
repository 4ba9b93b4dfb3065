# The command line of the Python scripts (scripts/run, bench/*.py), read alike by each of them:
# imported, never run. argparse prints the usage for --help and refuses an unknown option with it
# (exit status 2); here are what it lacks: numbers read strictly within a range, folders that must
# be there, `--` before an option's value, so that a path starting with '-' can be given
# (`--disk -- -x.img`, as `--disk=-x.img`), the refusal of an empty value, of an option or a flag
# given twice and of a shortened option name, as scripts/options.sh refuses them, and a default
# (the build folder, say) checked only once the whole line has been read, so that a mistake on the
# line is named before a folder that is not there yet.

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
    """An argparse type: comma-separated whole numbers from low to high, at least one; each read as
    whole_number reads one (a blank beside a comma is a mistake, as it is in a single number)."""
    one = whole_number(low, high)

    def read(text):
        return [one(part) for part in text.split(",")]
    return read


def existing_folder(text):
    """An argparse type: a folder that is there (a path named by mistake is said, never passed over)."""
    if not os.path.isdir(text):
        raise argparse.ArgumentTypeError("there is no folder %s" % text)
    return text


def trusted_folder(text):
    """An argparse type: a folder that is there, root's or the user's and written by no one else,
    reached by a way nobody else controls (scripts/trusted_path.py): the scripts run programs from
    it and read what steers them there, often as root."""
    import trusted_path  # beside this module
    try:
        return trusted_path.own_folder(text)
    except trusted_path.Untrusted as error:
        if not os.path.lexists(text) and str(error).startswith("there is no folder"):
            return existing_folder(text)
        raise argparse.ArgumentTypeError("%s cannot be used: %s" % (text, error))


class _Deferred:
    """A default that argparse leaves as it is (it converts a default given as text even when the
    line holds a mistake, and would name a missing default folder before the mistake): converted
    by parse() once the whole line has been read."""

    def __init__(self, text):
        self.text = text


def _is_option_word(word):
    """Whether argparse reads word as an option: '-' alone and a negative number (the parsers here
    have no option that looks like one) are values."""
    return word.startswith("-") and word != "-" and not re.fullmatch(r"-[0-9]+|-[0-9]*\.[0-9]+", word)


def parse(parser, argv):
    """The parser's reading of argv, where `OPTION -- VALUE` gives VALUE to an option that takes
    one, whatever VALUE starts with. An option is named whole (a shortened one would be read as
    another), takes a value that is not empty, and is given once unless it gathers values (an
    "append" option), a flag too; anything else is refused with the usage (exit status 2). The line
    is read from its start, and the first thing wrong on it is what is said, as the shell scripts
    say it: `--bogus --help` is refused, `--help --bogus` prints the usage. The whole line is read
    before a default is checked (the default build folder, which may not be there yet)."""
    parser.allow_abbrev = False
    actions = parser._option_string_actions
    takes_value = {name for name, action in actions.items() if action.nargs is None}
    operands = any(not action.option_strings for action in parser._actions)
    deferred = []
    for action in parser._actions:
        if action.type is not None and isinstance(action.default, str):
            action.default = _Deferred(action.default)
            deferred.append(action)

    def given(name, action):
        # An option or a flag given twice is a word written twice by mistake, whichever of its
        # names was used: one of the two would be dropped without a word.
        if isinstance(action, argparse._AppendAction):
            return
        if action.dest in seen:
            parser.error("%s is given twice" % name)
        seen.add(action.dest)

    def checked(name, action, value):
        # The value read now, so that a wrong one is said before anything later on the line.
        if value == "":
            parser.error("%s needs a value, not an empty one" % name)
        if action.type is not None:
            try:
                converted = action.type(value)
            except argparse.ArgumentTypeError as error:
                parser.error("argument %s: %s" % ("/".join(action.option_strings), error))
            except (TypeError, ValueError):
                return  # argparse says it in its own words
            if action.choices is not None and converted not in action.choices:
                return
        elif action.choices is not None and value not in action.choices:
            parser.error("argument %s: invalid choice: %r (choose from %s)"
                         % ("/".join(action.option_strings), value, ", ".join(map(repr, action.choices))))

    words = []
    seen = set()
    i = 0
    while i < len(argv):
        word = argv[i]
        if word == "--":
            if not operands and argv[i + 1:]:
                parser.error("unrecognized arguments: %s" % " ".join(argv[i + 1:]))
            words += argv[i:]
            break
        if not _is_option_word(word):
            if not operands:
                parser.error("unrecognized arguments: %s" % word)
            words.append(word)
            i += 1
            continue
        name, value, step = word, None, 1
        if word.startswith("--") and "=" in word:
            name, value = word.split("=", 1)
        action = actions.get(name)
        if action is None:
            parser.error("unrecognized arguments: %s" % word)
        if name not in takes_value:
            if value is not None:
                parser.error("argument %s: ignored explicit argument '%s'" % ("/".join(action.option_strings), value))
            if isinstance(action, argparse._HelpAction):
                # Nothing wrong before it: the usage, and nothing after it is read.
                parser.print_help()
                parser.exit(0)
            given(name, action)
            words.append(word)
            i += 1
            continue
        given(name, action)
        if value is None:
            if argv[i + 1:i + 2] == ["--"] and i + 2 < len(argv):
                value, step = argv[i + 2], 3
            elif i + 1 < len(argv) and not _is_option_word(argv[i + 1]) and argv[i + 1] != "--":
                value, step = argv[i + 1], 2
            else:
                # No value, or an option or a lone `--` where it would be.
                parser.error("argument %s: expected one argument" % "/".join(action.option_strings))
        checked(name, action, value)
        words.append("%s=%s" % (name, value))
        i += step
    args = parser.parse_args(words)
    for action in deferred:
        default = action.default
        action.default = default.text
        if isinstance(getattr(args, action.dest), _Deferred):
            try:
                setattr(args, action.dest, action.type(default.text))
            except argparse.ArgumentTypeError as error:
                parser.error("%s (the default of %s): %s" % (default.text, "/".join(action.option_strings), error))
    return args
