# Halvern: the two commands a new machine needs are `make test` and `make run`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run bench asan tsan artwork fuzz buildcheck clean

all: build

# The packages are asked for again only when the list of them changed since the last install.
deps: $(BUILD)/.deps-installed

$(BUILD)/.deps-installed: scripts/install-deps
	@scripts/install-deps
	@mkdir -p $(BUILD) && touch $@

# Configures a new build folder, or again when CMAKE_FLAGS asks for a change; afterwards Ninja
# re-runs CMake by itself whenever a CMakeLists.txt changes.
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || [ -n "$(CMAKE_FLAGS)" ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null; fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

run: build
	@if [ -x $(BUILD)/Simulator/halvern-sim ]; then $(BUILD)/Simulator/halvern-sim $(ARGS); \
	else echo "make run: the device simulator is not built yet (see README)"; exit 1; fi

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) && for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The same tests under AddressSanitizer and UBSan, in a build folder of their own.
asan: deps
	@cmake -S . -B build-asan -G Ninja -DHALVERN_ASAN=ON -DHALVERN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS) --timeout 600

# The same tests under ThreadSanitizer in build-tsan/. Only the uninstrumented system libraries
# the text engine calls into (glib, fontconfig) are suppressed; any other report fails its test.
# A kill test's child starts threads after the fork (its writer's queues), which the sanitizer
# otherwise ends with status 66 before the step it is to die at.
tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DHALVERN_TSAN=ON -DHALVERN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp second_deadlock_stack=1 die_after_fork=0" ctest --output-on-failure -j $(JOBS) --timeout 900

# Redraws the bundle's pictures from tools/artwork/artwork.table and synthesises its sounds, and
# the simulator's sample media from tools/artwork/samples.table. The results are committed: a fresh
# clone builds and tests without running this.
artwork: configure
	@cmake --build $(BUILD) -j $(JOBS) --target artwork-gen
	@$(BUILD)/tools/artwork-gen tools/artwork/artwork.table Resources
	@$(BUILD)/tools/artwork-gen tools/artwork/samples.table Simulator
	@tools/artwork/make-sounds.sh Resources Simulator/samples

# The libFuzzer programs of fuzz/ (clang, ASan and UBSan) in build-fuzz/, each run FUZZ_SECONDS
# from its seed corpus; FUZZ_TARGETS picks some. Findings land in build-fuzz/findings/. The
# compiler is fixed (clang 14), so its warnings are errors here as gcc's are in CI: the project stays
# as clean under one compiler as under the other.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
fuzz: buildcheck
	@scripts/install-deps fuzz
	@CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DHALVERN_FUZZ=ON -DHALVERN_BENCH=OFF -DHALVERN_WERROR=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@scripts/run-fuzz build-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Everything (app, tests, tools, simulator, benchmarks) once more under clang 14, file by file and
# without precompiled headers, warnings as errors: the everyday build is gcc in batches over a
# precompiled header, where a missing #include or a warning only clang gives goes unseen. `make
# fuzz` runs it first.
buildcheck:
	@scripts/install-deps fuzz
	@CC=clang-14 CXX=clang++-14 cmake -S . -B build-check -G Ninja -DHALVERN_UNITY=OFF \
	  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DHALVERN_WERROR=ON >/dev/null
	@cmake --build build-check -j $(JOBS)

clean:
	@rm -rf $(BUILD) build-asan build-tsan build-fuzz build-check
