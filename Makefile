# The two set-up commands of the README: `make demo` and `make test`. Both install what they need.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
DEMO  := $(BUILD)/demo
MAKEFLAGS += --no-print-directory
RENDER := $(BUILD)/tools/thudlantern-render

.PHONY: all deps configure build test test-asan demo install bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# Everything runs under a virtual display, for the tests that open windows. Then the same tests
# again with the sanitizers.
test: build
	@cd $(BUILD) && xvfb-run -a ctest --output-on-failure -j$(JOBS)
	@$(MAKE) test-asan

# The unit and validation tests with the address and undefined-behaviour sanitizers, in a build of
# their own (only the test targets and what they load: the tools and the plug-in bundles). On two
# cores the build takes about 25 minutes and the tests 6, after the 13 of the plain build and tests.
ASAN_BUILD ?= build-asan
ASAN_TARGETS := thudlantern_engine_tests thudlantern_engine_portable_tests thudlantern_engine_juce_tests \
  thudlantern_state_fuzz_replay thudlantern_tests thudlantern_analysis_tests quillforge_tests \
  thudlantern_editor_tests thudlantern_validation_tests
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS=suppressions=$(abspath tests/sanitizers/lsan.supp):print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Release -DTHUDLANTERN_ASAN=ON -DTHUDLANTERN_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS) --target $(ASAN_TARGETS)
	@cd $(ASAN_BUILD) && $(ASAN_ENV) xvfb-run -a ctest --output-on-failure -j$(JOBS) -E '_NOT_BUILT'

demo: build
	@mkdir -p $(DEMO)
	@$(BUILD)/tools/thudlantern-demo-gen --out $(DEMO)
	@$(RENDER) --detect-root --kick $(DEMO)/demo-kick.wav --report $(DEMO)/detected-root.json --force >/dev/null
	@$(RENDER) --bass $(DEMO)/demo-bass.wav --kick $(DEMO)/demo-kick.wav -o $(DEMO)/bass-carved.wav --force \
	  --auto-root --set depth=12 --set width=2 --set release=120 --report $(DEMO)/report.json --plot $(DEMO)/plot.png \
	  --screenshot $(DEMO)/screenshot.png
	@$(RENDER) --bass $(DEMO)/demo-bass.wav --kick $(DEMO)/demo-kick.wav -o $(DEMO)/bass-delta.wav --force \
	  --auto-root --set depth=12 --set width=2 --set release=120 --delta >/dev/null
	@$(BUILD)/tools/thudlantern-display-picture --bass $(DEMO)/demo-bass.wav --kick $(DEMO)/demo-kick.wav \
	  --set depth=12 --set width=2 --set release=120 -o $(DEMO)/displays.png --force
	@$(BUILD)/tools/thudlantern-display-picture --bass $(DEMO)/demo-bass.wav --kick $(DEMO)/demo-kick.wav \
	  --set depth=12 --set width=2 --set release=120 --scale 2 -o $(DEMO)/displays@2x.png --force
	@$(BUILD)/tools/thudlantern-display-picture --bass $(DEMO)/demo-bass.wav --kick $(DEMO)/demo-kick.wav \
	  --set depth=12 --set width=2 --set release=120 --window --scale 2 -o $(DEMO)/screenshot@2x.png --force
	@echo "demo outputs in $(abspath $(DEMO)): bass-carved.wav, bass-delta.wav, report.json, detected-root.json, plot.png, screenshot.png, screenshot@2x.png, displays.png, displays@2x.png"

install: build
	@cmake --install $(BUILD)

# The peer comparison also needs the peer plug-in, installed from Debian for it alone.
bench: build
	@scripts/install-deps.sh zam-plugins
	@$(BUILD)/bench/engine/thudlantern_engine_bench
	@$(BUILD)/bench/peer/thudlantern_peer_bench 2>/dev/null
	@$(BUILD)/bench/thudlantern_display_bench
	@$(BUILD)/bench/thudlantern_window_bench

# The state fuzzer (libFuzzer, Clang, address and undefined-behaviour sanitizers) in a build of its
# own. New inputs it finds go to $(FUZZ_BUILD)/corpus; the committed seeds are only read.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_ARGS ?=
FUZZER := $(FUZZ_BUILD)/tests/fuzz/thudlantern_state_fuzzer
fuzz:
	@scripts/install-deps.sh clang libclang-rt-dev
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHUDLANTERN_FUZZ=ON \
	  -DTHUDLANTERN_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target thudlantern_state_fuzzer
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/findings
	@$(FUZZER) $(FUZZ_BUILD)/corpus tests/fuzz/corpus -dict=tests/fuzz/state.dict -max_total_time=$(FUZZ_SECONDS) \
	  -timeout=10 \
	  -artifact_prefix=$(FUZZ_BUILD)/findings/ -print_final_stats=1 $(FUZZ_ARGS)

clean:
	@rm -rf $(BUILD) $(FUZZ_BUILD) $(ASAN_BUILD)
