# The two set-up commands: `make run` opens Korvel, `make test` runs every test.
# Each installs what is missing (Debian packages), configures CMake with Ninja and builds.

BUILD ?= build/default
ASAN_BUILD ?= build/asan
FUZZ_BUILD ?= build/fuzz
RELEASE_BUILD ?= build/release
WEB_BUILD ?= build/web
FUZZ_SECONDS ?= 120
CMAKE_FLAGS ?=
# Warnings are fatal in CI and in the sanitizer build; locally they are only shown.
WERROR := $(if $(CI),ON,OFF)

.PHONY: all deps build run test test-asan fuzz-build test-fuzz fuzz package bench bench-cli \
	bench-ui web run-web test-web bench-web format format-check clean

all: build

# Which groups of Debian packages to install: opening the window needs no test tools.
DEP_GROUPS ?= build run test web
run: DEP_GROUPS = build run
web run-web: DEP_GROUPS = build web

deps:
	@bash scripts/install-deps.sh $(DEP_GROUPS)

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVEL_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)

# Opens the window. Without a display, draws it after the worked example into a picture.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD)/app/korvel; else \
	  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): drawing the window into a picture instead."; \
	  $(BUILD)/app/korvel-snapshot $(BUILD)/korvel.png && \
	  echo "Korvel after the worked example (800 / 1.6 / 500 / 50000 / 200 / 5000): $(BUILD)/korvel.png"; fi

test: build test-asan test-fuzz test-web
	@ctest --test-dir $(BUILD) --output-on-failure -j2

# The Debian package of Korvel: $(BUILD)/korvel_2.03_amd64.deb (CPack, DEB generator).
package: build
	@bash scripts/install-deps.sh package
	@cmake --build $(BUILD) --target package

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON \
	  -DKORVEL_WERROR=ON -DKORVEL_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD)
	@ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j2

# libFuzzer comes with clang, so the fuzz harnesses get a clang build of their own.
fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVEL_BUILD_FUZZ=ON -DKORVEL_BUILD_UI=OFF -DKORVEL_BUILD_BENCH=OFF -DKORVEL_WERROR=ON \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) --target korvel_fuzzers

# Each fuzz harness on its seeds, then a short fixed-seed run.
test-fuzz: fuzz-build
	@ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure

# Each fuzz harness for FUZZ_SECONDS (default 120), with the sanitizers on.
fuzz: fuzz-build
	@bash fuzz/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The one-click calculation per call (Google Benchmark, Release build).
bench: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_BUILD) --target calc_bench
	@$(RELEASE_BUILD)/bench/calc/calc_bench

# korvel-calc --csv on a generated million-row plant list against an awk line (Release build).
bench-cli: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_BUILD) --target korvel-calc
	@bash bench/cli/csv_bench.sh $(RELEASE_BUILD)/cli/korvel-calc

# Start-up to the first map and peak memory of the window against a bare Qt dialog, and one
# click from the press to the panel drawn (Release build, its own Xvfb screen).
bench-ui: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_BUILD) --target korvel floor_dialog map_timer click_bench
	@bash bench/ui/startup_bench.sh $(RELEASE_BUILD)

# Korvel in the browser: $(WEB_BUILD)/korvel.html, one self-contained file (calc/ as WebAssembly).
web: deps
	@cmake -S web -B $(WEB_BUILD) -G Ninja -DKORVEL_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(WEB_BUILD)

# Opens the page in the installed browser; without a display, says where it is.
run-web: web
	@page="$(abspath $(WEB_BUILD)/korvel.html)"; \
	if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set). The page: $$page"; \
	elif command -v xdg-open >/dev/null; then xdg-open "$$page"; \
	elif command -v chromium >/dev/null; then chromium "$$page"; \
	else echo "No browser found to open it with. The page: $$page"; fi

# The page's tests (node's test runner, Debian's chromium through playwright-core), with the
# npm packages pinned in tests/web/package-lock.json.
tests/web/node_modules/.package-lock.json: tests/web/package-lock.json
	@cd tests/web && npm ci --no-audit --no-fund --loglevel=error

test-web: build web tests/web/node_modules/.package-lock.json
	@KORVEL_CALC=$(BUILD)/cli/korvel-calc KORVEL_WEB_BUILD=$(WEB_BUILD) \
	  node --test --test-concurrency=1 tests/web/*.test.mjs

# Page load to first paint against a bare form page, and one click to the panel drawn.
bench-web: web tests/web/node_modules/.package-lock.json
	@node bench/web/page_bench.mjs $(WEB_BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
