#!/usr/bin/env bash
# Installs the Debian packages that a group of make targets needs, and only those that are
# missing, so a second run is quiet and quick. Usage: install-deps.sh [--check] GROUP...
# Groups: build (compile the calculator and its tests), qt (compile the window),
#         sanitize (the sanitizer and fuzz builds), run (open the window),
#         test (every test, benchmark tool and checker that `make test` uses),
#         package (build the Debian package: `make package`),
#         web (the web page: calc/ as WebAssembly, and its tests in chromium: `make web`),
#         windows (korvel.exe and its tests under wine, the aarch64 cross build: `make windows`),
#         libreoffice (LibreOffice Calc, headless: make test's suite of that name).
# make test installs what the builds need first (build, qt, sanitize) and the rest while they
# compile, so the groups keep what compiling needs apart from what running needs.
set -euo pipefail

declare -A groups
# python3 and clang-format are needed to configure: some tests are scripts, one checks formatting.
# zlib inflates and deflates workbooks; libxlsxwriter writes the workbooks of a test's own.
groups[build]="cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev libcli11-dev libfast-float-dev zlib1g-dev libxlsxwriter-dev python3 clang-format git"
groups[qt]="qt6-base-dev libxcb1-dev"
# libclang-rt-dev is the sanitizer and libFuzzer runtime of the default clang, whichever
# version that is. llvm brings llvm-symbolizer, which the sanitizers use for their reports
# when it is there: it comes with the builds' packages, since one that appeared while the
# sanitizer build's tests ran (the page's group has llvm too) made them print warnings.
groups[sanitize]="clang libclang-rt-dev llvm"
# Qt's platform plugins and the window's faces: Song and Kai with SimSun's proportions
# (gbsn00lp, gkai00mp), the Song face with its own bitmaps for crisp text at 1x (uming), Noto
# last.
groups[run]="qt6-qpa-plugins fonts-arphic-gbsn00lp fonts-arphic-gkai00mp fonts-arphic-uming fonts-noto-cjk"
groups[test]="xvfb xauth xdotool openbox x11-utils imagemagick hyperfine time desktop-file-utils appstream man-db groff-base dpkg-dev lintian python3-openpyxl"
# The Debian package: dpkg-shlibdeps (dpkg-dev) works out its library dependencies.
groups[package]="dpkg-dev"
# The web page: Debian's clang, lld and LLVM's archiver for wasm32-wasi with its libc, libc++
# and runtime;
# node (with npm, as the machines have it) and chromium for the page's tests and benchmark;
# the Song and Kai faces that the panel falls back to where SimSun and STXingkai are missing;
# poppler-utils to read back the page as printed (pdfinfo, pdftotext, pdftoppm).
groups[web]="clang lld llvm libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 \
wasi-libc nodejs chromium fonts-arphic-gbsn00lp fonts-arphic-gkai00mp fonts-arphic-uming \
fonts-arphic-ukai poppler-utils"

# Windows: Debian's mingw-w64 (static C++ runtime), wine (64-bit alone) on Xvfb with the Song
# and Kai stand-ins, and the aarch64 cross compiler with qemu-user for the same-digits check.
groups[windows]="g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth xdotool imagemagick \
fonts-arphic-gbsn00lp fonts-arphic-gkai00mp g++-aarch64-linux-gnu qemu-user python3 libz-mingw-w64-dev"

# LibreOffice Calc without its windows, for the suite that has it write workbooks and read
# Korvel's back: the largest group, installed last.
groups[libreoffice]="libreoffice-calc-nogui"

# --check GROUP...: install nothing; exit 0 when every package of the groups is there, else 1.
check=0
[[ ${1:-} != --check ]] || { check=1; shift; }

wanted=()
for group in "$@"; do
  [[ -n ${groups[$group]+x} ]] || { echo "install-deps: unknown group '$group'" >&2; exit 2; }
  read -r -a packages <<<"${groups[$group]}"
  wanted+=("${packages[@]}")
done

# One dpkg-query for them all: make check comes through here on every edit, and a query per
# package took a second and a half of it.
declare -A present=()
while read -r package status; do
  [[ $status == "install ok installed" ]] && present[$package]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for package in "${wanted[@]}"; do
  [[ -n ${present[$package]+x} ]] && continue
  present[$package]=1 # named by two groups, asked for once
  missing+=("$package")
done

((!check)) || exit $((${#missing[@]} > 0))

sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# On a CI machine, which is thrown away after its run, dpkg need not sync every file it unpacks
# (beside make test's two builds, installing what runs in the background took four to five
# minutes with the syncs, three and a half without). Anywhere else a crash halfway could leave
# empty files in the system, so there it syncs.
unsafe_io=()
[[ -z ${CI:-} ]] || unsafe_io=(-o Dpkg::Options::=--force-unsafe-io)
updated=0
install() {
  echo "Installing: $*"
  if ((!updated)); then
    "${sudo[@]}" apt-get update -qq
    updated=1
  fi
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${unsafe_io[@]}" "$@" >/dev/null
}

((${#missing[@]} == 0)) || install "${missing[@]}"

# A nodejs from NodeSource brings npm along (and conflicts with Debian's npm package);
# Debian's own nodejs does not, and then npm is a package of its own.
if [[ " ${wanted[*]} " == *" nodejs "* ]] && ! command -v npm >/dev/null 2>&1; then
  install npm
fi
