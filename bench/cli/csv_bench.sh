#!/usr/bin/env bash
# Speed and memory of `korvel-calc --csv` on generated plant lists (bench/cli/README.md says
# why each goal is set where it is):
# - the million-row list: at most the time of an awk one-liner (Debian's mawk) that reads
#   the same file and computes a much simpler figure per row;
# - a 1,000-row list end to end, process start included: at most twice `cat` of the file;
# - the million-row list with a Chinese name in every row, saved as GB18030 (as a Chinese
#   spreadsheet's "CSV" saves it): at most 1.3 times the same list in UTF-8;
# - peak memory at most 64 MiB plus the longest row, whatever the list's length.
# The rows per second are shown, not held to a goal.
#
# Usage: csv_bench.sh PATH/korvel-calc [ROWS] [RUNS]
# Prints the figures and a verdict per goal; exits 1 when a goal is missed.
set -euo pipefail

tool=${1:?usage: csv_bench.sh PATH/korvel-calc [ROWS] [RUNS]}
rows=${2:-1000000}
runs=${3:-5}
tool=$(realpath "$tool")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list=$work/plant.csv

# Widths, speeds and diameters from the window's lists; lengths, capacities and lifts at
# random (a fixed seed, so that every run measures the same file).
awk -v rows="$rows" 'BEGIN {
    srand(2003)
    nw = split("500 650 800 1000 1200 1400 1600 1800", w, " ")
    ns = split("0.8 1.25 1.6 2.0 2.5 3.15 4.0 5.0 6.5", s, " ")
    nd = split("400 500 630 800 1000 1200", d, " ")
    print "width,speed,diameter,length,capacity,lift"
    for (i = 0; i < rows; i++) {
        printf "%s,%s,%s,%d,%d,%d\n", w[int(rand() * nw) + 1], s[int(rand() * ns) + 1],
            d[int(rand() * nd) + 1], 2000 + int(rand() * 998000), 10 + int(rand() * 2990),
            -5000 + int(rand() * 35000)
    }
}' >"$list"
size=$(stat -c %s "$list")
small=$work/small.csv
head -n 1001 "$list" >"$small"
# The same rows with a Chinese name first, in UTF-8 and in GB18030.
utf8=$work/named.utf8.csv
gb18030=$work/named.gb18030.csv
awk 'NR == 1 { print "名称," $0; next } { print "输送机" NR "号," $0 }' "$list" >"$utf8"
iconv -f UTF-8 -t GB18030 "$utf8" >"$gb18030"
longest=$(awk '{ if (length($0) + 1 > n) n = length($0) + 1 } END { print n }' "$list")

# The run must succeed and give one output line per input line before it is worth timing.
"$tool" --csv "$list" >"$work/out.csv"
lines=$(wc -l <"$work/out.csv")
if ((lines != rows + 1)); then
    echo "korvel-calc wrote $lines lines for $((rows + 1))" >&2
    exit 1
fi
rm "$work/out.csv"

awk_line='awk -F, '\''NR>1{m=($1*3.6*$2+$5)*($4/1000*0.03*2.2/367)+$6/1000*$5/367; printf "%s,%.7g\n",$0,m}'\'' '"$list"' >/dev/null'
# Both are single-threaded: each runs on one core.
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/times.json" \
    --command-name korvel-calc "'$tool' --csv '$list' >/dev/null" \
    --command-name awk "$awk_line" \
    --command-name utf8 "'$tool' --csv '$utf8' >/dev/null" \
    --command-name gb18030 "'$tool' --csv '$gb18030' >/dev/null" >&2
# A short list is mostly the process's start: many runs, and the shell's own start left out.
hyperfine --style basic --warmup 20 --runs 300 -N --export-json "$work/small.json" \
    --command-name korvel-calc "'$tool' --csv '$small'" \
    --command-name cat "cat '$small'" >&2

# Peak resident memory from GNU time (kilobytes).
/usr/bin/time -f %M -o "$work/rss" "$tool" --csv "$list" >/dev/null
rss_kb=$(cat "$work/rss")

python3 - "$work/times.json" "$rows" "$size" "$rss_kb" "$longest" "$work/small.json" <<'EOF'
import json, sys
times, rows, size, rss_kb, longest, small = (sys.argv[1], int(sys.argv[2]), int(sys.argv[3]),
                                             int(sys.argv[4]), int(sys.argv[5]), sys.argv[6])
results = {r["command"]: r for r in json.load(open(times))["results"]}
results.update({"small " + r["command"]: r for r in json.load(open(small))["results"]})
tool, awk = results["korvel-calc"]["mean"], results["awk"]["mean"]
utf8, gb18030 = results["utf8"]["mean"], results["gb18030"]["mean"]
small_tool, small_cat = results["small korvel-calc"]["mean"], results["small cat"]["mean"]
cpu = results["korvel-calc"]["user"] + results["korvel-calc"]["system"]
rate = rows / tool
ratio = tool / awk
rss = rss_kb * 1024
mib = 1024 * 1024
bound = 64 * mib + longest
goals = [
    (f"time vs awk          {tool:.3f} s / {awk:.3f} s = {ratio:.2f}   (goal at most 1)",
     ratio <= 1),
    (f"1,000 rows vs cat    {small_tool * 1e3:.2f} ms / {small_cat * 1e3:.2f} ms = "
     f"{small_tool / small_cat:.2f}   (goal at most 2)", small_tool <= 2 * small_cat),
    (f"GB18030 vs UTF-8     {gb18030:.3f} s / {utf8:.3f} s = {gb18030 / utf8:.2f}   "
     f"(goal at most 1.3)", gb18030 <= 1.3 * utf8),
    (f"peak memory          {rss / mib:.1f} MiB of {bound / mib:.1f} MiB allowed "
     f"(64 MiB + the longest row, {longest} bytes)", rss <= bound),
]
print(f"korvel-calc --csv on {rows:,} rows ({size / mib:.1f} MiB), mean of the timed runs: "
      f"{rate:,.0f} rows per second")
print(f"  (CPU time {cpu:.3f} s = {rows / cpu:,.0f} rows per CPU second; load average "
      f"{open('/proc/loadavg').read().split()[0]}: other work on the machine slows the clock)")
for text, met in goals:
    print(f"  {'met   ' if met else 'MISSED'} {text}")
sys.exit(0 if all(met for _, met in goals) else 1)
EOF
