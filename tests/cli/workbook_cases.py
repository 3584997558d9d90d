#!/usr/bin/env python3
"""korvel-calc on workbooks that other programs write, and its own workbooks read back.

- Each CSV list written as a workbook by openpyxl and by libxlsxwriter (shared strings, and
  inline strings in its constant-memory mode) gives the cells korvel-calc gives for the CSV.
- Each workbook LibreOffice made from a CSV list (workbooks/*.libreoffice.xlsx, made by
  workbooks/make-libreoffice-fixtures.sh and kept) gives the cells of the CSV that LibreOffice
  saves from it (workbooks/*.libreoffice.csv): the same figures, row for row.
- korvel-calc's workbook (-o FILE.xlsx), read by openpyxl, holds the cells of its CSV output:
  numbers as numbers, text as text, the header bold and frozen, the rows marked; run again, in
  place, it comes out the same.
- A damaged zip, a missing sheet, an encrypted workbook, an old .xls: exit status 2, a message
  naming the cause, and nothing written.

With --libreoffice SOFFICE, the checks that need LibreOffice itself: the workbooks of the point
above made afresh by the LibreOffice at hand, checked the same way; and LibreOffice reads
korvel-calc's workbooks back (converted to CSV), and gets the cells of korvel-calc's CSV output.

Usage: workbook_cases.py --tool korvel-calc [--xlsxwriter xlsxwriter_list] [--libreoffice soffice]
"""

import argparse
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
WORKBOOKS = os.path.join(HERE, "workbooks")
EXAMPLES = os.path.join(HERE, "..", "..", "docs", "examples")

# Lists whose rows all have the header's number of fields: a workbook has no shorter rows.
LISTS = [
    os.path.join(DATA, "examples.csv"),
    os.path.join(DATA, "decimal_commas.csv"),
    os.path.join(DATA, "header_aliases.csv"),
    os.path.join(DATA, "bom_crlf.csv"),
    os.path.join(EXAMPLES, "plant-list.csv"),
    os.path.join(WORKBOOKS, "band_edges.csv"),
]
LIBREOFFICE = ["examples", "title_rows", "decimal_commas", "header_aliases", "plant-list",
               "band_edges"]
FIGURES = {"rule", "power_kw", "torque_nm", "force_n", "moving_mass_kg_m",
           "length_coefficient", "drum_speed_rpm", "motor_rating_kw"}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run(tool, *arguments, stdin=None):
    return subprocess.run([tool, *arguments], input=stdin, capture_output=True, timeout=60)


def cells(text):
    """CSV text to rows of cells, each row without its empty cells at the end."""
    rows = []
    for row in csv.reader(io.StringIO(text.lstrip("\ufeff"), newline="")):
        while row and row[-1] == "":
            row.pop()
        rows.append(row)
    return rows


def output(tool, path, *more):
    result = run(tool, "--csv", path, *more)
    check(result.returncode in (0, 1), f"{path}: exit {result.returncode}: {result.stderr!r}")
    return result.stdout.decode("utf-8")


def is_plain_number(text):
    """As korvel-calc's writer tells a number: the double's shortest form, no exponent."""
    try:
        number = float(text)
    except ValueError:
        return False
    if number != number or number in (float("inf"), float("-inf")):
        return False
    if number.is_integer():
        return str(int(number)) == text
    return repr(number) == text


def read_list(path):
    with open(path, encoding="utf-8-sig", newline="") as f:
        return list(csv.reader(f))


def with_openpyxl(source, target):
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "清单"
    for row in read_list(source):
        sheet.append([None if field == "" else
                      (int(field) if is_plain_number(field) and "." not in field else
                       float(field)) if is_plain_number(field) else field for field in row])
    workbook.create_sheet("别的")
    workbook.save(target)


def same_cells(what, expected, got):
    check(expected == got, f"{what}: cells differ\n  expected {expected}\n  got      {got}")


def other_writers(tool, xlsxwriter, folder):
    for source in LISTS:
        name = os.path.basename(source)
        expected = cells(output(tool, source))
        made = [("openpyxl", with_openpyxl)]
        if xlsxwriter:
            for mode in ("shared", "inline"):
                made.append((f"libxlsxwriter {mode} strings", lambda s, t, m=mode: subprocess.run(
                    [xlsxwriter, m, s, t], check=True)))
        for writer, make in made:
            target = os.path.join(folder, "list.xlsx")
            make(source, target)
            same_cells(f"{name} by {writer}", expected, cells(output(tool, target)))


def libreoffice_fixtures(tool, folder=WORKBOOKS):
    for name in LIBREOFFICE:
        workbook = os.path.join(folder, name + ".libreoffice.xlsx")
        saved = os.path.join(folder, name + ".libreoffice.csv")
        same_cells(f"{name}: LibreOffice's workbook against the CSV it saves",
                   cells(output(tool, saved)), cells(output(tool, workbook)))


def value_of(cell):
    if cell is None:
        return ""
    if isinstance(cell, str):
        # openpyxl leaves a workbook's escape of CR as it is.
        return cell.replace("_x000D_", "\r")
    return cell


def own_workbooks(tool, folder):
    for source in LISTS + [os.path.join(DATA, "title_rows.csv")]:
        name = os.path.basename(source)
        for explain in ([], ["--explain"]):
            expected = cells(output(tool, source, *explain))
            target = os.path.join(folder, "out.xlsx")
            result = run(tool, "--csv", source, *explain, "-o", target)
            check(result.returncode in (0, 1), f"{name}: -o out.xlsx exit {result.returncode}")
            workbook = openpyxl.load_workbook(target)
            sheet = workbook.active
            rows = [list(row) for row in sheet.iter_rows(values_only=True)]
            titles = next(i for i, row in enumerate(expected) if "outcome" in row)
            header = expected[titles]
            check(len(rows) == len(expected), f"{name}: {len(rows)} rows, not {len(expected)}")
            for number, (want, row) in enumerate(zip(expected, rows)):
                got = [value_of(cell) for cell in row]
                while got and got[-1] == "":
                    got.pop()
                for column, (text, cell) in enumerate(zip(want, got)):
                    figure = number > titles and column < len(header) and header[column] in FIGURES
                    if number > titles and text != "" and (is_plain_number(text) or figure):
                        check(isinstance(cell, (int, float)) and float(text) == cell,
                              f"{name} row {number + 1} col {column + 1}: {cell!r} for number {text}")
                    else:
                        check(cell == text,
                              f"{name} row {number + 1} col {column + 1}: {cell!r} for text {text!r}")
                check(len(got) == len(want), f"{name} row {number + 1}: {got} for {want}")
            check(sheet.freeze_panes == f"A{titles + 2}", f"{name}: frozen at {sheet.freeze_panes}")
            check(all(sheet.cell(titles + 1, c + 1).font.b for c in range(len(header))),
                  f"{name}: the header is not bold")
            outcome = header.index("outcome")
            for number in range(titles + 1, len(expected)):
                row = expected[number]
                fill = sheet.cell(number + 1, 1).fill
                marked = fill.fill_type == "solid"
                should = (len(row) > outcome and row[outcome] in ("limit", "fault", "error", "missing")) \
                    or any("【警告】" in field for field in row)
                check(marked == should, f"{name} row {number + 1}: marked {marked}, {row[:outcome + 1]}")
            # Run again on its own workbook, in place, twice: the same cells, the same bytes.
            again = os.path.join(folder, "again.xlsx")
            shutil.copy(target, again)
            for _ in range(2):
                result = run(tool, "--csv", again, *explain, "-o", again)
                check(result.returncode in (0, 1), f"{name}: in place exit {result.returncode}")
            first = open(again, "rb").read()
            run(tool, "--csv", again, *explain, "-o", again)
            check(open(again, "rb").read() == first, f"{name}: a third run changed the bytes")
            same_cells(f"{name}: run again on its workbook", cells(output(tool, target, *explain)),
                       cells(output(tool, again, *explain)))


def compound(stream):
    data = bytearray(1024)
    data[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    data[30] = 9
    for entry, name in enumerate(["Root Entry", stream]):
        encoded = name.encode("utf-16-le")
        data[512 + entry * 128:512 + entry * 128 + len(encoded)] = encoded
    return bytes(data)


def faults(tool, folder):
    good = os.path.join(folder, "good.xlsx")
    with_openpyxl(os.path.join(DATA, "examples.csv"), good)
    data = open(good, "rb").read()
    cases = [
        ("cut.xlsx", data[:len(data) // 2], [], "damaged workbook: "),
        ("encrypted.xlsx", compound("EncryptedPackage"), [], "protected by a password"),
        ("old.xls", compound("Workbook"), [], "an Excel 97-2003 workbook (.xls)"),
        ("good.xlsx", data, ["--sheet", "Sheet9"], 'no sheet named "Sheet9"'),
    ]
    for name, content, more, message in cases:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(content)
        for out in ("kept.csv", "kept.xlsx"):
            target = os.path.join(folder, out)
            with open(target, "wb") as f:
                f.write(b"before")
            result = run(tool, "--csv", path, *more, "-o", target)
            error = result.stderr.decode("utf-8")
            check(result.returncode == 2 and message in error,
                  f"{name}: exit {result.returncode}, {error!r}, not {message!r}")
            check(open(target, "rb").read() == b"before", f"{name}: {out} was written")
        result = run(tool, "--csv", "-", *more, stdin=content)
        check(result.returncode == 2 and result.stdout == b"" and
              message in result.stderr.decode("utf-8"), f"{name} by a pipe: {result.stderr!r}")
    # A workbook by a pipe reads as the file does.
    result = run(tool, "--csv", "-", stdin=data)
    check(result.stdout.decode("utf-8") == output(tool, good), "a workbook by a pipe")


def libreoffice_makes_fixtures(tool, soffice, folder):
    made = os.path.join(folder, "made")
    os.mkdir(made)
    subprocess.run(["bash", os.path.join(WORKBOOKS, "make-libreoffice-fixtures.sh"), made],
                   check=True, env=dict(os.environ, SOFFICE=soffice), timeout=300)
    for name in LIBREOFFICE:
        check(os.path.exists(os.path.join(made, name + ".libreoffice.xlsx")),
              f"{name}: LibreOffice wrote no workbook")
    libreoffice_fixtures(tool, made)


def libreoffice_reads_back(tool, soffice, folder):
    sources = LISTS + [os.path.join(DATA, "title_rows.csv")]
    targets = []
    for source in sources:
        target = os.path.join(folder, os.path.splitext(os.path.basename(source))[0] + ".xlsx")
        run(tool, "--csv", source, "--explain", "-o", target)
        targets.append(target)
    # One start of LibreOffice for them all: it takes seconds to start.
    subprocess.run([soffice, "--headless", "--norestore", "--convert-to",
                    "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir",
                    os.path.join(folder, "back"), *targets], check=True, capture_output=True,
                   env=dict(os.environ, HOME=folder), timeout=300)

    # LibreOffice's CSV shows each number as its cell's format does (the power to two
    # decimals), and a line break in a cell as LF alone.
    def close(a, b):
        if a.replace("\r\n", "\n") == b:
            return True
        try:
            return abs(float(a) - float(b)) <= 0.005 + 1e-9 * abs(float(a))
        except ValueError:
            return False

    for source, target in zip(sources, targets):
        name = os.path.splitext(os.path.basename(target))[0]
        back = open(os.path.join(folder, "back", name + ".csv"), encoding="utf-8").read()
        expected = cells(output(tool, source, "--explain"))
        got = cells(back)
        same = len(expected) == len(got) and all(
            len(x) == len(y) and all(close(a, b) for a, b in zip(x, y))
            for x, y in zip(expected, got))
        check(same, f"{name}: LibreOffice reads back\n  {got}\nfor\n  {expected}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--xlsxwriter")
    parser.add_argument("--libreoffice")
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        if arguments.libreoffice:
            soffice = shutil.which(arguments.libreoffice)
            if soffice is None:
                print(f"LibreOffice ({arguments.libreoffice}) is not installed: "
                      "bash scripts/install-deps.sh libreoffice")
                return 1
            libreoffice_makes_fixtures(arguments.tool, soffice, folder)
            libreoffice_reads_back(arguments.tool, soffice, folder)
        else:
            other_writers(arguments.tool, arguments.xlsxwriter, folder)
            libreoffice_fixtures(arguments.tool)
            own_workbooks(arguments.tool, folder)
            faults(arguments.tool, folder)
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("all workbook checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
