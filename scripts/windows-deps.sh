#!/usr/bin/env bash
# What the Windows cross build needs: Debian's MinGW-w64 compiler, its zlib, Wine to run the
# results, and the Windows builds of libjpeg and libpng, which Debian does not package. Those two
# are built here from Debian's own source packages, as static libraries, once, into the prefix
# given as the first argument (a cache folder of the Windows build tree).
#
# The source packages need a deb-src entry. Rather than change the machine's apt configuration,
# the sources are fetched with a private one in a temporary folder, made from the Debian archives
# the machine already uses.
set -euo pipefail
prefix="${1:?usage: scripts/windows-deps.sh <prefix>}"
here="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$here/cmake/toolchains/mingw-w64-x86_64.cmake"

"$here/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev

# Built once: the stamp names the sources it was built from.
stamp="$prefix/.built-from"
[ -f "$stamp" ] && exit 0

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A private apt: the machine's Debian archives, with source entries, and lists of its own.
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >>"$apt_dir/sources.list.d/sources.list" || true
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
touch "$apt_dir/sources.list.d/sources.list"
apt_options=(
  -o "Dir::Etc::sourcelist=$apt_dir/sources.list.d/sources.list"
  -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
  -o "Dir::State::lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=root"
  -qq)
echo "fetching: Debian sources of libjpeg-turbo and libpng1.6"
apt-get "${apt_options[@]}" update
# The newest version whose files the archive serves: a security archive may list a version whose
# source files its mirror does not carry yet.
fetch_source() {
  local package="$1" version
  for version in $(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
    if (cd "$work" && apt-get "${apt_options[@]}" source "$package=$version" >/dev/null 2>&1); then
      return 0
    fi
    echo "windows-deps: $package $version is listed but not served; trying an older one"
  done
  echo "windows-deps: could not fetch the Debian source of $package" >&2
  return 1
}
fetch_source libjpeg-turbo
fetch_source libpng1.6

cross_build() {
  local source="$1"
  shift
  cmake -S "$source" -B "$source/build-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= -Wno-dev "$@" >/dev/null
  cmake --build "$source/build-windows" >/dev/null
  cmake --install "$source/build-windows" >/dev/null
}

rm -rf "$prefix"
mkdir -p "$prefix"
jpeg_source="$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)"
png_source="$(find "$work" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)"
[ -n "$jpeg_source" ] && [ -n "$png_source" ] || { echo "windows-deps: the source packages did not unpack" >&2; exit 1; }

echo "building: libjpeg-turbo and libpng for Windows (static)"
cross_build "$jpeg_source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# JUCE's JPEG reader includes the library's internal header too.
cp "$jpeg_source/jpegint.h" "$prefix/include/"
cross_build "$png_source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a \
  -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include

printf '%s\n' "$(basename "$jpeg_source") $(basename "$png_source") $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)" >"$stamp"
