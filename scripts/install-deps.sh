#!/usr/bin/env bash
# Installs what building and testing need: Debian's packages, and the fonts from the npm registry.
# Does nothing when all of it is present already, so `make` stays quick on a prepared machine. Extra
# package names given as arguments are installed too (`make fuzz` asks for Clang and its libFuzzer
# this way).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  juce-modules-source            # JUCE 7.0.5 with its CMake package
  libflac-dev libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
  lv2-dev sordi lilv-utils       # the LV2 validator (lv2_validate, sord_validate) and lv2info
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm fetches the fonts below; a machine whose Node.js package brings its own npm needs no other.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The editor's fonts: the Inter Tight package, unpacked beside the sources (never committed). The
# build checks each font file's SHA-256 before embedding it.
font_package="@expo-google-fonts/inter-tight@0.4.2"
font_dir="$(cd "$(dirname "$0")/.." && pwd)/.deps/inter-tight-0.4.2"
if [ ! -f "$font_dir/package/LICENSE_FONT" ]; then
  echo "fetching: $font_package"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent "$font_package" >/dev/null)
  mkdir -p "$font_dir"
  tar -xzf "$tmp"/*.tgz -C "$font_dir"
fi
