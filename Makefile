# The two set-up commands of the README: `make demo` and `make test`. Both install what they need.
BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
DEMO  := $(BUILD)/demo
MAKEFLAGS += --no-print-directory
RENDER := $(BUILD)/tools/thudlantern-render

.PHONY: all deps configure build plugin test test-sanitized test-asan test-tsan demo docs guide-pictures install install-user uninstall-user \
  bench fuzz fuzz-host clean windows windows-configure windows-reference test-windows release test-release

all: build

deps:
	@scripts/install-deps.sh

# One build tree for everything: the plug-in, the tools and the tests, plain and sanitized (the
# sanitized programs are built only for the sanitized tests). Warnings in our code are errors.
# A tree that an older version of this file configured for make is set up again for Ninja.
WERROR ?= ON
BENCH  ?= OFF
# DIST is where `make release` puts the release files; the release tests read them there.
DIST ?= dist
configure: deps
	@if grep -qs 'CMAKE_GENERATOR:INTERNAL=Unix Makefiles' $(BUILD)/CMakeCache.txt; then \
	  echo "$(BUILD) was configured for make; setting it up again for Ninja"; rm -rf $(BUILD); fi
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTHUDLANTERN_SANITIZED=ON \
	  -DTHUDLANTERN_WERROR=$(WERROR) -DTHUDLANTERN_BUILD_BENCH=$(BENCH) -DTHUDLANTERN_DIST=$(abspath $(DIST)) \
	  $(CMAKE_FLAGS) >/dev/null

build: configure
	@$(call timed,plain build,cmake --build $(BUILD) -j$(JOBS))

# What `make install` installs: the bundles, the Standalone and its manual page.
PLUGIN_TARGETS := Thudlantern_VST3 Thudlantern_LV2 Thudlantern_Standalone thudlantern_man_page
plugin: configure
	@$(call timed,plug-in build,cmake --build $(BUILD) -j$(JOBS) --target $(PLUGIN_TARGETS))

# Runs a command and says how long it took: $(call timed,what,command).
timed = start=$$(date +%s); $(2) && echo "== $(1): $$(( $$(date +%s) - start )) s"

# The plain tests, then the same tests again on the code built with the address and
# undefined-behaviour sanitizers, then the Windows plug-in and tools under Wine, then the release
# files where they land. Everything runs under a virtual display, for the tests that open windows.
# On two cores, from a fresh clone: about 25 minutes in all (see the README).
# The plain tests also list what they left in the temporary folders, and fail if they left anything
# (scripts/leftovers; run it by hand around any command).
test: build
	@$(call timed,plain tests,scripts/leftovers -- bash -c "cd $(BUILD) && xvfb-run -a ctest --output-on-failure -j$(JOBS) -LE 'sanitized|release' -E '_sanitized_NOT_BUILT\$$'")
	@$(MAKE) test-sanitized
	@$(MAKE) test-windows
	@$(MAKE) test-release

test-sanitized: configure
	@$(call timed,sanitized build,cmake --build $(BUILD) -j$(JOBS) --target thudlantern_sanitized_tests)
	@$(call timed,sanitized tests,cd $(BUILD) && xvfb-run -a ctest --output-on-failure -j$(JOBS) -L sanitized)

test-asan: test-sanitized

# The processor, analysis, editor and state-across-threads tests built with the thread sanitizer, JUCE
# included, in a tree of their own. Any report fails its test; the races inside JUCE that we cannot
# change are listed, each with its reason, in tests/sanitizers/tsan.supp. Not part of `make test`:
# the build alone takes about half an hour on two cores.
TSAN_BUILD ?= build-tsan
TSAN_OPTIONS := suppressions=$(CURDIR)/tests/sanitizers/tsan.supp second_deadlock_stack=1 halt_on_error=0 history_size=4
TSAN_CONFIGURE = cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHUDLANTERN_TSAN=ON \
  -DTHUDLANTERN_WERROR=$(WERROR) -DTHUDLANTERN_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
test-tsan: deps
	@$(TSAN_CONFIGURE)
	@$(call timed,thread-sanitizer build,cmake --build $(TSAN_BUILD) -j$(JOBS) --target thudlantern_tsan_tests)
	@$(call timed,thread-sanitizer tests,cd $(TSAN_BUILD) && TSAN_OPTIONS="$(TSAN_OPTIONS)" xvfb-run -a ctest --output-on-failure -j$(JOBS) -L tsan)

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

# Every picture under docs/, drawn again by the current code: the demo's window, plot and displays,
# and the widget gallery.
docs: demo
	@cp $(DEMO)/screenshot.png docs/screenshot.png
	@cp $(DEMO)/plot.png docs/render-plot.png
	@cp $(DEMO)/displays.png docs/displays.png
	@xvfb-run -a $(BUILD)/tools/thudlantern-gallery docs/widget-gallery.png >/dev/null
	@$(MAKE) guide-pictures
	@echo "docs/: screenshot.png, render-plot.png, displays.png, widget-gallery.png and guide/ drawn again"

# The user's guide's pictures: a fresh window, and the displays after the demo in the states whose
# texts the guide explains. The kick that never sounds is 8 s of 16-bit zeros at 48 kHz, as long as
# the demo's bass (the WAV header is written here: 44 bytes, octal for the shell's printf).
GUIDE := docs/guide
PICTURE = $(BUILD)/tools/thudlantern-display-picture --bass $(DEMO)/demo-bass.wav --force
guide-pictures: demo
	@mkdir -p $(GUIDE)
	@xvfb-run -a $(BUILD)/tools/thudlantern-snapshot $(GUIDE)/fresh-window.png >/dev/null
	@{ printf 'RIFF\044\270\013\000WAVEfmt \020\000\000\000\001\000\001\000\200\273\000\000\000\167\001\000\002\000\020\000'; \
	  printf 'data\000\270\013\000'; head -c 768000 /dev/zero; } >$(DEMO)/silent-kick.wav
	@$(PICTURE) --kick $(DEMO)/demo-kick.wav --no-sidechain -o $(GUIDE)/no-sidechain-selected.png
	@$(PICTURE) --kick $(DEMO)/silent-kick.wav --set depth=12 -o $(GUIDE)/no-sidechain-signal.png
	@$(PICTURE) --kick $(DEMO)/demo-kick.wav --set depth=12 --set width=2 --detection punch -o $(GUIDE)/punch.png
	@$(PICTURE) --kick $(DEMO)/demo-kick.wav --set depth=12 --set width=2 --set delta=on -o $(GUIDE)/delta.png
	@$(PICTURE) --kick $(DEMO)/demo-kick.wav --set depth=12 --set width=2 --set bypass=on -o $(GUIDE)/bypass.png
	@$(PICTURE) --kick $(DEMO)/demo-kick.wav --set depth=12 --set width=2 --set releaseSync=on --window -o $(GUIDE)/sync-release.png

# The Windows VST3, cross-built with MinGW-w64 in a tree of its own; the image libraries it needs
# are built once from Debian's sources into $(WINDOWS_BUILD)/deps (scripts/windows-deps.sh).
WINDOWS_BUILD ?= build-windows
WINDOWS_DEPS := $(abspath $(WINDOWS_BUILD))/deps
WINDOWS_REFERENCE := $(abspath $(BUILD))/windows-reference
WINDOWS_VST3 := $(WINDOWS_BUILD)/Source/Thudlantern_artefacts/Release/VST3/Thudlantern.vst3
# The bundle to hand out: the tree's own keeps the debug information the tests' stacks read.
WINDOWS_DIST := $(WINDOWS_BUILD)/dist/Thudlantern.vst3
windows-configure:
	@scripts/windows-deps.sh $(WINDOWS_DEPS)
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/toolchains/mingw-w64-x86_64.cmake) \
	  -DTHUDLANTERN_WINDOWS_DEPS=$(WINDOWS_DEPS) -DTHUDLANTERN_LINUX_REFERENCE=$(WINDOWS_REFERENCE) \
	  -DTHUDLANTERN_WERROR=$(WERROR) -DTHUDLANTERN_DIST=$(abspath $(DIST)) $(CMAKE_FLAGS) >/dev/null

windows: windows-configure
	@$(call timed,windows build,cmake --build $(WINDOWS_BUILD) -j$(JOBS) --target Thudlantern_VST3)
	@rm -rf $(WINDOWS_DIST) && mkdir -p $(dir $(WINDOWS_DIST)) && cp -R $(WINDOWS_VST3) $(WINDOWS_DIST)
	@x86_64-w64-mingw32-strip --strip-debug $(WINDOWS_DIST)/Contents/x86_64-win/Thudlantern.vst3
	@echo "Windows plug-in: $(abspath $(WINDOWS_DIST)) (copy it to C:\Program Files\Common Files\VST3)"

# What the Windows tools' output is compared with: the Linux build's render and window pictures of
# the demo, with the settings tests/windows/WindowsToolsTest.cpp gives the Windows tools.
windows-reference: build
	@mkdir -p $(WINDOWS_REFERENCE)
	@$(BUILD)/tools/thudlantern-demo-gen --out $(WINDOWS_REFERENCE) >/dev/null
	@$(RENDER) --bass $(WINDOWS_REFERENCE)/demo-bass.wav --kick $(WINDOWS_REFERENCE)/demo-kick.wav --force \
	  --auto-root --set depth=12 --set width=2 --set release=120 -o $(WINDOWS_REFERENCE)/bass-carved.wav \
	  --screenshot $(WINDOWS_REFERENCE)/screenshot.png >/dev/null
	@$(RENDER) --bass $(WINDOWS_REFERENCE)/demo-bass.wav --kick $(WINDOWS_REFERENCE)/demo-kick.wav --force \
	  --auto-root --set depth=12 --set width=2 --set release=120 -o $(WINDOWS_REFERENCE)/bass-carved.wav \
	  --screenshot $(WINDOWS_REFERENCE)/screenshot@2x.png --scale 2 >/dev/null

# The Windows bundle and tools under Wine, on a virtual display: the validation suite and the
# comparison with the Linux build. No test is run again: one that crashes prints the backtrace of
# its crashed thread and fails at once, and one still running after 200 s has the stacks of all its
# threads printed and is killed (scripts/wine-watchdog), long before CTest's timeout.
test-windows: windows-configure windows-reference
	@$(call timed,windows build,cmake --build $(WINDOWS_BUILD) -j$(JOBS))
	@xvfb-run -a scripts/wine-run --ready
	@$(call timed,windows tests,cd $(WINDOWS_BUILD) && xvfb-run -a $(CURDIR)/scripts/wine-run --serve -- ctest --output-on-failure -j$(JOBS) -LE release)

# CMake's install: `make install [PREFIX=/usr] [DESTDIR=/stage]` (PREFIX defaults to /usr/local)
# puts the VST3 into PREFIX/lib/vst3, the LV2 into PREFIX/lib/lv2, the Standalone as
# PREFIX/bin/thudlantern with its desktop entry, icon and manual page, and the licence and notices
# into PREFIX/share/doc/thudlantern: the layout of the Debian package. Run as root (`sudo make
# install`) it installs what the tree holds and builds nothing, so that $(BUILD) stays its owner's:
# run `make plugin` (or `make build`) as yourself first.
PREFIX ?=
install:
	@if [ "$$(id -u)" -ne 0 ] || [ ! -f $(BUILD)/CMakeCache.txt ]; then $(MAKE) plugin; fi
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

# For the user who runs it, without root: the bundles into ~/.vst3 and ~/.lv2, the Standalone into
# ~/.local/bin, by the install script of the Linux archive (the same folder, unstripped).
install-user: plugin
	@scripts/release --build $(BUILD) --user-tree $(BUILD)/install-user
	@$(BUILD)/install-user/install.sh

uninstall-user:
	@Packaging/linux/uninstall.sh

# Every release file, from a clean clone, into $(DIST): the Windows installer and archive, the
# Debian package, the Linux archive, the shipped binaries' symbols and SHA256SUMS (scripts/release).
# Debian's NSIS, its packaging tools and lintian are installed for it.
RELEASE_PACKAGES := nsis dpkg-dev lintian
release: configure windows-configure
	@scripts/install-deps.sh $(RELEASE_PACKAGES)
	@$(call timed,release build,cmake --build $(BUILD) -j$(JOBS) --target $(PLUGIN_TARGETS) && \
	  cmake --build $(WINDOWS_BUILD) -j$(JOBS) --target Thudlantern_VST3)
	@$(call timed,release files,scripts/release --build $(BUILD) --windows-build $(WINDOWS_BUILD) --dist $(DIST))

# The release files proven where they land (tests/release, CTest label "release"): the Debian
# package (lintian; installed with dpkg and removed again where CI=true, unpacked elsewhere) and the
# Linux archive with the hosted checks on the installed copies, `cmake --install` against the
# package's layout, the archives' contents, the symbols and SHA256SUMS; and under Wine, in a fresh
# prefix of its own, the installer run silently, the Windows validation suite on the installed
# copy, an upgrade over an older build, and the uninstaller leaving no file and no registry entry.
test-release: build windows-configure release
	@$(call timed,windows build,cmake --build $(WINDOWS_BUILD) -j$(JOBS))
	@$(call timed,release tests,cd $(BUILD) && xvfb-run -a ctest --output-on-failure -j$(JOBS) -L release && \
	  cd $(abspath $(WINDOWS_BUILD)) && xvfb-run -a ctest --output-on-failure -j$(JOBS) -L release)

# The benchmarks are built only here; the peer comparison also needs the peer plug-in, installed
# from Debian for it alone.
bench:
	@$(MAKE) build BENCH=ON
	@scripts/install-deps.sh zam-plugins
	@$(BUILD)/bench/engine/thudlantern_engine_bench
	@$(BUILD)/bench/peer/thudlantern_peer_bench 2>/dev/null
	@$(BUILD)/bench/peer/thudlantern_instance_bench 2>/dev/null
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

# The host-call fuzzer (tests/fuzz/host) for as long as asked: SECONDS=N (600 unless given), and
# SEED=S to replay a run, whose first line names its seed; KEEP=DIR keeps each chunk that does not
# load back as itself. The address and undefined-behaviour twin in $(BUILD) by default; TSAN=1
# runs it in the thread-sanitizer tree `make test-tsan` builds. Its last line reads
# "host fuzz: N calls, M seconds, K findings", after one line per finding.
SECONDS ?= 600
SEED ?=
KEEP ?=
FUZZ_HOST_ARGS = --seconds $(SECONDS) $(if $(SEED),--seed $(SEED)) $(if $(KEEP),--keep-chunks $(abspath $(KEEP)))
ifeq ($(TSAN),1)
fuzz-host: deps
	@$(TSAN_CONFIGURE)
	@$(call timed,thread-sanitizer build,cmake --build $(TSAN_BUILD) -j$(JOBS) --target thudlantern_host_fuzz)
	@HOME=$(abspath $(TSAN_BUILD))/test-home TSAN_OPTIONS="$(TSAN_OPTIONS)" \
	  xvfb-run -a $(TSAN_BUILD)/tests/fuzz/thudlantern_host_fuzz $(FUZZ_HOST_ARGS)
else
fuzz-host: configure
	@$(call timed,sanitized build,cmake --build $(BUILD) -j$(JOBS) --target thudlantern_host_fuzz_sanitized)
	@HOME=$(abspath $(BUILD))/test-home xvfb-run -a $(BUILD)/tests/fuzz/thudlantern_host_fuzz_sanitized $(FUZZ_HOST_ARGS)
endif

clean:
	@rm -rf $(BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(DIST)
