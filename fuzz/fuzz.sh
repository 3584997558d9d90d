#!/usr/bin/env bash
# Runs each libFuzzer harness for a bounded time, one after the other, and sums up what it
# found. Usage: fuzz.sh BUILD_DIR SECONDS_PER_HARNESS
# New inputs are kept in BUILD_DIR/fuzz-corpus/<harness> (so the next run goes on from
# there), an input that crashed, hung (over 10 s) or leaked in BUILD_DIR/fuzz-artifacts,
# the full log in BUILD_DIR/fuzz-<harness>.log. The seeds in fuzz/corpus are only read.
set -euo pipefail

build=${1:?usage: fuzz.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz.sh BUILD_DIR SECONDS}
source_dir=$(cd "$(dirname "$0")" && pwd)
status=0

for harness in calc csv explain xlsx; do
  # The working's harness reads the click harness's input: its seeds and dictionary.
  inputs=$harness
  [[ $harness == explain ]] && inputs=calc
  corpus=$build/fuzz-corpus/$harness
  artifacts=$build/fuzz-artifacts/$harness
  log=$build/fuzz-$harness.log
  mkdir -p "$corpus" "$artifacts"
  echo "fuzz $harness: ${seconds} s with AddressSanitizer and UndefinedBehaviorSanitizer ..."
  set +e
  "$build/fuzz/korvel_fuzz_$harness" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" -dict="$source_dir/$inputs.dict" \
    "$corpus" "$source_dir/corpus/$inputs" >"$log" 2>&1
  result=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  count() { find "$artifacts" -name "$1-*" | wc -l; }
  echo "fuzz $harness: ${runs:-?} executions (${rate:-?}/s), $(count crash) crashes," \
       "$(count timeout) hangs, $(count leak) leaks, $(count oom) out-of-memory;" \
       "corpus $(find "$corpus" -type f | wc -l) inputs"
  if ((result != 0)); then
    echo "fuzz $harness FAILED (exit $result): the input is in $artifacts; end of $log:" >&2
    grep -v -E '^#[0-9]+ ' "$log" | tail -40 >&2
    status=1
  fi
done
exit $status
