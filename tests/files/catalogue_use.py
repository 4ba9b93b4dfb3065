#!/usr/bin/env python3
"""Finds every catalogue text the program's sources use and checks that the catalogue holds it.

    catalogue_use.py SOURCE_ROOT [--list]     (--list may also come first)

Reads the program's C++ sources (not the tests or tools), follows every read of a catalogue text
(fxqtext, fxqformat, message_text_narrow, message_texts[...], catalogue_utf8 and every function that hands one of
its parameters on to such a read) back to the numbers that reach it: literals, named constants,
arrays and tables of constants, struct fields filled in table initializers. Exits with 1 naming
each number that resources/messages.txt lacks, and each read whose number could not be followed,
so that a new text cannot be used without its catalogue line. --list prints the numbers found.
"""
import os
import re
import sys

PROGRAM_FOLDERS = ["files", "disks", "wipe", "fsengine", "gr", "toolkit", "widgets", "wiper", "editor"]
# The readers themselves: function name -> position of the argument that is a catalogue number.
READERS = {"fxqtext": 0, "fxqformat": 0, "message_text_narrow": 0, "message_texts": 0,
           # The engine's narrow messages: declared in formatting.h, defined in format_message.cpp.
           "catalogue_utf8": 0}
# Reads whose number is computed at run time from something that is not a table of constants
# (file: function). Each one is checked by hand when it is added here.
COMPUTED = {
    ("files/catalogue.cpp", "message_text_narrow"),
    ("files/catalogue.cpp", "load_message_catalogue"),
    ("widgets/fxqtext.cpp", "fxqtext"),
    ("widgets/fxqtext.cpp", "fxqformat"),
    # Engine status codes: the code is the text number (checked by the engine's own tests).
    ("disks/engine/schedule_text.cpp", "catalogue_text"),
    # Three sentences of one question, chosen by a variant counted from the first.
    ("widgets/FXQDaAppQuestions.cpp", "askVolumeLock"),
    # Pairs of (flag, text) walked with structured bindings: 402, 403, 405, 406.
    ("widgets/FXQMessageBox.cpp", "showAboutBox"),
    # Engine operation codes mapped to texts by a table the engine tests check.
    ("widgets/FXQDaApp.cpp", "textForOperationCode"),
}
MESSAGE_COUNT = 2200
IDENT = r"[A-Za-z_]\w*"


def strip(code):
    """Blanks out comments, string and character literals, keeping line structure."""
    out = []
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if code.startswith("//", i):
            j = code.find("\n", i)
            i = n if j < 0 else j
        elif code.startswith("/*", i):
            j = code.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * code.count("\n", i, j))
            i = j
        elif c == '"' or c == "'":
            prefix = re.search(r"(u8|u|U|L)?R$", code[max(0, i - 3):i])
            if c == '"' and prefix:
                m = re.match(r'"([^(]*)\(', code[i:])
                end = code.find(")" + m.group(1) + '"', i)
                i = end + len(m.group(1)) + 2
            else:
                j = i + 1
                while j < n and code[j] != c:
                    j += 2 if code[j] == "\\" else 1
                i = j + 1
            out.append('""')
        else:
            out.append(c)
            i += 1
    return "".join(out)


def conditional(expr):
    """The two branches of a top-level conditional expression, or None."""
    depth, question = 0, -1
    for i, c in enumerate(expr):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and c == "?" and question < 0:
            question = i
            nested = 0
        elif depth == 0 and question >= 0 and c == "?":
            nested += 1
        elif depth == 0 and question >= 0 and c == ":" and expr[i - 1:i] != ":" and expr[i + 1:i + 2] != ":":
            if nested == 0:
                return expr[question + 1:i], expr[i + 1:]
            nested -= 1
    return None


def matching(text, start, open_ch, close_ch):
    """Index just past the bracket that closes the one at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == open_ch:
            depth += 1
        elif text[i] == close_ch:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def split_top(text):
    """Splits at commas outside brackets."""
    parts, depth, last = [], 0, 0
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "<" and re.match(r"\w", text[i - 1:i] or " ") and re.match(r"\w+\s*>", text[i + 1:]):
            pass
        elif c == "," and depth == 0:
            parts.append(text[last:i].strip())
            last = i + 1
    parts.append(text[last:].strip())
    return [p for p in parts if p != ""]


class Sources:
    def __init__(self, root):
        self.files = {}
        for folder in PROGRAM_FOLDERS:
            for base, _, names in os.walk(os.path.join(root, folder)):
                for name in names:
                    if name.endswith((".cpp", ".h")):
                        path = os.path.join(base, name)
                        with open(path, encoding="utf-8", errors="replace") as f:
                            self.files[os.path.relpath(path, root)] = strip(f.read())
        self.field_cache = {}
        self.span_cache = {}
        self.constants = {}  # name -> {file: set(values)}
        for path, code in self.files.items():
            for m in re.finditer(r"#define\s+(%s)\s+(\d+)\b" % IDENT, code):
                self.constants.setdefault(m.group(1), {}).setdefault(path, set()).add(int(m.group(2)))
            for m in re.finditer(r"\b(%s)\s*=\s*(\d+)[uU]?\s*[,;}]" % IDENT, code):
                self.constants.setdefault(m.group(1), {}).setdefault(path, set()).add(int(m.group(2)))
            for m in re.finditer(r"\b(%s)\s*\{\s*(\d+)[uU]?\s*\}\s*;" % IDENT, code):
                self.constants.setdefault(m.group(1), {}).setdefault(path, set()).add(int(m.group(2)))

    def constant(self, name, path):
        where = self.constants.get(name)
        if not where:
            return None
        if path in where:
            return where[path]
        stem = os.path.splitext(path)[0]
        for other in (stem + ".h", stem + ".cpp"):
            if other in where:
                return where[other]
        if not re.match(r"(k[A-Z]|[A-Z])", name):
            return None  # a lower-case name elsewhere is someone else's variable
        values = set().union(*where.values())
        return values

    def array_values(self, name, path):
        """Values of an array of constants initialized in the file (or its header)."""
        stem = os.path.splitext(path)[0]
        for other in [path, stem + ".h", stem + ".cpp"] + list(self.files):
            code = self.files.get(other)
            if code is None:
                continue
            m = re.search(r"\b%s\s*(\[[^\]]*\])+\s*=?\s*\{" % re.escape(name), code)
            if m:
                end = matching(code, m.end() - 1, "{", "}")
                body = code[m.end():end - 1]
                values = set()
                for tok in re.findall(r"[A-Za-z_][\w:]*|\d+", body):
                    values |= self.value_of(tok, other) or set()
                return values
        return None

    def value_of(self, token, path):
        token = token.split("::")[-1]
        if token.isdigit():
            return {int(token)}
        return self.constant(token, path)

    def field_values(self, field):
        """Every value given to a struct member of that name in table initializers."""
        if field not in self.field_cache:
            self.field_cache[field] = self.find_field_values(field)
        return self.field_cache[field]

    def find_field_values(self, field):
        values, found = set(), False
        for path, code in self.files.items():
            for m in re.finditer(r"\bstruct\s+(%s)\s*\{" % IDENT, code):
                end = matching(code, m.end() - 1, "{", "}")
                members = []
                for decl in code[m.end():end - 1].split(";"):
                    decl = decl.strip()
                    if not decl or "(" in decl:
                        continue
                    for part in split_top(re.sub(r"^[\w:<>\s\*&]*?\s(?=[\w\s,\*]*$)", "", decl)):
                        members.append(part.strip("*& ").split("[")[0].split("=")[0].strip())
                if field not in members:
                    continue
                found = True
                index = members.index(field)
                for other, ocode in self.files.items():
                    pattern = r"\b%s\s+(?:const\s+)?(%s)\s*(?:\[[^\]]*\])+\s*=?\s*\{" % (m.group(1), IDENT)
                    for t in re.finditer(pattern, ocode):
                        tend = matching(ocode, t.end() - 1, "{", "}")
                        for element in split_top(ocode[t.end():tend - 1]):
                            element = element.strip()
                            if not element.startswith("{"):
                                continue
                            parts = split_top(element[1:-1])
                            designated = [p for p in parts if p.startswith(".")]
                            if designated:
                                parts = [p.split("=", 1)[1].strip() for p in designated
                                         if p[1:].split("=")[0].strip() == field]
                                chosen = parts[0] if parts else None
                            else:
                                chosen = parts[index] if index < len(parts) else None
                            if chosen is not None:
                                values |= self.expression_values(chosen, other) or set()
        return values if found else None

    def expression_values(self, expr, path):
        expr = expr.strip()
        while expr.startswith("(") and matching(expr, 0, "(", ")") == len(expr):
            expr = expr[1:-1].strip()
        expr = re.sub(r"^(static_cast<\w+>|int|FXint|int32_t|FXuint)\s*(?=\()", "", expr)
        while expr.startswith("(") and matching(expr, 0, "(", ")") == len(expr):
            expr = expr[1:-1].strip()
        branches = conditional(expr)
        if branches:
            a = self.expression_values(branches[0], path)
            b = self.expression_values(branches[1], path)
            return None if a is None or b is None else a | b
        if re.fullmatch(r"\d+[uU]?", expr):
            return {int(expr.rstrip("uU"))}
        if re.fullmatch(r"[A-Za-z_][\w:]*", expr):
            return self.value_of(expr, path)
        m = re.fullmatch(r"([A-Za-z_][\w:]*)\s*\[[^\]]*\](?:\s*\[[^\]]*\])*", expr)
        if m:
            return self.array_values(m.group(1).split("::")[-1], path)
        m = re.fullmatch(r".*?(?:\.|->)\s*(%s)" % IDENT, expr, re.S)
        if m:
            return self.field_values(m.group(1))
        m = re.fullmatch(r"(%s)\s*\(.*\)" % IDENT, expr, re.S)
        if m and matching(expr, m.end(1) + expr[m.end(1):].index("("), "(", ")") == len(expr):
            return self.return_values(m.group(1), path)
        return None

    def return_values(self, name, path):
        """Values every return statement of a function of that name gives (its own file first)."""
        for other in [path] + [f for f in self.files if f != path]:
            code = self.files[other]
            for start, end, fname, _ in self.spans(other):
                if fname != name:
                    continue
                values = set()
                for r in re.finditer(r"\breturn\b([^;]*);", code[start:end]):
                    if r.group(1).strip() in ("-1", "0"):
                        continue  # no text
                    v = self.expression_values(r.group(1), other)
                    if v is None:
                        return None
                    values |= v
                return values or None
        return None

    def spans(self, path):
        if path not in self.span_cache:
            self.span_cache[path] = function_spans(self.files[path])
        return self.span_cache[path]

    def local_values(self, name, code, start, pos, path):
        """Values of a variable of the function body starting at start: a range-for over a table
        or an initialization."""
        body = code[start:pos]
        m = re.search(r"\bfor\s*\(\s*(?:const\s+)?\w+\s*&?\s*%s\s*:\s*([^)]*)\)" % re.escape(name), body)
        if m:
            table = m.group(1).strip()
            if table.startswith("{"):
                values = set()
                for element in split_top(table[1:-1]):
                    values |= self.expression_values(element, path) or set()
                return values
            return self.array_values(table.split("::")[-1], path)
        if not re.search(r"\b(?:const\s+)?(?:int|FXint|FXuint|auto|int32_t)\s+%s\s*=" % re.escape(name), body):
            return None
        values = set()
        assigned = re.findall(r"\b%s\s*=(?!=)\s*([^;]*);" % re.escape(name), code[start:code.find("}", pos) + 1])
        for expr in assigned:
            v = self.expression_values(expr, path)
            if v is None:
                return None
            values |= v
        # A variable that starts as 0 and is given a text later uses 0 for "none".
        if len(assigned) > 1 and assigned[0].strip() == "0":
            values.discard(0)
        return values


def function_spans(code):
    """(start, end, name, parameter names) of every function body in the file."""
    spans = []
    for m in re.finditer(r"([A-Za-z_][\w:~]*)\s*\(", code):
        name = m.group(1).split("::")[-1]
        if name in ("if", "for", "while", "switch", "return", "sizeof", "catch"):
            continue
        close = matching(code, m.end() - 1, "(", ")")
        after = code[close:close + 200]
        body = re.match(r"\s*(const\s*)?(noexcept\s*)?(override\s*)?(->\s*[\w:<>]+\s*)?(:[^{;]*)?\{", after)
        if not body:
            continue
        start = close + body.end() - 1
        end = matching(code, start, "{", "}")
        params = []
        for p in split_top(code[m.end():close - 1]):
            p = p.split("=")[0].strip()
            word = re.findall(IDENT, p)
            # Only a whole-number parameter can carry a text number on.
            whole = re.fullmatch(r"(const\s+)?(int|FXint|FXuint|int32_t|uint32_t|unsigned|unsigned int|size_t|"
                                 r"uint64_t|int64_t|FXlong|FXulong|uint16_t|int16_t)\s+\w+", p)
            params.append(word[-1] if word and whole else "")
        spans.append((start, end, name, params))
    for m in re.finditer(r"\bauto\s+(%s)\s*=\s*\[[^\]]*\]\s*\(" % IDENT, code):
        close = matching(code, m.end() - 1, "(", ")")
        body = re.match(r"[^{;]*\{", code[close:close + 100])
        if not body:
            continue
        start = close + body.end() - 1
        params = []
        for p in split_top(code[m.end():close - 1]):
            word = re.findall(IDENT, p)
            whole = re.fullmatch(r"(const\s+)?(int|FXint|FXuint|int32_t|uint32_t|unsigned)\s+\w+", p.strip())
            params.append(word[-1] if word and whole else "")
        spans.append((start, matching(code, start, "{", "}"), m.group(1), params))
    return spans


def enclosing_macro(code, pos):
    """Name and parameters of the function-like macro whose body holds pos, or None."""
    start = code.rfind("#define", 0, pos)
    if start < 0 or any(not line.rstrip().endswith("\\") for line in code[start:pos].split("\n")[:-1]):
        return None
    m = re.match(r"#define\s+(%s)\(([^)]*)\)" % IDENT, code[start:])
    return (m.group(1), [p.strip() for p in m.group(2).split(",")]) if m else None


def enclosing_function(spans, pos):
    """Name and parameter names of the innermost function whose body holds pos, or None."""
    best = None
    for start, end, name, params in spans:
        if start < pos < end and (best is None or start > best[0]):
            best = (start, name, params)
    return best[1:] if best else None


def function_start(spans, pos):
    starts = [start for start, end, _, _ in spans if start < pos < end]
    return max(starts) if starts else 0


def scan(root):
    sources = Sources(root)
    # Every reader: name -> (argument position, the one file it is seen from, or None for all).
    readers = {name: (position, None) for name, position in READERS.items()}
    used, unresolved = {}, []
    spans = {path: sources.spans(path) for path in sources.files}
    changed = True
    while changed:
        changed = False
        used, unresolved = {}, []
        for path, code in sources.files.items():
            for name, (position, scope) in list(readers.items()):
                if scope is not None and scope != path:
                    continue
                for m in re.finditer(r"(?<![\w.>])(?<!std::)%s\s*([\(\[])" % re.escape(name), code):
                    opener = m.group(1)
                    close = matching(code, m.end() - 1, opener, ")" if opener == "(" else "]")
                    args = split_top(code[m.end():close - 1])
                    if opener == "(" and re.match(r"\s*(const\s*)?(noexcept\s*)?(override\s*)?\{", code[close:close + 40]):
                        continue  # the definition itself
                    if position >= len(args) or args[position] == "MESSAGE_COUNT":
                        continue
                    arg = args[position]
                    if re.fullmatch(r"[\w:<>]+(\s+[\w:<>]+)*\s*[&*]*\s*\w+", arg) and not re.fullmatch(r"[\w:]+", arg):
                        continue  # a declaration
                    function = enclosing_macro(code, m.start()) or enclosing_function(spans[path], m.start())
                    if function and (path, function[0]) in COMPUTED:
                        continue
                    word = re.fullmatch(IDENT, arg.strip())
                    values = None
                    if not (function and word and arg.strip() in function[1]):
                        if function and word:
                            values = sources.local_values(arg.strip(), code, function_start(spans[path], m.start()),
                                                          m.start(), path)
                        if values is None:
                            values = sources.expression_values(arg, path)
                    if values is not None:
                        line = code.count("\n", 0, m.start()) + 1
                        for v in values:
                            used.setdefault(v, "%s:%d" % (path, line))
                        continue
                    if function and word and arg.strip() in function[1]:
                        if (path, function[0]) in COMPUTED:
                            continue
                        index = function[1].index(arg.strip())
                        if function[0] not in readers:
                            # A function that no header declares is seen only from its own file.
                            header = sources.files.get(os.path.splitext(path)[0] + ".h", "")
                            declared = path.endswith(".h") or re.search(r"\b%s\s*\(" % function[0], header)
                            readers[function[0]] = (index, None if declared else path)
                            changed = True
                        continue
                    if function and (path, function[0]) in COMPUTED:
                        continue
                    line = code.count("\n", 0, m.start()) + 1
                    unresolved.append("%s:%d (in %s): %s(%s)" % (path, line, function[0] if function else "-", name, arg))
    return used, unresolved, readers


def catalogue_numbers(root):
    numbers = set()
    with open(os.path.join(root, "resources", "messages.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"(\d+)\t", line)
            if m:
                numbers.add(int(m.group(1)))
    return numbers


def main():
    # The folder and --list in either order.
    options = [a for a in sys.argv[1:] if a.startswith("--")]
    folders = [a for a in sys.argv[1:] if not a.startswith("--")]
    unknown = [o for o in options if o != "--list"]
    if len(folders) != 1 or unknown:
        print("usage: catalogue_use.py SOURCE_ROOT [--list]" +
              ("" if not unknown else " (unknown option %s)" % " ".join(unknown)), file=sys.stderr)
        return 2
    root = folders[0]
    used, unresolved, readers = scan(root)
    if "--list" in options:
        for n in sorted(used):
            print(n, used[n])
        print("readers:", " ".join(sorted(readers)))
    known = catalogue_numbers(root)
    failures = 0
    missing = sorted(n for n in used if 0 <= n < MESSAGE_COUNT and n not in known)
    outside = sorted(n for n in used if not 0 <= n < MESSAGE_COUNT)
    for n in outside:
        print("text number %d, used at %s, lies outside the catalogue" % (n, used[n]))
        failures += 1
    for n in missing:
        print("catalogue lacks text %d, used at %s" % (n, used[n]))
        failures += 1
    for u in unresolved:
        print("catalogue read whose number could not be followed: %s" % u)
        failures += 1
    print("%d texts used, %d missing, %d reads not followed" % (len(used), len(missing), len(unresolved)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
