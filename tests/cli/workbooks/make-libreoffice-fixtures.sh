#!/usr/bin/env bash
# Makes the workbooks that LibreOffice Calc writes from the CSV lists, and the CSV it saves
# from each, which tests/cli/workbook_cases.py reads. Kept beside this script, so that the
# suites without LibreOffice (it is large: about 300 MB installed) read them too; make test's
# LibreOffice suite makes them afresh into a folder of its own, with the LibreOffice it has.
# Needs: bash scripts/install-deps.sh libreoffice
# Usage: [SOFFICE=path] bash tests/cli/workbooks/make-libreoffice-fixtures.sh [FOLDER]
# (FOLDER: beside this script unless given)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
into=$(cd "${1:-$here}" && pwd)
soffice=${SOFFICE:-soffice}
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
(cd "$work" && HOME="$work" "$soffice" --headless --norestore \
  --infilter="CSV:44,34,76,1,,1033" --convert-to xlsx --outdir "$work/out" ./*.csv >/dev/null)
# And each workbook saved again as CSV, as a user saves it: the list a workbook stands for.
mkdir "$work/back"
for list in "${lists[@]}"; do
  name=$(basename "$list" .csv)
  cp "$work/out/$name.xlsx" "$into/$name.libreoffice.xlsx"
  cp "$work/out/$name.xlsx" "$work/back/$name.libreoffice.xlsx"
done
(cd "$work/back" && HOME="$work" "$soffice" --headless --norestore \
  --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir "$work/back/csv" \
  ./*.xlsx >/dev/null)
cp "$work"/back/csv/*.csv "$into/"
echo "made: ${lists[*]##*/}"
