#!/usr/bin/env python3
"""Keeps the numbered-string table and its translation catalogs in step.

strings.tsv (one row per numbered text: id, constant name, English, German, Spanish;
C-style escapes \\n, \\t and \\\\ inside the text fields) is where texts are edited. The name
is MSG_... for a message-box text and STR_... for any other text. From it this tool writes

  * src/base/StringTableData.inc   the English table compiled into korvane_base
  * src/base/MessageIds.h          one named constant per number, for code to use
  * translations/korvane_de.ts     Qt Linguist sources, context "KorvaneStrings",
  * translations/korvane_es.ts     source = English text, comment = the number

ui_strings.tsv (one row per window text: Qt context, English, German, Spanish; same escapes)
holds the texts of windows, menus and dialogs that the code passes through tr(); they go into
the same two catalogs under their own contexts.

  ts_tool.py generate           rewrite the files from strings.tsv and ui_strings.tsv
  ts_tool.py check              exit 1 when any of them differs from what the tables give
  ts_tool.py coverage FILE.ts   exit 1 when a text that lupdate found in the sources (FILE.ts)
                                has no row in ui_strings.tsv, or a row is no longer used
"""

import pathlib
import re
import sys
import xml.etree.ElementTree as ET

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
TSV = HERE / "strings.tsv"
INC = ROOT / "src" / "base" / "StringTableData.inc"
IDS = ROOT / "src" / "base" / "MessageIds.h"
CONTEXT = "KorvaneStrings"
HEADER = "id\tname\ten\tde\tes"
UI_TSV = HERE / "ui_strings.tsv"
UI_HEADER = "context\ten\tde\tes"
# A row is (number, name, English, German, Spanish); the column of each translation in it.
LANGUAGES = {"de": ("de_DE", 3), "es": ("es_ES", 4)}
NAME = re.compile(r"(MSG|STR)_[A-Z0-9]+(_[A-Z0-9]+)*")
COMMENT_WIDTH = 60


class TableError(Exception):
    pass


def unescape(field, where):
    out = []
    i = 0
    while i < len(field):
        c = field[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(field):
            raise TableError(f"{where}: lone backslash at the end")
        nxt = field[i + 1]
        if nxt == "n":
            out.append("\n")
        elif nxt == "t":
            out.append("\t")
        elif nxt == "\\":
            out.append("\\")
        else:
            raise TableError(f"{where}: unknown escape \\{nxt}")
        i += 2
    return "".join(out)


def read_table():
    rows = []
    lines = TSV.read_text(encoding="utf-8").split("\n")
    if not lines or lines[0] != HEADER:
        raise TableError("strings.tsv: first line must be the header id/name/en/de/es")
    last = None
    names = {}
    for n, line in enumerate(lines[1:], start=2):
        if not line:
            continue
        fields = line.split("\t")
        if len(fields) != 5:
            raise TableError(f"strings.tsv:{n}: expected 5 fields, found {len(fields)}")
        try:
            ident = int(fields[0])
        except ValueError:
            raise TableError(f"strings.tsv:{n}: number expected, found {fields[0]!r}") from None
        if last is not None and ident <= last:
            raise TableError(f"strings.tsv:{n}: {ident} is not above {last} (keep ascending order)")
        last = ident
        name = fields[1]
        if not NAME.fullmatch(name):
            raise TableError(f"strings.tsv:{n}: name {name!r} for {ident} is not MSG_... or STR_... "
                             "in upper case with underscores")
        if name in names:
            raise TableError(f"strings.tsv:{n}: name {name} is already used for {names[name]}")
        names[name] = ident
        texts = [unescape(f, f"strings.tsv:{n}") for f in fields[2:]]
        for lang, text in zip(("en", "de", "es"), texts):
            if not text:
                raise TableError(f"strings.tsv:{n}: empty {lang} text for {ident}")
        rows.append((ident, name, *texts))
    if not rows:
        raise TableError("strings.tsv holds no rows")
    return rows


def read_ui_table():
    """Rows (context, English, German, Spanish) of the window texts, in file order."""
    if not UI_TSV.exists():
        return []
    lines = UI_TSV.read_text(encoding="utf-8").split("\n")
    if not lines or lines[0] != UI_HEADER:
        raise TableError("ui_strings.tsv: first line must be the header context/en/de/es")
    rows = []
    seen = set()
    for n, line in enumerate(lines[1:], start=2):
        if not line:
            continue
        fields = line.split("\t")
        if len(fields) != 4:
            raise TableError(f"ui_strings.tsv:{n}: expected 4 fields, found {len(fields)}")
        context = fields[0]
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_:]*", context):
            raise TableError(f"ui_strings.tsv:{n}: {context!r} is not a class name")
        texts = [unescape(f, f"ui_strings.tsv:{n}") for f in fields[1:]]
        for lang, text in zip(("en", "de", "es"), texts):
            if not text:
                raise TableError(f"ui_strings.tsv:{n}: empty {lang} text")
        if (context, texts[0]) in seen:
            raise TableError(f"ui_strings.tsv:{n}: {context} / {texts[0]!r} appears twice")
        seen.add((context, texts[0]))
        rows.append((context, *texts))
    return rows


def c_literal(text):
    out = []
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif ord(c) < 0x20:
            raise TableError(f"control character {ord(c):#x} in {text!r}")
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


def render_inc(rows):
    lines = ["// Numbered texts: number, English text. Kept in ascending number order.",
             "// Generated by translations/ts_tool.py from translations/strings.tsv; edit the TSV."]
    lines += [f"{{{ident}, {c_literal(en)}}}," for ident, _name, en, _de, _es in rows]
    return "\n".join(lines) + "\n"


def short_text(text):
    """The first non-empty line of a text, shortened, for a comment beside its constant."""
    line = next((part for part in text.split("\n") if part.strip()), "")
    line = " ".join(line.replace("\t", " ").split())
    if len(line) > COMMENT_WIDTH:
        line = line[:COMMENT_WIDTH - 3].rstrip() + "..."
    return line


def render_ids(rows):
    width = max(len(name) for _ident, name, *_texts in rows)
    lines = ["// Names of the numbered texts (message boxes, menu, status and other texts).",
             "// Generated by translations/ts_tool.py from translations/strings.tsv; edit the TSV.",
             "#pragma once",
             "",
             "namespace korvane {",
             ""]
    for ident, name, en, _de, _es in rows:
        # The text is quoted so that a trailing backslash cannot continue the comment.
        decl = f"inline constexpr int {name.ljust(width)} = " + f"{ident};".ljust(6)
        lines.append(f'{decl}  // "{short_text(en)}"')
    lines += ["", "}  // namespace korvane"]
    return "\n".join(lines) + "\n"


def xml_text(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


def render_ts(rows, lang, ui_rows=()):
    code, column = LANGUAGES[lang]
    out = ['<?xml version="1.0" encoding="utf-8"?>',
           "<!DOCTYPE TS>",
           f'<TS version="2.1" language="{code}" sourcelanguage="en">',
           "<context>",
           f"    <name>{CONTEXT}</name>"]
    for row in rows:
        out += ["    <message>",
                f"        <source>{xml_text(row[2])}</source>",
                f"        <comment>{row[0]}</comment>",
                f"        <translation>{xml_text(row[column])}</translation>",
                "    </message>"]
    out.append("</context>")
    # Window texts, one context per class, in the order the classes first appear.
    contexts = []
    for row in ui_rows:
        if row[0] not in contexts:
            contexts.append(row[0])
    for context in contexts:
        out += ["<context>", f"    <name>{context}</name>"]
        for row in ui_rows:
            if row[0] != context:
                continue
            out += ["    <message>",
                    f"        <source>{xml_text(row[1])}</source>",
                    f"        <translation>{xml_text(row[column - 1])}</translation>",
                    "    </message>"]
        out.append("</context>")
    out.append("</TS>")
    return "\n".join(out) + "\n"


def outputs(rows, ui_rows=()):
    files = {INC: render_inc(rows), IDS: render_ids(rows)}
    for lang in LANGUAGES:
        files[HERE / f"korvane_{lang}.ts"] = render_ts(rows, lang, ui_rows)
    return files


def parse_ts(path):
    """Reads a catalog back as {number: (source, translation)} to catch hand edits."""
    root = ET.parse(path).getroot()
    found = {}
    for context in root.iter("context"):
        name = context.findtext("name")
        if name != CONTEXT:
            continue  # window texts: compared as a whole file by check()
        for message in context.iter("message"):
            comment = message.findtext("comment") or ""
            if not comment.isdigit():
                raise TableError(f"{path.name}: message in {CONTEXT} without a number")
            ident = int(comment)
            if ident in found:
                raise TableError(f"{path.name}: number {ident} appears twice")
            found[ident] = (message.findtext("source") or "", message.findtext("translation") or "")
    return root.get("language"), found


def source_texts(path):
    """(context, source) of every message lupdate found in the sources."""
    root = ET.parse(path).getroot()
    found = set()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            found.add((name, message.findtext("source") or ""))
    return found


def coverage(ui_rows, lupdate_ts):
    used = source_texts(lupdate_ts)
    have = {(row[0], row[1]) for row in ui_rows}
    problems = []
    for context, text in sorted(used - have):
        problems.append(f"no translation for {context} / {text!r} (add a row to ui_strings.tsv)")
    for context, text in sorted(have - used):
        problems.append(f"ui_strings.tsv row {context} / {text!r} is no longer used in the sources")
    return problems


def check(rows, ui_rows=()):
    problems = []
    for path, text in outputs(rows, ui_rows).items():
        if not path.exists():
            problems.append(f"{path.relative_to(ROOT)} is missing")
        elif path.read_text(encoding="utf-8") != text:
            problems.append(f"{path.relative_to(ROOT)} differs from strings.tsv (run ts_tool.py generate)")
    for lang, (code, column) in LANGUAGES.items():
        path = HERE / f"korvane_{lang}.ts"
        if not path.exists():
            continue
        language, found = parse_ts(path)
        if language != code:
            problems.append(f"{path.name}: language {language!r}, expected {code!r}")
        wanted = {row[0]: (row[2], row[column]) for row in rows}
        for ident in sorted(set(wanted) - set(found)):
            problems.append(f"{path.name}: number {ident} missing")
        for ident in sorted(set(found) - set(wanted)):
            problems.append(f"{path.name}: number {ident} is not in the table")
        for ident in sorted(set(found) & set(wanted)):
            if found[ident] != wanted[ident]:
                problems.append(f"{path.name}: number {ident} does not match the table")
    return problems


def main(argv):
    if not ((len(argv) == 2 and argv[1] in ("generate", "check")) or (len(argv) == 3 and argv[1] == "coverage")):
        sys.stderr.write(__doc__)
        return 2
    try:
        rows = read_table()
        ui_rows = read_ui_table()
        if argv[1] == "generate":
            for path, text in outputs(rows, ui_rows).items():
                path.write_text(text, encoding="utf-8", newline="\n")
            print(f"{len(rows)} numbered texts and {len(ui_rows)} window texts written")
            return 0
        if argv[1] == "coverage":
            problems = coverage(ui_rows, pathlib.Path(argv[2]))
            for p in problems:
                sys.stderr.write(f"ts_tool: {p}\n")
            if not problems:
                print(f"every one of {len(ui_rows)} window texts is translated")
            return 1 if problems else 0
        problems = check(rows, ui_rows)
    except (TableError, ET.ParseError) as e:
        sys.stderr.write(f"ts_tool: {e}\n")
        return 1
    for p in problems:
        sys.stderr.write(f"ts_tool: {p}\n")
    if not problems:
        print(f"{len(rows)} numbered texts, catalogs and table in step")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
