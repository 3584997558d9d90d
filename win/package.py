#!/usr/bin/env python3
"""The Windows download: build/windows/korvel-<version>-windows-x86_64.zip with korvel.exe,
korvel-calc.exe when built, the offline page, the sample plant list (with a UTF-8 byte-order
mark, so that a Chinese spreadsheet opened by double-click reads it as UTF-8, not GBK) and a
read-me in Chinese and English (win/readme.txt, written with CR LF and a byte-order mark, as
Notepad reads it best). Refuses a download over 4 MB.

Usage: package.py OUT_DIR korvel.exe=PATH korvel.html=PATH plant-list.csv=PATH
                  [korvel-calc.exe=PATH]
"""

import os
import re
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
LIMIT = 4 * 1024 * 1024
MARK = b"\xef\xbb\xbf"

CALC = {
    "calc_zh": "korvel-calc.exe 命令行批量计算，在命令提示符中运行（korvel-calc --help 列出选项）：\n"
               "                korvel-calc --csv plant-list.csv -o 结果.csv\n"
               "                逐行计算清单，结果列附在每行之后；-o 指定清单本身即原地更新。\n"
               "                也可把清单拖放到 korvel-calc.exe 上：结果写入清单旁的\n"
               "                “<名称>-korvel.csv”，原清单不变。\n",
    "calc_en": "korvel-calc.exe The batch tool, run in a command prompt (korvel-calc --help lists\n"
               "                its options): korvel-calc --csv plant-list.csv -o results.csv\n"
               "                computes every row of the list and appends the outcome; -o\n"
               "                naming the list itself updates it in place. Or drop a list\n"
               "                onto korvel-calc.exe: the results go to <name>-korvel.csv\n"
               "                beside it, and the list stays as it is.\n",
}


def with_mark(path: str) -> bytes:
    """A UTF-8 CSV with its byte-order mark: a spreadsheet that opens a CSV by double-click
    reads one without the mark in the system's code page (GBK on a Chinese Windows), and the
    mark is what makes it read UTF-8. GB18030 would do for that spreadsheet alone, but the
    sample stays the same text as on Linux and on the page, where UTF-8 is the rule."""
    with open(path, "rb") as handle:
        data = handle.read()
    data.decode("utf-8")  # a sample in any other encoding is a mistake: stop here
    return data if data.startswith(MARK) else MARK + data


def main() -> int:
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = sys.argv[1]
    files = dict(argument.split("=", 1) for argument in sys.argv[2:])
    with open(os.path.join(HERE, "..", "CMakeLists.txt"), encoding="utf-8") as handle:
        version = re.search(r"project\(Korvel VERSION ([0-9.]+)", handle.read()).group(1)
    with open(os.path.join(HERE, "readme.txt"), encoding="utf-8") as handle:
        template = handle.read()
    with_calc = "korvel-calc.exe" in files
    readme = template.format(version=version, **{k: v if with_calc else "" for k, v in
                                                 CALC.items()})
    readme = "\ufeff" + readme.replace("\r\n", "\n").replace("\n", "\r\n")

    folder = f"korvel-{version}"
    path = os.path.join(out_dir, f"korvel-{version}-windows-x86_64.zip")
    os.makedirs(out_dir, exist_ok=True)
    with zipfile.ZipFile(path + ".part", "w", compression=zipfile.ZIP_DEFLATED,
                         compresslevel=9) as archive:
        for name, source in files.items():
            if name.endswith(".csv"):
                archive.writestr(f"{folder}/{name}", with_mark(source))
            else:
                archive.write(source, f"{folder}/{name}")
        archive.writestr(f"{folder}/README.txt", readme.encode("utf-8"))
    size = os.path.getsize(path + ".part")
    if size > LIMIT:
        os.remove(path + ".part")
        print(f"package.py: {path} would be {size} bytes, over {LIMIT}", file=sys.stderr)
        return 1
    os.replace(path + ".part", path)
    print(f"{path}: {size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
