#!/usr/bin/env python3
"""Rewrites bare text numbers in C++ files to the constant names of src/base/MessageIds.h.

  use_names.py [--dry-run] FILE...

Only numbers that are rows of translations/strings.tsv are touched, and only in code: string and
character literals, comments and preprocessor include lines stay as they are. Decimal literals
with a suffix, a fraction or an exponent and hex, octal or binary literals are left alone, as is
every number below 1000 (small numbers are counts, codes and indexes far more often than text
numbers) unless it is the whole argument of LoadString(...) or EnglishString(...) or the
message number of ShowMessage(prompts, N, ...) or ShowMessageText(prompts, N, ...).

A definition of an upper-case constant to a text number (`constexpr int MSG_X = 50015;`,
`ID_X = 32778,` in an enum) already names the number: it is kept and reported, or removed when
the table gives the same name to the same number (the generated header now defines it). A line
carrying the comment `use_names: keep` is not changed (for a number that only looks like a text
number, e.g. a port or a register).

Each rewritten file gets `#include "MessageIds.h"` when it has none. Every change is printed as
FILE:LINE: NUMBER -> NAME; --dry-run prints them without writing. Exit status 0, or 1 when a
file could not be read or a constant definition conflicts with the table.
"""

import argparse
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import ts_tool  # noqa: E402

INCLUDE = '#include "MessageIds.h"'
SMALL = 1000
SMALL_ID_CALLS = ("LoadString", "EnglishString")
SMALL_ID_SECOND_ARGUMENT = ("ShowMessage", "ShowMessageText")
KEEP_MARK = "use_names: keep"
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
PP_NUMBER = re.compile(r"[0-9](?:[0-9A-Za-z_.]|'[0-9A-Za-z]|[eEpP][+-])*")
DECIMAL = re.compile(r"[1-9][0-9]*")
CONSTANT_NAME = re.compile(r"[A-Z][A-Z0-9_]*")
RAW_PREFIXES = ("R", "u8R", "uR", "UR", "LR")


class Token:
    __slots__ = ("kind", "start", "end", "text")

    def __init__(self, kind, start, end, text):
        self.kind, self.start, self.end, self.text = kind, start, end, text


def tokens(src):
    """Yields the code tokens of C++ source: identifiers, numbers and single punctuation
    characters. Comments, string and character literals and #include lines are skipped."""
    i, n = 0, len(src)
    line_start = True
    while i < n:
        c = src[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if line_start and c == "#":
            m = re.compile(r"#\s*include\b[^\n]*").match(src, i)
            if m:
                i = m.end()
                continue
        line_start = False
        if src.startswith("//", i):
            end = src.find("\n", i)
            i = n if end < 0 else end
            continue
        if src.startswith("/*", i):
            end = src.find("*/", i + 2)
            i = n if end < 0 else end + 2
            continue
        if c == '"' or c == "'":
            i = skip_quoted(src, i)
            continue
        m = IDENT.match(src, i)
        if m:
            if m.group() in RAW_PREFIXES and m.end() < n and src[m.end()] == '"':
                i = skip_raw(src, m.end())
                continue
            # An encoding prefix (u8"...", L'x') belongs to the literal that follows.
            if m.end() < n and src[m.end()] in "\"'" and m.group() in ("u8", "u", "U", "L"):
                i = skip_quoted(src, m.end())
                continue
            yield Token("ident", i, m.end(), m.group())
            i = m.end()
            continue
        if c == "." and i + 1 < n and src[i + 1].isdigit():
            m = PP_NUMBER.match(src, i + 1)
            yield Token("other-number", i, m.end(), src[i:m.end()])
            i = m.end()
            continue
        m = PP_NUMBER.match(src, i)
        if m:
            yield Token("number", i, m.end(), m.group())
            i = m.end()
            continue
        yield Token("punct", i, i + 1, c)
        i += 1


def skip_quoted(src, i):
    quote = src[i]
    i += 1
    while i < len(src):
        c = src[i]
        if c == "\\":
            i += 2
            continue
        if c == quote or c == "\n":
            return i + 1
        i += 1
    return i


def skip_raw(src, i):
    # src[i] is the opening quote of R"delim( ... )delim"
    open_paren = src.find("(", i)
    if open_paren < 0:
        return len(src)
    delim = src[i + 1:open_paren]
    end = src.find(")" + delim + '"', open_paren)
    return len(src) if end < 0 else end + len(delim) + 2


def small_is_text_number(toks, k):
    prev = toks[k - 1] if k >= 1 else None
    prev2 = toks[k - 2] if k >= 2 else None
    nxt = toks[k + 1] if k + 1 < len(toks) else None
    if not (prev and prev2 and nxt):
        return False
    if prev.text == "(" and prev2.text in SMALL_ID_CALLS and nxt.text == ")":
        return True
    if prev.text != "," or nxt.text not in (",", ")"):
        return False
    # The first argument before it: a plain expression without commas or parentheses.
    j = k - 2
    while j >= 0 and toks[j].text not in ("(", ")", ",", ";", "{", "}"):
        j -= 1
    return j >= 1 and j < k - 2 and toks[j].text == "(" and toks[j - 1].text in SMALL_ID_SECOND_ARGUMENT


def line_of(src, pos):
    return src.count("\n", 0, pos) + 1


def line_bounds(src, pos):
    start = src.rfind("\n", 0, pos) + 1
    end = src.find("\n", pos)
    return start, len(src) if end < 0 else end


def rewrite(src, names, path="<text>", report=print):
    """Returns (new source, number of renamed numbers, list of conflicts)."""
    toks = list(tokens(src))
    edits = []        # (start, end, replacement)
    drop_lines = []   # (start, end) of redundant constant definitions
    conflicts = []
    for k, tok in enumerate(toks):
        if tok.kind != "number" or not DECIMAL.fullmatch(tok.text):
            continue
        number = int(tok.text)
        name = names.get(number)
        if name is None:
            continue
        lstart, lend = line_bounds(src, tok.start)
        if KEEP_MARK in src[lstart:lend]:
            continue
        prev = toks[k - 1] if k >= 1 else None
        prev2 = toks[k - 2] if k >= 2 else None
        nxt = toks[k + 1] if k + 1 < len(toks) else None
        if (prev and prev.text == "=" and prev2 and prev2.kind == "ident"
                and CONSTANT_NAME.fullmatch(prev2.text) and nxt and nxt.text in (";", ",", "}")):
            if number < SMALL and prev2.text != name:
                continue  # an enumerator or constant that only shares a small value
            where = f"{path}:{line_of(src, tok.start)}"
            if prev2.text == name and nxt.text == ";":
                drop_lines.append((lstart, lend))
                report(f"{where}: definition of {name} = {number} removed (MessageIds.h has it)")
            elif prev2.text == name:
                report(f"{where}: {name} = {number} is also defined in MessageIds.h; remove it by hand")
                conflicts.append(where)
            else:
                report(f"{where}: {prev2.text} = {number} kept (the table calls {number} {name})")
            continue
        if number < SMALL and not small_is_text_number(toks, k):
            continue
        edits.append((tok.start, tok.end, name))
        report(f"{path}:{line_of(src, tok.start)}: {number} -> {name}")
    # Same name, other number: the constant would clash with the generated one.
    by_name = {v: k for k, v in names.items()}
    for k, tok in enumerate(toks[:-2]):
        if (tok.kind == "ident" and tok.text in by_name and toks[k + 1].text == "="
                and toks[k + 2].kind == "number" and DECIMAL.fullmatch(toks[k + 2].text)
                and int(toks[k + 2].text) != by_name[tok.text]
                and k >= 1 and toks[k - 1].text in ("int", "auto", "const", "constexpr", ",", "{")):
            where = f"{path}:{line_of(src, tok.start)}"
            report(f"{where}: {tok.text} = {toks[k + 2].text} clashes with MessageIds.h "
                   f"({tok.text} = {by_name[tok.text]})")
            conflicts.append(where)
    if not edits and not drop_lines:
        return src, 0, conflicts
    out = []
    last = 0
    changes = sorted([(s, e, r) for s, e, r in edits] +
                     [(s, min(e + 1, len(src)), "") for s, e in set(drop_lines)])
    for start, end, text in changes:
        if start < last:
            continue
        out.append(src[last:start])
        out.append(text)
        last = end
    out.append(src[last:])
    new = "".join(out)
    # A removed definition leaves its uses to the generated header.
    new = add_include(new, pathlib.Path(path).stem)
    return new, len(edits), conflicts


def own_header(line, stem):
    m = re.match(r'\s*#\s*include\s*"(?:[^"]*/)?([^"/]+)\.h"', line)
    return stem is not None and m is not None and m.group(1) == stem


def add_include(src, stem=None):
    """Adds the include when missing: among the last block of quoted includes, in name order,
    never above a file's own header."""
    if re.search(r'^\s*#\s*include\s*[<"](?:[^">]*/)?MessageIds\.h[">]', src, re.M):
        return src
    line = INCLUDE + ("\r" if "\r\n" in src else "")
    lines = src.split("\n")
    includes = [i for i, l in enumerate(lines) if re.match(r'\s*#\s*include\s*"', l)]
    if includes:
        end = includes[-1]
        first = end
        while first - 1 in includes:
            first -= 1
        at = end + 1
        for i in range(first, end + 1):
            if lines[i].strip() > INCLUDE and not own_header(lines[i], stem):
                at = i
                break
        lines.insert(at, line)
        return "\n".join(lines)
    anything = [i for i, l in enumerate(lines) if re.match(r"\s*#\s*(include|pragma\s+once)\b", l)]
    if anything:
        lines.insert(anything[-1] + 1, line)
    else:
        lines[0:0] = [line, line[len(INCLUDE):]]
    return "\n".join(lines)


def table_names():
    return {row[0]: row[1] for row in ts_tool.read_table()}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dry-run", "-n", action="store_true", help="print the changes, write nothing")
    parser.add_argument("files", nargs="+", type=pathlib.Path)
    args = parser.parse_args(argv[1:])
    try:
        names = table_names()
    except ts_tool.TableError as e:
        sys.stderr.write(f"use_names: {e}\n")
        return 1
    status = 0
    for path in args.files:
        try:
            src = path.read_bytes().decode("utf-8")
        except (OSError, UnicodeDecodeError) as e:
            sys.stderr.write(f"use_names: {path}: {e}\n")
            status = 1
            continue
        new, _count, conflicts = rewrite(src, names, str(path))
        if conflicts:
            status = 1
        if new != src and not args.dry_run:
            path.write_bytes(new.encode("utf-8"))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
