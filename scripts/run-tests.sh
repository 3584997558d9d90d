#!/usr/bin/env bash
# make test: the default build's suite, the sanitizer build's, the fuzz harnesses, the web page,
# and korvel.exe under wine with the digits on aarch64. Usage: run-tests.sh [SUITE...]
#
# Two suites run at a time. Each build keeps both cores busy only while it compiles; its tests,
# the browser and wine wait much of the time, and the other suite's compiler fills that. The
# page's and the Windows tests compare against the default build's korvel-calc, so they start
# once the default suite has ended. Each suite writes to a log of its own, shown whole as soon
# as it ends; the last line says how each went. Every suite runs, whatever another gave, so one
# failure does not hide the others; the exit status is non-zero when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."

# The order of the summary line, and the order in which suites start: the page's tests keep
# a core and a half busy to their end, where wine's tests wait much of the time, so the Windows
# suite goes before the page's and the page's ends the run.
order=(default asan fuzz web windows)
start_order=(default asan fuzz windows web)
(($# == 0)) || { order=("$@"); start_order=("$@"); }
for suite in "${order[@]}"; do
  [[ " default asan fuzz web windows " == *" $suite "* ]] ||
    { echo "run-tests: unknown suite '$suite'" >&2; exit 2; }
done
declare -A needs=([web]=default [windows]=default)

logs=build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*
# Two builds side by side: each compiles as many files at once as there are cores (ninja's own
# choice, two more than that, would have twice as many compilers as cores on top of each other).
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL

# A suite starts when there is a place and what it needs has ended; a suite that cannot start
# yet lets the next one in the order go first.
declare -A state=() took=() started=() by_pid=()
pending=()
for suite in "${start_order[@]}"; do
  state[$suite]=pending
  pending+=("$suite")
done

startable() {
  local need=${needs[$1]:-}
  [[ -z $need || -z ${state[$need]+x} || ${state[$need]} == passed || ${state[$need]} == FAILED ]]
}

start() {
  local suite=$1
  state[$suite]=running
  started[$suite]=$SECONDS
  echo "=== make test-$suite: started at $SECONDS s"
  make --no-print-directory "test-$suite" >"$logs/$suite.log" 2>&1 &
  by_pid[$!]=$suite
}

finish() {
  local pid=$1 status=$2 suite=${by_pid[$1]}
  unset "by_pid[$pid]"
  took[$suite]=$((SECONDS - started[$suite]))
  if ((status == 0)); then state[$suite]=passed; else state[$suite]=FAILED; fi
  echo "=== make test-$suite: ${state[$suite]} at $SECONDS s (${took[$suite]} s); its output:"
  cat "$logs/$suite.log"
  echo "=== end of make test-$suite"
}

running=0
while ((${#pending[@]} > 0 || running > 0)); do
  if ((running < 2)); then
    for i in "${!pending[@]}"; do
      if startable "${pending[$i]}"; then
        start "${pending[$i]}"
        unset "pending[$i]"
        pending=("${pending[@]}")
        running=$((running + 1))
        continue 2
      fi
    done
  fi
  wait -n -p pid
  status=$?
  finish "$pid" "$status"
  running=$((running - 1))
done

failed=0
results=()
for suite in "${order[@]}"; do
  results+=("$suite ${state[$suite]} (${took[$suite]} s)")
  [[ ${state[$suite]} == passed ]] || failed=1
done
summary=$(IFS=','; echo "${results[*]}")
echo "make test: ${summary//,/, } in $SECONDS s"
exit $failed
