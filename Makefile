# The two commands of the README, and a few for developers.
#   make run    set up, build the program (Release) and start it with its bundled data
#   make test   set up, check the format and the include rules, build everything with sanitizers (Debug)
#               and run all the tests, each program's in an order of their own (SEED=N repeats an order)
#   make shuffle  the test programs once more in each of two further orders (SEEDS="N M" for given ones)
#   make check  the house rules CI holds the tree to: its format, the include rules, the map of upward calls,
#               headers that stand alone, and the checks' own test on planted files
#   make tsan   the code that runs on several threads, under ThreadSanitizer
#   make release  the Release tree with its tests (build-release/), and the tests run once
#   make clang  the software device's and the worker pool's test programs (tests/soft, tests/core) built
#               with clang and its AddressSanitizer and UndefinedBehaviorSanitizer, in the fuzz tree, and run
#   make ci     exactly what CI runs (.ci/run): make check, make test, make shuffle, make tsan, make release,
#               make package, make bench's build, make bench-shortest, make clang and make fuzz for
#               FUZZ_SECONDS=20 with FUZZ_JOBS as many as JOBS, with warnings as errors, and then a check that
#               they left the checkout as they found it
#   make bench-shortest  every benchmark program once at its shortest, BENCH_JOBS (4) at a time; it fails
#               when one fails, skips a benchmark or errors
#   make fuzz   builds the fuzz targets with clang and runs each from its seeds for FUZZ_SECONDS (60), FUZZ_JOBS
#               (4) at a time (FUZZ_TARGETS=a,b for some only), then prints each one's executions, coverage and
#               findings; it fails on any finding
#   make package  the Debian package of the Release tree, checked with lintian and the desktop's validators: a
#               tag that packaging/lintian-tags gives no reason for fails it
JOBS ?= $(shell nproc)
HEADLESS := SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
# Every tree treats warnings as errors, the clang tree (build-fuzz) as well as those built with GCC. A
# tree configured before keeps that setting; make ci turns it on. The other options of a tree are its
# target's: a tree configured otherwise is configured again (.ci/configure-tree).
WERROR ?= ON
TREES := build build-debug build-tsan build-release build-bench build-fuzz
# Every ctest call fails when it finds no test to run, so that a renamed test or a tree without tests
# cannot leave a stage empty and green.
CTEST := ctest --no-tests=error

.PHONY: run test shuffle tsan release clang ci setup build build-debug bench bench-shortest fuzz package format \
    check quick-check clean fuzz-configure

setup:
	@./deps/install.sh

build: setup
	@.ci/configure-tree build CMAKE_BUILD_TYPE=Release QM_TESTS=OFF QM_SANITIZE=OFF QM_TSAN=OFF QM_BENCH=OFF \
	    QM_FUZZ=OFF -- QM_WERROR=$(WERROR)
	@cmake --build build -j $(JOBS)

build-debug: setup
	@.ci/configure-tree build-debug CMAKE_BUILD_TYPE=Debug QM_TESTS=ON QM_SANITIZE=ON QM_TSAN=OFF QM_BENCH=OFF \
	    QM_FUZZ=OFF -- QM_WERROR=$(WERROR)
	@cmake --build build-debug -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ] && [ -z "$${SDL_VIDEODRIVER:-}" ]; then \
	    echo "Quillmere needs a display and none was found: run it under Xvfb with 'xvfb-run -a -s \"-screen 0 1280x1024x24\" make run'."; \
	    exit 1; fi
	@cd build && ./Quillmere $(ARGS)

# The tests of each program run shuffled (GoogleTest's order for the seed), so that a test that leans on
# what an earlier one left fails early. A seed is drawn for each run unless SEED is given, and the run names
# it. The package test shuffles nothing, and `make shuffle` leaves it out.
ifeq ($(origin SEED),undefined)
SEED := $(shell shuf -i 1-99999 -n 1)
endif
ifeq ($(origin SEEDS),undefined)
SEEDS := $(shell shuf -i 1-99999 -n 2)
endif
define shuffled-ctest
echo "The tests run shuffled with seed $(1): make test SEED=$(1) repeats that order."; \
cd build-debug && $(HEADLESS) GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$(1) $(CTEST) --output-on-failure -j $(JOBS) $(2) || \
{ echo "The tests failed shuffled with seed $(1): make test SEED=$(1) repeats that order."; exit 1; }
endef

test: quick-check build-debug
	@$(call shuffled-ctest,$(SEED))

shuffle: build-debug
	@for seed in $(SEEDS); do ( $(call shuffled-ctest,$$seed,-LE '^package$$') ) || exit 1; done

# The software device's tests, the worker pool's, the lightmap build's and the window layer's copy of rows
# on several threads under ThreadSanitizer: the code that runs on several threads, drawing a few frames and
# lighting a few scenes with each thread count. A filter that picks no test fails the run (run-test.sh).
tsan: setup
	@.ci/configure-tree build-tsan CMAKE_BUILD_TYPE=Debug QM_TESTS=ON QM_SANITIZE=OFF QM_TSAN=ON QM_BENCH=OFF \
	    QM_FUZZ=OFF -- QM_WERROR=$(WERROR)
	@cmake --build build-tsan -j $(JOBS) --target soft_tests core_tests render_tests platform_tests
	@cd build-tsan && $(HEADLESS) TSAN_OPTIONS=halt_on_error=1 $(CTEST) -R '^soft$$' --output-on-failure
	@TSAN_OPTIONS=halt_on_error=1 $(HEADLESS) tests/support/run-test.sh $(CURDIR)/build-tsan/tests/work/pool \
	    $(CURDIR)/build-tsan/tests/core_tests --gtest_filter='*WorkerPool*:*SpinLock*'
	@TSAN_OPTIONS=halt_on_error=1 $(HEADLESS) tests/support/run-test.sh $(CURDIR)/build-tsan/tests/work/lightmap \
	    $(CURDIR)/build-tsan/tests/render_tests --gtest_filter='*Lightmap*'
	@TSAN_OPTIONS=halt_on_error=1 $(HEADLESS) tests/support/run-test.sh $(CURDIR)/build-tsan/tests/work/shadows \
	    $(CURDIR)/build-tsan/tests/render_tests --gtest_filter='*ShadowGrid*'
	@TSAN_OPTIONS=halt_on_error=1 $(HEADLESS) tests/support/run-test.sh $(CURDIR)/build-tsan/tests/work/rows \
	    $(CURDIR)/build-tsan/tests/platform_tests --gtest_filter='*RowsCopiedOnSeveralThreads*'

# The Release tree with its tests, built as the package's tree is (with which it shares the compiler's
# cache), and the tests run once, the package's among them.
release: setup
	@.ci/configure-tree build-release CMAKE_BUILD_TYPE=Release QM_TESTS=ON QM_SANITIZE=OFF QM_TSAN=OFF QM_BENCH=OFF \
	    QM_FUZZ=OFF -- QM_WERROR=$(WERROR)
	@cmake --build build-release -j $(JOBS)
	@cd build-release && $(HEADLESS) $(CTEST) --output-on-failure -j $(JOBS)

# The software device's tests and the worker pool's built with clang, whose sanitizers see what GCC's do
# not (an index outside an array, found from the type), in the fuzz tree: its libraries are compiled with
# clang's AddressSanitizer and UndefinedBehaviorSanitizer, and undefined behaviour ends the program. Each
# program is asked for by its own name, so that neither can drop out unseen.
clang: fuzz-configure
	@cmake --build build-fuzz -j $(JOBS) --target soft_tests core_tests
	@cd build-fuzz && for program in soft core; do \
	    $(HEADLESS) UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    $(CTEST) -R "^$$program\$$" --output-on-failure || exit 1; done

# What CI runs, in its order, headless. Trees that exist are switched to warnings as errors first (which
# rebuilds them once), so that a branch green here is green in CI. The fuzz targets run for a short time,
# as many at once as there are build jobs: each is one process.
CI_FUZZ_SECONDS ?= 20
ci: export CI := true
ci: export SDL_VIDEODRIVER := offscreen
ci: export ALSOFT_DRIVERS := null
ci: export LIBGL_ALWAYS_SOFTWARE := 1
ci: setup
	@before=$$(git status --porcelain); \
	for tree in $(TREES); do \
	    if [ -f $$tree/CMakeCache.txt ] && ! grep -q '^QM_WERROR:BOOL=ON$$' $$tree/CMakeCache.txt; then \
	        cmake -B $$tree -DQM_WERROR=ON >/dev/null || exit 1; fi; \
	done; \
	$(MAKE) --no-print-directory check WERROR=ON && \
	$(MAKE) --no-print-directory test WERROR=ON && \
	$(MAKE) --no-print-directory shuffle WERROR=ON && \
	$(MAKE) --no-print-directory tsan WERROR=ON && \
	$(MAKE) --no-print-directory release WERROR=ON && \
	$(MAKE) --no-print-directory package WERROR=ON && \
	$(MAKE) --no-print-directory bench WERROR=ON && \
	$(MAKE) --no-print-directory bench-shortest && \
	$(MAKE) --no-print-directory clang && \
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(CI_FUZZ_SECONDS) FUZZ_JOBS=$(JOBS) FUZZ_TARGETS= && \
	.ci/check-clean "$$before"

bench: setup
	@.ci/configure-tree build-bench CMAKE_BUILD_TYPE=Release QM_TESTS=OFF QM_SANITIZE=OFF QM_TSAN=OFF QM_BENCH=ON \
	    QM_FUZZ=OFF -- QM_WERROR=$(WERROR)
	@cmake --build build-bench -j $(JOBS) --target bench

BENCH_JOBS ?= 4
bench-shortest: bench
	@$(HEADLESS) bench/run-shortest build-bench --jobs $(BENCH_JOBS)

# The fuzz tree holds the tests too, for make clang; make fuzz builds the fuzz targets alone.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
fuzz-configure: setup
	@CC=clang CXX=clang++ .ci/configure-tree build-fuzz CMAKE_BUILD_TYPE=Debug QM_TESTS=ON QM_SANITIZE=OFF QM_TSAN=OFF \
	    QM_BENCH=OFF QM_FUZZ=ON -- QM_WERROR=$(WERROR)

fuzz: fuzz-configure
	@cmake --build build-fuzz -j $(JOBS) --target fuzz
	@fuzz/run-fuzzers build-fuzz --seconds $(FUZZ_SECONDS) --jobs $(FUZZ_JOBS) $(if $(FUZZ_TARGETS),--only $(FUZZ_TARGETS))

# The package lands in build/ as quillmere_VERSION_ARCH.deb.
package: build
	@rm -f build/quillmere_*.deb
	@cd build && cpack --config CPackConfig.cmake
	@packaging/check-package build/quillmere_*.deb tests/landscape/fixtures/ground-objects.qmd

format: setup
	@git ls-files '*.cpp' '*.h' | xargs clang-format-15 -i

# Each check names what is wrong and how to mend it; all of them run, and any that fails fails the target.
# The quick checks run before every test run too, so that a branch learns of them before it lands. The
# checks' own test plants a file that breaks each rule and one that keeps it, and fails when a check
# answers otherwise.
quick-check: setup
	@JOBS=$(JOBS) .ci/check-format
	@.ci/check-includes
	@.ci/check-upward-calls

check: setup
	@status=0; \
	.ci/test-checks || status=1; \
	JOBS=$(JOBS) .ci/check-format || status=1; \
	.ci/check-includes || status=1; \
	.ci/check-upward-calls || status=1; \
	.ci/check-headers --jobs $(JOBS) || status=1; \
	exit $$status

clean:
	rm -rf build build-debug build-bench build-fuzz build-tsan build-release
