#!/usr/bin/env bash
# The window's speed, against a bare Qt dialog of the same size and controls (floor_dialog):
#
#   start-up   from the start of the process to the first map of its window, measured from
#              outside by map_timer on a fresh Xvfb screen without a window manager;
#              goal: Korvel's median at most 1.2 times the floor's median.
#   memory     peak resident set size (GNU time, "Maximum resident set size") of a run that
#              starts, maps and draws the window and is closed a second later;
#              goal: Korvel's median at most 1.25 times the floor's median.
#   one click  press of Command1 with the worked example typed in, to the result panel
#              repainted, on Qt's offscreen platform (click_bench, Google Benchmark);
#              goal: median at most 5 ms.
#
# The two programs run alternately, so that a slow spell of a shared machine hits both.
# Usage: startup_bench.sh BUILD_DIR [RUNS] [MEMORY_RUNS]
# Prints the figures and a verdict per goal; exits 1 when a goal is missed.
set -euo pipefail

build=$(realpath "${1:?usage: startup_bench.sh BUILD_DIR [RUNS] [MEMORY_RUNS]}")
runs=${2:-20}
memory_runs=${3:-5}

korvel=$build/app/korvel
floor=$build/bench/ui/floor_dialog
timer=$build/bench/ui/map_timer
click=$build/bench/ui/click_bench
for program in "$korvel" "$floor" "$timer" "$click"; do
    [[ -x $program ]] || { echo "startup_bench: $program is not built" >&2; exit 2; }
done

# Everything below runs on its own Xvfb screen: 1280 x 1024 at 96 dots per inch, no window
# manager. -noreset keeps the server from resetting between two runs.
if [[ -z ${KORVEL_BENCH_DISPLAY:-} ]]; then
    KORVEL_BENCH_DISPLAY=1 exec xvfb-run -a -n $((200 + RANDOM % 700)) \
        -s "-screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Start-up: two warm-up runs each (font and shader caches), then RUNS of each, alternating.
for _ in 1 2; do
    "$timer" Korvel "$korvel" >/dev/null
    "$timer" Floor "$floor" >/dev/null
done
for ((i = 0; i < runs; i++)); do
    "$timer" Korvel "$korvel" >>"$work/korvel.ms"
    "$timer" Floor "$floor" >>"$work/floor.ms"
done
korvel_ms=$(median <"$work/korvel.ms")
floor_ms=$(median <"$work/floor.ms")

# Memory: each run closed through its window a second after the map, so it ends normally.
peak_kb() {
    local title=$1 program=$2
    "$timer" --close-after 1 "$title" /usr/bin/time -v -o "$work/time.txt" "$program" >/dev/null
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt"
}
for ((i = 0; i < memory_runs; i++)); do
    peak_kb Korvel "$korvel" >>"$work/korvel.kb"
    peak_kb Floor "$floor" >>"$work/floor.kb"
done
korvel_kb=$(median <"$work/korvel.kb")
floor_kb=$(median <"$work/floor.kb")

# One click, on the offscreen platform: five repetitions, their median.
"$click" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/click.json" 2>/dev/null
click_ms=$(python3 -c '
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = next(r for r in runs if r.get("aggregate_name") == "median")
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[median["time_unit"]]
print("%.4f" % (median["real_time"] * scale))' "$work/click.json")

python3 - "$korvel_ms" "$floor_ms" "$korvel_kb" "$floor_kb" "$click_ms" "$runs" "$memory_runs" <<'EOF'
import sys
korvel_ms, floor_ms, korvel_kb, floor_kb, click_ms = map(float, sys.argv[1:6])
runs, memory_runs = sys.argv[6], sys.argv[7]
goals = [
    (f"start-up to first map, median of {runs}: Korvel {korvel_ms:.1f} ms, "
     f"floor {floor_ms:.1f} ms, ratio {korvel_ms / floor_ms:.2f} (goal <= 1.20)",
     korvel_ms <= 1.2 * floor_ms),
    (f"peak memory, median of {memory_runs}: Korvel {korvel_kb / 1024:.1f} MiB, "
     f"floor {floor_kb / 1024:.1f} MiB, ratio {korvel_kb / floor_kb:.2f} (goal <= 1.25)",
     korvel_kb <= 1.25 * floor_kb),
    (f"one click, press to panel drawn, median: {click_ms:.3f} ms (goal <= 5 ms)",
     click_ms <= 5.0),
]
for text, met in goals:
    print(f"{'met   ' if met else 'MISSED'} {text}")
sys.exit(0 if all(met for _, met in goals) else 1)
EOF
