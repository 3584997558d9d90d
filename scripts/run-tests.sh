#!/usr/bin/env bash
# make test: the default build's suite, the sanitizer build's, the fuzz harnesses, the web page,
# korvel.exe under wine with the digits on aarch64, and LibreOffice with korvel-calc's
# workbooks, each installing what it needs first.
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
# suite goes before the page's and the page's ends the run. LibreOffice comes last of all: its
# packages are the largest and its tests the shortest, so they are installed while the Windows
# and the page's suites run, and its tests run beside the page's last ones.
order=(default asan fuzz web windows libreoffice)
start_order=(default asan fuzz windows web libreoffice)
(($# == 0)) || { order=("$@"); start_order=("$@"); }
for suite in "${order[@]}"; do
  [[ " default asan fuzz web windows libreoffice " == *" $suite "* ]] ||
    { echo "run-tests: unknown suite '$suite'" >&2; exit 2; }
done
# What each suite waits for: another suite, or its packages (see below).
declare -A needs=()

logs=build/test-logs
mkdir -p "$logs"
rm -f "$logs"/*

# The packages that the builds need now; the rest while the first suites compile, one
# installation after another (apt takes one at a time): first what the tests need (the
# window's plugins and faces, the test tools), then those of Windows, the page and LibreOffice,
# in the order those suites start, so each starts as soon as its own packages are in. The suites' own
# make targets install nothing, and the first suites' tests wait for their packages on a lock
# that the first installation holds until it ends (KORVEL_PACKAGES_LOCK, read by the Makefile).
echo "=== packages for the builds"
bash scripts/install-deps.sh build qt sanitize || exit 1
export KORVEL_DEPS_INSTALLED=1
KORVEL_PACKAGES_LOCK=$PWD/$logs/packages.lock
export KORVEL_PACKAGES_LOCK
installs=(packages-tests)
declare -A install_groups=([packages-tests]="run test") install_names=([packages-tests]="the tests")
for suite in "${start_order[@]}"; do
  case $suite in
    web | windows | libreoffice)
      installs+=("packages-$suite")
      install_groups[packages-$suite]=$suite
      needs[$suite]="default packages-$suite"
      ;;
  esac
done
install_names[packages-web]="the page"
install_names[packages-windows]="Windows"
install_names[packages-libreoffice]="LibreOffice"

# Two builds side by side: each compiles as many files at once as there are cores (ninja's own
# choice, two more than that, would have twice as many compilers as cores on top of each other).
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL

# A suite starts when there is a place and what it needs has ended; a suite that cannot start
# yet lets the next one in the order go first. The installations take no place: unpacking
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

# The next installation in the queue. The first one is handed the lock (taken here, before
# any suite starts) and keeps it until it ends, whatever happened; apt and what it starts do not
# get it, so nothing that apt leaves running can hold it.
next_install=0
start_install() {
  ((next_install < ${#installs[@]})) || return 0
  local name=${installs[$next_install]}
  next_install=$((next_install + 1))
  state[$name]=running
  started[$name]=$SECONDS
  echo "=== packages for ${install_names[$name]}: started at $SECONDS s"
  if [[ $name == packages-tests ]]; then
    exec 8>"$KORVEL_PACKAGES_LOCK"
    flock 8
    (bash scripts/install-deps.sh ${install_groups[$name]} 8>&-) >"$logs/$name.log" 2>&1 &
    by_pid[$!]=$name
    exec 8>&-
  else
    bash scripts/install-deps.sh ${install_groups[$name]} >"$logs/$name.log" 2>&1 &
    by_pid[$!]=$name
  fi
}

finish() {
  local pid=$1 status=$2 suite=${by_pid[$1]}
  unset "by_pid[$pid]"
  took[$suite]=$((SECONDS - started[$suite]))
  if ((status == 0)); then state[$suite]=passed; else state[$suite]=FAILED; fi
  if [[ $suite == packages-* ]]; then
    echo "=== packages for ${install_names[$suite]}: ${state[$suite]} at $SECONDS s (${took[$suite]} s)"
    ((status == 0)) || cat "$logs/$suite.log"
    start_install
    return
  fi
  echo "=== make test-$suite: ${state[$suite]} at $SECONDS s (${took[$suite]} s); its output:"
  cat "$logs/$suite.log"
  echo "=== end of make test-$suite"
}

start_install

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
  [[ ${by_pid[$pid]} == packages-* ]] || running=$((running - 1))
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
