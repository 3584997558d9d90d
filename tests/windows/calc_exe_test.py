#!/usr/bin/env python3
"""korvel-calc.exe under wine against the native korvel-calc, byte for byte (standard output,
standard error, exit status): the differential test's generated rows from a file and from a
pipe, a list with a Chinese file name in each encoding a spreadsheet saves, a line feed and a
^Z inside a quoted field, workbooks (.xlsx) read and written, faults and usage errors, then -o
naming the list itself, a symbolic link, a hard link and the null device, a reader that closes
the pipe early, and the program started as Explorer starts it (a console of its own,
tests/windows/new_console.cpp): with no arguments, with a list dropped on it, and a Ctrl+C
while -o writes; and the calculation sheets.

Both programs run in the same folder with the same relative names, so that every message
names the files alike. Wine runs in the prefix that WINEPREFIX names.

Usage: calc_exe_test.py --native PATH --exe PATH --new-console PATH --rows N --work DIR
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
import threading
import time
import zipfile

from same_digits import first_difference

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
GENERATE = os.path.join(ROOT, "tests", "web", "generate_rows.py")
SAMPLE = os.path.join(ROOT, "docs", "examples", "plant-list.csv")
WORKBOOKS = os.path.join(ROOT, "tests", "cli", "workbooks")
CHINESE_NAME = "设备清单.csv"

results = {"passed": 0, "failed": 0}


def check(condition: bool, what: str) -> None:
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    results["passed" if condition else "failed"] += 1


def write_lists(work: str) -> None:
    """The lists of the cases, made here: the sample plant list under a Chinese name, as GBK
    (a Chinese spreadsheet's "CSV") and as UTF-16 with tabs (its "Unicode text"), a list
    whose quoted field holds a lone line feed and a ^Z, one with bytes no encoding reads, and
    one with a row of the wrong width."""
    with open(SAMPLE, encoding="utf-8") as handle:
        sample = handle.read()
    with open(os.path.join(work, CHINESE_NAME), "w", encoding="utf-8", newline="") as handle:
        handle.write(sample)
    with open(os.path.join(work, "gbk-设备清单.csv"), "wb") as handle:
        handle.write(sample.replace("\n", "\r\n").encode("gbk"))
    with open(os.path.join(work, "unicode.txt"), "wb") as handle:
        lines = [line.replace(",", "\t") for line in sample.splitlines()]
        handle.write("\ufeff".encode("utf-16-le") + "\r\n".join(lines).encode("utf-16-le"))
    header = b"width,speed,diameter,length,capacity,lift,note\n"
    with open(os.path.join(work, "quoted.csv"), "wb") as handle:
        handle.write(header + b'800,1.6,500,50000,200,5000,"line one\nline two \x1a end"\n'
                     + b"650,1.25,400,3500,50,0,after\n")
    with open(os.path.join(work, "undecodable.csv"), "wb") as handle:
        handle.write(header + b"800,1.6,500,50000,200,5000,\xb1\xe0\n"
                     + b"800,1.6,500,50000,200,5000,\x81\x20\n")
    with open(os.path.join(work, "ragged.csv"), "wb") as handle:
        handle.write(header + b"800,1.6,500,50000,200\n800,1.6,500,50000,200,5000,x\n")
    # Workbooks: two that LibreOffice wrote (a title row and a date above the header), one cut
    # short, and an encrypted one (an OLE compound file with an EncryptedPackage stream).
    for name in ("title_rows", "plant-list"):
        shutil.copyfile(os.path.join(WORKBOOKS, name + ".libreoffice.xlsx"),
                        os.path.join(work, name + ".xlsx"))
    with open(os.path.join(WORKBOOKS, "plant-list.libreoffice.xlsx"), "rb") as handle:
        whole = handle.read()
    with open(os.path.join(work, "cut.xlsx"), "wb") as handle:
        handle.write(whole[:len(whole) - 100])
    encrypted = bytearray(1024)
    encrypted[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    encrypted[30] = 9
    for entry, name in enumerate(["Root Entry", "EncryptedPackage"]):
        encrypted[512 + 128 * entry:512 + 128 * entry + 2 * len(name)] = name.encode("utf-16-le")
    with open(os.path.join(work, "encrypted.xlsx"), "wb") as handle:
        handle.write(bytes(encrypted))
    with open(os.path.join(work, "every-gb18030-code.csv"), "wb") as handle:
        handle.write(every_gb18030_code(header))
    write_sheets_workbook(os.path.join(WORKBOOKS, "plant-list.libreoffice.xlsx"),
                          os.path.join(work, "sheets.xlsx"))


def write_sheets_workbook(source: str, target: str) -> None:
    """LibreOffice's workbook of the sample list with two more sheets around it: a hidden one
    before it and a shown one after, the list's own sheet renamed 输送机. Korvel reads the
    first shown sheet, the list."""
    worksheet = ('<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="http://schemas.'
                 'openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" '
                 't="inlineStr"><is><t>{}</t></is></c></row></sheetData></worksheet>')
    relationship = ('<Relationship Id="{}" Type="http://schemas.openxmlformats.org/'
                    'officeDocument/2006/relationships/worksheet" Target="worksheets/{}"/>')
    override = ('<Override PartName="/xl/worksheets/{}" ContentType="application/vnd.'
                'openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>')
    extra = {"hidden.xml": ("rIdHidden", "说明：不是清单"), "after.xml": ("rIdAfter", "备注")}
    with zipfile.ZipFile(source) as given, \
            zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as made:
        for entry in given.infolist():
            data = given.read(entry.filename).decode("utf-8")
            if entry.filename == "xl/workbook.xml":
                old = '<sheet name="plant-list" sheetId="1" state="visible" r:id="rId2"/>'
                assert old in data
                data = data.replace(old, (
                    '<sheet name="说明" sheetId="2" state="hidden" r:id="rIdHidden"/>'
                    '<sheet name="输送机" sheetId="1" state="visible" r:id="rId2"/>'
                    '<sheet name="备注" sheetId="3" r:id="rIdAfter"/>'))
            elif entry.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace("</Relationships>", "".join(
                    relationship.format(rid, name) for name, (rid, _) in extra.items())
                    + "</Relationships>")
            elif entry.filename == "[Content_Types].xml":
                data = data.replace("</Types>", "".join(
                    override.format(name) for name in extra) + "</Types>")
            made.writestr(entry.filename, data)
        for name, (_, text) in extra.items():
            made.writestr("xl/worksheets/" + name, worksheet.format(text))


def every_gb18030_code(header: bytes) -> bytes:
    """Every two-byte GB18030 code, the euro sign's one byte, every four-byte code below
    U+10000 and the bounding ones above it, 200 to a row: the page's test holds korvel-calc
    to the browser's decoder on the same list, this one korvel-calc.exe to korvel-calc."""
    codes = [bytes([0x80])]
    codes += [bytes([lead, trail]) for lead in range(0x81, 0xFF)
              for trail in range(0x40, 0xFF) if trail != 0x7F]

    def four_bytes(pointer: int) -> bytes:
        return bytes([0x81 + pointer // 12600, 0x30 + pointer // 1260 % 10,
                      0x81 + pointer // 10 % 126, 0x30 + pointer % 10])
    codes += [four_bytes(p) for p in range(39420)]
    codes += [four_bytes(p) for p in (189000, 189001, 600000, 1237574, 1237575)]
    rows = [b"800,1.6,500,50000,200,5000," + b"".join(codes[at:at + 200]) + b"\n"
            for at in range(0, len(codes), 200)]
    return header + b"".join(rows)


# Each case: a name, the arguments, and the file whose bytes come on standard input (None:
# standard input is empty).
CASES = [
    ("the differential rows", ["--csv", "rows.csv"], None),
    ("the differential rows from a pipe", ["--csv", "-"], "rows.csv"),
    ("a Chinese file name", ["--csv", CHINESE_NAME], None),
    ("a Chinese file name, GBK", ["--csv", "gbk-设备清单.csv"], None),
    ("UTF-16 with tabs", ["--csv", "unicode.txt"], None),
    ("a line feed and ^Z in a quoted field", ["--csv", "quoted.csv"], None),
    ("the same from a pipe", ["--csv", "-"], "quoted.csv"),
    ("bytes no encoding reads", ["--csv", "undecodable.csv"], None),
    ("a row of the wrong width", ["--csv", "ragged.csv"], None),
    ("a workbook with title rows", ["--csv", "title_rows.xlsx"], None),
    ("a workbook from a pipe", ["--csv", "-", "--explain"], "plant-list.xlsx"),
    ("a sheet that is not there", ["--csv", "plant-list.xlsx", "--sheet", "没有"], None),
    ("a workbook cut short", ["--csv", "cut.xlsx"], None),
    ("an encrypted workbook", ["--csv", "encrypted.xlsx"], None),
    ("every GB18030 code", ["--csv", "every-gb18030-code.csv"], None),
    ("the working, to 7 digits", ["--csv", CHINESE_NAME, "--explain"], None),
    ("strict", ["--csv", "rows.csv", "--strict"], None),
    ("a file that is not there", ["--csv", "没有.csv"], None),
    ("a folder", ["--csv", "."], None),
    ("the worked example", ["--width", "800", "--speed", "1.6", "--diameter", "500",
                            "--length", "50000", "--capacity", "200", "--lift", "5000",
                            "--explain=exact"], None),
    ("a single conveyor with notes", ["--width", "1,6", "--speed=", "--diameter", "50",
                                      "--length", "0.5", "--capacity", "200", "--lift", "9"],
     None),
    ("no arguments", [], None),
    ("--help", ["--help"], None),
    ("--version", ["--version"], None),
    ("unexpected arguments in order", ["--width", "800", "--Width", "3", "带宽"], None),
    ("an option where a value belongs", ["--csv", "--strict"], None),
    ("-o without --csv", ["-o", "x.csv"], None),
    ("--csv without its list, before -o", ["--csv", "-o", "x.csv"], None),
    ("--output= with an empty name", ["--csv", CHINESE_NAME, "--output="], None),
    ("-o - is standard output", ["--csv", CHINESE_NAME, "-o", "-"], None),
    ("-o onto a folder", ["--csv", CHINESE_NAME, "-o", "."], None),
]


def run(command: list[str], work: str, stdin_file: str | None) -> subprocess.CompletedProcess:
    stdin = open(os.path.join(work, stdin_file), "rb") if stdin_file else subprocess.DEVNULL
    try:
        return subprocess.run(command, cwd=work, stdin=stdin, capture_output=True, check=False,
                              timeout=300)
    finally:
        if stdin_file:
            stdin.close()


def compare(name: str, native: subprocess.CompletedProcess,
            other: subprocess.CompletedProcess) -> None:
    same = (native.stdout == other.stdout and native.stderr == other.stderr
            and native.returncode == other.returncode)
    detail = ""
    if not same:
        for stream, mine, theirs in (("stdout", native.stdout, other.stdout),
                                     ("stderr", native.stderr, other.stderr)):
            if mine != theirs:
                detail += f"; {stream} differs at {first_difference(mine, theirs)}"
        detail += f"; status {other.returncode}, native {native.returncode}"
    check(same, f"{name}: as the native tool ({len(other.stdout)} bytes out, "
                f"{len(other.stderr)} bytes of messages, status {other.returncode}){detail}")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--new-console", required=True)
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    subprocess.run([sys.executable, GENERATE, args.work, str(args.rows)], check=True)
    write_lists(args.work)
    native = [os.path.abspath(args.native)]
    exe = ["wine", os.path.abspath(args.exe)]

    # One wine server for all the runs, and wine's own background programs started once with
    # no pipe of ours: started by a run, they would hold its output pipe open until the
    # server ended, seconds later.
    subprocess.run(["wineserver", "-p"], check=False)
    subprocess.run(exe + ["--version"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False, timeout=120)
    try:
        run_cases(args.work, native, exe)
        run_output_cases(args.work, native, exe)
        run_from_explorer(args.work, native, exe, ["wine", os.path.abspath(args.new_console)])
    finally:
        subprocess.run(["wineserver", "-k"], check=False)

    print(f"{results['passed']} passed, {results['failed']} failed")
    return 0 if results["failed"] == 0 else 1


def run_cases(work: str, native: list[str], exe: list[str]) -> None:
    for name, arguments, stdin_file in CASES:
        compare(name, run(native + arguments, work, stdin_file),
                run(exe + arguments, work, stdin_file))

    # -o naming the list itself: the list replaced by its output, nothing left beside it.
    for program, copy in ((native, "native.csv"), (exe, "windows.csv")):
        shutil.copyfile(os.path.join(work, CHINESE_NAME), os.path.join(work, copy))
        done = run(program + ["--csv", copy, "-o", copy], work, None)
        # Standard error holds the closing summary line alone.
        check(done.returncode == 0 and done.stderr.count(b"\n") == 1 and
              done.stderr.startswith(f"korvel-calc: {copy}: ".encode()) and
              b" with warnings (" in done.stderr,
              f"-o {copy} in place: status {done.returncode} {done.stderr[-200:]!r}")
    with open(os.path.join(work, "native.csv"), "rb") as mine, \
            open(os.path.join(work, "windows.csv"), "rb") as theirs:
        updated = theirs.read()
        check(mine.read() == updated and b"outcome" in updated,
              "-o in place: the list holds the same output as the native tool's")
    leftovers = [name for name in os.listdir(work) if "korvel-calc" in name]
    check(not leftovers, f"-o in place: no new file left beside the list {leftovers}")

    # The calculation sheets of a list under a Chinese name, and of one conveyor: the same
    # bytes from both tools, the date given.
    sheets = {"list": ["--csv", CHINESE_NAME, "--project", "选煤厂", "--margin", "1.2",
                       "--checker", "李工", "--date", "2026-12-13"],
              "one conveyor": ["--width", "800", "--speed", "1.6", "--diameter", "500",
                               "--length", "50000", "--capacity", "200", "--lift", "5000",
                               "--number", "C-01", "--name", "原煤受料", "--date", "2026-12-13"]}
    for name, arguments in sheets.items():
        written = {}
        for label, program in (("native", native), ("windows", exe)):
            target = f"计算书-{label}.html"
            done = run(program + arguments + ["--sheets", target], work, None)
            with open(os.path.join(work, target), "rb") as handle:
                written[label] = (done.returncode, handle.read())
        check(written["windows"] == written["native"] and
              b'<section class="sheet">' in written["native"][1],
              f"the sheets of {name}: as the native tool's ({len(written['windows'][1])} bytes)")

    # A workbook written, and that workbook updated in place: the same bytes as the native
    # tool's (zlib deflates alike on both).
    for source in ("title_rows.xlsx", CHINESE_NAME):
        made = {}
        for label, program in (("native", native), ("windows", exe)):
            target = f"{label}-out.xlsx"
            first = run(program + ["--csv", source, "-o", target], work, None)
            again = run(program + ["--csv", target, "--explain", "-o", target], work, None)
            with open(os.path.join(work, target), "rb") as handle:
                made[label] = (handle.read(), first.returncode, again.returncode)
        check(made["windows"] == made["native"] and made["native"][0].startswith(b"PK"),
              f"-o out.xlsx from {source}, then in place: the native tool's bytes "
              f"({len(made['windows'][0])} and {len(made['native'][0])} bytes)")

    # A reader that closes the pipe after 10 bytes: the program ends as the native one ends
    # by SIGPIPE (status 141 as the shell reports it), with no message of a failed write.
    ended = {}
    for label, program in (("native", native), ("windows", exe)):
        line = shlex.join(program) + " --csv rows.csv 2>closed.err | head -c 10"
        shell = subprocess.run(["bash", "-c", line + "; echo \" ${PIPESTATUS[0]}\""],
                               cwd=work, capture_output=True, check=False, timeout=300)
        with open(os.path.join(work, "closed.err"), "rb") as handle:
            ended[label] = (shell.stdout, handle.read())
    check(ended["windows"] == ended["native"] and ended["native"][0].endswith(b" 141\n"),
          f"a closed pipe: {ended['windows'][0]!r} and {len(ended['windows'][1])} bytes of "
          f"notes, native {ended['native'][0]!r} and {len(ended['native'][1])}")
    check(b"cannot write" not in ended["windows"][1], "a closed pipe: no failed write reported")


def read(path: str) -> bytes:
    with open(path, "rb") as handle:
        return handle.read()


def run_output_cases(work: str, native: list[str], exe: list[str]) -> None:
    """-o onto what is no plain file: the null device, a symbolic link, a hard link."""
    done = run(exe + ["--csv", CHINESE_NAME, "-o", "NUL"], work, None)
    # Standard error holds the closing summary line alone: no fault, no failed write.
    check(done.returncode == 0 and done.stdout == b"" and
          len(done.stderr.splitlines()) == 1 and b"9 rows: 6 results" in done.stderr and
          not os.path.exists(os.path.join(work, "NUL")),
          f"-o NUL: the null device takes the output, no file NUL (status {done.returncode}, "
          f"{done.stderr[-200:]!r})")

    # Wine shows a Unix symbolic link as the file it names: GetFinalPathNameByHandleW finds
    # that file, as it finds a Windows link's.
    want = run(native + ["--csv", CHINESE_NAME], work, None).stdout
    for label, program in (("native", native), ("windows", exe)):
        folder = os.path.join(work, f"links-{label}")
        os.makedirs(folder)
        shutil.copyfile(os.path.join(work, CHINESE_NAME), os.path.join(folder, "list.csv"))
        os.symlink("list.csv", os.path.join(folder, "link.csv"))
        done = run(program + ["--csv", "list.csv", "-o", "link.csv"], folder, None)
        check(done.returncode == 0 and read(os.path.join(folder, "list.csv")) == want and
              os.path.islink(os.path.join(folder, "link.csv")) and
              sorted(os.listdir(folder)) == ["link.csv", "list.csv"],
              f"-o onto a symbolic link ({label}): the list it names replaced, the link kept "
              f"({sorted(os.listdir(folder))}, status {done.returncode}, {done.stderr[-200:]!r})")

        os.link(os.path.join(folder, "list.csv"), os.path.join(folder, "hard.csv"))
        before = read(os.path.join(folder, "list.csv"))
        done = run(program + ["--csv", "list.csv", "-o", "hard.csv"], folder, None)
        check(done.returncode == 2 and b"hard links" in done.stderr and
              read(os.path.join(folder, "hard.csv")) == before and
              os.stat(os.path.join(folder, "hard.csv")).st_nlink == 2,
              f"-o onto a list with two names ({label}): refused, both unchanged "
              f"(status {done.returncode}, {done.stderr[-200:]!r})")


def count_outcomes(output: bytes) -> dict[str, int]:
    """The outcomes of a plant list that korvel-calc wrote, counted independently."""
    import csv
    import io
    rows = list(csv.reader(io.StringIO(output.decode("utf-8-sig"), newline="")))
    column = rows[0].index("outcome")
    counts = {"rows": len(rows) - 1}
    for row in rows[1:]:
        counts[row[column]] = counts.get(row[column], 0) + 1
    return counts


def console_summary(counts: dict[str, int]) -> str:
    """The English line of counts that korvel-calc.exe shows for a list dropped on it."""
    def counted(key: str, one: str) -> str:
        count = counts.get(key, 0)
        return f"{count} {one}{'' if count == 1 else 's'}"
    return (f"{counted('rows', 'row')}: {counted('result', 'result')}, "
            f"{counted('limit', 'limit message')}, {counts.get('missing', 0)} incomplete, "
            f"{counted('error', 'error')}, {counted('fault', 'fault')}.")


def started_alone(launcher: list[str], arguments: list[str], work: str,
                  stdin: bytes = b"") -> tuple[subprocess.Popen, bytes, bytes, bool]:
    """Runs korvel-calc.exe in a console of its own; returns the process, what it wrote, and
    whether it was still waiting after it had said all (before its key was given)."""
    process = subprocess.Popen(launcher + arguments, cwd=work, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = collect(process)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and b"Press any key" not in out:
        time.sleep(0.05)
    time.sleep(0.5)
    waiting = process.poll() is None
    try:
        process.stdin.write(stdin + b"k")
        process.stdin.close()
    except BrokenPipeError:
        pass
    process.wait(timeout=60)
    return process, bytes(out), bytes(err), waiting


def collect(process: subprocess.Popen) -> tuple[bytearray, bytearray]:
    """What a process writes, gathered as it comes: wine's console host may hold the pipes
    open for a while after the program has ended, so nothing waits for their end."""
    out, err = bytearray(), bytearray()
    for pipe, into in ((process.stdout, out), (process.stderr, err)):
        def gather(pipe=pipe, into=into) -> None:
            for chunk in iter(lambda: pipe.read1(65536), b""):
                into.extend(chunk)
        threading.Thread(target=gather, daemon=True).start()
    return out, err


def run_from_explorer(work: str, native: list[str], exe: list[str], launcher: list[str]) -> None:
    """korvel-calc.exe in a console of its own, as Explorer starts it. What wine cannot show:
    a real Explorer's double-click and drop (the launcher stands in for them), the console
    window itself and a key pressed in it (the key here is a byte on standard input)."""
    program = exe[1:]  # the launcher starts it, not wine
    process, out, err, waiting = started_alone(launcher, program, work)
    text = out.decode("utf-8", "replace")
    chinese = text.find("把 CSV 设备清单拖放到 korvel-calc.exe 上")
    english = text.find("drop a CSV plant list onto korvel-calc.exe")
    check(0 <= chinese < english < text.find("Press any key") and waiting and not err,
          f"started alone without arguments: what it is in Chinese, then English, then a key "
          f"awaited (waiting {waiting}, status {process.returncode}, {text[:120]!r})")

    dropped = os.path.join(work, "dropped")
    os.makedirs(dropped)
    shutil.copyfile(os.path.join(work, CHINESE_NAME), os.path.join(dropped, CHINESE_NAME))
    original = read(os.path.join(dropped, CHINESE_NAME))
    process, out, err, waiting = started_alone(
        launcher, program + [os.path.join(dropped, CHINESE_NAME)], work)
    made = os.path.join(dropped, "设备清单-korvel.csv")
    want = run(native + ["--csv", CHINESE_NAME], work, None).stdout
    got = read(made) if os.path.exists(made) else b""
    summary = console_summary(count_outcomes(want))
    check(got == want and read(os.path.join(dropped, CHINESE_NAME)) == original and
          summary.encode() in out and "结果已写入".encode() in out and waiting and
          process.returncode == 0,
          f"a list dropped on it: 设备清单-korvel.csv beside it as the native output, the list "
          f"unchanged, the summary ({summary}...) shown, a key awaited (waiting {waiting}, "
          f"status {process.returncode}, {out[-300:].decode('utf-8', 'replace')!r})")

    run_dropped_workbooks(work, native, program, launcher)

    # Ctrl+C while -o writes: the launcher sends it into the program's console once the new
    # file beside the list has bytes; the handler deletes it, the list keeps its bytes.
    interrupted = os.path.join(work, "interrupted")
    os.makedirs(interrupted)
    with open(os.path.join(interrupted, "out.csv"), "wb") as handle:
        handle.write(b"kept\n")
    rows = (b"width,speed,diameter,length,capacity,lift\n" +
            b"800,1.6,500,50000,200,5000\n" * 20000)
    process = subprocess.Popen(launcher + ["--ctrl-c-when", "interrupted"] + program +
                               ["--csv", "-", "-o", "interrupted/out.csv"], cwd=work,
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)

    def feed() -> None:
        try:
            process.stdin.write(rows)  # and held open: the program waits for more
            process.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass
    threading.Thread(target=feed, daemon=True).start()
    out, err = collect(process)
    process.wait(timeout=120)
    time.sleep(0.5)
    check(b"Ctrl+C sent" in err and b"Press any key" not in out and
          os.listdir(interrupted) == ["out.csv"] and
          read(os.path.join(interrupted, "out.csv")) == b"kept\n",
          f"Ctrl+C while -o writes: no new file left, the list intact "
          f"({os.listdir(interrupted)}, {err[-200:]!r})")


def run_dropped_workbooks(work: str, native: list[str], program: list[str],
                          launcher: list[str]) -> None:
    """Workbooks dropped on korvel-calc.exe: one of several sheets gives <name>-korvel.xlsx,
    the bytes, the notes and the status that the native korvel-calc gives for --csv LIST -o
    <name>-korvel.xlsx, over an earlier output of that name; a damaged one, a message and
    nothing written."""
    folder = os.path.join(work, "dropped-workbook")
    os.makedirs(folder)
    listed = os.path.join(folder, "设备清单.xlsx")
    made = os.path.join(folder, "设备清单-korvel.xlsx")
    shutil.copyfile(os.path.join(work, "sheets.xlsx"), listed)
    original = read(listed)
    want = run(native + ["--csv", listed, "-o", made], work, None)
    want_bytes = read(made)
    with zipfile.ZipFile(made) as written:
        sheet = written.read("xl/worksheets/sheet1.xml")
    counts = count_outcomes(run(native + ["--csv", listed], work, None).stdout)
    with open(made, "wb") as handle:
        handle.write(b"an earlier output\n")

    process, out, err, waiting = started_alone(launcher, program + [listed], work)
    got = read(made) if os.path.exists(made) else b""
    summary = console_summary(counts).encode()
    check(got == want_bytes and b"outcome" in sheet and b"C-01" in sheet and
          read(listed) == original and err == want.stderr and
          process.returncode == want.returncode and waiting and
          sorted(os.listdir(folder)) == ["设备清单-korvel.xlsx", "设备清单.xlsx"],
          f"a workbook dropped on it: 设备清单-korvel.xlsx the bytes of the native -o "
          f"设备清单-korvel.xlsx ({len(got)} and {len(want_bytes)} bytes), over the earlier "
          f"one, the same notes, the list unchanged (status {process.returncode}, native "
          f"{want.returncode}, {sorted(os.listdir(folder))}, {err[-300:]!r})")
    text = out.decode("utf-8", "replace")
    check("工作表 Sheet: 输送机\n结果已写入 " + made in text and summary in out and
          b"3 sheets" in err and b"not carried over" in err,
          f"a workbook dropped on it: the console names the sheet read of three and counts "
          f"the rows ({summary!r}; {text[-400:]!r})")

    damaged = os.path.join(work, "dropped-damaged")
    os.makedirs(damaged)
    listed = os.path.join(damaged, "损坏.xlsx")
    shutil.copyfile(os.path.join(work, "cut.xlsx"), listed)
    want = run(native + ["--csv", listed, "-o", os.path.join(damaged, "损坏-korvel.xlsx")],
               work, None)
    process, out, err, waiting = started_alone(launcher, program + [listed], work)
    check(want.returncode == 2 and err == want.stderr and process.returncode == 2 and
          "Nothing was written".encode() in out and "未写出结果".encode() in out and waiting and
          os.listdir(damaged) == ["损坏.xlsx"],
          f"a damaged workbook dropped on it: the native message ({err!r}), nothing written "
          f"({os.listdir(damaged)}, status {process.returncode})")


if __name__ == "__main__":
    sys.exit(main())
