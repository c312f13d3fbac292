#!/bin/sh
# Removes what ./install.sh installed: ~/.vst3/Thudlantern.vst3, ~/.lv2/Thudlantern.lv2 and
# ~/.local/bin/thudlantern, and ~/.vst3 and ~/.lv2 when no other plug-in is left in them
# (~/.local/bin stays: other programs use it). The window scale and detection counts in
# ~/.config/Quillforge stay too (delete that folder to lose them).
set -eu
: "${HOME:?HOME is not set}"
for path in "$HOME/.vst3/Thudlantern.vst3" "$HOME/.lv2/Thudlantern.lv2" "$HOME/.local/bin/thudlantern"; do
  if [ -e "$path" ]; then
    rm -rf "$path"
    echo "removed $path"
  fi
done
for folder in "$HOME/.vst3" "$HOME/.lv2"; do
  rmdir "$folder" 2>/dev/null || true
done
