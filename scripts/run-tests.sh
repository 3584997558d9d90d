#!/usr/bin/env bash
# make test: the default build's suite, the sanitizer build's, the fuzz harnesses, the web page,
# and korvel.exe under wine with the digits on aarch64, each installing what it needs first.
# Usage: run-tests.sh [SUITE...]
#
# The machine is the limit: two cores, and every step of the run keeps at least one busy. So
# two suites run at a time, and only the packages that the builds need are installed before
# they start; those that only tests need (the test tools, the window's faces, wine, chromium,
# the cross compilers: most of a fresh machine's installation, which keeps one core busy
# unpacking) are installed while the first two suites compile. The page's and the
# Windows tests compare with the default build's korvel-calc, so they start once the default
# suite has ended. Each suite writes to a log of its own, shown whole as soon as it ends; the
# last line says how each went. Every suite runs, whatever another gave, so one failure does
# not hide the others; the exit status is non-zero when any failed.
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
# What each suite waits for: another suite, or the packages installed beside the first suites
# ("packages").
declare -A needs=([web]="default packages" [windows]="default packages")

logs=build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*

# The packages that the builds need now; the rest while the first suites compile: first what
# their tests need (the window's plugins and faces, the test tools), then those of the page and
# of Windows. apt takes one installation at a time, so the suites' own make targets install
# nothing, and the first suites' tests wait for their packages on a lock that the installation
# holds until they are in (KORVEL_PACKAGES_LOCK, read by the Makefile).
later=()
for suite in "${order[@]}"; do
  case $suite in web | windows) later+=("$suite") ;; esac
done
echo "=== packages for the builds"
bash scripts/install-deps.sh build qt sanitize || exit 1
export KORVEL_DEPS_INSTALLED=1
KORVEL_PACKAGES_LOCK=$PWD/$logs/packages.lock
export KORVEL_PACKAGES_LOCK

# Two builds side by side: each compiles as many files at once as there are cores (ninja's own
# choice, two more than that, would have twice as many compilers as cores on top of each other).
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL

# A suite starts when there is a place and what it needs has ended; a suite that cannot start
# yet lets the next one in the order go first. The later packages take no place: unpacking
# them is one process, the compilers' leftovers are enough for it.
declare -A state=() took=() started=() by_pid=()
pending=()
for suite in "${start_order[@]}"; do
  state[$suite]=pending
  pending+=("$suite")
done

startable() {
  local need
  for need in ${needs[$1]:-}; do
    [[ -z ${state[$need]+x} || ${state[$need]} == passed || ${state[$need]} == FAILED ]] ||
      return 1
  done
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
  if [[ $suite == packages ]]; then
    echo "=== packages for the tests${later[*]:+ and for ${later[*]}}: ${state[$suite]} at $SECONDS s (${took[$suite]} s)"
    ((status == 0)) || cat "$logs/$suite.log"
    return
  fi
  echo "=== make test-$suite: ${state[$suite]} at $SECONDS s (${took[$suite]} s); its output:"
  cat "$logs/$suite.log"
  echo "=== end of make test-$suite"
}

# The lock is taken here, before any suite starts, and handed to the installation, which lets
# it go once the tests' packages are in (or when it ends, whatever happened). apt and what it
# starts do not get it, so nothing it leaves running can hold it.
exec 8>"$KORVEL_PACKAGES_LOCK"
flock 8
state[packages]=running
started[packages]=$SECONDS
echo "=== packages for the tests${later[*]:+ and for ${later[*]}}: started at $SECONDS s"
{
  bash scripts/install-deps.sh run test 8>&-
  tests=$?
  flock -u 8
  exec 8>&-
  ((${#later[@]} == 0)) || bash scripts/install-deps.sh "${later[@]}" || exit
  exit $tests
} >"$logs/packages.log" 2>&1 &
by_pid[$!]=packages
exec 8>&-

running=0
while ((${#by_pid[@]} > 0 || ${#pending[@]} > 0)); do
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
  [[ ${by_pid[$pid]} == packages ]] || running=$((running - 1))
  finish "$pid" "$status"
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
