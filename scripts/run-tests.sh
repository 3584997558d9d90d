#!/usr/bin/env bash
# make test: the default build's suite, the sanitizer build's, the fuzz harnesses, the web page,
# korvel.exe under wine with the digits on aarch64, and LibreOffice with korvel-calc's
# workbooks, each installing what it needs first.
# Usage: run-tests.sh [SUITE...]
#
# The machine is the limit: two cores, and every step of the run keeps at least one busy. So
# two suites run at a time, and only the packages that every build needs are installed before
# the first starts; the rest (the sanitizers' runtime, Qt, the test tools, the window's faces,
# wine, chromium, the cross compilers: most of a fresh machine's installation, which keeps one
# core busy unpacking) come while suites compile, each suite starting once its own are in. The page's and the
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

# Only the packages that every build needs are installed before the first suite starts; the
# rest come in the background, one installation after another (apt takes one at a time), each
# as early as a suite can use it. The sanitizers' runtime comes first: the fuzz build needs
# nothing more, so it compiles while Qt is unpacked (on a fresh machine that took a minute and
# a half, with one core idle, when every build waited for it). Then Qt, which the default and
# sanitizer builds need; then what the tests need (the window's plugins and faces, the test
# tools); then the packages of Windows, the page and LibreOffice, in the order those suites
# start. The suites' own make targets install nothing, and the default and sanitizer suites'
# tests wait for their packages on a lock that the tests' installation holds until it ends
# (KORVEL_PACKAGES_LOCK, read by the Makefile).
echo "=== packages for every build"
bash scripts/install-deps.sh build || exit 1
export KORVEL_DEPS_INSTALLED=1
KORVEL_PACKAGES_LOCK=$PWD/$logs/packages.lock
export KORVEL_PACKAGES_LOCK
# Taken now, before any suite starts, and handed to the tests' installation.
exec 8>"$KORVEL_PACKAGES_LOCK"
flock 8

wanted() {
  local suite
  for suite in "$@"; do
    [[ " ${order[*]} " == *" $suite "* ]] && return 0
  done
  return 1
}
installs=()
declare -A install_groups=() install_names=()
# An installation with nothing to install is not queued: the suites that need it start at once.
queue() {
  # shellcheck disable=SC2086 # the groups are words
  ! bash scripts/install-deps.sh --check $2 || return 0
  installs+=("packages-$1")
  install_groups[packages-$1]=$2
  install_names[packages-$1]=$3
}
wanted asan fuzz && queue sanitize sanitize "the sanitizer and fuzz builds"
if wanted default asan web windows libreoffice; then
  queue qt qt "the window's build"
  queue tests "run test" "the tests"
fi
needs[default]="packages-qt"
needs[asan]="packages-sanitize packages-qt"
needs[fuzz]="packages-sanitize"
# The page's, the Windows and LibreOffice's suites compare with the default build's korvel-calc.
for suite in "${start_order[@]}"; do
  case $suite in
    web | windows | libreoffice)
      needs[$suite]="default packages-qt packages-$suite"
      ;;
  esac
done
for suite in windows web libreoffice; do
  wanted $suite && queue $suite $suite "$(
    case $suite in web) echo "the page" ;; windows) echo Windows ;; *) echo LibreOffice ;; esac)"
done

# Two builds side by side: each compiles as many files at once as there are cores (ninja's own
# choice, two more than that, would have twice as many compilers as cores on top of each other).
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL

# A suite starts when there is a place and what it needs has ended; a suite that cannot start
# yet lets the next one in the order go first. The installations take no place: unpacking
# them is one process, the compilers' leftovers are enough for it.
declare -A state=() took=() started=() by_pid=()
# An installation not yet started is waited for as one that runs.
for name in "${installs[@]}"; do
  state[$name]=pending
done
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
  # Not handed the packages lock, which it may wait for.
  make --no-print-directory "test-$suite" >"$logs/$suite.log" 2>&1 8>&- &
  by_pid[$!]=$suite
}

# The next installation in the queue. The tests' one is handed the lock and keeps it until it
# ends, whatever happened; apt and what it starts do not get it, so nothing that apt leaves
# running can hold it.
next_install=0
start_install() {
  if ((next_install >= ${#installs[@]})); then
    exec 8>&-
    return 0
  fi
  local name=${installs[$next_install]}
  next_install=$((next_install + 1))
  state[$name]=running
  started[$name]=$SECONDS
  echo "=== packages for ${install_names[$name]}: started at $SECONDS s"
  if [[ $name == packages-tests ]]; then
    # The subshell keeps the lock while the installation runs; a command after it stops bash
    # from running the installation in the subshell's stead, which would let the lock go at once.
    (
      bash scripts/install-deps.sh ${install_groups[$name]} 8>&-
      exit $?
    ) >"$logs/$name.log" 2>&1 &
    by_pid[$!]=$name
    exec 8>&-
  else
    bash scripts/install-deps.sh ${install_groups[$name]} 8>&- >"$logs/$name.log" 2>&1 &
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

# The fuzz suite builds no window: on a fresh machine it can start while Qt is unpacked and no
# other suite can, and then it starts without a place, which it never takes; the default and
# sanitizer suites take the two places once Qt is in, and what is left of the fuzz suite by
# then is mostly one process. Where the packages are in, it waits for a place like the others:
# beside the default and sanitizer builds from the start it held up the default suite, which
# the Windows and the page's suites wait for.
declare -A placed=()
running=0
while ((${#by_pid[@]} > 0 || ${#pending[@]} > 0)); do
  for i in "${!pending[@]}"; do
    suite=${pending[$i]}
    startable "$suite" || continue
    if [[ $suite == fuzz ]] && ((running == 0)); then
      placed[$suite]=0
    elif ((running < 2)); then
      placed[$suite]=1
      running=$((running + 1))
    else
      continue
    fi
    start "$suite"
    unset "pending[$i]"
    pending=("${pending[@]}")
    continue 2
  done
  wait -n -p pid
  status=$?
  ((${placed[${by_pid[$pid]}]:-0} == 0)) || running=$((running - 1))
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
