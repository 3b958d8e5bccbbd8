#!/usr/bin/env python3
"""The string-table tools: names in strings.tsv, the generated MessageIds.h and the rewriting of
bare text numbers in C++ sources (use_names.py)."""

import pathlib
import shutil
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "translations"))
import ts_tool  # noqa: E402
import use_names  # noqa: E402

HEADER = "id\tname\ten\tde\tes"


class TempTree(unittest.TestCase):
    """ts_tool pointed at a copy of the table in a temporary tree."""

    def setUp(self):
        self.saved = {k: getattr(ts_tool, k) for k in ("HERE", "ROOT", "TSV", "INC", "IDS")}
        self.tmp = pathlib.Path(tempfile.mkdtemp())
        here = self.tmp / "translations"
        here.mkdir()
        (self.tmp / "src" / "base").mkdir(parents=True)
        shutil.copy(self.saved["TSV"], here / "strings.tsv")
        ts_tool.HERE, ts_tool.ROOT, ts_tool.TSV = here, self.tmp, here / "strings.tsv"
        ts_tool.INC = self.tmp / "src" / "base" / "StringTableData.inc"
        ts_tool.IDS = self.tmp / "src" / "base" / "MessageIds.h"

    def tearDown(self):
        for k, v in self.saved.items():
            setattr(ts_tool, k, v)
        shutil.rmtree(self.tmp)

    def write_table(self, *rows):
        ts_tool.TSV.write_text("\n".join((HEADER,) + rows) + "\n", encoding="utf-8")


class TableNames(TempTree):
    def test_bad_tables_are_refused(self):
        cases = {
            "old header": ("id\ten\tde\tes\n2\tA\tB\tC\n", "header"),
            "name missing": (HEADER + "\n2\tA\tB\tC\n", "expected 5 fields"),
            "lower case": (HEADER + "\n2\tmsg_a\tA\tB\tC\n", "not MSG_"),
            "no kind prefix": (HEADER + "\n2\tERR_A\tA\tB\tC\n", "not MSG_"),
            "bare prefix": (HEADER + "\n2\tMSG_\tA\tB\tC\n", "not MSG_"),
            "double underscore": (HEADER + "\n2\tSTR_A__B\tA\tB\tC\n", "not MSG_"),
            "duplicate name": (HEADER + "\n2\tSTR_OPEN\tA\tB\tC\n3\tSTR_OPEN\tA\tB\tC\n",
                               "already used for 2"),
        }
        for label, (text, expected) in cases.items():
            with self.subTest(label):
                ts_tool.TSV.write_text(text, encoding="utf-8")
                with self.assertRaises(ts_tool.TableError) as caught:
                    ts_tool.read_table()
                self.assertIn(expected, str(caught.exception))

    def test_real_table_has_a_name_for_every_row(self):
        ts_tool.TSV = self.saved["TSV"]
        rows = ts_tool.read_table()
        names = [row[1] for row in rows]
        self.assertEqual(len(names), len(set(names)))
        by_number = {row[0]: row[1] for row in rows}
        self.assertEqual(by_number[50015], "MSG_SAVE_CHANGES")
        self.assertEqual(by_number[50028], "MSG_NO_DRIVE_AT_ADDRESS")
        self.assertEqual(by_number[50088], "STR_COMMS_ERROR")
        self.assertEqual(by_number[32772], "STR_MENU_DRIVE_PARAMETERS")


class GeneratedHeader(TempTree):
    def test_constants_in_number_order_with_safe_comments(self):
        self.write_table("2\tMSG_FIRST\t\\nSecond line is the first text\tB\tC",
                         "50015\tSTR_TAB\tDrive &Parameters\\tF6\tB\tC",
                         "50016\tSTR_SLASH\tends in a backslash \\\\\tB\tC",
                         "50017\tMSG_LONG\t" + "x" * 100 + "\tB\tC")
        text = ts_tool.render_ids(ts_tool.read_table())
        lines = [l for l in text.split("\n") if l.startswith("inline constexpr int")]
        self.assertEqual([l.split()[3] for l in lines], ["MSG_FIRST", "STR_TAB", "STR_SLASH", "MSG_LONG"])
        self.assertRegex(lines[0], r'= 2; +// "Second line is the first text"$')
        self.assertIn('"Drive &Parameters F6"', lines[1])
        # A comment ending in a backslash would swallow the next line.
        self.assertTrue(all(not l.endswith("\\") for l in lines))
        self.assertIn('"' + "x" * 57 + '..."', lines[3])
        self.assertIn("namespace korvane {", text)

    def test_check_finds_a_stale_or_missing_header(self):
        rows = ts_tool.read_table()
        for path, text in ts_tool.outputs(rows).items():
            path.write_text(text, encoding="utf-8")
        self.assertEqual(ts_tool.check(rows), [])
        stale = ts_tool.IDS.read_text(encoding="utf-8").replace("= 50015;", "= 50016;")
        ts_tool.IDS.write_text(stale, encoding="utf-8")
        self.assertEqual(ts_tool.check(rows),
                         ["src/base/MessageIds.h differs from strings.tsv (run ts_tool.py generate)"])
        ts_tool.IDS.unlink()
        self.assertEqual(ts_tool.check(rows), ["src/base/MessageIds.h is missing"])


NAMES = {2: "MSG_DEST_SHEET_PARSE_ERROR", 11: "STR_KORVANE_MESSAGE", 32819: "STR_NEVER",
         50015: "MSG_SAVE_CHANGES", 50030: "MSG_DIFFERENT_TYPES", 57616: "STR_CMD_OPEN_RECENT_1"}
INC = '#include "MessageIds.h"\n\n'  # a file without includes gets it above a blank line


def rewrite(src, path="File.cpp"):
    out, _count, conflicts = use_names.rewrite(src, NAMES, path, report=lambda _line: None)
    return out, conflicts


class UseNames(unittest.TestCase):
    def test_what_is_renamed_and_what_is_left(self):
        cases = [
            ("call argument", "f(50015);", INC + "f(MSG_SAVE_CHANGES);"),
            ("case label", "case 50030:", INC + "case MSG_DIFFERENT_TYPES:"),
            ("several on a line", "x = a ? 50015 : 50030;", INC + "x = a ? MSG_SAVE_CHANGES : MSG_DIFFERENT_TYPES;"),
            ("string literal", 'f("(message 50015)");', None),
            ("character literal then number", "f('5', 50015);", INC + "f('5', MSG_SAVE_CHANGES);"),
            ("escaped quote in literal", 'f("a\\" 50015");', None),
            ("raw string", 'f(R"x(50015 ")" 50030)x");', None),
            ("line comment", "int a;  // see 50015", None),
            ("block comment", "/* 50015\n 50030 */ int a;", None),
            ("not a row: register", "Read(40613);", None),
            ("not a row: port", "Listen(48556); Listen(5020); Baud(57600);", None),
            ("floating point", "x = 50015.0; y = 50015e0; z = .50015;", None),
            ("suffix and hex", "x = 50015u; y = 0x50015; z = 050015;", None),
            ("digit separator", "x = 50'015;", None),
            ("part of an identifier", "x = v50015 + k_50015;", None),
            ("small number elsewhere", "x = a[2] + f(2) + g(11, 2);", None),
            ("small number in LoadString", "s = LoadString(11);", INC + "s = LoadString(STR_KORVANE_MESSAGE);"),
            ("small number as message number", "ShowMessage(prompts, 2, MT_ERROR, 0);",
             INC + "ShowMessage(prompts, MSG_DEST_SHEET_PARSE_ERROR, MT_ERROR, 0);"),
            ("small number as another argument", "ShowMessage(prompts, 50015, 2, 11);",
             INC + "ShowMessage(prompts, MSG_SAVE_CHANGES, 2, 11);"),
            ("keep mark", "Listen(50015);  // use_names: keep", None),
            ("other constant kept", "constexpr int ID_MRU_FIRST = 57616;", None),
            ("enumerator kept", "enum { ID_A = 57616, ID_B };", None),
            ("small enumerator kept", "enum { TOK_A = 2, TOK_B = 11 };", None),
            ("variable assigned", "number = 50015;", INC + "number = MSG_SAVE_CHANGES;"),
        ]
        for label, src, expected in cases:
            with self.subTest(label):
                out, conflicts = rewrite(src)
                self.assertEqual(out, src if expected is None else expected)
                self.assertEqual(conflicts, [])

    def test_redundant_definition_removed_and_header_included(self):
        src = ('#include "ParamDoc.h"\n\n#include "Strings.h"\n\nnamespace {\n'
               'constexpr int MSG_SAVE_CHANGES = 50015;  // "Save changes?"\nconstexpr int OTHER = 1;\n'
               "constexpr int STR_KORVANE_MESSAGE = 11;\n}\n"
               "int f() { return Ask(MSG_SAVE_CHANGES, STR_KORVANE_MESSAGE); }\n")
        out, conflicts = rewrite(src, "src/logic/ParamDoc.cpp")
        self.assertEqual(conflicts, [])
        self.assertEqual(out, '#include "ParamDoc.h"\n\n#include "MessageIds.h"\n#include "Strings.h"\n\n'
                              "namespace {\nconstexpr int OTHER = 1;\n}\n"
                              "int f() { return Ask(MSG_SAVE_CHANGES, STR_KORVANE_MESSAGE); }\n")

    def test_include_is_not_put_above_the_files_own_header(self):
        out, _ = rewrite('#include "Alpha.h"\n#include "Zed.h"\nint x = f(50015);\n', "src/x/Alpha.cpp")
        self.assertEqual(out, '#include "Alpha.h"\n#include "MessageIds.h"\n#include "Zed.h"\n'
                              "int x = f(MSG_SAVE_CHANGES);\n")
        out, _ = rewrite('#include <vector>\nint x = f(50015);\n')
        self.assertEqual(out, '#include <vector>\n#include "MessageIds.h"\nint x = f(MSG_SAVE_CHANGES);\n')

    def test_include_not_added_twice(self):
        src = '#include "base/MessageIds.h"\nint x = f(50015);\n'
        out, _ = rewrite(src)
        self.assertEqual(out, '#include "base/MessageIds.h"\nint x = f(MSG_SAVE_CHANGES);\n')

    def test_clashing_definitions_are_reported(self):
        for label, src in [("same name, other number", "constexpr int MSG_SAVE_CHANGES = 50016;"),
                           ("same name in an enum", "enum { MSG_SAVE_CHANGES = 50015, X };")]:
            with self.subTest(label):
                out, conflicts = rewrite(src)
                self.assertEqual(out, src)
                self.assertEqual(len(conflicts), 1)

    def test_crlf_lines_survive(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = pathlib.Path(tmp) / "a.cpp"
            path.write_bytes(b'#include "a.h"\r\nint x = f(50015);\r\n')
            self.assertEqual(use_names.main(["use_names.py", str(path)]), 0)
            self.assertEqual(path.read_bytes(),
                             b'#include "a.h"\r\n#include "MessageIds.h"\r\nint x = f(MSG_SAVE_CHANGES);\r\n')


if __name__ == "__main__":
    unittest.main()
