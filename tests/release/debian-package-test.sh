#!/usr/bin/env bash
# The Debian package: lintian reports no error; it holds the bundles, the Standalone and the
# documents where Debian has them and depends on the libraries its binaries link. Then the hosted
# tests run on the copies it installs. Where CI=true (CI runs as root on a machine of its own) the
# package is installed with dpkg, the tests run on /usr/lib/vst3 and /usr/lib/lv2 and the package is
# removed again, leaving nothing of its own behind; anywhere else it is only unpacked into a
# throw-away folder, so that the check never changes a contributor's system.
#
#   debian-package-test.sh BUILD DIST
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/checks.sh"
open_trees "$1" "$2"
deb="$dist/${package}_${version}_amd64.deb"
[ -s "$deb" ] || { fail "no package at $deb"; finish; }

# Errors fail; the remaining warnings and notes are listed in the log.
lintian_status=0
lintian --fail-on error --display-info "$deb" >"$build/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$build/lintian.log" | sed 's/^/lintian: /' || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports an error (status $lintian_status)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "the package is called '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "the package's version is '$(field Version)', not $version"
for library in libc6 libstdc++6 libfreetype6 libpng16-16 libasound2; do
  grep -q "\\b$library\\b" <<<"$(field Depends)" || fail "the package does not depend on $library: $(field Depends)"
done

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|; s|/$||' | grep -v '^/\{0,1\}$' | sort >"$build/package-contents.txt"
for path in "/usr/lib/vst3/$product.vst3/Contents/x86_64-linux/$product.so" "/usr/lib/lv2/$product.lv2/lib$product.so" \
  "/usr/lib/lv2/$product.lv2/manifest.ttl" "/usr/bin/$package" "/usr/share/applications/$package.desktop" \
  "/usr/share/icons/hicolor/256x256/apps/$package.png" "/usr/share/icons/hicolor/scalable/apps/$package.svg" \
  "/usr/share/man/man1/$package.1.gz" "/usr/share/doc/$package/copyright" "/usr/share/doc/$package/changelog.gz" \
  "/usr/share/doc/$package/THIRD-PARTY-NOTICES"; do
  grep -qx "$path" "$build/package-contents.txt" || fail "the package has no $path"
done
[ "$failures" -eq 0 ] || finish

if [ "${CI:-}" = "true" ]; then
  [ "$(id -u)" -eq 0 ] || { fail "CI=true, but the package can only be installed as root"; finish; }
  if dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qx installed; then
    fail "a $package package is installed already, and this check would remove it"
    finish
  fi
  # Which of the package's paths are there before (the folders it shares with others).
  while IFS= read -r path; do [ -e "$path" ] && echo "$path"; done <"$build/package-contents.txt" >"$build/package-before.txt" || true
  removed=""
  remove() { [ -n "$removed" ] || { removed=1; dpkg -r "$package" >/dev/null; }; }
  trap remove EXIT
  dpkg -i "$deb" >"$build/dpkg.log" 2>&1 || { cat "$build/dpkg.log" >&2; fail "dpkg could not install the package"; finish; }
  root=""
else
  make_scratch "$build"
  dpkg-deb -x "$deb" "$scratch"
  root="$scratch"
fi

run_hosted_tests "$build" "$build/package-hosted-tests.log" env \
  THUDLANTERN_TEST_VST3_BUNDLE="$root/usr/lib/vst3/$product.vst3" THUDLANTERN_TEST_LV2_BUNDLE="$root/usr/lib/lv2/$product.lv2" \
  THUDLANTERN_TEST_STANDALONE="$root/usr/bin/$package" || fail "the hosted tests fail on the package's copies"

if [ "${CI:-}" = "true" ]; then
  remove
  status="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
  [ -z "$status" ] || [ "$status" = "not-installed" ] || fail "after dpkg -r the package is '$status', not gone"
  while IFS= read -r path; do [ -e "$path" ] && echo "$path"; done <"$build/package-contents.txt" >"$build/package-after.txt" || true
  left="$(comm -13 "$build/package-before.txt" "$build/package-after.txt")"
  [ -z "$left" ] || fail "dpkg -r left the package's files behind: $left"
fi
finish
