#!/usr/bin/env bash
# Mutation run: applies each one-line slip of slips.txt to a copy of the committed tree,
# rebuilds what the plant-list, korvel-calc and calculation tests need, runs those tests, and
# says whether they caught the slip. Not part of make test: it takes about half a minute a
# slip. Run it on a quiet machine:
#
#   bash tests/mutation/run.sh [SLIPS_FILE] [WORK_FOLDER]
#
# slips.txt has one slip a line, three fields separated by " ||| ": the file, the text of
# one of its lines (leading blanks ignored; the first line that holds it), and what that
# line becomes. Lines beginning with "#" are comments. Each slip is the kind an engineer
# makes: an off-by-one, a wrong comparison, a dropped line, a swapped branch.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
slips=${1:-$here/slips.txt}
work=${2:-${TMPDIR:-/tmp}/korvel-mutation}

# The committed tree, copied so that only files whose bytes changed since a run before get a
# new time: a second run rebuilds what changed, not everything.
rm -rf "$work/staging"
mkdir -p "$work/staging" "$work/src"
git -C "$root" archive HEAD | tar -x -m -C "$work/staging"
python3 - "$work/staging" "$work/src" <<'PY'
import filecmp, os, shutil, sys
staging, src = sys.argv[1], sys.argv[2]
for folder, _, files in os.walk(staging):
    for name in files:
        new = os.path.join(folder, name)
        old = os.path.join(src, os.path.relpath(new, staging))
        if not os.path.exists(old) or not filecmp.cmp(new, old, shallow=False):
            os.makedirs(os.path.dirname(old), exist_ok=True)
            shutil.copy2(new, old)
PY
cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVEL_BUILD_UI=OFF >"$work/configure.log"
targets=(korvel-calc csv_tests explain_tests calc_tests)
cmake --build "$work/build" --target "${targets[@]}" >"$work/build.log"

caught=0
missed=0
unbuilt=0
declare -A caughtIn missedIn
report="$work/report.txt"
: >"$report"
while IFS= read -r line; do
  [[ -z "$line" || "$line" == \#* ]] && continue
  file=${line%% ||| *}
  rest=${line#* ||| }
  from=${rest%% ||| *}
  to=${rest#* ||| }
  folder=${file%%/*}
  target="$work/src/$file"
  cp "$target" "$work/original"
  if ! python3 - "$target" "$from" "$to" <<'PY'
import sys
path, old, new = sys.argv[1], sys.argv[2].strip(), sys.argv[3].strip()
lines = open(path, encoding='utf-8').read().split('\n')
for i, text in enumerate(lines):
    if text.strip() == old:
        indent = text[:len(text) - len(text.lstrip())]
        lines[i] = indent + new
        open(path, 'w', encoding='utf-8').write('\n'.join(lines))
        sys.exit(0)
sys.exit(f'{path}: no line "{old}"')
PY
  then
    echo "NOT FOUND  $file: $from" | tee -a "$report"
    unbuilt=$((unbuilt + 1))
    continue
  fi
  verdict=missed
  if ! cmake --build "$work/build" --target "${targets[@]}" >"$work/slip-build.log" 2>&1; then
    verdict=unbuilt
  else
    # The fast test programs first; korvel-calc's tables of cases only when they pass.
    for program in tests/cli/csv_tests tests/cli/explain_tests tests/calc/calc_tests; do
      if ! "$work/build/$program" --gtest_brief=1 >/dev/null 2>&1; then
        verdict=caught
        break
      fi
    done
    if [[ $verdict == missed ]] &&
      ! (cd "$work/build" && ctest -R '^cli\.' -LE slow --stop-on-failure >/dev/null 2>&1); then
      verdict=caught
    fi
  fi
  cp "$work/original" "$target"
  touch "$target"
  case $verdict in
    caught) caught=$((caught + 1)); caughtIn[$folder]=$((${caughtIn[$folder]:-0} + 1)) ;;
    missed) missed=$((missed + 1)); missedIn[$folder]=$((${missedIn[$folder]:-0} + 1)) ;;
    unbuilt) unbuilt=$((unbuilt + 1)) ;;
  esac
  printf '%-8s %s: %s  ->  %s\n' "$verdict" "$file" "$from" "$to" | tee -a "$report"
done <"$slips"

cmake --build "$work/build" --target "${targets[@]}" >/dev/null 2>&1 || true
echo
for folder in $(printf '%s\n' "${!caughtIn[@]}" "${!missedIn[@]}" | sort -u); do
  c=${caughtIn[$folder]:-0}
  m=${missedIn[$folder]:-0}
  echo "$folder/: $c of $((c + m)) slips caught, $m missed" | tee -a "$report"
done
echo "all: $caught caught, $missed missed, $unbuilt not built or not found" | tee -a "$report"
echo "report: $report"
