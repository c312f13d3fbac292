#!/usr/bin/env bash
# CMake's install, as `make install` runs it: with --prefix and with DESTDIR everything lands under
# the prefix, whatever HOME says, in the layout of the Debian package (which has Debian's copyright
# file and changelog where the install has the licence and CHANGELOG.md).
#
#   cmake-install-test.sh BUILD DIST
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/checks.sh"
open_trees "$1" "$2"
make_scratch "$build"
doc="/usr/share/doc/$package"
# The package's files, as paths under /usr, with the install's two documents in place of Debian's.
dpkg-deb -c "$dist/${package}_${version}_amd64.deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./|/|' \
  | sed -e "s|^$doc/copyright\$|$doc/LICENSE|" -e "s|^$doc/changelog.gz\$|$doc/CHANGELOG.md|" | LC_ALL=C sort >"$scratch/package"

files_under() { (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) | sed 's|^\.||' | LC_ALL=C sort); }

# A prefix of one's own, with a HOME that does not exist: nothing may go there or depend on it.
HOME=/nonexistent cmake --install "$build" --prefix "$scratch/prefix/usr" >/dev/null || fail "cmake --install --prefix failed"
files_under "$scratch/prefix" >"$scratch/prefix-files"
diff -u "$scratch/package" "$scratch/prefix-files" >&2 || fail "--prefix installs another layout than the package's"
[ ! -e /nonexistent ] || fail "the install made /nonexistent"

# DESTDIR with the package's prefix: the same files under the staging folder.
DESTDIR="$scratch/stage" HOME=/nonexistent cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install with DESTDIR failed"
files_under "$scratch/stage" >"$scratch/stage-files"
diff -u "$scratch/package" "$scratch/stage-files" >&2 || fail "DESTDIR installs another layout than the package's"

# The Standalone keeps its permission to run under its new name.
[ -x "$scratch/stage/usr/bin/$package" ] || fail "usr/bin/$package cannot be run"
finish
