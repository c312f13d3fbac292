#!/usr/bin/env bash
# Exports the same session again and again with Ardour's headless exporter and counts the runs that
# crash: a bass track carrying the plug-in, the kick sent into its sidechain, the demo's bass and
# kick on them. Everything (Ardour's settings and plug-in cache, the session, each run's log and
# file) stays under the output folder: HOME points there, so nothing of the user's is read or
# changed.
#
#   scripts/ardour-export-soak.sh [--vst3 BUNDLE | --no-plugin] [--asan] [--runs N] [--out DIR]
#
#   --vst3 BUNDLE  the .vst3 bundle to load (default: the plain build's)
#   --no-plugin    the same session with no plug-in, for comparison
#   --asan         preload the address sanitizer's runtime (for a bundle built with it; the
#                  sanitized build's bundle is build/Source/Thudlantern_sanitized_artefacts/...)
#   --runs N       how many exports (default 20)
#   --out DIR      where everything goes (default /tmp/thudlantern-ardour-soak); emptied first
#
# BUILD names the build tree the demo generator comes from (default build).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
bundle="$build/Source/Thudlantern_artefacts/Release/VST3/Thudlantern.vst3"
plugin=Thudlantern
asan=0
runs=20
out=/tmp/thudlantern-ardour-soak

while [ $# -gt 0 ]; do
  case "$1" in
    --vst3) bundle="$2"; shift 2 ;;
    --no-plugin) plugin=""; shift ;;
    --asan) asan=1; shift ;;
    --runs) runs="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" ardour python3
demo_gen="$build/tools/thudlantern-demo-gen"
[ -x "$demo_gen" ] || { echo "no demo generator at $demo_gen: build it first (make build)" >&2; exit 1; }
if [ -n "$plugin" ] && [ ! -d "$bundle" ]; then
  echo "no VST3 bundle at $bundle" >&2
  exit 1
fi

rm -rf "$out"
mkdir -p "$out/home/.vst3" "$out/demo" "$out/runs"
out="$(cd "$out" && pwd)"
export HOME="$out/home"
"$demo_gen" --out "$out/demo" >/dev/null

preload=""
if [ "$asan" -eq 1 ]; then
  gcc -shared -fPIC -Wl,-z,initfirst -o "$out/start-sanitizer-first.so" "$root/scripts/ardour/start-sanitizer-first.c" \
    "$(gcc -print-file-name=libasan.so)"
  preload="$(gcc -print-file-name=libasan.so) $out/start-sanitizer-first.so"
  # Ardour itself is not instrumented: only its allocations go through the sanitizer. Leaks at exit
  # are not what this run looks for.
  export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1:symbolize=1:allocator_may_return_null=1"
  export UBSAN_OPTIONS="print_stacktrace=1"
fi

if [ -n "$plugin" ]; then
  cp -r "$bundle" "$HOME/.vst3/$plugin.vst3"
  # Ardour takes a cache entry as stale unless it is newer than the module, in whole seconds: a
  # copy and a scan within the same second leave the plug-in unknown to the headless tools.
  find "$HOME/.vst3/$plugin.vst3" -exec touch -d '1 minute ago' {} +
  # The headless tools only read Ardour's plug-in cache; its scanner writes it.
  LD_PRELOAD="$preload" LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner "$HOME/.vst3/$plugin.vst3" >"$out/scan.log" 2>&1 \
    || { echo "Ardour's scanner could not read $bundle (see $out/scan.log)" >&2; exit 1; }
fi

# A carve that works on every kick: depth and width at half their ranges.
LD_PRELOAD="$preload" SESSION_DIR="$out/session/soak" PLUGIN="$plugin" PARAMETERS="3=0.5,4=0.5" \
  ardour7-lua "$root/scripts/ardour/build-soak-session.lua" >"$out/build-session.log" 2>&1 \
  || { echo "building the session failed (see $out/build-session.log)" >&2; exit 1; }
python3 "$root/scripts/ardour/add-regions.py" "$out/session/soak" soak \
  Bass="$out/demo/demo-bass.wav" Kick="$out/demo/demo-kick.wav"

crashed=0
sanitizer_reports=0
for i in $(seq 1 "$runs"); do
  # Each run starts from the same session: an export may leave state files behind.
  rm -rf "$out/run-session" && cp -a "$out/session/soak" "$out/run-session"
  log="$out/runs/run-$i.log"
  set +e
  LD_PRELOAD="$preload" timeout 600 ardour7-export -o "$out/runs/run-$i.wav" "$out/run-session" soak >"$log" 2>&1
  status=$?
  set -e
  found=""
  if grep -q "ERROR: AddressSanitizer\|runtime error:" "$log"; then
    sanitizer_reports=$((sanitizer_reports + 1))
    found=" (sanitizer report)"
  fi
  if [ "$status" -ne 0 ] || [ ! -s "$out/runs/run-$i.wav" ]; then
    crashed=$((crashed + 1))
    echo "run $i: exit status $status$found"
  else
    echo "run $i: ok$found"
  fi
  echo "$status" >"$out/runs/run-$i.status"
done
echo "${plugin:-no plug-in}: $crashed of $runs runs failed, $sanitizer_reports with a sanitizer report; logs in $out/runs"
