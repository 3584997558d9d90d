#!/usr/bin/env python3
"""Writes the differential test's generated rows (tests/reference) for the WebAssembly
export's comparison with korvel-calc: rows.csv, the plant list that korvel-calc reads, and
rows.json, the same rows' texts for the module under node.

Usage: generate_rows.py FOLDER ROWS [SEED]
"""

import csv
import json
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "reference"))
import differential_test  # noqa: E402
import korvel_reference  # noqa: E402


def main() -> int:
    folder, count = sys.argv[1], int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20250
    rows = differential_test.generate(count, seed)
    fields = korvel_reference.FIELDS
    with open(os.path.join(folder, "rows.csv"), "w", newline="", encoding="utf-8") as handle:
        # CR LF, as spreadsheets write it: a field holding a lone CR or LF is then quoted.
        writer = csv.writer(handle, lineterminator="\r\n")
        writer.writerow(fields)
        for texts in rows:
            writer.writerow([texts[field] for field in fields])
    with open(os.path.join(folder, "rows.json"), "w", encoding="utf-8") as handle:
        json.dump({"fields": list(fields), "rows": [[t[f] for f in fields] for t in rows]},
                  handle, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
