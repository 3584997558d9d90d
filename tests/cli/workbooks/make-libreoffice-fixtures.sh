#!/usr/bin/env bash
# Makes again the workbooks that LibreOffice Calc writes from the CSV lists, which
# tests/cli/workbook_cases.py reads: LibreOffice is large (about 300 MB installed) and slow to
# start, so its workbooks are made here once and kept, small, beside this script.
# Needs: bash scripts/install-deps.sh libreoffice
# Usage: bash tests/cli/workbooks/make-libreoffice-fixtures.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The lists: those of the CSV cases, the sample, and the band edges of the limit tables.
lists=("$root/tests/cli/data/examples.csv" "$root/tests/cli/data/title_rows.csv"
       "$root/tests/cli/data/decimal_commas.csv" "$root/tests/cli/data/header_aliases.csv"
       "$root/docs/examples/plant-list.csv" "$here/band_edges.csv")
for list in "${lists[@]}"; do
  cp "$list" "$work/"
done
# Comma-separated, quoted with ", UTF-8 (76), from the first line, in English (United States)
# number formats, as a user opens a CSV list and saves it as a workbook.
(cd "$work" && HOME="$work" soffice --headless --norestore \
  --infilter="CSV:44,34,76,1,,1033" --convert-to xlsx --outdir "$work/out" ./*.csv >/dev/null)
# And each workbook saved again as CSV, as a user saves it: the list a workbook stands for.
mkdir "$work/back"
for list in "${lists[@]}"; do
  name=$(basename "$list" .csv)
  cp "$work/out/$name.xlsx" "$here/$name.libreoffice.xlsx"
  cp "$work/out/$name.xlsx" "$work/back/$name.libreoffice.xlsx"
done
(cd "$work/back" && HOME="$work" soffice --headless --norestore \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir "$work/back/csv" \
  ./*.xlsx >/dev/null)
cp "$work"/back/csv/*.csv "$here/"
echo "made: ${lists[*]##*/}"
