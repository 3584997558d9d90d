#!/usr/bin/env python3
"""End-to-end cases of korvel-calc, one table per group.

Each case runs the tool in tests/cli/data (so that file names in messages are short and
fixed) and compares its exit status, its standard output byte for byte, and its standard
error line with what the case expects. Expected CSV outputs are the *.expected.csv files
beside the inputs, written by hand.

Usage: run_cases.py --tool PATH/korvel-calc --group single|csv|bad|output|explain
"""

import argparse
import csv
import difflib
import io
import os
import subprocess
import sys
from dataclasses import dataclass, field
from typing import List, Optional

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                        "examples")

WORKED = ["--length", "50000", "--speed", "1.6", "--capacity", "200", "--lift", "5000",
          "--width", "800", "--diameter", "500"]
WORKED_LINES = ("电  滚  功  率 =  6.594877 (kw)\n"
                "电  滚  转  矩 =  958 (N·m)\n"
                "电滚园周驱动力 =  3833 (N)\n")
HEADER_OUT = "outcome,rule,message,power_kw,torque_nm,force_n"


@dataclass
class Case:
    name: str
    args: List[str]
    status: int
    stdout: Optional[str] = None        # exact text; or
    stdout_file: Optional[str] = None   # a file in data/ whose bytes are expected
    stdout_has: Optional[str] = None    # a text that must appear (help output)
    stderr: str = ""                    # exact text ("" for none)
    stderr_has: Optional[str] = None    # instead of stderr: a text that must appear
    stdin_file: Optional[str] = None
    stdout_to: Optional[str] = None     # "full": /dev/full; "closed": a pipe nobody reads
    same_fields: bool = False           # input columns read back unchanged by Python's csv


def bad(name, status=2, args=None, stdin_file=None, message=""):
    """A bad-input case: no output rows at all, one line on standard error."""
    return Case(name, args or ["--csv", name + ".csv"], status, stdout="",
                stdin_file=stdin_file, stderr=f"korvel-calc: {message}\n")


def good(name, args=None, stdin_file=None):
    return Case(name, args or ["--csv", name + ".csv"], 0,
                stdout_file=name + ".expected.csv", stdin_file=stdin_file,
                same_fields=True)


GROUPS = {
    "single": [
        Case("worked example", WORKED, 0, stdout=WORKED_LINES),
        Case("short conveyor", ["--length", "3500", "--speed", "1.25", "--capacity", "50",
                                "--lift", "0", "--width", "650", "--diameter", "400"], 0,
             stdout="电  滚  功  率 =  0.453188 (kw)\n"
                    "电  滚  转  矩 =  67 (N·m)\n"
                    "电滚园周驱动力 =  337 (N)\n"),
        Case("falling conveyor, negative lift as a separate argument",
             ["--length", "120000", "--speed", "2.5", "--capacity", "600", "--lift", "-3000",
              "--width", "1000", "--diameter", "630"], 0,
             stdout="电  滚  功  率 =  14.58834 (kw)\n"
                    "电  滚  转  矩 =  1709 (N·m)\n"
                    "电滚园周驱动力 =  5427 (N)\n"),
        Case("options in another order, --name=value", ["--width=800", "--diameter=500",
             "--speed=1.6", "--length=50000", "--capacity=200", "--lift=5000"], 0,
             stdout=WORKED_LINES),
        Case("limit message", ["--length", "50000", "--speed", "0.8", "--capacity", "70",
                               "--lift", "0", "--width", "500", "--diameter", "500"], 1,
             stdout="此规格输送量不大于69T\n"),
        Case("belt-width advice", ["--length", "50000", "--speed", "1.6", "--capacity", "10",
                                   "--lift", "0", "--width", "1600", "--diameter", "500"], 1,
             stdout="你还是用带宽1400的吧\n"),
        Case("option left out is an empty field", WORKED[:-2], 1, stdout="参数不全，请重输\n"),
        Case("empty text is an empty field", WORKED[:-1] + [""], 1,
             stdout="参数不全，请重输\n"),
        Case("no options at all", [], 1, stdout="参数不全，请重输\n"),
        Case("blank text is no empty field", ["--length", "50000", "--speed", "1.6",
             "--capacity", "200", "--lift", " 5000", "--width", "800", "--diameter", "500"], 0,
             stdout=WORKED_LINES),
        Case("zero speed", ["--length", "50000", "--speed", "0", "--capacity", "10",
                            "--lift", "5000", "--width", "800", "--diameter", "500"], 1,
             stdout="带速不能为零\n"),
        Case("unknown option", WORKED + ["--bogus"], 2, stdout="", stderr_has="--bogus"),
        Case("option without its value", ["--width"], 2, stdout="", stderr_has="--width"),
        Case("--csv with a field option", ["--csv", "examples.csv", "--width", "800"], 2,
             stdout="", stderr_has="--csv"),
        Case("version", ["--version"], 0, stdout="korvel-calc 2.03\n"),
        Case("help", ["--help"], 0, stdout_has="--csv"),
    ],
    "csv": [
        good("examples"),
        good("reordered"),
        good("quoting"),
        good("bom_crlf"),
        good("blank_lines"),
        good("header_only"),
        good("no_final_newline"),
        good("header_aliases"),
        # Python's reader ends a line at a lone CR; this tool keeps it inside the field.
        Case("lone_cr", ["--csv", "lone_cr.csv"], 0, stdout_file="lone_cr.expected.csv"),
        Case("standard input", ["--csv", "-"], 0, stdin_file="examples.csv",
             stdout_file="examples.expected.csv"),
    ],
    "bad": [
        bad("bad_missing_column", message="bad_missing_column.csv:1: the header has no column "
            "lift"),
        bad("bad_missing_columns", message="bad_missing_columns.csv:1: the header has no "
            "columns length, capacity, lift"),
        bad("bad_duplicate_column", message="bad_duplicate_column.csv:1: the column width "
            "appears twice in the header (fields 2 and 8)"),
        bad("bad_field_count", message="bad_field_count.csv:4: this row has 6 fields, the "
            "header has 7"),
        bad("bad_unclosed_quote", message="bad_unclosed_quote.csv:3: a quoted field is never "
            "closed"),
        bad("bad_after_quote", message="bad_after_quote.csv:3: text after the closing quote "
            "of a field (a quote inside a quoted field must be doubled)"),
        bad("bad_not_utf8", message="bad_not_utf8.csv:3: bytes that are not UTF-8 (0xB3 at "
            "byte 28 of the line); save the list as CSV UTF-8"),
        bad("bad_first_fault", message="bad_first_fault.csv:2: bytes that are not UTF-8 (0xE4 "
            "at byte 28 of the line); save the list as CSV UTF-8"),
        bad("bad_header_not_utf8", message="bad_header_not_utf8.csv:1: bytes that are not "
            "UTF-8 (0xB3 at byte 38 of the line); save the list as CSV UTF-8"),
        bad("bad_empty", message="bad_empty.csv:1: no header row: the file is empty"),
        bad("bad_two_names", message="bad_two_names.csv:1: the column width appears twice in "
            "the header (fields 2 and 8)"),
        bad("bad input on standard input", args=["--csv", "-"],
            stdin_file="bad_field_count.csv",
            message="<stdin>:4: this row has 6 fields, the header has 7"),
        bad("no such file", args=["--csv", "no_such_file.csv"],
            message="no_such_file.csv: cannot read: No such file or directory"),
        bad("a folder", args=["--csv", "."], message=".: cannot read: Is a directory"),
    ],
    "explain": [
        # The panel's lines unchanged, then the working; the README shows the same block.
        Case("worked example", WORKED + ["--explain"], 0,
             stdout_file="worked_example.explain.txt"),
        Case("limit row", ["--width", "800", "--speed", "1.6", "--diameter", "500", "--length",
                           "50000", "--capacity", "398", "--lift", "5000", "--explain"], 1,
             stdout_has="此规格输送量不大于397T\n\n计算过程 working"),
        Case("missing row", WORKED[:-2] + ["--explain"], 1,
             stdout_has="参数不全，请重输\n\n计算过程 working"),
        Case("plant list", ["--csv", "examples.csv", "--explain"], 0,
             stdout_file="examples.explain.expected.csv"),
        Case("the sample plant list of the package",
             ["--csv", os.path.join(EXAMPLES, "plant-list.csv"), "--explain"], 0,
             stdout_file="plant-list.explain.expected.csv"),
        Case("--explain with bad input", ["--csv", "bad_field_count.csv", "--explain"], 2,
             stdout="", stderr="korvel-calc: bad_field_count.csv:4: this row has 6 fields, "
             "the header has 7\n"),
        Case("help names the flag", ["--help"], 0, stdout_has="--explain"),
    ],
    "output": [
        Case("csv to a full disk", ["--csv", "examples.csv"], 2, stdout_to="full",
             stderr="korvel-calc: <stdout>: cannot write: No space left on device\n"),
        Case("csv to a closed pipe", ["--csv", "examples.csv"], 2, stdout_to="closed",
             stderr="korvel-calc: <stdout>: cannot write: Broken pipe\n"),
        Case("result to a full disk", WORKED, 2, stdout_to="full",
             stderr="korvel-calc: <stdout>: cannot write: No space left on device\n"),
        Case("message to a closed pipe", WORKED[:-2], 2, stdout_to="closed",
             stderr="korvel-calc: <stdout>: cannot write: Broken pipe\n"),
    ],
}


def run(tool, case):
    stdin = open(os.path.join(DATA, case.stdin_file), "rb") if case.stdin_file else None
    try:
        if case.stdout_to == "full":
            with open("/dev/full", "wb") as full:
                done = subprocess.run([tool] + case.args, cwd=DATA, stdin=stdin, stdout=full,
                                      stderr=subprocess.PIPE, timeout=60)
            return done.returncode, b"", done.stderr
        if case.stdout_to == "closed":
            read_end, write_end = os.pipe()
            os.close(read_end)  # every write to the pipe now fails
            try:
                done = subprocess.run([tool] + case.args, cwd=DATA, stdin=stdin,
                                      stdout=write_end, stderr=subprocess.PIPE, timeout=60)
            finally:
                os.close(write_end)
            return done.returncode, b"", done.stderr
        done = subprocess.run([tool] + case.args, cwd=DATA, stdin=stdin or subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        return done.returncode, done.stdout, done.stderr
    finally:
        if stdin:
            stdin.close()


def csv_records(data):
    """Records as Python's csv module reads them (an independent reader), blank lines left out."""
    text = data.decode("utf-8-sig")
    return [row for row in csv.reader(io.StringIO(text, newline="")) if row]


def diff(want, got):
    """A unified diff of two outputs, line by line, with CR and other controls shown."""
    def lines(data):
        return [repr(line)[1:-1] for line in data.decode("utf-8", "replace").splitlines(True)]
    return "\n".join("    " + line.rstrip("\n") for line in
                     difflib.unified_diff(lines(want), lines(got), "expected", "korvel-calc"))


def check(tool, case):
    """The list of faults of one case; empty when it passes."""
    faults = []
    status, out, err = run(tool, case)
    if status != case.status:
        faults.append(f"exit status {status}, want {case.status}")
    if case.stdout is not None and out != case.stdout.encode():
        faults.append(f"stdout {out!r},\n    want {case.stdout.encode()!r}")
    if case.stdout_file is not None:
        with open(os.path.join(DATA, case.stdout_file), "rb") as handle:
            want = handle.read()
        if out != want:
            faults.append(f"stdout differs from {case.stdout_file}:\n" + diff(want, out))
    if case.stdout_has is not None and case.stdout_has.encode() not in out:
        faults.append(f"stdout lacks {case.stdout_has!r}: {out!r}")
    if case.stderr_has is not None:
        if case.stderr_has.encode() not in err:
            faults.append(f"stderr lacks {case.stderr_has!r}: {err!r}")
    elif err != case.stderr.encode():
        faults.append(f"stderr {err!r},\n    want {case.stderr.encode()!r}")
    if case.same_fields and not faults:
        with open(os.path.join(DATA, case.args[1]), "rb") as handle:
            records_in = csv_records(handle.read())
        records_out = csv_records(out)
        width = len(records_in[0])
        if len(records_out) != len(records_in):
            faults.append(f"{len(records_out)} records out for {len(records_in)} in")
        for number, (given, written) in enumerate(zip(records_in, records_out)):
            if written[:width] != given or len(written) != width + 6:
                faults.append(f"record {number}: {given!r} came back as {written!r}")
        if records_out and ",".join(records_out[0][width:]) != HEADER_OUT:
            faults.append(f"appended header {records_out[0][width:]!r}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--group", required=True, choices=sorted(GROUPS))
    options = parser.parse_args()
    tool = os.path.abspath(options.tool)
    failed = 0
    for case in GROUPS[options.group]:
        faults = check(tool, case)
        print(f"{'FAIL' if faults else 'ok  '} {case.name}")
        for fault in faults:
            print(f"    {fault}")
        failed += bool(faults)
    if failed:
        print(f"{failed} case(s) of group {options.group} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
