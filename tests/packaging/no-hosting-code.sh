#!/usr/bin/env bash
# The shipped binaries carry none of the framework's plug-in hosting (its VST3 and LV2 hosts, with
# the LV2 host's lilv) nor its modal loops: the plug-in was once compiled with them only so that the
# tests could host it. Read from the unstripped binaries' symbol tables. The test program that hosts
# the bundles must show the hosting symbols, so that a symbol the framework renames cannot let the
# check pass unseen, and each shipped binary must show the plug-in's own entry, so that a binary
# without a symbol table cannot either.
#
#   no-hosting-code.sh NM HOSTING_PROGRAM SHIPPED_BINARY...
set -euo pipefail
nm="${1:?usage: no-hosting-code.sh NM HOSTING_PROGRAM SHIPPED_BINARY...}"
host_program="${2:?usage: no-hosting-code.sh NM HOSTING_PROGRAM SHIPPED_BINARY...}"
shift 2
[ $# -gt 0 ] || { echo "no shipped binary given" >&2; exit 2; }

hosting='juce::(VST3PluginFormat|LV2PluginFormat|VST3PluginInstance)::| lilv_world_new$'
modal_loops='juce::MessageManager::runDispatchLoopUntil\('

symbols() { "$nm" -C "$1" 2>/dev/null; }

status=0
if ! grep -Eq "$hosting" <<<"$(symbols "$host_program")"; then
  echo "FAIL: the test host $host_program shows no hosting symbols: the check looks for names that are not there" >&2
  status=1
fi
for binary in "$@"; do
  listing="$(symbols "$binary")"
  if ! grep -q 'createPluginFilter' <<<"$listing"; then
    echo "FAIL: $binary has no symbol table to read (no createPluginFilter)" >&2
    status=1
    continue
  fi
  found="$(grep -E "$hosting|$modal_loops" <<<"$listing" | head -n 5 || true)"
  if [ -n "$found" ]; then
    echo "FAIL: $binary carries hosting code or modal loops, for example:" >&2
    sed 's/^/  /' <<<"$found" >&2
    status=1
  else
    echo "ok: $binary"
  fi
done
exit "$status"
