#!/usr/bin/env bash
# The Linux archive for a user without root: its install script puts the bundles into ~/.vst3 and
# ~/.lv2 and the Standalone into ~/.local/bin (over an older copy too), the hosted tests pass on
# those copies, and its uninstall script removes them, leaving the home as it was apart from
# ~/.local/bin, which other programs share. HOME is a throw-away folder here.
#
#   linux-archive-test.sh BUILD DIST
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/checks.sh"
open_trees "$1" "$2"
make_scratch "$build"
tar -xzf "$dist/$product-$version-linux-x86_64.tar.gz" -C "$scratch"
unpacked="$scratch/$product-$version-linux-x86_64"
home="$scratch/home"
mkdir -p "$home"
listing() { (cd "$home" && find . -mindepth 1 | LC_ALL=C sort); }
before="$(listing)"

# An older copy first, with a file the new one lacks: the install replaces it whole.
mkdir -p "$home/.vst3/$product.vst3" "$home/.lv2/$product.lv2"
echo old >"$home/.vst3/$product.vst3/old-only"
echo old >"$home/.lv2/$product.lv2/old-only"
HOME="$home" PATH="$home/.local/bin:$PATH" "$unpacked/install.sh" >"$scratch/install.log" || { cat "$scratch/install.log" >&2; fail "install.sh failed"; finish; }
for bundle in ".vst3/$product.vst3" ".lv2/$product.lv2"; do
  diff -r "$unpacked/$(basename "$bundle")" "$home/$bundle" >/dev/null || fail "~/$bundle is not the archive's bundle"
done
cmp -s "$unpacked/$package" "$home/.local/bin/$package" || fail "~/.local/bin/$package is not the archive's Standalone"
[ -x "$home/.local/bin/$package" ] || fail "~/.local/bin/$package cannot be run"

run_hosted_tests "$build" "$build/archive-hosted-tests.log" env THUDLANTERN_TEST_VST3_BUNDLE="$home/.vst3/$product.vst3" \
  THUDLANTERN_TEST_LV2_BUNDLE="$home/.lv2/$product.lv2" THUDLANTERN_TEST_STANDALONE="$home/.local/bin/$package" \
  || fail "the hosted tests fail on the copies in the home"

HOME="$home" "$unpacked/uninstall.sh" >"$scratch/uninstall.log" || { cat "$scratch/uninstall.log" >&2; fail "uninstall.sh failed"; }
after="$(listing | grep -vx '\./\.local\(/bin\)\{0,1\}' || true)"
[ "$after" = "$before" ] || fail "uninstall.sh left: $(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after") | tr '\n' ' ')"
finish
