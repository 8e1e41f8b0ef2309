# Korvelle: convenience targets over CMake. See README.md.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD?= build-bench
FUZZ_TIME  ?= 60
JOBS       ?= $(shell nproc)
# Test slots: twice the build jobs (the processors by default). A computing
# test takes two slots, one that mostly waits on an X server or a sound
# server one (PROCESSORS, set where the tests are declared), so waiting tests
# run beside as many computing ones as there are processors.
TEST_JOBS  ?= $(shell echo $$(( 2 * $(JOBS) )))
CMAKE_FLAGS = -G Ninja -DKORVELLE_WERROR=ON
# Every build goes through the compiler cache, which makes a second build (or
# a CI machine that keeps its cache) take minutes less. The packages step
# installs it before any build is configured, so every configure names the
# same launcher: a tree configured once without it and again with it would
# compile everything twice.
CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: deps configure build program run test run-tests sanitize run-sanitize-tests sanitize-build bench fuzz fuzz-build fuzz-richtext fuzz-config-program package clean

deps:
	./scripts/install-deps.sh

# The builds compile through precompiled headers (the test programs' under
# either compiler, the common one under clang), which the compiler cache
# takes only when told that the header's macros and time stamps are the
# build's own business (clang's header is made without a time stamp).
PCH_BUILD_ENV = CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# One configuration for every target of the release tree, so that "run"
# after "test" (or the other way round) compiles nothing again.
configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release

build: configure
	$(PCH_BUILD_ENV) cmake --build $(BUILD) -j $(JOBS)

# The program and what it links, not the test programs.
program: configure
	$(PCH_BUILD_ENV) cmake --build $(BUILD) -j $(JOBS) --target korvelle

run: program
	./$(BUILD)/korvelle

# The Debian package (build/korvelle_<version>_<arch>.deb), checked; made
# from the release build the tests ran on, which it does not build again.
package: build
	cd $(BUILD) && cpack -G DEB
	./scripts/check-package.sh $$(ls -t $(BUILD)/korvelle_*.deb | head -n 1)

# The real-sound-server tests reach a PulseAudio daemon started for the run
# (scripts/pulse-test-server.sh); where none can start they skip and say why.
# The servers' folders are named after the checkout as well as the user, so
# that test runs of two checkouts at once neither share a daemon nor stop
# each other's when they end.
RUN_TAG   := $(shell id -u)-$(shell printf '%s' '$(CURDIR)' | cksum | cut -d' ' -f1)
PULSE_DIR ?= /tmp/korvelle-test-pulse-$(RUN_TAG)
WITH_PULSE = PULSE_SERVER=$$(./scripts/pulse-test-server.sh start $(PULSE_DIR)); export PULSE_SERVER; \
	echo "test sound server: $${PULSE_SERVER:-none}"; rc=0

# A JACK server on its dummy driver joins the plain test run (not the
# sanitizer run, whose ALSA configuration leaves the JACK plug-in out); only
# the tests that read KORVELLE_TEST_JACK_SERVER meet it.
JACK_DIR ?= /tmp/korvelle-test-jack-$(RUN_TAG)
WITH_JACK = KORVELLE_TEST_JACK_SERVER=$$(./scripts/jack-test-server.sh start $(JACK_DIR)); export KORVELLE_TEST_JACK_SERVER; \
	echo "test JACK server: $${KORVELLE_TEST_JACK_SERVER:-none}"

# The test runs have a /dev/shm of their own where the system allows it
# (scripts/own-shm.sh): a process of the run killed inside libjack would
# otherwise leave the lock of the user's JACK database held on the machine.
OWN_SHM = ./scripts/own-shm.sh $(MAKE) --no-print-directory

test: build
	$(OWN_SHM) run-tests

run-tests:
	$(WITH_PULSE); $(WITH_JACK); \
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS) || rc=$$?; \
	./scripts/jack-test-server.sh stop $(JACK_DIR); ./scripts/pulse-test-server.sh stop $(PULSE_DIR); exit $$rc

# The sanitizer build holds what its test run executes and nothing more
# (korvelle_test_programs: the test programs and the program the start-up
# tests start). It is optimised a little (-O1; the frame pointers stay, so
# the reports name every frame): a test program starts in half the
# processor time, and the tests run faster (docs/architecture.md). Each
# test program runs as one test, all its cases in one process: a process
# costs half a second before its case starts, a real-window one an X server
# as well; the release run keeps one process per case.
# It is clang's, and the fuzz targets are built in the same tree from the
# same libraries (the readers' own sources carry the fuzzer's coverage
# instrumentation as well, fuzz/CMakeLists.txt): the fuzz run compiles only
# the targets' own sources. The release build stays GCC's, so the two
# builds have a compiler each. A tree another compiler configured (GCC's,
# in earlier versions) starts afresh: CMake cannot change a tree's compiler.
SANITIZE_CONFIGURE = if [ -f $(ASAN_BUILD)/CMakeCache.txt ] && \
	  ! grep -q '^CMAKE_CXX_COMPILER:.*clang' $(ASAN_BUILD)/CMakeCache.txt; then rm -rf $(ASAN_BUILD); fi; \
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DKORVELLE_SANITIZE=ON -DKORVELLE_FUZZ=ON -DKORVELLE_SHARED_CORE=ON -DKORVELLE_TEST_PER_PROGRAM=ON \
	  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"

sanitize-build: deps
	$(SANITIZE_CONFIGURE)
	$(PCH_BUILD_ENV) cmake --build $(ASAN_BUILD) -j $(JOBS) --target korvelle_test_programs

sanitize: sanitize-build
	$(OWN_SHM) run-sanitize-tests

run-sanitize-tests:
	# The test sound server and an ALSA configuration without the plug-ins
	# whose probe leaves memory behind in modules that ALSA unloads again
	# (tests/lsan.supp). The fast unwinder stays: full stacks at every
	# allocation made the run seven times slower. Freed memory waits in a
	# quarantine of 64 MB instead of 256 before it is handed out again: the
	# old main window read after the program was freed and built again is
	# still reported (with 16 MB it was not; docs/architecture.md), and a
	# program touches 340 MB instead of 620, a tenth less processor time.
	$(WITH_PULSE); export ALSA_CONFIG_PATH=$$(./scripts/alsa-test-config.sh $(PULSE_DIR)-alsa); \
	QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ASAN_OPTIONS=quarantine_size_mb=64 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(TEST_JOBS) || rc=$$?; \
	./scripts/pulse-test-server.sh stop $(PULSE_DIR); exit $$rc

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DKORVELLE_TESTS=OFF -DKORVELLE_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	for b in $(BENCH_BUILD)/bench/bench_*; do QT_QPA_PLATFORM=offscreen $$b; done

# Every reader of the files a user hands the program under libFuzzer (clang,
# address and undefined-behaviour sanitizers), each over the reader alone,
# sharing FUZZ_TIME seconds, built in the sanitizer build's tree. A reader's
# seeds are real files of its kind in fuzz/corpus/<reader>_reader (the help
# topics for the rich-text reader), its dictionary fuzz/<reader>_reader.dict;
# new inputs gather in $(FUZZ_BUILD)/corpus-<reader>, findings in
# $(FUZZ_BUILD)/<reader>-*.
FUZZ_READERS = config calibration compensation fun textwave curvetext chart bitmap richtext
FUZZ_BUILD = $(ASAN_BUILD)
FUZZ_CONFIGURE = $(SANITIZE_CONFIGURE)
FUZZ_RUN = QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp
# The targets write each input as a file under TMPDIR: one folder per run,
# in memory where there is a memory file system, removed when the run ends
# whichever way it ends (libFuzzer leaves by _Exit on a finding, and a
# target killed from outside runs no exit handler either).
FUZZ_SCRATCH = scratch=$$(mktemp -d /dev/shm/korvelle-fuzz-run-XXXXXX 2>/dev/null || mktemp -d); \
	trap 'rm -rf "$$scratch"' EXIT; trap 'exit 130' INT TERM; export TMPDIR="$$scratch"

# The readers' targets alone, built (CI builds them while the sanitizer
# tests run).
fuzz-build: deps
	$(FUZZ_CONFIGURE)
	$(PCH_BUILD_ENV) cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_READERS:%=fuzz_%_reader)

fuzz: fuzz-build
	@$(FUZZ_SCRATCH); \
	share=$$(( $(FUZZ_TIME) / $(words $(FUZZ_READERS)) )); [ $$share -ge 1 ] || share=1; \
	for r in $(FUZZ_READERS); do \
	  seeds=fuzz/corpus/$${r}_reader; [ $$r = richtext ] && seeds=Help; \
	  mkdir -p $(FUZZ_BUILD)/corpus-$$r; \
	  echo "fuzz_$${r}_reader: $$share s"; \
	  $(FUZZ_RUN) $(FUZZ_BUILD)/fuzz/fuzz_$${r}_reader $(FUZZ_BUILD)/corpus-$$r $$seeds \
	    -dict=fuzz/$${r}_reader.dict -max_total_time=$$share -timeout=20 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/$$r- || exit $$?; \
	done

# The rich-text reader alone, for FUZZ_TIME seconds.
fuzz-richtext: deps
	$(FUZZ_CONFIGURE)
	$(PCH_BUILD_ENV) cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_richtext_reader
	mkdir -p $(FUZZ_BUILD)/corpus-richtext
	$(FUZZ_SCRATCH); $(FUZZ_BUILD)/fuzz/fuzz_richtext_reader $(FUZZ_BUILD)/corpus-richtext Help \
	  -dict=fuzz/richtext_reader.dict -max_total_time=$(FUZZ_TIME) -timeout=20 -rss_limit_mb=4096 \
	  -artifact_prefix=$(FUZZ_BUILD)/

# The whole program on each configuration input (slow: the main window
# applies every file), for FUZZ_TIME seconds.
fuzz-config-program: deps
	$(FUZZ_CONFIGURE)
	$(PCH_BUILD_ENV) cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_config_program
	mkdir -p $(FUZZ_BUILD)/corpus-config-program
	$(FUZZ_SCRATCH); $(FUZZ_RUN) $(FUZZ_BUILD)/fuzz/fuzz_config_program $(FUZZ_BUILD)/corpus-config-program fuzz/corpus/config_reader \
	  -dict=fuzz/config_reader.dict -max_total_time=$(FUZZ_TIME) -timeout=20 -rss_limit_mb=4096 \
	  -artifact_prefix=$(FUZZ_BUILD)/

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
