#!/usr/bin/env python3
"""The same digits everywhere: korvel-calc built for another platform against the native
build, byte for byte (standard output, standard error, exit status), on the differential
test's generated rows (tests/web/generate_rows.py writes them as a spreadsheet would).

Usage: same_digits.py --native PATH --rows N --work DIR
                      [--other NAME "COMMAND ..."]... [--no-fused-multiply-add LIBRARY]

COMMAND is how to start the other build (with its emulator: "qemu-aarch64 -L ... korvel-calc");
--csv and the list's path are appended. --no-fused-multiply-add disassembles an aarch64 build
of calc/ and refuses any fused multiply-add instruction in it (-ffp-contract=off at work).
"""

import argparse
import os
import re
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATE = os.path.join(HERE, "..", "web", "generate_rows.py")

results = {"passed": 0, "failed": 0}


def check(condition: bool, what: str) -> None:
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    results["passed" if condition else "failed"] += 1


def run(command: list[str]) -> subprocess.CompletedProcess:
    return subprocess.run(command, capture_output=True, check=False, timeout=600)


def first_difference(a: bytes, b: bytes) -> str:
    lines_a, lines_b = a.split(b"\n"), b.split(b"\n")
    for number, (x, y) in enumerate(zip(lines_a, lines_b), start=1):
        if x != y:
            return f"line {number}: {x[:120]!r} against {y[:120]!r}"
    return f"{len(lines_a)} lines against {len(lines_b)}"


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", required=True)
    parser.add_argument("--rows", type=int, default=200000)
    parser.add_argument("--work", required=True)
    parser.add_argument("--other", nargs=2, action="append", default=[],
                        metavar=("NAME", "COMMAND"))
    parser.add_argument("--no-fused-multiply-add", dest="library")
    args = parser.parse_args()

    os.makedirs(args.work, exist_ok=True)
    subprocess.run([sys.executable, GENERATE, args.work, str(args.rows)], check=True)
    rows = os.path.join(args.work, "rows.csv")
    native = run([args.native, "--csv", rows])
    check(native.returncode in (0, 1) and native.stdout.count(b"\n") > args.rows,
          f"the native korvel-calc answers {args.rows} rows (status {native.returncode})")

    for name, command in args.other:
        other = run(shlex.split(command) + ["--csv", rows])
        for stream, mine, theirs in (("standard output", native.stdout, other.stdout),
                                     ("standard error", native.stderr, other.stderr)):
            check(mine == theirs,
                  f"{name}: {stream} is byte for byte the native one ({len(theirs)} bytes)"
                  + ("" if mine == theirs else f"; first difference {first_difference(mine, theirs)}"))
        check(other.returncode == native.returncode,
              f"{name}: exit status {other.returncode}, native {native.returncode}")

    if args.library:
        listing = run(["aarch64-linux-gnu-objdump", "-d", args.library]).stdout.decode()
        fused = re.findall(r"\b(f[n]?m(?:add|sub))\b", listing)
        check(listing.count("\n") > 1000 and not fused,
              f"calc/ for aarch64 holds no fused multiply-add instruction ({len(fused)} found)")

    print(f"{results['passed']} passed, {results['failed']} failed")
    return 0 if results["failed"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
