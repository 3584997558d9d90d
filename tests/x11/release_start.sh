#!/usr/bin/env bash
# The window of the optimised build, as `make bench-ui` and a packager build it (the release
# preset: Release, link-time optimisation), built and run through the worked example on Xvfb.
# Its link differs from the default build's, and it once crashed at start where that one ran.
# Usage, from the repository's root: release_start.sh PYTHON OUTPUT_DIR
set -euo pipefail
here=$(dirname "$0")
# The preset's binaryDir; configured here only when new, with warnings fatal where CI is set,
# as make configures it.
release=build/release
[[ -f $release/build.ninja ]] || cmake --preset release ${CI:+-DKORVEL_WERROR=ON} >/dev/null
cmake --build --preset release --target korvel
exec "$here/run_under_xvfb.sh" "$1" "$here/window_test.py" --smoke "$release/app/korvel" "$2"
