#!/usr/bin/env bash
# make test: the default build's suite, then the sanitizer build's, the fuzz harnesses, the web page,
# korvel.exe under wine and the digits on aarch64.
# Each runs whatever the one before gave, so one failure does not hide the others, and the
# last line says how each went. Exits non-zero when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."

results=()
failed=0
for suite in default asan fuzz web windows; do
  echo "=== make test-$suite"
  start=$SECONDS
  if make --no-print-directory "test-$suite"; then
    results+=("$suite passed ($((SECONDS - start)) s)")
  else
    results+=("$suite FAILED ($((SECONDS - start)) s)")
    failed=1
  fi
done

summary=$(IFS=','; echo "${results[*]}")
echo "make test: ${summary//,/, }"
exit $failed
