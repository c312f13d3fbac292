#!/usr/bin/env bash
# Builds the Windows installer with Debian's makensis from a staged folder that holds
# Thudlantern.vst3, LICENSE.txt and THIRD-PARTY-NOTICES.txt (scripts/release stages it; the
# installer tests also build an older version of it this way).
#
#   make-installer.sh STAGE VERSION OUT.exe
#
# The product's name, maker and web address come from the environment (THUDLANTERN_PRODUCT_NAME,
# THUDLANTERN_COMPANY_NAME, THUDLANTERN_WEBSITE: the build tree's release.env).
set -euo pipefail
stage="$(cd "${1:?usage: make-installer.sh STAGE VERSION OUT.exe}" && pwd)"
version="${2:?usage: make-installer.sh STAGE VERSION OUT.exe}"
out="${3:?usage: make-installer.sh STAGE VERSION OUT.exe}"
here="$(cd "$(dirname "$0")" && pwd)"
: "${THUDLANTERN_PRODUCT_NAME:?}" "${THUDLANTERN_COMPANY_NAME:?}" "${THUDLANTERN_WEBSITE:?}"
bundle="$THUDLANTERN_PRODUCT_NAME.vst3"
for f in "$bundle" LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [ -e "$stage/$f" ] || { echo "make-installer: $stage/$f is missing" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# What is installed, folder by folder, and what the uninstaller removes: the same files, then the
# folders deepest first. A name of the bundle becomes a Windows path under the VST3 folder.
windows_path() { printf '%s' "\${VST3_FOLDER}\\$bundle${1:+\\}$(printf '%s' "$1" | tr '/' '\\')"; }
(
  cd "$stage/$bundle"
  find . -type d | sed 's|^\./\{0,1\}||' | LC_ALL=C sort | while IFS= read -r dir; do
    printf '  SetOutPath "%s"\n' "$(windows_path "$dir")"
    find "./$dir" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort | while IFS= read -r file; do
      printf '  File "%s"\n' "$stage/$bundle/${file#./}"
    done
  done
) >"$work/files.nsh"
(
  cd "$stage/$bundle"
  find . -type f | sed 's|^\./||' | LC_ALL=C sort | while IFS= read -r file; do
    printf '  Delete "%s"\n' "$(windows_path "$file")"
  done
  find . -type d | sed 's|^\./\{0,1\}||' | LC_ALL=C sort -r | while IFS= read -r dir; do
    printf '  RMDir "%s"\n' "$(windows_path "$dir")"
  done
) >"$work/unfiles.nsh"

# What the list of installed programs shows as the size, in KiB.
size_kb=$(( ($(find "$stage" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }') + 1023) / 1024 ))

mkdir -p "$(dirname "$out")"
makensis -V2 -NOCD \
  -DPRODUCT="$THUDLANTERN_PRODUCT_NAME" -DCOMPANY="$THUDLANTERN_COMPANY_NAME" -DWEBSITE="$THUDLANTERN_WEBSITE" \
  -DVERSION="$version" -DSTAGE="$stage" -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" \
  -DSIZE_KB="$size_kb" -DOUTFILE="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")" \
  "$here/installer.nsi"
