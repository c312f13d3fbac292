#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of its own (never the one the other Windows
# tests share), run silently as a user's deployment tool would run it.
#
#   windows-installer-test.sh WINDOWS_BUILD DIST fresh
#     installs into an empty prefix: the bundle, exactly the archive's, in the 64-bit Common
#     Files\VST3 folder; the licence and the uninstaller beside each other; the uninstall entry in
#     the 64-bit registry with name, version, publisher, size and the two uninstall commands. Then
#     the Windows validation suite's hosted tests on the installed copy, and the registered quiet
#     uninstall, after which none of the installed files, no file the uninstaller made and no
#     registry entry of the product remain.
#   windows-installer-test.sh WINDOWS_BUILD DIST upgrade
#     installs an older version (this installer built again with a lower version and one more
#     file), then this one over it: one entry, this version, the older version's extra file gone;
#     and the uninstall leaves the prefix as it was.
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/checks.sh"
root="$(cd "$here/../.." && pwd)"
windows_build="$(cd "$1" && pwd)" dist="$(cd "$2" && pwd)" mode="$3"
load_identity "$windows_build"
setup="$dist/$product-$version-windows-x64-setup.exe"
zip="$dist/$product-$version-windows-x64.zip"
[ -s "$setup" ] && [ -s "$zip" ] || { fail "no installer or archive in $dist"; finish; }

stop_wine() { WINEPREFIX="$THUDLANTERN_WINEPREFIX" wineserver -k 2>/dev/null || true; }
make_scratch "$windows_build" stop_wine
export THUDLANTERN_WINEPREFIX="$scratch/prefix"
wine() { "$root/scripts/wine-run" "$@"; }
# Waits until every Windows program of the prefix has ended (an uninstaller hands over to a copy
# of itself and returns at once).
settle() { WINEPREFIX="$THUDLANTERN_WINEPREFIX" wineserver -w; }
"$root/scripts/wine-run" --ready

drive="$THUDLANTERN_WINEPREFIX/drive_c"
vst3_folder="$drive/Program Files/Common Files/VST3"
company_folder="$drive/Program Files/$THUDLANTERN_COMPANY_NAME"
install_folder="$company_folder/$product"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
files() { (cd "$drive" && find . -mindepth 1 | LC_ALL=C sort); }
# One value of the uninstall entry in the 64-bit registry, as reg shows it.
value() {
  wine reg query "$key" /v "$1" /reg:64 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
registry_mentions() { cat "$THUDLANTERN_WINEPREFIX/system.reg" "$THUDLANTERN_WINEPREFIX/user.reg" | grep -ci "$product" || true; }

run_setup() {
  wine "Z:$1" /S || fail "$(basename "$1") /S ended with status $?"
  settle
}
# The quiet uninstall command the entry registers, run as it stands.
uninstall() {
  local command program
  command="$(value QuietUninstallString)"
  program="$(sed -n 's/^"\([^"]*\)" \/S$/\1/p' <<<"$command")"
  [ -n "$program" ] || { fail "the quiet uninstall command '$command' is not '\"...\" /S'"; return; }
  wine "$program" /S || fail "the uninstaller ended with status $?"
  settle
}

mkdir "$scratch/archive"
(cd "$scratch/archive" && cmake -E tar xf "$zip")
expect_installed() { # the bundle the archive holds, in the VST3 folder
  diff -r "$1/$product.vst3" "$vst3_folder/$product.vst3" >"$scratch/diff" 2>&1 \
    || fail "the installed bundle is not $2's: $(head -n 5 "$scratch/diff" | tr '\n' ' ')"
}

before="$(files)"
[ "$(registry_mentions)" -eq 0 ] || fail "the fresh prefix already mentions $product"

if [ "$mode" = "fresh" ]; then
  run_setup "$setup"
  installed="$(comm -13 <(printf '%s\n' "$before") <(files))"
  expect_installed "$scratch/archive" "the archive"
  for f in LICENSE.txt THIRD-PARTY-NOTICES.txt uninstall.exe; do
    [ -s "$install_folder/$f" ] || fail "no $f in $install_folder"
  done
  cmp -s "$install_folder/LICENSE.txt" "$scratch/archive/LICENSE.txt" || fail "the installed LICENSE.txt is not the licence"
  # The entry the list of installed programs shows, in the 64-bit registry only.
  windows_install_folder="C:\\Program Files\\$THUDLANTERN_COMPANY_NAME\\$product"
  [ "$(value DisplayName)" = "$product" ] || fail "DisplayName is '$(value DisplayName)'"
  [ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(value DisplayVersion)', not $version"
  [ "$(value Publisher)" = "$THUDLANTERN_COMPANY_NAME" ] || fail "Publisher is '$(value Publisher)'"
  [ "$(value UninstallString)" = "\"$windows_install_folder\\uninstall.exe\"" ] || fail "UninstallString is '$(value UninstallString)'"
  [ "$(value QuietUninstallString)" = "\"$windows_install_folder\\uninstall.exe\" /S" ] \
    || fail "QuietUninstallString is '$(value QuietUninstallString)'"
  size_kb=$(( $(value EstimatedSize) ))
  actual_kb=$(( $(cd "$drive" && printf '%s\n' "$installed" | while IFS= read -r f; do [ -f "$f" ] && stat -c %s "$f"; done \
    | awk '{ s += $1 } END { print s }') / 1024 ))
  [ "$size_kb" -ge $((actual_kb * 9 / 10)) ] && [ "$size_kb" -le $((actual_kb * 11 / 10)) ] \
    || fail "EstimatedSize is $size_kb KiB, the installed files $actual_kb KiB"
  if wine reg query "$key" /reg:32 >/dev/null 2>&1; then fail "the entry is in the 32-bit registry too"; fi

  # The installed copy as hosts find it, through the validation suite's hosted tests. The run keeps
  # one Wine server up for all of it, and cannot start while the server of the queries above lives.
  settle
  run_hosted_tests "$windows_build" "$windows_build/installer-hosted-tests.log" "$root/scripts/wine-run" --serve -- env \
    THUDLANTERN_TEST_VST3_BUNDLE="C:\\Program Files\\Common Files\\VST3\\$product.vst3" \
    || fail "the hosted tests fail on the installed copy"
  settle
  validated="$(files)"

  uninstall
  after="$(files)"
  left="$(comm -12 <(printf '%s\n' "$installed") <(printf '%s\n' "$after"))"
  [ -z "$left" ] || fail "the uninstaller left what was installed: $(tr '\n' ' ' <<<"$left")"
  made="$(comm -13 <(printf '%s\n' "$validated") <(printf '%s\n' "$after"))"
  [ -z "$made" ] || fail "the uninstaller left files of its own: $(tr '\n' ' ' <<<"$made")"
elif [ "$mode" = "upgrade" ]; then
  # The older version: the same installer with a lower version, and a file this one does not have.
  IFS=. read -r major minor patch <<<"$version"
  if [ "$patch" -gt 0 ]; then older="$major.$minor.$((patch - 1))"
  elif [ "$minor" -gt 0 ]; then older="$major.$((minor - 1)).0"
  else older="$((major - 1)).0.0"; fi
  cp -R "$scratch/archive" "$scratch/older"
  echo "a file only the older version had" >"$scratch/older/$product.vst3/Contents/older-only.txt"
  (export THUDLANTERN_PRODUCT_NAME THUDLANTERN_COMPANY_NAME THUDLANTERN_WEBSITE
   "$root/Packaging/windows/make-installer.sh" "$scratch/older" "$older" "$scratch/older-setup.exe" >"$scratch/makensis.log") \
    || { cat "$scratch/makensis.log" >&2; fail "the older installer could not be built"; finish; }
  run_setup "$scratch/older-setup.exe"
  [ "$(value DisplayVersion)" = "$older" ] || fail "after the older installer DisplayVersion is '$(value DisplayVersion)'"
  expect_installed "$scratch/older" "the older version"

  run_setup "$setup"
  [ "$(value DisplayVersion)" = "$version" ] || fail "after the upgrade DisplayVersion is '$(value DisplayVersion)', not $version"
  expect_installed "$scratch/archive" "the archive"
  entries="$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /reg:64 | tr -d '\r' | grep -ci "\\\\$product\$" || true)"
  [ "$entries" -eq 1 ] || fail "$entries uninstall entries of $product after the upgrade"
  [ -s "$install_folder/uninstall.exe" ] || fail "the upgrade left no uninstaller"

  uninstall
  after="$(files)"
  [ "$after" = "$before" ] || fail "the uninstall after the upgrade left the prefix changed: $(diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") | tr '\n' ' ')"
else
  echo "usage: windows-installer-test.sh WINDOWS_BUILD DIST fresh|upgrade" >&2
  exit 2
fi

if wine reg query "$key" /reg:64 >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
[ "$(registry_mentions)" -eq 0 ] || fail "the registry still mentions $product: $(grep -hi "$product" "$THUDLANTERN_WINEPREFIX"/*.reg | head -n 3 | tr '\n' ' ')"
finish
