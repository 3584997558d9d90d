#!/usr/bin/env bash
# Peak memory of `korvel-calc --csv` on inputs far larger than its memory: an input without
# end (well-formed rows from a generator for SECONDS seconds), a 1 GB file, one row of
# 100 MB, and `yes` on standard input; then, under a 256 MiB address-space limit, an
# endless row (/dev/zero), which must end with one clear line and status 2.
#
# Then a workbook of a full sheet (1,048,576 rows, names from a shared-strings table of 1,000),
# read to CSV and written as a workbook again.
#
# Goal: peak resident memory at most 64 MiB plus the input's longest row, whatever its
# length (for a workbook, plus its shared-strings table). Needs about 4 GB free in TMPDIR (the 1 GB file and korvel-calc's spool of its
# output) and a few minutes.
#
# Usage: memory_bench.sh PATH/korvel-calc [SECONDS]
# Prints the figures and a verdict per input; exits 1 when one misses the goal.
set -euo pipefail

tool=$(realpath "${1:?usage: memory_bench.sh PATH/korvel-calc [SECONDS]}")
seconds=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mib=$((1024 * 1024))
missed=0
row='800,1.6,500,50000,200,5000'
header='width,speed,diameter,length,capacity,lift'

# The peak of the last run, in KiB (GNU time writes a line about a failed status first).
peak() {
    tail -n 1 "$work/rss"
}

# verdict NAME LONGEST_ROW_BYTES PEAK_KIB STATUS WANTED_STATUS INPUT_BYTES
verdict() {
    local bound=$((64 * mib + $2)) peak=$(($3 * 1024)) met=met
    if ((peak > bound || $4 != $5)); then
        met=MISSED
        missed=1
    fi
    awk -v met="$met" -v name="$1" -v input="$6" -v peak="$peak" -v bound="$bound" \
        -v status="$4" -v mib="$mib" 'BEGIN {
        printf "  %-6s %-34s input %8.1f MiB, peak %7.1f MiB of %7.1f MiB allowed, status %s\n",
            met, name, input / mib, peak / mib, bound / mib, status
    }'
}

# Well-formed rows for a given time, then the end of the input; the bytes written go to
# standard error.
rows_for() {
    python3 -c '
import sys, time
seconds, header, row = float(sys.argv[1]), sys.argv[2], sys.argv[3]
out = sys.stdout.buffer
out.write((header + "\n").encode())
block = ((row + "\n") * 100000).encode()
written = len(header) + 1
end = time.monotonic() + seconds
while time.monotonic() < end:
    out.write(block)
    written += len(block)
sys.stderr.write(f"{written}\n")
' "$@"
}

echo "korvel-calc --csv: peak resident memory (GNU time), goal 64 MiB + the longest row"

rows_for "$seconds" "$header" "$row" 2>"$work/endless.bytes" |
    /usr/bin/time -f %M -o "$work/rss" "$tool" --csv - >/dev/null && status=0 || status=$?
verdict "rows without end, ${seconds} s" $((${#row} + 1)) "$(peak)" "$status" 0 \
    "$(cat "$work/endless.bytes")"

awk -v header="$header" -v row="$row" 'BEGIN {
    print header
    for (i = 0; i < 1000000000 / (length(row) + 1); i++) print row
}' >"$work/big.csv"
/usr/bin/time -f %M -o "$work/rss" "$tool" --csv "$work/big.csv" >/dev/null && status=0 ||
    status=$?
verdict "a 1 GB file" $((${#row} + 1)) "$(peak)" "$status" 0 "$(stat -c %s "$work/big.csv")"
rm "$work/big.csv"

{
    echo "$header,note"
    printf '%s,' "$row"
    head -c 100000000 /dev/zero | tr '\0' n
    echo
} >"$work/long.csv"
longest=$(($(stat -c %s "$work/long.csv") - ${#header} - 6))
/usr/bin/time -f %M -o "$work/rss" "$tool" --csv "$work/long.csv" >/dev/null && status=0 ||
    status=$?
verdict "one row of 100 MB" "$longest" "$(peak)" "$status" 0 "$(stat -c %s "$work/long.csv")"
rm "$work/long.csv"

set +o pipefail  # yes ends by SIGPIPE
yes | /usr/bin/time -f %M -o "$work/rss" "$tool" --csv - >/dev/null 2>"$work/err" &&
    status=0 || status=$?
set -o pipefail
verdict "yes | korvel-calc --csv -" 2 "$(peak)" "$status" 2 0
echo "         $(cat "$work/err")"

(
    ulimit -v $((256 * 1024))
    exec /usr/bin/time -f %M -o "$work/rss" "$tool" --csv /dev/zero >/dev/null 2>"$work/err"
) && status=0 || status=$?
verdict "/dev/zero under a 256 MiB limit" $((192 * mib)) "$(peak)" "$status" 2 0
echo "         $(cat "$work/err")"

python3 - "$work/full.xlsx" <<'PYTHON'
import sys, zipfile
main = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as book:
    book.writestr("xl/workbook.xml", f'<workbook {main} xmlns:r="{relationships}"><sheets>'
                  '<sheet name="list" sheetId="1" r:id="rId1"/></sheets></workbook>')
    book.writestr("xl/_rels/workbook.xml.rels", '<Relationships><Relationship Id="rId1" '
                  f'Type="{relationships}/worksheet" Target="worksheets/sheet1.xml"/>'
                  f'<Relationship Id="rId2" Type="{relationships}/sharedStrings" '
                  'Target="sharedStrings.xml"/></Relationships>')
    book.writestr("xl/sharedStrings.xml", f"<sst {main}>" +
                  "".join(f"<si><t>conveyor {i}</t></si>" for i in range(1000)) + "</sst>")
    with book.open("xl/worksheets/sheet1.xml", "w", force_zip64=True) as sheet:
        sheet.write(f'<worksheet {main}><dimension ref="A1:G1048576"/><sheetData>'.encode())
        sheet.write(b'<row r="1">' + b"".join(
            f'<c t="inlineStr"><is><t>{name}</t></is></c>'.encode() for name in
            ("name", "width", "speed", "diameter", "length", "capacity", "lift")) + b"</row>")
        block = []
        for r in range(2, 1048577):
            block.append(f'<row r="{r}"><c t="s"><v>{r % 1000}</v></c><c><v>800</v></c>'
                         '<c><v>1.6000000000000001</v></c><c><v>500</v></c><c><v>50000</v></c>'
                         '<c><v>200</v></c><c><v>5000</v></c></row>')
            if len(block) == 10000:
                sheet.write("".join(block).encode())
                block = []
        sheet.write(("".join(block) + "</sheetData></worksheet>").encode())
PYTHON
/usr/bin/time -f %M -o "$work/rss" "$tool" --csv "$work/full.xlsx" >/dev/null 2>"$work/err" &&
    status=0 || status=$?
verdict "a workbook of 1,048,576 rows" 200 "$(peak)" "$status" 0 "$(stat -c %s "$work/full.xlsx")"
/usr/bin/time -f %M -o "$work/rss" "$tool" --csv "$work/full.xlsx" -o "$work/out.xlsx" \
    2>"$work/err" && status=0 || status=$?
verdict "the same, written as a workbook" 200 "$(peak)" "$status" 0 \
    "$(stat -c %s "$work/full.xlsx")"
exit "$missed"
