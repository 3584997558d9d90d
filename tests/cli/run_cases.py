#!/usr/bin/env python3
"""End-to-end cases of korvel-calc, one table per group.

Each case runs the tool in tests/cli/data (so that file names in messages are short and
fixed) and compares its exit status, its standard output byte for byte, and its standard
error lines with what the case expects. Expected CSV outputs are the *.expected.csv files
beside the inputs, checked by hand. A failing case prints texts as text, Chinese included,
with only control characters escaped.

The file group writes with -o into a folder of its own, and onto a small full tmpfs where it
may mount one (as root); elsewhere that case is skipped with its reason.

The memory group runs the tool under an address-space limit (RLIMIT_AS), which the
sanitizers' shadow memory cannot live with: --sanitized skips it.

Usage: run_cases.py --tool PATH/korvel-calc --group single|csv|bad|output|file|memory|explain
       [--sanitized]
"""

import argparse
import csv
import difflib
import io
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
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
HEADER_OUT = "outcome,rule,message,power_kw,torque_nm,force_n,notes"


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
    stderr_like: Optional[str] = None   # instead of stderr: a regular expression it matches
    stdin_file: Optional[str] = None
    stdin_from: Optional[object] = None  # a function writing the input into a binary file
    stdin_closed: bool = False          # standard input closed before the tool starts
    stdout_to: Optional[str] = None     # "full": /dev/full; "closed": a pipe nobody reads;
                                        # "head": a pipe closed after two lines; "null";
                                        # "none": closed before the tool starts
    same_fields: bool = False           # input columns read back unchanged by Python's csv
    memory_mib: Optional[int] = None    # address-space limit of the tool


def encoded(text, encoding, mark=b""):
    """An input writer: `text` in an encoding, after a byte-order mark."""
    def write(out):
        out.write(mark + text.encode(encoding))
    return write


def closing(file, rows, results=0, limits=0, errors=0, incomplete=0, faults=0, warned=0,
            warnings=0, infos=0):
    """The summary line that ends standard error after a plant list, in Chinese and English."""
    def many(count, one, more):
        return f"{count} {one if count == 1 else more}"
    chinese = (f"{rows} 行：{results} 行有结果，{limits} 行超出限制，{errors} 行报错，"
               f"{incomplete} 行参数不全，{faults} 行无法计算；{warned} 行有警告（警告 {warnings} "
               f"条，提示 {infos} 条）")
    english = (f"{many(rows, 'row', 'rows')}: {many(results, 'result', 'results')}, "
               f"{many(limits, 'limit message', 'limit messages')}, "
               f"{many(errors, 'error message', 'error messages')}, {incomplete} incomplete, "
               f"{many(faults, 'fault', 'faults')}; {many(warned, 'row', 'rows')} with warnings "
               f"({many(warnings, 'warning', 'warnings')}, {many(infos, 'info note', 'info notes')})")
    return f"korvel-calc: {file}: {chinese} / {english}\n"


UNITS_UTF8 = ("名称\t带宽(mm)\t带速\t滚筒直径\t长度(m)\t运量\t提升高度/m\r\n"
              "一号\t800\t1.6\t500\t50\t200\t5\r\n")
UNITS_CLOSING = closing("<stdin>", 1, 1, infos=2)
UNITS_OUT = ("\ufeff名称\t带宽(mm)\t带速\t滚筒直径\t长度(m)\t运量\t提升高度/m\toutcome\trule\t"
             "message\tpower_kw\ttorque_nm\tforce_n\tnotes\r\n"
             "一号\t800\t1.6\t500\t50\t200\t5\tresult\t\t\t6.594877\t958\t3833\t\r\n")
# The info notes, shown with --notes=all: the values in metres, as millimetres.
UNITS_ALL_OUT = UNITS_OUT.replace(
    "\t\r\n", "\t【提示】水平投影长 50 m 按 50000 mm 计 / length: 50 m read as 50000 mm; 提升高度 5 m "
    "按 5000 mm 计 / lift: 5 m read as 5000 mm\r\n")


def turns_gbk(out):
    """An input writer: UTF-8 Chinese for more than the first 64 KiB, then a GBK row."""
    out.write("width,speed,diameter,length,capacity,lift,note\n".encode())
    out.write("800,1.6,500,50000,200,5000,一号\n".encode() * 3000)
    out.write("800,1.6,500,50000,200,5000,".encode() + "长".encode("gbk") + b"\n")


def straddling(out):
    """An input writer: ASCII, an emoji whose four bytes straddle the end of the first 64 KiB,
    then rows of UTF-8 Chinese."""
    head = "width,speed,diameter,length,capacity,lift,note\n".encode()
    row = "800,1.6,500,50000,200,5000,原煤受料\n".encode()
    body = head + b"800,1.6,500,50000,200,5000,"
    body += b"x" * (65536 - 2 - len(body)) + "\U0001F600\n".encode() + row * 3
    out.write(body)


def stray_byte(out):
    """An input writer: a UTF-8 list of Chinese names with one Latin-1 byte among them."""
    out.write("width,speed,diameter,length,capacity,lift,note\n".encode())
    out.write("800,1.6,500,50000,200,5000,原煤受料\n".encode() * 20)
    out.write(b"800,1.6,500,50000,200,5000,caf\xe9\n")
    out.write("800,1.6,500,50000,200,5000,原煤受料\n".encode() * 20)


def bad(name, status=2, args=None, stdin_file=None, message="", **more):
    """A bad-input case: no output rows at all, one line on standard error."""
    return Case(name, args or ["--csv", name + ".csv"], status, stdout="",
                stdin_file=stdin_file, stderr=f"korvel-calc: {message}\n", **more)


def good(name, counts, args=None, stdin_file=None, stderr=""):
    """A list computed whole: its expected output, its notes and its summary line."""
    file = "<stdin>" if stdin_file else name + ".csv"
    return Case(name, args or ["--csv", name + ".csv"], 0,
                stdout_file=name + ".expected.csv", stdin_file=stdin_file,
                same_fields=True, stderr=stderr + closing(file, *counts))


def usage(name, args, message):
    """A usage error: status 2, nothing on standard output, one prefixed line on stderr."""
    return Case(name, args, 2, stdout="", stderr=f"korvel-calc: {message}\n")


HELP_HINT = " (korvel-calc --help lists the options)"
QUIET_END = -signal.SIGPIPE  # ended by SIGPIPE, as Unix filters end, without a word


def rows(count, row=b"800,1.6,500,50000,200,5000\n"):
    """An input writer: the header and `count` copies of a row, written in large blocks."""
    def write(out):
        out.write(b"width,speed,diameter,length,capacity,lift\n")
        block = row * 10000
        for _ in range(count // 10000):
            out.write(block)
        out.write(row * (count % 10000))
    return write


def one_row(field_bytes):
    """An input writer: one row whose note column holds `field_bytes` letters."""
    def write(out):
        out.write(b"width,speed,diameter,length,capacity,lift,note\n")
        out.write(b"800,1.6,500,50000,200,5000,")
        block = b"n" * (1 << 20)
        for _ in range(field_bytes >> 20):
            out.write(block)
        out.write(b"\n")
    return write


def endless_quote(out):
    """An input writer: a quote opened in the header and never closed, without end."""
    out.write(b'width,"')
    block = b"x" * (1 << 20)
    while True:
        out.write(block)


def endless_lines(out):
    """An input writer in the manner of `yes`: the same line until the reader stops."""
    block = b"y\n" * 32768
    while True:
        out.write(block)


def write_in_place(tool):
    """-o names the list itself: the list is updated in place, and nothing else is left."""
    with tempfile.TemporaryDirectory() as folder:
        plant = os.path.join(folder, "plant.csv")
        shutil.copy(os.path.join(DATA, "examples.csv"), plant)
        os.chmod(plant, 0o640)
        run = subprocess.run([tool, "--csv", plant, "-o", plant], capture_output=True)
        with open(os.path.join(DATA, "examples.expected.csv"), "rb") as handle:
            want = handle.read()
        with open(plant, "rb") as handle:
            got = handle.read()
        faults = []
        if run.returncode != 0 or run.stderr != closing(plant, 17, 4, 11, 1, 1).encode():
            faults.append(f"status {run.returncode}, stderr {text(run.stderr)}")
        if got != want:
            faults.append("the list in place differs from examples.expected.csv:\n" +
                          diff(want, got))
        if os.listdir(folder) != ["plant.csv"]:
            faults.append(f"files left beside it: {os.listdir(folder)}")
        if os.stat(plant).st_mode & 0o777 != 0o640:
            faults.append(f"mode {oct(os.stat(plant).st_mode)} , want 0o640")
        return faults


def run_again(tool):
    """A list run again, in place, twice and three times: the same bytes as run once."""
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        for extra in ([], ["--explain"]):
            plant = os.path.join(folder, "plant.csv")
            shutil.copy(os.path.join(DATA, "title_rows.csv"), plant)
            once = None
            for time in range(1, 4):
                run = subprocess.run([tool, "--csv", plant, "-o", plant] + extra,
                                     capture_output=True)
                with open(plant, "rb") as handle:
                    got = handle.read()
                if run.returncode != 1:
                    faults.append(f"{extra} run {time}: status {run.returncode}, {text(run.stderr)}")
                if once is None:
                    once = got
                elif got != once:
                    faults.append(f"{extra} run {time} differs from the first:\n" + diff(once, got))
            # Without --explain again: the working's columns go, the rest is as run once.
            if extra:
                run = subprocess.run([tool, "--csv", plant], capture_output=True)
                with open(os.path.join(DATA, "title_rows.expected.csv"), "rb") as handle:
                    if run.stdout != handle.read():
                        faults.append("--explain, then without it: not title_rows.expected.csv")
        # A column the user added after the notes stays there, its cells with their rows.
        plant = os.path.join(folder, "plant.csv")
        with open(os.path.join(DATA, "title_rows.expected.csv"), "rb") as handle:
            lines = handle.read().split(b"\n")
        lines[2] += b",checked by"
        lines[3] += b",Li"
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder, exist_ok=True)
        with open(plant, "wb") as handle:
            handle.write(b"\n".join(lines))
        first = subprocess.run([tool, "--csv", plant], capture_output=True).stdout
        if b"outcome,rule,message,power_kw,torque_nm,force_n,notes,checked by\n" not in first or \
                b"result,,,8.50705,1236,4945,,Li\n" not in first:
            faults.append("a column after the notes moved:\n" + text(first))
        with open(plant, "wb") as handle:
            handle.write(first)
        second = subprocess.run([tool, "--csv", plant], capture_output=True).stdout
        if second != first:
            faults.append("with a column after the notes, run again:\n" + diff(first, second))
    return faults


def bad_list_keeps_output(tool):
    """-o with a faulty list: the file named keeps what it held, and nothing is left."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out.csv")
        with open(out, "wb") as handle:
            handle.write(b"kept\n")
        run = subprocess.run([tool, "--csv", os.path.join(DATA, "bad_unclosed_quote.csv"),
                              "-o", out], capture_output=True)
        faults = []
        if run.returncode != 2 or b"a quoted field is never closed" not in run.stderr:
            faults.append(f"status {run.returncode}, stderr {text(run.stderr)}")
        with open(out, "rb") as handle:
            if handle.read() != b"kept\n":
                faults.append("the file named by -o changed")
        if os.listdir(folder) != ["out.csv"]:
            faults.append(f"files left beside it: {os.listdir(folder)}")
        return faults


def standard_output_is_the_list(tool):
    """> plant.csv: the tool says that the shell emptied the list, not that it is empty."""
    with tempfile.TemporaryDirectory() as folder:
        plant = os.path.join(folder, "plant.csv")
        shutil.copy(os.path.join(DATA, "examples.csv"), plant)
        run = subprocess.run(f"'{tool}' --csv plant.csv > plant.csv", shell=True, cwd=folder,
                             capture_output=True)
        want = ("korvel-calc: plant.csv: standard output is this same file, which the shell "
                "emptied before korvel-calc began (\"> plant.csv\"): the list is lost unless a "
                "copy is kept; write -o plant.csv to update a list in place\n")
        if run.returncode != 2 or run.stderr != want.encode():
            return [f"status {run.returncode}, stderr {text(run.stderr)},\n    want {want!r}"]
        return []


def full_file_system(tool):
    """-o onto a full file system: a clear line, the old file intact, nothing left beside."""
    if os.geteuid() != 0:
        return "skipped: mounting a small tmpfs needs root"
    with tempfile.TemporaryDirectory() as folder:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder],
                                 capture_output=True)
        if mounted.returncode != 0:
            return f"skipped: cannot mount a tmpfs here ({text(mounted.stderr)})"
        try:
            out = os.path.join(folder, "out.csv")
            with open(out, "wb") as handle:
                handle.write(b"kept\n")
            run = subprocess.run([tool, "--csv", "-", "-o", out], input=rows_bytes(20000),
                                 capture_output=True)
            faults = []
            want = f"korvel-calc: {out}: cannot write: No space left on device\n"
            if run.returncode != 2 or run.stderr != want.encode():
                faults.append(f"status {run.returncode}, stderr {text(run.stderr)}")
            with open(out, "rb") as handle:
                if handle.read() != b"kept\n":
                    faults.append("the file named by -o changed")
            if os.listdir(folder) != ["out.csv"]:
                faults.append(f"files left beside it: {os.listdir(folder)}")
            return faults
        finally:
            subprocess.run(["umount", folder], check=True)


def rows_bytes(count):
    data = io.BytesIO()
    rows(count)(data)
    return data.getvalue()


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
        Case("no arguments at all shows the usage", [], 2, stdout="",
             stderr_has="Usage: korvel-calc [OPTIONS]"),
        Case("--name= last is an empty field", WORKED[:-2] + ["--diameter="], 1,
             stdout="参数不全，请重输\n"),
        Case("--name= before another option is an empty field",
             ["--lift=", "--width=800"] + WORKED[:6] + WORKED[10:], 1,
             stdout="参数不全，请重输\n"),
        usage("--name= takes no next argument", ["--width=", "800"] + WORKED[:8] + WORKED[10:],
              "The following argument was not expected: 800" + HELP_HINT),
        usage("an option where a value belongs", ["--lift", "--csv", "examples.csv"],
              '--lift takes a value, and "--csv" is an option (write --lift=--csv to mean '
              'that text)'),
        Case("a text that begins with a dash, given with =", WORKED[:6] + ["--lift=-x"] +
             WORKED[8:], 0, stdout="电  滚  功  率 =  3.870082 (kw)\n"
                                   "电  滚  转  矩 =  562 (N·m)\n"
                                   "电滚园周驱动力 =  2249 (N)\n",
             stderr='korvel-calc: 【警告】提升高度“-x”不全是数字，按 0 计 / lift: "-x" is not '
                    'wholly a number, read as 0\n'),
        Case("blank text is no empty field", ["--length", "50000", "--speed", "1.6",
             "--capacity", "200", "--lift", " 5000", "--width", "800", "--diameter", "500"], 0,
             stdout=WORKED_LINES),
        Case("zero speed", ["--length", "50000", "--speed", "0", "--capacity", "10",
                            "--lift", "5000", "--width", "800", "--diameter", "500"], 1,
             stdout="带速不能为零\n"),
        usage("unknown option", WORKED + ["--bogus"],
              "The following argument was not expected: --bogus" + HELP_HINT),
        usage("unexpected arguments in the order given", ["--width", "800", "--Width", "3"],
              "The following arguments were not expected: --Width 3" + HELP_HINT),
        usage("--explain with another value", WORKED + ["--explain=rounded"],
              '--explain takes no value or "exact", not "rounded"'),
        usage("--output without --csv", WORKED + ["-o", "out.csv"],
              "--output requires --csv" + HELP_HINT),
        Case("notes on standard error", ["--length", "500", "--speed", "1,6", "--capacity",
             "200", "--lift", "5000", "--width", "800\u200b", "--diameter", "50"], 0,
             stdout="电  滚  功  率 =  2.851335 (kw)\n"
                    "电  滚  转  矩 =  66 (N·m)\n"
                    "电滚园周驱动力 =  2652 (N)\n",
             stderr="korvel-calc: 【警告】带宽“800\\u200B”含不可见字符，不全是数字，按 800 计 / "
                    "width: \"800\\u200B\" is not wholly a number (it holds an invisible "
                    "character), read as 800\n"
                    "korvel-calc: 【警告】带速“1,6”不全是数字，按 1 计 / speed: \"1,6\" is not "
                    "wholly a number, read as 1\n"
                    "korvel-calc: 【警告】水平投影长 0.5 m，不足 1 m：按米填写了？ / length 0.5 m, "
                    "under 1 m: typed in metres?\n"
                    "korvel-calc: 【警告】电筒直径 50 mm，不足 100 mm：按米填写了？ / diameter 50 "
                    "mm, under 100 mm: typed in metres?\n"
                    "korvel-calc: 【警告】提升高度 5 m 大于水平投影长 0.5 m：倾角超过 45°，没有这样"
                    "的槽形带式输送机 / lift 5 m above length 0.5 m: a rise steeper than 45°, "
                    "beyond any troughed belt conveyor\n"),
        Case("why no motor output, with --explain", ["--length", "50000", "--speed", "1.6",
             "--capacity", "200", "--lift", "-50000", "--width", "800", "--diameter", "500",
             "--explain"], 0, stdout_has="P = M·N + Z = -23.37787 kW",
             stderr="korvel-calc: 【提示】电机功率栏空：P ≤ 0，带向下运行，电滚制动 / "
                    "motor_rating_kw empty: P ≤ 0, the belt runs downhill and the drive brakes\n"),
        Case("400 m to 500 m: the coefficient's rise is said, the figure kept",
             ["--width", "800", "--speed", "1.6", "--diameter", "500", "--length", "499000",
              "--capacity", "200", "--lift", "0"], 0,
             stdout="电  滚  功  率 =  23.70073 (kw)\n电  滚  转  矩 =  3444 (N·m)\n"
                    "电滚园周驱动力 =  13776 (N)\n",
             stderr="korvel-calc: 【警告】长度系数 1.35（400–500 m）高于 300–400 m 的 1.33，500 m "
                    "起为 1.2：功率可高于更长的输送机 / length coefficient 1.35 for 400–500 m rises "
                    "above the 1.33 of 300–400 m, and from 500 m it is 1.2: more power than a "
                    "longer conveyor\n"),
        Case("500 m takes the band above, with less power and no note",
             ["--width", "800", "--speed", "1.6", "--diameter", "500", "--length", "500000",
              "--capacity", "200", "--lift", "0"], 0,
             stdout="电  滚  功  率 =  21.10954 (kw)\n电  滚  转  矩 =  3067 (N·m)\n"
                    "电滚园周驱动力 =  12270 (N)\n"),
        Case("85 km from a metres column meant as mm, with the working", ["--width", "800",
             "--speed", "1.6", "--diameter", "500", "--length", "85000000", "--capacity", "200",
             "--lift", "5000", "--explain"], 0, stdout_has="P = M·N + Z = 3232.484 kW",
             stderr="korvel-calc: 【警告】水平投影长 85000 m，超过 1000 m，一台电滚驱动不了：单位有误？ "
                    "/ length 85000 m, beyond 1000 m, more than one motorised pulley drives: a unit "
                    "slip?\n"
                    "korvel-calc: 【警告】功率 3232.484 kW，超过 IEC 60072-1 系列最大的 315 kW，无电机可"
                    "配：单位有误，或需多台驱动？ / power 3232.484 kW beyond 315 kW: no output of the "
                    "IEC 60072-1 series covers it (a unit slip, or more than one drive?)\n"),
        usage("--notes with another value", ["--csv", "examples.csv", "--notes=some"],
              "--notes: some not in {warnings,all}" + HELP_HINT),
        usage("--notes without --csv", WORKED + ["--notes=all"],
              "--notes requires --csv" + HELP_HINT),
        usage("option without its value", ["--width"],
              "--width: 1 required TEXT missing" + HELP_HINT),
        usage("--csv with a field option", ["--csv", "examples.csv", "--width", "800"],
              "--width excludes --csv" + HELP_HINT),
        usage("--strict without --csv", WORKED + ["--strict"],
              "--strict requires --csv" + HELP_HINT),
        Case("version", ["--version"], 0, stdout=f"korvel-calc {os.environ['KORVEL_VERSION']}\n"),
        Case("help", ["--help"], 0, stdout_has="--csv"),
    ],
    "csv": [
        good("examples", (17, 4, 11, 1, 1)),
        good("reordered", (3, 3, 0, 0, 0, 0, 1, 1), stderr="korvel-calc: reordered.csv:4: speed (field 6): \"1,6\" is "
             "not wholly a number, read as 1\n"
             "korvel-calc: reordered.csv: 1 field was not wholly a number, each read as the "
             "number it begins with (--strict refuses them)\n"),
        good("quoting", (8, 8, 0, 0, 0, 0, 1, 1), stderr="korvel-calc: quoting.csv:7: speed (field 2): \"1.6\"\" is not "
             "wholly a number, read as 1.6\n"
             "korvel-calc: quoting.csv: 1 field was not wholly a number, each read as the "
             "number it begins with (--strict refuses them)\n"),
        good("decimal_commas", (3, 3, 0, 0, 0, 0, 2, 4), stderr="".join(
            f"korvel-calc: decimal_commas.csv:{line}\n" for line in (
                '2: speed (field 3): "1,6" is not wholly a number, read as 1',
                '4: width (field 2): "800mm" is not wholly a number, read as 800',
                '4: capacity (field 6): "200 t/h" is not wholly a number, read as 200'))
            + "korvel-calc: decimal_commas.csv: 3 fields were not wholly a number, each read "
              "as the number it begins with (--strict refuses them)\n"),
        good("mac_line_ends", (3, 2, 1)),
        Case("--strict on whole numbers", ["--csv", "examples.csv", "--strict"], 0,
             stdout_file="examples.expected.csv", stderr=closing("examples.csv", 17, 4, 11, 1, 1)),
        good("bom_crlf", (2, 1, 1)),
        good("blank_lines", (2, 1, 1)),
        good("header_only", (0,)),
        good("no_final_newline", (1, 1)),
        good("header_aliases", (1, 1)),
        good("units", (3, 3, 0, 0, 0, 0, 2, 4, 6), stderr='korvel-calc: units.csv:4: width (field 2): "800\\u200B" is not '
             'wholly a number (it holds an invisible character), read as 800\n'
             'korvel-calc: units.csv: 1 field was not wholly a number, each read as the number '
             'it begins with (--strict refuses them)\n'),
        good("gbk_note", (2, 2), stderr="korvel-calc: gbk_note.csv:3: read as GB18030: the "
             "first 64 KiB are not UTF-8 (0xB3 at byte 28 of the line)\n"),
        Case("a bad row among good ones", ["--csv", "row_fault.csv"], 1,
             stdout_file="row_fault.expected.csv",
             stderr="korvel-calc: row_fault.csv:3: this row has 5 fields, the header has 7\n"
                    "korvel-calc: row_fault.csv: 1 row could not be computed: each is written "
                    "with the outcome fault and its reason\n" +
                    closing("row_fault.csv", 3, 2, faults=1)),
        Case("a lone CR splits a row", ["--csv", "lone_cr_in_row.csv"], 1,
             stdout_file="lone_cr_in_row.expected.csv",
             stderr_has="lone_cr_in_row.csv:3: this row has 1 field, the header has 7 (a lone "
                        "CR ends a line, here unlike the header's: a CR inside a field must be "
                        "quoted)\n"),
        Case("UTF-16 LE with tabs, as spreadsheets save Unicode text", ["--csv", "-"], 0,
             stdin_from=encoded(UNITS_UTF8, "utf-16-le", b"\xff\xfe"), stdout=UNITS_OUT, stderr=UNITS_CLOSING),
        Case("UTF-16 BE with tabs", ["--csv", "-"], 0,
             stdin_from=encoded(UNITS_UTF8, "utf-16-be", b"\xfe\xff"), stdout=UNITS_OUT, stderr=UNITS_CLOSING),
        Case("GB18030 with tabs", ["--csv", "-"], 0, stdin_from=encoded(UNITS_UTF8, "gb18030"),
             stdout=UNITS_OUT, stderr="korvel-calc: <stdin>:1: read as GB18030: the first 64 KiB "
             "are not UTF-8 (0xC3 at byte 1 of the line)\n" + UNITS_CLOSING),
        Case("UTF-8 with a mark and tabs", ["--csv", "-"], 0,
             stdin_from=encoded(UNITS_UTF8, "utf-8", b"\xef\xbb\xbf"), stdout=UNITS_OUT, stderr=UNITS_CLOSING),
        Case("plain UTF-8 with tabs: no mark added", ["--csv", "-"], 0,
             stdin_from=encoded(UNITS_UTF8, "utf-8"), stdout=UNITS_OUT[1:], stderr=UNITS_CLOSING),
        Case("--notes=all adds the info notes after the warnings", ["--csv", "-", "--notes=all"],
             0, stdin_from=encoded(UNITS_UTF8, "utf-16-le", b"\xff\xfe"), stdout=UNITS_ALL_OUT,
             stderr=UNITS_CLOSING),
        Case("title rows above the header, and the slips of a plant list",
             ["--csv", "title_rows.csv"], 1, stdout_file="title_rows.expected.csv",
             stderr="".join(f"korvel-calc: title_rows.csv:{line}\n" for line in (
                 '5: speed (field 3): "1,6" is not wholly a number, read as 1',
                 "7: this row has 3 fields, the header has 7",
                 "8: this row has 9 fields, the header has 7 (the fields beyond the header's "
                 "follow the notes column)",
                 " 1 field was not wholly a number, each read as the number it begins with "
                 "(--strict refuses them)",
                 " 2 rows could not be computed: each is written with the outcome fault and its "
                 "reason"))
             + closing("title_rows.csv", 6, 3, 1, 0, 0, 2, 2, 6, 8)),
        Case("a title row above a header of tabs", ["--csv", "title_tabs.csv"], 0,
             stdout_file="title_tabs.expected.csv", stderr=closing("title_tabs.csv", 1, 1)),
        Case("eleven rows and no header: the first is the header, and says what it lacks",
             ["--csv", "-"], 2, stdin_from=encoded("设备清单\n" * 10 +
                                                    "width,speed,diameter,length,capacity,lift\n",
                                                    "utf-8"),
             stdout="", stderr_has="<stdin>:1: the header has no columns width, speed"),
        Case("standard input", ["--csv", "-"], 0, stdin_file="examples.csv",
             stdout_file="examples.expected.csv", stderr=closing("<stdin>", 17, 4, 11, 1, 1)),
        Case("a named list while standard input is closed", ["--csv", "examples.csv"], 0,
             stdin_closed=True, stdout_file="examples.expected.csv",
             stderr=closing("examples.csv", 17, 4, 11, 1, 1)),
    ],
    "bad": [
        bad("bad_missing_column", message="bad_missing_column.csv:1: the header has no column "
            "lift; its fields as read, separated by commas: \"width\", \"speed\", "
            "\"diameter\", \"length\", \"capacity\"; names that would match: "
            "lift, 提升高度 (mm or m), a unit in brackets or after / or _"),
        bad("bad_missing_columns", message="bad_missing_columns.csv:1: the header has no "
            "columns length, capacity, lift; its fields as read, separated by commas: "
            "\"width\", \"speed\", \"diameter\"; names that would match: length, 水平投影长, "
            "长度, 水平长度, 水平投影长度 (mm or m); capacity, 输送量, 运量 (t/h); lift, 提升高度 "
            "(mm or m), a unit in brackets or after / or _"),
        bad("bad_duplicate_column", message="bad_duplicate_column.csv:1: the column width "
            "appears twice in the header (fields 2 and 8)"),
        bad("bad_unclosed_quote", message="bad_unclosed_quote.csv:3: a quoted field is never "
            "closed"),
        bad("bad_after_quote", message="bad_after_quote.csv:3: text after the closing quote "
            "of a field (a quote inside a quoted field must be doubled)"),
        bad("bad_first_fault", message="bad_first_fault.csv:2: bytes that are neither UTF-8 nor "
            "GB18030 (0xFF at byte 28 of the line); save the list as CSV UTF-8"),
        bad("bad_header_not_utf8", message="bad_header_not_utf8.csv:1: read as GB18030: the first "
            "64 KiB are not UTF-8 (0xB3 at byte 38 of the line)\nkorvel-calc: "
            "bad_header_not_utf8.csv:1: the header has no column "
            "lift; its fields as read, separated by commas: \"width\", \"speed\", "
            "\"diameter\", \"length\", \"capacity\", \"长\"; names that would match: lift, "
            "提升高度 (mm or m), a unit in brackets or after / or _"),
        bad("a stray byte among UTF-8 characters is no reason to read GB18030",
            args=["--csv", "-"], stdin_from=stray_byte,
            message="<stdin>:22: bytes that are not UTF-8 (0xE9 at byte 31 of the line); save "
                    "the list as CSV UTF-8"),
        Case("a four-byte character across the end of the first 64 KiB", ["--csv", "-"], 0,
             stdin_from=straddling, stdout_has="x\U0001F600,result,,,6.594877,958,3833,\n",
             stderr=closing("<stdin>", 4, 4)),
        Case("a header-only list without a line end", ["--csv", "-"], 0,
             stdin_from=encoded("width,speed,diameter,length,capacity,lift", "utf-8"),
             stdout="width,speed,diameter,length,capacity,lift," + HEADER_OUT + "\n",
             stderr=closing("<stdin>", 0)),
        Case("fields beyond the header's follow Korvel's columns", ["--csv", "-"], 1,
             stdin_from=encoded("width,speed,diameter,length,capacity,lift\n"
                                "800,1.6,500,50000,200,5000,result,\"x, y\"\n", "utf-8"),
             stdout="width,speed,diameter,length,capacity,lift," + HEADER_OUT + "\n"
                    "800,1.6,500,50000,200,5000,fault,,\"this row has 8 fields, the header has "
                    "6 (the fields beyond the header's follow the notes column)\",,,,,"
                    "result,\"x, y\"\n",
             stderr_has="<stdin>:2: this row has 8 fields, the header has 6"),
        Case("metres with an exponent beyond any int are still moved",
             ["--csv", "-", "--notes=all"], 0,
             stdin_from=encoded("width,speed,diameter,length_m,capacity,lift\n"
                                "800,1.6,500,1e100000,200,5000\n", "utf-8"),
             stdout="width,speed,diameter,length_m,capacity,lift," + HEADER_OUT + "\n"
                    "800,1.6,500,1e100000,200,5000,error,,输入数值超出范围,,,,"
                    "【提示】水平投影长 inf m 按 1e100003 mm 计 / length: inf m read as 1e100003 mm\n",
             stderr=closing("<stdin>", 1, errors=1, infos=1)),
        bad("a list that turns GBK after its first 64 KiB", args=["--csv", "-"],
            stdin_from=turns_gbk,
            message="<stdin>:3002: bytes that are not UTF-8 (0xB3 at byte 28 of the line); "
                    "save the list as CSV UTF-8"),
        bad("a unit the column does not take", args=["--csv", "-"],
            stdin_from=encoded("width,speed,diameter,长度(km),capacity,lift\n", "utf-8"),
            message='<stdin>:1: the column "长度(km)" gives length in km, which it does not '
                    "take: its unit is mm or m"),
        bad("a doubled byte-order mark", args=["--csv", "-"],
            stdin_from=encoded("width,speed,diameter,length,capacity,lift\n", "utf-8",
                               b"\xef\xbb\xbf\xef\xbb\xbf"),
            message="<stdin>:1: the file begins with two byte-order marks (U+FEFF twice): a "
                    "tool added its own to one already there; save the list again as CSV UTF-8"),
        bad("closed standard input", args=["--csv", "-"], stdin_closed=True,
            message="<stdin>: standard input is closed, so there is no list to read: give the "
                    "list as --csv FILE, or through a pipe or < FILE"),
        bad("bad_empty", message="bad_empty.csv:1: no header row: the file is empty"),
        bad("bad_semicolons", message="bad_semicolons.csv:1: the header is one field holding "
            "semicolons: this list separates its fields with \";\", as spreadsheets do where "
            "the decimal mark is a comma; save it as CSV with \",\" between fields and \".\" "
            "as the decimal mark"),
        Case("--strict lists every field read only in part", ["--csv", "decimal_commas.csv",
             "--strict"], 2, stdout="", stderr="".join(
                 f"korvel-calc: decimal_commas.csv:{line}\n" for line in (
                     '2: speed (field 3): "1,6" is not wholly a number (it would be read as 1)',
                     '4: width (field 2): "800mm" is not wholly a number (it would be read as '
                     '800)',
                     '4: capacity (field 6): "200 t/h" is not wholly a number (it would be read '
                     'as 200)'))
             + "korvel-calc: decimal_commas.csv: 3 fields are not wholly a number (--strict "
               "refuses them); nothing was written\n"),
        bad("only some of Korvel's columns", args=["--csv", "-"],
            stdin_from=encoded("width,speed,diameter,length,capacity,lift,outcome,notes\n"
                               "800,1.6,500,50000,200,5000,result,\n", "utf-8"),
            message="<stdin>:1: the header holds 2 of the columns Korvel writes (outcome, notes), "
                    "without rule, message, power_kw, torque_nm, force_n: nothing was written; "
                    "put them back as Korvel wrote them, or rename the columns of your own"),
        bad("Korvel's columns out of order", args=["--csv", "-"],
            stdin_from=encoded("width,speed,diameter,length,capacity,lift,outcome,rule,message,"
                               "power_kw,force_n,torque_nm,notes\n", "utf-8"),
            message="<stdin>:1: the header holds 7 of the columns Korvel writes (outcome, rule, "
                    "message, power_kw, force_n, torque_nm, notes), not together in Korvel's "
                    "order (outcome, rule, message, power_kw, torque_nm, force_n, notes): nothing "
                    "was written; put them back as Korvel wrote them, or rename the columns of "
                    "your own"),
        bad("the working's columns in part", args=["--csv", "-"],
            stdin_from=encoded("width,speed,diameter,length,capacity,lift,outcome,rule,message,"
                               "power_kw,torque_nm,force_n,moving_mass_kg_m,notes\n", "utf-8"),
            message="<stdin>:1: the header holds 8 of the columns Korvel writes (outcome, rule, "
                    "message, power_kw, torque_nm, force_n, moving_mass_kg_m, notes), without "
                    "length_coefficient, drum_speed_rpm, motor_rating_kw: nothing was written; "
                    "put them back as Korvel wrote them, or rename the columns of your own"),
        Case("Korvel's columns twice, as an earlier release left a list run again: one set, afresh",
             ["--csv", "-"], 0,
             stdin_from=encoded("name,width,speed,diameter,length,capacity,lift," + HEADER_OUT +
                                "," + HEADER_OUT + "\nA,800,1.6,500,50000,200,5000,limit,10,"
                                "此规格输送量不大于159T,,,,,result,,,8.087319,1,1,\n", "utf-8"),
             stdout="name,width,speed,diameter,length,capacity,lift," + HEADER_OUT + "\n"
                    "A,800,1.6,500,50000,200,5000,result,,,6.594877,958,3833,\n",
             stderr=closing("<stdin>", 1, 1)),
        Case("a column of the user's named notes stays, before Korvel's", ["--csv", "-"], 0,
             stdin_from=encoded("name,notes,width,speed,diameter,length,capacity,lift,"
                                + HEADER_OUT + "\nA,mine,800,1.6,500,50000,200,5000,limit,10,"
                                "此规格输送量不大于159T,,,,\n", "utf-8"),
             stdout="name,notes,width,speed,diameter,length,capacity,lift," + HEADER_OUT + "\n"
                    "A,mine,800,1.6,500,50000,200,5000,result,,,6.594877,958,3833,\n",
             stderr=closing("<stdin>", 1, 1)),
        Case("one column named notes is the user's own", ["--csv", "-"], 0,
             stdin_from=encoded("width,speed,diameter,length,capacity,lift,notes\n"
                                "800,1.6,500,50000,200,5000,mine\n", "utf-8"),
             stdout="width,speed,diameter,length,capacity,lift,notes," + HEADER_OUT + "\n"
                    "800,1.6,500,50000,200,5000,mine,result,,,6.594877,958,3833,\n",
             stderr=closing("<stdin>", 1, 1)),
        bad("--csv with an empty name", args=["--csv", ""],
            message="--csv: no file name was given (- reads standard input)"),
        bad("--csv= with nothing after it", args=["--csv="],
            message="--csv: no file name was given (- reads standard input)"),
        bad("bad_two_names", message="bad_two_names.csv:1: the column width appears twice in "
            "the header (fields 2 and 8)"),
        bad("bad input on standard input", args=["--csv", "-"],
            stdin_file="bad_unclosed_quote.csv",
            message="<stdin>:3: a quoted field is never closed"),
        bad("no such file", args=["--csv", "no_such_file.csv"],
            message="no_such_file.csv: cannot read: No such file or directory"),
        bad("a folder", args=["--csv", "."], message=".: cannot read: Is a directory"),
    ],
    "explain": [
        # The panel's lines unchanged, then the working; the README shows the same block.
        Case("worked example", WORKED + ["--explain"], 0,
             stdout_file="worked_example.explain.txt"),
        Case("worked example, every digit", WORKED + ["--explain=exact"], 0,
             stdout_file="worked_example.explain-exact.txt"),
        Case("limit row", ["--width", "800", "--speed", "1.6", "--diameter", "500", "--length",
                           "50000", "--capacity", "398", "--lift", "5000", "--explain"], 1,
             stdout_has="此规格输送量不大于397T\n\n计算过程 working"),
        Case("missing row", WORKED[:-2] + ["--explain"], 1,
             stdout_has="参数不全，请重输\n\n计算过程 working"),
        Case("plant list", ["--csv", "examples.csv", "--explain"], 0,
             stdout_file="examples.explain.expected.csv",
             stderr=closing("examples.csv", 17, 4, 11, 1, 1)),
        Case("the sample plant list of the package",
             ["--csv", os.path.join(EXAMPLES, "plant-list.csv"), "--explain"], 0,
             stdout_file="plant-list.explain.expected.csv",
             stderr=closing(os.path.join(EXAMPLES, "plant-list.csv"), 9, 6, 2, 0, 1, 0, 1, 1, 1)),
        Case("--explain with bad input", ["--csv", "bad_unclosed_quote.csv", "--explain"], 2,
             stdout="", stderr="korvel-calc: bad_unclosed_quote.csv:3: a quoted field is never "
             "closed\n"),
        Case("help names the flag", ["--help"], 0, stdout_has="--explain"),
        Case("the working says where the length coefficient rises",
             ["--width", "800", "--speed", "1.6", "--diameter", "500", "--length", "450000",
              "--capacity", "200", "--lift", "0", "--explain"], 0,
             stdout_has="长度系数 length coefficient  K = 1.35  (length band 400 ≤ L < 500 m)\n"
                        "长度系数说明 length coefficient note  K = 1.35 for 400 ≤ L < 500 m rises "
                        "above the 1.33 of 300 ≤ L < 400 m, and 500 ≤ L < 600 m takes 1.2: this "
                        "conveyor needs more power than one a little longer; the method's table "
                        "is kept as it is\n",
             stderr_has="length coefficient 1.35 for 400–500 m rises above"),
        Case("a tab-separated list: the working's columns separated by tabs too",
             ["--csv", "-", "--explain"], 0, stdin_from=encoded(UNITS_UTF8, "utf-8"),
             stdout="名称\t带宽(mm)\t带速\t滚筒直径\t长度(m)\t运量\t提升高度/m\toutcome\trule\t"
                    "message\tpower_kw\ttorque_nm\tforce_n\tmoving_mass_kg_m\t"
                    "length_coefficient\tdrum_speed_rpm\tmotor_rating_kw\tnotes\r\n"
                    "一号\t800\t1.6\t500\t50\t200\t5\tresult\t\t\t6.594877\t958\t3833\t40\t"
                    "2.2\t61.1155\t7.5\t【提示】水平投影长 50 m 按 50000 mm 计 / length: 50 m read as "
                    "50000 mm; 提升高度 5 m 按 5000 mm 计 / lift: 5 m read as 5000 mm\r\n",
             stderr=UNITS_CLOSING),
    ],
    "output": [
        Case("csv to a full disk", ["--csv", "examples.csv"], 2, stdout_to="full",
             stderr="korvel-calc: <stdout>: cannot write: No space left on device\n"),
        Case("csv to a closed pipe ends quietly", ["--csv", "examples.csv"], QUIET_END,
             stdout_to="closed"),
        Case("csv read by head -2 ends quietly", ["--csv", "-"], QUIET_END, stdout_to="head",
             stdin_from=rows(200000)),
        Case("result to a full disk", WORKED, 2, stdout_to="full",
             stderr="korvel-calc: <stdout>: cannot write: No space left on device\n"),
        Case("message to a closed pipe ends quietly", WORKED[:-2], QUIET_END,
             stdout_to="closed"),
        Case("help to a full disk", ["--help"], 2, stdout_to="full",
             stderr="korvel-calc: <stdout>: cannot write: No space left on device\n"),
        Case("version to a full disk", ["--version"], 2, stdout_to="full",
             stderr="korvel-calc: <stdout>: cannot write: No space left on device\n"),
        Case("help to a closed pipe ends quietly", ["--help"], QUIET_END, stdout_to="closed"),
        # The temporary file must not take the number of a closed standard output.
        Case("csv with standard output closed", ["--csv", "examples.csv"], 2, stdout_to="none",
             stderr="korvel-calc: <stdout>: cannot write: Bad file descriptor\n"),
    ],
    "file": [write_in_place, run_again, bad_list_keeps_output, standard_output_is_the_list,
             full_file_system],
    # Memory stays within a small constant plus the longest row (64 MiB plus the row, as the
    # README states), whatever the input's length; what cannot be held is one clear line.
    "memory": [
        Case("200 MiB of rows from a pipe in 64 MiB", ["--csv", "-"], 0, stdout_to="null",
             stdin_from=rows(8_000_000), memory_mib=64,
             stderr=closing("<stdin>", 8_000_000, 8_000_000)),
        Case("a 48 MiB row in 64 MiB plus the row", ["--csv", "-"], 0, stdout_to="null",
             stdin_from=one_row(48 << 20), memory_mib=64 + 48, stderr=closing("<stdin>", 1, 1)),
        Case("an endless row in 256 MiB", ["--csv", "/dev/zero"], 2, stdout="",
             stderr_like=r"korvel-calc: /dev/zero:1: this row does not fit in memory \(more "
                         r"than \d+ MiB read without its end\)\n", memory_mib=256),
        Case("an endless row inside quotes in 256 MiB", ["--csv", "-"], 2, stdout="",
             stdin_from=endless_quote,
             stderr_like=r"korvel-calc: <stdin>:1: this row does not fit in memory \(more than "
                         r"\d+ MiB read without its end\); the quoted field opened on line 1 "
                         r"may never be closed\n", memory_mib=256),
        Case("yes | korvel-calc --csv - in 64 MiB", ["--csv", "-"], 2, stdout="",
             stdin_from=endless_lines, memory_mib=64,
             stderr_like=r"korvel-calc: <stdin>:1: the header has no columns width, speed, "
                         r"diameter, length, capacity, lift; its fields as read, separated by "
                         r'commas: "y"; .*\n'),
    ],
}


def feed(write, pipe):
    """Writes an input into a pipe from a thread, until done or the tool stops reading."""
    def body():
        try:
            with pipe:
                write(pipe)
        except (BrokenPipeError, ValueError):
            pass
    thread = threading.Thread(target=body, daemon=True)
    thread.start()
    return thread


def run(tool, case):
    """Runs one case; returns (status, standard output, standard error)."""
    def in_child():
        if case.memory_mib is not None:
            size = case.memory_mib << 20
            resource.setrlimit(resource.RLIMIT_AS, (size, size))
        if case.stdout_to == "none":
            os.close(1)
        if case.stdin_closed:
            os.close(0)
    stdin = subprocess.DEVNULL
    if case.stdin_closed:
        stdin = None
    elif case.stdin_file:
        stdin = open(os.path.join(DATA, case.stdin_file), "rb")
    elif case.stdin_from:
        stdin = subprocess.PIPE
    stdout = subprocess.PIPE
    closed_pipe = None
    if case.stdout_to == "full":
        stdout = open("/dev/full", "wb")
    elif case.stdout_to in ("null", "none"):
        stdout = subprocess.DEVNULL
    elif case.stdout_to == "closed":
        read_end, closed_pipe = os.pipe()
        os.close(read_end)  # every write to the pipe now fails
        stdout = closed_pipe
    process = subprocess.Popen([tool] + case.args, cwd=DATA, stdin=stdin, stdout=stdout,
                               stderr=subprocess.PIPE, preexec_fn=in_child)
    for handle in (stdin, stdout):
        if hasattr(handle, "close"):
            handle.close()
    if closed_pipe is not None:
        os.close(closed_pipe)
    feeder = feed(case.stdin_from, process.stdin) if case.stdin_from else None
    out = b""
    if case.stdout_to == "head":
        out = process.stdout.readline() + process.stdout.readline()
        process.stdout.close()  # as head does after its two lines
    elif process.stdout:
        out = process.stdout.read()
    err = process.stderr.read()
    try:
        status = process.wait(timeout=300)
    except subprocess.TimeoutExpired:
        process.kill()
        raise
    if feeder:
        feeder.join(timeout=60)
    return status, out, err


def text(data):
    """Bytes shown as text: UTF-8 as written (Chinese included), control characters escaped."""
    return repr(data.decode("utf-8", "backslashreplace"))


def csv_records(data):
    """Records as Python's csv module reads them (an independent reader), blank lines left out.
    A list that is not UTF-8 is GB18030."""
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError:
        text = data.decode("gb18030")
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
        faults.append(f"stdout {text(out)},\n    want {text(case.stdout.encode())}")
    if case.stdout_file is not None:
        with open(os.path.join(DATA, case.stdout_file), "rb") as handle:
            want = handle.read()
        if out != want:
            faults.append(f"stdout differs from {case.stdout_file}:\n" + diff(want, out))
    if case.stdout_has is not None and case.stdout_has.encode() not in out:
        faults.append(f"stdout lacks {case.stdout_has!r}: {text(out)}")
    if case.stderr_has is not None:
        if case.stderr_has.encode() not in err:
            faults.append(f"stderr lacks {case.stderr_has!r}: {text(err)}")
    elif case.stderr_like is not None:
        if not re.fullmatch(case.stderr_like, err.decode("utf-8", "replace")):
            faults.append(f"stderr {text(err)},\n    want a match of {case.stderr_like!r}")
    elif err != case.stderr.encode():
        faults.append(f"stderr {text(err)},\n    want {text(case.stderr.encode())}")
    if case.same_fields and not faults:
        with open(os.path.join(DATA, case.args[1]), "rb") as handle:
            records_in = csv_records(handle.read())
        records_out = csv_records(out)
        width = len(records_in[0])
        if len(records_out) != len(records_in):
            faults.append(f"{len(records_out)} records out for {len(records_in)} in")
        for number, (given, written) in enumerate(zip(records_in, records_out)):
            if written[:width] != given or len(written) != width + 7:
                faults.append(f"record {number}: {given!r} came back as {written!r}")
        if records_out and ",".join(records_out[0][width:]) != HEADER_OUT:
            faults.append(f"appended header {records_out[0][width:]!r}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--group", required=True, choices=sorted(GROUPS))
    parser.add_argument("--sanitized", action="store_true",
                        help="the tool is built with the sanitizers: skip the memory group")
    options = parser.parse_args()
    tool = os.path.abspath(options.tool)
    if options.sanitized and options.group == "memory":
        print("skipped: the sanitizers' shadow memory does not fit under an address-space "
              "limit")
        return 0
    failed = 0
    for case in GROUPS[options.group]:
        if callable(case):
            faults = case(tool)
            name = case.__doc__.split(":")[0]
            if isinstance(faults, str):
                print(f"     {name}: {faults}")
                continue
        else:
            faults = check(tool, case)
            name = case.name
        print(f"{'FAIL' if faults else 'ok  '} {name}")
        for fault in faults:
            print(f"    {fault}")
        failed += bool(faults)
    if failed:
        print(f"{failed} case(s) of group {options.group} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
