"""korvel-calc --sheets end to end: the usage errors, the sheets of a plant list and of one
conveyor, and what is written when the sheets or the list cannot be."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLE = os.path.join(ROOT, "docs", "examples", "plant-list.csv")
WORKED = ["--width", "800", "--speed", "1.6", "--diameter", "500", "--length", "50000",
          "--capacity", "200", "--lift", "5000"]
HINT = " (korvel-calc --help lists the options)"

# Arguments, and the one line on standard error that refuses them (status 2, no output).
USAGE = [
    (["--project", "x"] + WORKED, "--project requires --sheets" + HINT),
    (["--designer", "张工"] + WORKED, "--designer requires --sheets" + HINT),
    (["--csv", SAMPLE, "--sheets", "s.html", "--number", "C-1"], "--csv excludes --number" + HINT),
    (["--csv", SAMPLE, "--sheets", "s.html", "--name", "x"], "--csv excludes --name" + HINT),
    (WORKED + ["--sheets="], "--sheets: no file name was given"),
    (WORKED + ["--sheets", "s.html", "--margin", "20"],
     "--margin: 储备系数应在 1 到 3 之间（如 1.2） / the margin must be from 1 to 3 (such as "
     "1.2), not 20"),
    (WORKED + ["--sheets", "s.html", "--margin", "0.9"],
     "--margin: 储备系数应在 1 到 3 之间（如 1.2） / the margin must be from 1 to 3 (such as "
     "1.2), not 0.9"),
    (WORKED + ["--sheets", "s.html", "--margin", "1,2"],
     "--margin: 储备系数“1,2”不是数字 / the margin \"1,2\" is not a number"),
    (WORKED + ["--sheets", "s.html", "--margin="],
     "--margin: 储备系数“”不是数字 / the margin \"\" is not a number"),
]


def run(tool, args, folder):
    return subprocess.run([tool] + args, capture_output=True, cwd=folder)


def read(path):
    with open(path, encoding="utf-8") as handle:
        return handle.read()


def sheets_in(document):
    return document.count('<section class="sheet">')


def usage_errors(tool, folder):
    faults = []
    for args, message in USAGE:
        done = run(tool, args, folder)
        want = f"korvel-calc: {message}\n".encode()
        if done.returncode != 2 or done.stdout or done.stderr != want:
            faults.append(f"{args}: status {done.returncode}, stdout {done.stdout!r}, "
                          f"stderr {done.stderr.decode(errors='replace')!r}")
        if os.path.exists(os.path.join(folder, "s.html")):
            faults.append(f"{args}: a sheets file was written")
    return faults


def list_sheets(tool, folder):
    faults = []
    plain = run(tool, ["--csv", SAMPLE], folder)
    done = run(tool, ["--csv", SAMPLE, "--sheets", "list.html", "--project", "XX 选煤厂",
                      "--date", "2026-12-13", "--margin", "1.2", "--checker", "李工"], folder)
    if done.returncode != plain.returncode or done.stdout != plain.stdout:
        faults.append("the list's output changed with --sheets")
    summary = re.search(r"(\d+) 行有结果，(\d+) 行超出限制", done.stderr.decode())
    expected = int(summary.group(1)) + int(summary.group(2)) if summary else -1
    if not done.stderr.decode().endswith(
            f"korvel-calc: list.html: {expected} 页计算书 / {expected} calculation sheets\n"):
        faults.append(f"stderr {done.stderr.decode()!r}")
    document = read(os.path.join(folder, "list.html"))
    if sheets_in(document) != expected or expected < 2:
        faults.append(f"{sheets_in(document)} sheets for {expected} rows with an outcome")
    for page in range(1, expected + 1):
        if f"第 {page} / {expected} 页" not in document:
            faults.append(f"no page {page} / {expected}")
    for wanted in ["<td>C-01</td>", "<td>原煤受料</td>", "XX 选煤厂", "2026-12-13",
                   "储备系数 k = 1.2", "<td>李工</td>"]:
        if wanted not in document:
            faults.append(f"the sheets lack {wanted!r}")
    if "<td>C-08</td>" in document:
        faults.append("a sheet for C-08, whose drum diameter is empty")
    # The same again: the date given, the same bytes.
    again = run(tool, ["--csv", SAMPLE, "--sheets", "again.html", "--project", "XX 选煤厂",
                       "--date", "2026-12-13", "--margin", "1.2", "--checker", "李工"], folder)
    if again.returncode != done.returncode or read(os.path.join(folder, "again.html")) != document:
        faults.append("a second run gave other sheets")
    return faults


def single_sheets(tool, folder):
    faults = []
    done = run(tool, WORKED + ["--sheets", "one.html", "--number", "BC-1", "--name", "一号"],
               folder)
    if done.returncode != 0 or not done.stdout.startswith("电  滚  功  率 =  6.594877".encode()):
        faults.append(f"worked example: status {done.returncode}, stdout {done.stdout!r}")
    document = read(os.path.join(folder, "one.html"))
    if sheets_in(document) != 1 or "<td>BC-1</td>" not in document or "第 1 / 1 页" not in document:
        faults.append("the worked example's sheet lacks its number or page")
    if not re.search(r"<th>日期</th><td>\d{4}-\d\d-\d\d</td>", document):
        faults.append("no date of today on the sheet without --date")
    if "储备系数：未给定" not in document:
        faults.append("without --margin the sheet does not leave the motor open")
    # A limit message: its exit status as without --sheets, and its sheet.
    limit = WORKED[:-4] + ["--capacity", "400", "--lift", "5000", "--sheets", "limit.html"]
    done = run(tool, limit, folder)
    if done.returncode != 1 or "此规格输送量不大于397T" not in read(os.path.join(folder,
                                                                               "limit.html")):
        faults.append(f"limit: status {done.returncode}")
    return faults


def failed_writes(tool, folder):
    faults = []
    done = run(tool, WORKED + ["--sheets", os.path.join(folder, "absent", "s.html")], folder)
    if done.returncode != 2 or b"cannot create a new file beside it" not in done.stderr:
        faults.append(f"an absent folder: status {done.returncode}, stderr {done.stderr!r}")
    bad = os.path.join(folder, "bad.csv")
    with open(bad, "w", encoding="utf-8") as handle:
        handle.write("width,speed\n800,1.6\n")
    done = run(tool, ["--csv", bad, "--sheets", "bad.html"], folder)
    if done.returncode != 2 or os.path.exists(os.path.join(folder, "bad.html")):
        faults.append(f"a list that fails: status {done.returncode}, or sheets written")
    if [name for name in os.listdir(folder) if name.startswith(".")]:
        faults.append(f"files left behind: {os.listdir(folder)}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True)
    tool = os.path.abspath(parser.parse_args().tool)
    failed = 0
    for check in (usage_errors, list_sheets, single_sheets, failed_writes):
        with tempfile.TemporaryDirectory() as folder:
            faults = check(tool, folder)
        print(f"{'FAIL' if faults else 'ok  '} {check.__name__}")
        for fault in faults:
            print(f"    {fault}")
        failed += bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
