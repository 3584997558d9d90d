# `make run` opens Korvel, `make test` runs every test. Each first installs what is missing
# (Debian packages, scripts/install-deps.sh), then configures with a preset of
# CMakePresets.json (the same presets an IDE offers) and builds with Ninja.

FUZZ_SECONDS ?= 120
CMAKE_FLAGS ?=
# Warnings are fatal in CI and in the sanitizer and fuzz builds; locally they are only shown.
# Where CI is set, every configure says so; elsewhere nothing is said and a build folder keeps
# what it was configured with, so a make run after a CI-like make test rebuilds nothing (a
# folder's cache starts with KORVEL_WERROR OFF; CMAKE_FLAGS=-DKORVEL_WERROR=OFF turns it off).
WERROR := $(if $(CI),-DKORVEL_WERROR=ON)

.PHONY: all deps build run check test test-default test-asan test-fuzz fuzz package bench \
	bench-cli bench-cli-memory bench-ui web run-web test-web bench-web windows windows-build \
	test-windows test-libreoffice format format-check clean

all: build

# Which groups of Debian packages to install: opening the window needs no test tools.
DEP_GROUPS ?= build qt sanitize run test web
run: DEP_GROUPS = build qt run
web run-web: DEP_GROUPS = build web
windows-build: DEP_GROUPS = windows
windows: DEP_GROUPS = build web windows
test-windows: DEP_GROUPS = build qt run test windows
test-libreoffice: DEP_GROUPS = build qt test libreoffice

# make test installs for its suites itself, some while others build: apt takes one at a time.
deps:
	@[ -n "$$KORVEL_DEPS_INSTALLED" ] || bash scripts/install-deps.sh $(DEP_GROUPS)

# configure PRESET [extra cache settings]: CMake runs when the build folder is new, when
# CMakePresets.json changed, when settings are given that differ from the last time (none
# given: the cache keeps the last ones) or when the cache was written since (by hand, or by
# ninja after an edit); otherwise not, as ninja runs it again by itself when a CMakeLists.txt
# changes. Running it on every make took three seconds of the twenty of make check.
configure = { settings="$$(echo $(2) $(CMAKE_FLAGS))"; stamp=build/$(1)/korvel-configured; \
  if [ -f build/$(1)/build.ninja ] && \
     { [ -z "$$settings" ] || [ "$$(cat $$stamp 2>/dev/null)" = "$$settings" ]; } && \
     [ $$stamp -nt CMakePresets.json ] && [ $$stamp -nt build/$(1)/CMakeCache.txt ]; then :; \
  else cmake --preset $(1) $(2) $(CMAKE_FLAGS) && echo "$$settings" > $$stamp; fi; }
# The default build is also where the page's and the Windows tests take the native korvel-calc
# from, and make test runs suites side by side: one make at a time configures and builds it.
# The lock is held until the end of the recipe line that takes it.
lock_default = mkdir -p build && exec 9>build/default.lock && flock 9 &&

build: deps
	@$(lock_default) $(call configure,default,$(WERROR)) && \
	  cmake --build --preset default

# Opens the window, building only what that needs. Without a display, draws the window after
# the worked example into a picture.
run: deps
	@$(lock_default) $(call configure,default,$(WERROR)) && \
	  cmake --build --preset default --target korvel korvel-snapshot
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then build/default/app/korvel; else \
	  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): drawing the window into a picture instead."; \
	  build/default/app/korvel-snapshot build/default/korvel.png && \
	  echo "Korvel after the worked example (800 / 1.6 / 500 / 50000 / 200 / 5000): build/default/korvel.png"; fi

# The edit-compile-test loop: the default build's tests without the real window under Xvfb
# and the package checks, with the differential test on a tenth of its rows (the test preset
# check), and without the sanitizer and fuzz builds.
check: build
	@ctest --preset check

# Every test: the suites of the default build, the sanitizer build, the fuzz harnesses, the
# page and Windows, two at a time, each with the packages it needs (scripts/run-tests.sh).
# Each runs whatever the others gave, and one line at the end says how each went.
test:
	@bash scripts/run-tests.sh

# Under make test, the packages that tests need are installed while the builds compile; the
# tests wait for them on the lock that scripts/run-tests.sh names.
await_packages = { [ -z "$$KORVEL_PACKAGES_LOCK" ] || flock -s "$$KORVEL_PACKAGES_LOCK" true; } &&

test-default: build
	@$(await_packages) ctest --preset default

# The tests that run Korvel's code, built with clang (a third less compile time than g++ here)
# under AddressSanitizer and UndefinedBehaviorSanitizer (the preset leaves out the format
# check, the Python model alone, the README check and the package checks), with the benchmarks
# compiled, warnings fatal.
test-asan: deps
	@$(call configure,asan)
	@cmake --build --preset asan
	@$(await_packages) ctest --preset asan

# Each fuzz harness on its seeds, then a short fixed-seed run.
test-fuzz: deps
	@$(call configure,fuzz)
	@cmake --build --preset fuzz
	@ctest --preset fuzz

# Each fuzz harness for FUZZ_SECONDS (default 120), with the sanitizers on.
fuzz: deps
	@$(call configure,fuzz)
	@cmake --build --preset fuzz
	@bash fuzz/fuzz.sh build/fuzz $(FUZZ_SECONDS)

# The Debian package of Korvel: build/default/korvel_<version>_amd64.deb (CPack, DEB generator).
package: build
	@bash scripts/install-deps.sh package
	@$(lock_default) cmake --build --preset default --target package

# The one-click calculation per call (Google Benchmark, Release build).
bench: deps
	@$(call configure,release)
	@cmake --build --preset release --target calc_bench
	@build/release/bench/calc/calc_bench

# korvel-calc --csv on a generated million-row plant list against an awk line (Release build).
bench-cli: deps
	@$(call configure,release)
	@cmake --build --preset release --target korvel-calc
	@bash bench/cli/csv_bench.sh build/release/cli/korvel-calc

# Peak memory of korvel-calc --csv on inputs far larger than memory: a pipe without end, a
# 1 GB file, one row of 100 MB (Release build; about 4 GB in TMPDIR, a few minutes).
bench-cli-memory: deps
	@$(call configure,release)
	@cmake --build --preset release --target korvel-calc
	@bash bench/cli/memory_bench.sh build/release/cli/korvel-calc

# Start-up to the first map and peak memory of the window against a bare Qt dialog, and one
# click from the press to the panel drawn (Release build, its own Xvfb screen).
bench-ui: deps
	@$(call configure,release)
	@cmake --build --preset release --target korvel floor_dialog map_timer click_bench
	@bash bench/ui/startup_bench.sh build/release

# Korvel in the browser: build/web/korvel.html, one self-contained file (calc/ as WebAssembly).
# The page is a CMake project of its own (web/), since the module needs a toolchain of its own.
web: deps
	@cmake -S web -B build/web -G Ninja $(WERROR) $(CMAKE_FLAGS)
	@cmake --build build/web

# Opens the page in the installed browser; without a display, says where it is.
run-web: web
	@page="$(abspath build/web/korvel.html)"; \
	if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set). The page: $$page"; \
	elif command -v xdg-open >/dev/null; then xdg-open "$$page"; \
	elif command -v chromium >/dev/null; then chromium "$$page"; \
	else echo "No browser found to open it with. The page: $$page"; fi

# The page's tests (node's test runner, Debian's chromium through playwright-core), with the
# npm packages pinned in tests/web/package-lock.json; korvel-calc from the default build.
tests/web/node_modules/.package-lock.json: tests/web/package-lock.json
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error

test-web: web tests/web/node_modules/.package-lock.json
	@$(lock_default) $(call configure,default,$(WERROR)) && \
	  cmake --build --preset default --target korvel-calc
	@KORVEL_CALC=build/default/cli/korvel-calc KORVEL_WEB_BUILD=build/web \
	  node --test --test-concurrency=1 tests/web/*.test.mjs

# Page load to first paint against a bare form page, one click to the panel drawn, and a plant
# list of 10,000 and of 1,000,000 rows read in the page.
bench-web: web tests/web/node_modules/.package-lock.json
	@node bench/web/page_bench.mjs build/web

# Korvel for Windows, cross-built with Debian's mingw-w64 (the windows preset: win/ with the
# toolchain file cmake/x86_64-w64-mingw32.cmake): build/windows/win/korvel.exe and
# build/windows/win/cli/korvel-calc.exe.
windows-build: deps
	@$(call configure,windows,$(WERROR))
	@cmake --build --preset windows

# The Windows download: build/windows/korvel-<version>-windows-x86_64.zip (korvel.exe,
# korvel-calc.exe, the offline page, the sample plant list, a read-me in Chinese and
# English), at most 4 MB.
windows: web
	@bash scripts/install-deps.sh windows
	@$(call configure,windows,$(WERROR))
	@cmake --build --preset windows-download
	@python3 win/package.py build/windows korvel.exe=build/windows/win/korvel.exe \
	  korvel-calc.exe=build/windows/win/cli/korvel-calc.exe \
	  korvel.html=build/web/korvel.html plant-list.csv=docs/examples/plant-list.csv

# The windows suite: korvel.exe and korvel-calc.exe (against the native korvel-calc) under
# wine on Xvfb in a wine prefix of its own, and calc/ with korvel-calc cross-built for
# aarch64 (the aarch64 preset, cmake/aarch64-linux-gnu.cmake) against the native build under
# qemu-aarch64, byte for byte (the windows test preset). The aarch64 build has the default
# build's -O2 without its -g: debug information changes no instruction, and it was about a
# quarter of that build's compile time, in a build nobody debugs.
test-windows: deps
	@$(lock_default) $(call configure,default,$(WERROR)) && \
	  cmake --build --preset default --target korvel-calc
	@$(call configure,aarch64,$(WERROR))
	@cmake --build --preset aarch64
	@$(call configure,windows,$(WERROR))
	@cmake --build --preset windows
	@ctest --preset windows

# LibreOffice's own workbooks made afresh from the CSV lists, and korvel-calc's workbooks read
# back by it: the default build's korvel-calc, LibreOffice installed for it alone (it is large).
test-libreoffice: deps
	@$(lock_default) $(call configure,default,$(WERROR)) && \
	  cmake --build --preset default --target korvel-calc
	@ctest --preset libreoffice

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
