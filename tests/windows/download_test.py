#!/usr/bin/env python3
"""The Windows download as win/package.py assembles it: the sample plant list must open with
its Chinese intact in a Chinese spreadsheet opened by double-click. Such a spreadsheet reads a
CSV with a UTF-8 byte-order mark as UTF-8 and any other as the system's code page, GBK
(code page 936); this reads the list in the download the same way and compares it with the
sample. The read-me keeps its mark too.

Usage: download_test.py --package win/package.py --sample docs/examples/plant-list.csv
"""

import argparse
import os
import subprocess
import sys
import tempfile
import zipfile

MARK = b"\xef\xbb\xbf"


def as_chinese_spreadsheet_reads(data: bytes) -> str:
    """The text a spreadsheet on a Chinese Windows sees in a CSV opened by double-click."""
    if data.startswith(MARK):
        return data[len(MARK):].decode("utf-8")
    return data.decode("gbk", errors="replace")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True)
    parser.add_argument("--sample", required=True)
    args = parser.parse_args()
    with open(args.sample, "rb") as handle:
        sample = handle.read()
    text = sample.decode("utf-8-sig")
    faults = []
    # The fault the mark mends: without it, the sample's Chinese comes out garbled.
    if as_chinese_spreadsheet_reads(sample.removeprefix(MARK)) == text:
        faults.append("the sample reads the same as GBK: it holds no Chinese to garble, so this "
                      "test shows nothing")

    with tempfile.TemporaryDirectory() as folder:
        stand_ins = {}
        for name in ("korvel.exe", "korvel-calc.exe", "korvel.html"):
            stand_ins[name] = os.path.join(folder, name)
            with open(stand_ins[name], "wb") as handle:
                handle.write(b"stand-in for " + name.encode())
        made = subprocess.run([sys.executable, args.package, os.path.join(folder, "out")] +
                              [f"{name}={path}" for name, path in stand_ins.items()] +
                              [f"plant-list.csv={args.sample}"], capture_output=True, text=True)
        if made.returncode != 0:
            print(f"FAIL package.py: status {made.returncode}: {made.stderr}")
            return 1
        [download] = os.listdir(os.path.join(folder, "out"))
        with zipfile.ZipFile(os.path.join(folder, "out", download)) as archive:
            names = {os.path.basename(name): name for name in archive.namelist()}
            listed = archive.read(names["plant-list.csv"])
            readme = archive.read(names["README.txt"])
            exe = archive.read(names["korvel-calc.exe"])

    if not listed.startswith(MARK) or listed.startswith(MARK * 2):
        faults.append(f"plant-list.csv begins {listed[:6]!r}, not with one byte-order mark")
    seen = as_chinese_spreadsheet_reads(listed)
    if seen != text:
        faults.append(f"a Chinese spreadsheet reads plant-list.csv as {seen[:60]!r}, "
                      f"not {text[:60]!r}")
    if listed != MARK + sample.removeprefix(MARK):
        faults.append("plant-list.csv differs from the sample beyond its mark")
    if not readme.startswith(MARK):
        faults.append("README.txt lost its byte-order mark")
    if exe != b"stand-in for korvel-calc.exe":
        faults.append("korvel-calc.exe was not stored as it is")
    for fault in faults:
        print(f"FAIL {fault}")
    if not faults:
        print(f"ok   {download}: plant-list.csv with its mark, read by a Chinese spreadsheet as "
              f"{seen.splitlines()[1]!r}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
