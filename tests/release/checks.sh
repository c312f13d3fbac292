# What the release checks share (sourced by tests/release/*-test.sh): failing with a reason, the
# version and names the release files carry, and the hosted tests run again on installed copies.
set -euo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Ends the check: its status is whether anything failed.
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# A throw-away folder under the tree, $scratch, removed when the check ends (with the command given,
# if any, run first).
make_scratch() {
  scratch="$(mktemp -d "$1/release-check.XXXXXX")"
  # shellcheck disable=SC2064
  trap "${2:-true}; rm -rf '$scratch'" EXIT
}

# The tree a check reads ($build) and the release files' folder ($dist), from its two arguments,
# with the tree's identity.
open_trees() {
  build="$(cd "$1" && pwd)" dist="$(cd "$2" && pwd)"
  load_identity "$build"
}

# The identity the tree was configured with (CMake writes release.env from project(VERSION) and
# Packaging/Identity.cmake).
load_identity() {
  # shellcheck source=/dev/null
  . "$1/release.env"
  version="$THUDLANTERN_VERSION"
  product="$THUDLANTERN_PRODUCT_NAME"
  package="$(printf '%s' "$product" | tr '[:upper:]' '[:lower:]')"
}

# The hosted tests of a tree (the validation suite's VST3 and LV2 targets, the host tests, the LV2
# description, the VST3 factory and the Standalone) run again by its own CTest, on the copies named
# in THUDLANTERN_TEST_VST3_BUNDLE, THUDLANTERN_TEST_LV2_BUNDLE and THUDLANTERN_TEST_STANDALONE.
hosted_tests='/(VST3|LV2)( |$)|^Lv2Description\.|^Vst3Factory\.|^WindowsBundle\.|^Standalone\.'
run_hosted_tests() {
  local tree="$1" log="$2"
  shift 2
  if ! "$@" ctest --test-dir "$tree" --output-on-failure -j"$(nproc)" -LE 'sanitized|release' -R "$hosted_tests" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    return 1
  fi
  # A selection that matched nothing would pass without proving anything.
  local ran
  ran="$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")"
  [ "${ran:-0}" -gt 0 ] || { echo "no hosted test ran" >&2; return 1; }
  echo "hosted tests on the installed copies: $ran passed"
}
