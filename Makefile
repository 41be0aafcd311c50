# Tavix: `make test` installs what is missing, configures, builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
# Tests spend part of their time waiting for events (devices, windows, timers): two more
# test processes than build jobs keep the cores busy.
TEST_JOBS ?= $(shell expr $(JOBS) + 2)
CMAKE_FLAGS ?=
# Build targets and the ctest selection; the defaults are everything.
TARGETS ?= all
CTEST_ARGS ?=
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
# Every checkout shares one compiler cache: paths below the checkout are hashed relative to
# it, the build folder not at all (debug information then names the folder of the first
# build), so a build here serves a clean clone of the same tree.
export CCACHE_BASEDIR := $(patsubst %/,%,$(dir $(abspath $(lastword $(MAKEFILE_LIST)))))
export CCACHE_NOHASHDIR := 1

.PHONY: test run deps configure build asan asan-ci tsan fuzz fuzz-build clang-check clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(TARGETS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS) $(CTEST_ARGS)

# Builds and starts tavix against the device simulator's demonstration set, in build/run.
run:
	BUILD=$(BUILD) JOBS=$(JOBS) bash scripts/run.sh

# The same suite with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	$(MAKE) test BUILD=$(ASAN_BUILD) CMAKE_FLAGS="-DTAVIX_SANITIZE=ON"

# The CI's sanitizer tier: the same build, limited to the suites that parse outside input
# (label "input") and the threaded ones (label "threaded").
asan-ci:
	$(MAKE) test BUILD=$(ASAN_BUILD) CMAKE_FLAGS="-DTAVIX_SANITIZE=ON" \
	  TARGETS="tests_input tests_threaded" CTEST_ARGS="-L 'input|threaded'"

# The threaded suites and the stores under ThreadSanitizer; races inside Qt and FFmpeg are
# suppressed by library in tests/tsan.supp.
tsan:
	$(MAKE) test BUILD=$(TSAN_BUILD) CMAKE_FLAGS="-DTAVIX_TSAN=ON" \
	  TARGETS="tests_threaded tests_stores" CTEST_ARGS="-L 'threaded|stores'" \
	  TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp second_deadlock_stack=1 history_size=4"

# Fuzz targets under clang's libFuzzer, each run briefly on its seed corpus. Only the fuzz
# targets and the libraries they link are built, so the rest of the tree cannot stop them;
# `fuzz-build` builds them without the runs (the CI's clang check).
fuzz: fuzz-build
	cd build-fuzz && ctest --output-on-failure -L fuzz

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTAVIX_FUZZ=ON -DTAVIX_WERROR=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

# The CI's clang check: what `make fuzz` compiles (the fuzz targets as seed replayers, and
# what they link), built by clang without optimisation, debug information or sanitizers:
# about 4 minutes on 2 cores from cold, half the instrumented build. Code that only gcc
# accepts then stops the CI, not `make fuzz` later.
clang-check: deps
	CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_FLAGS_DEBUG=-g0 -DCMAKE_CXX_FLAGS_DEBUG=-g0 -DTAVIX_WERROR=OFF
	cmake --build build-clang -j $(JOBS) --target fuzz_targets

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-fuzz build-clang
