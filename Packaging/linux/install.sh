#!/bin/sh
# Installs Thudlantern for you alone, without root: the VST3 bundle into ~/.vst3, the LV2 bundle
# into ~/.lv2 and the Standalone into ~/.local/bin, from the folder this script is in. An older
# copy there is replaced. ./uninstall.sh removes them again.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
: "${HOME:?HOME is not set}"

install_bundle() {
  # A new copy beside the old one, then one rename: a host scanning meanwhile sees one or the other.
  mkdir -p "$2"
  rm -rf "$2/.$1.new"
  cp -R "$here/$1" "$2/.$1.new"
  rm -rf "$2/$1"
  mv "$2/.$1.new" "$2/$1"
  echo "installed $2/$1"
}

install_bundle Thudlantern.vst3 "$HOME/.vst3"
install_bundle Thudlantern.lv2 "$HOME/.lv2"
mkdir -p "$HOME/.local/bin"
cp "$here/thudlantern" "$HOME/.local/bin/.thudlantern.new"
chmod 755 "$HOME/.local/bin/.thudlantern.new"
mv "$HOME/.local/bin/.thudlantern.new" "$HOME/.local/bin/thudlantern"
echo "installed $HOME/.local/bin/thudlantern"
case ":${PATH:-}:" in
  *":$HOME/.local/bin:"*) ;;
  *) echo "note: $HOME/.local/bin is not on your PATH; start the Standalone as $HOME/.local/bin/thudlantern" ;;
esac
echo "Rescan plug-ins in your host to find Thudlantern."
