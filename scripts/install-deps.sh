#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages only. Does nothing when all
# of it is present already, so `make` stays quick on a prepared machine. Extra package names given
# as arguments are installed too (`make fuzz` asks for Clang and its libFuzzer this way).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  juce-modules-source            # JUCE 7.0.5 with its CMake package
  libflac-dev libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
