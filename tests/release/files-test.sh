#!/usr/bin/env bash
# The release files as `make release` left them: the five of this version, each named in
# SHA256SUMS with its checksum; the licence and the notices in each archive and the package; the
# shipped binaries stripped, each linked to its symbols in dist/symbols, which hold what was taken.
#
#   files-test.sh BUILD DIST
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/checks.sh"
open_trees "$1" "$2"
make_scratch "$build"

deb="${package}_${version}_amd64.deb"
tarball="$product-$version-linux-x86_64.tar.gz"
zip="$product-$version-windows-x64.zip"
setup="$product-$version-windows-x64-setup.exe"
for f in "$deb" "$tarball" "$zip" "$setup" SHA256SUMS; do
  [ -s "$dist/$f" ] || fail "$dist/$f is missing"
done
[ "$failures" -eq 0 ] || finish

# Every release file, and nothing else, with a checksum that holds.
listed="$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort | tr '\n' ' ')"
expected="$(printf '%s\n' "$deb" "$tarball" "$zip" "$setup" | sort | tr '\n' ' ')"
[ "$listed" = "$expected" ] || fail "SHA256SUMS lists '$listed', not '$expected'"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "a checksum in SHA256SUMS does not hold"

# What each archive holds.
tar -tzf "$dist/$tarball" | sed 's|/$||' | sort >"$scratch/tarball"
for f in LICENSE THIRD-PARTY-NOTICES README.txt install.sh uninstall.sh "$package" \
  "$product.vst3/Contents/x86_64-linux/$product.so" "$product.lv2/lib$product.so" "$product.lv2/manifest.ttl"; do
  grep -qx "$product-$version-linux-x86_64/$f" "$scratch/tarball" || fail "$tarball has no $f"
done
[ "$(grep -cv "^$product-$version-linux-x86_64\(/\|$\)" "$scratch/tarball")" -eq 0 ] || fail "$tarball holds files outside its folder"
(cd "$scratch" && cmake -E tar tf "$dist/$zip") | sed 's|/$||' | sort >"$scratch/zip"
for f in LICENSE.txt THIRD-PARTY-NOTICES.txt README.txt "$product.vst3/Contents/x86_64-win/$product.vst3" "$product.vst3/LICENSE_FONT"; do
  grep -qx "$f" "$scratch/zip" || fail "$zip has no $f"
done
dpkg-deb -c "$dist/$deb" | awk '{ print $NF }' >"$scratch/deb"
for f in "./usr/share/doc/$package/THIRD-PARTY-NOTICES" "./usr/share/doc/$package/copyright"; do
  grep -qx "$f" "$scratch/deb" || fail "$deb has no $f"
done
# The licence texts are the repository's, as Windows readers get them.
mkdir "$scratch/zip-files"
(cd "$scratch/zip-files" && cmake -E tar xf "$dist/$zip")
tr -d '\r' <"$scratch/zip-files/LICENSE.txt" | cmp -s - "$here/../../LICENSE" || fail "$zip's LICENSE.txt is not LICENSE"
tr -d '\r' <"$scratch/zip-files/THIRD-PARTY-NOTICES.txt" | cmp -s - "$here/../../THIRD-PARTY-NOTICES" \
  || fail "$zip's THIRD-PARTY-NOTICES.txt is not THIRD-PARTY-NOTICES"

# Stripped, and linked to symbols that hold what was stripped: the symbol file has the plug-in's
# entry and the binary's build (for ELF, the same build id).
symbols_of() { # TOOL_PREFIX BINARY SYMBOLS NAME
  local tools="$1" binary="$2" symbols="$3" name="$4"
  # objdump's section list leaves out the symbol table itself, which nm reads.
  if grep -Eq ' \.debug_[a-z]+ ' <<<"$("${tools}objdump" -h "$binary")" || [ -n "$("${tools}nm" "$binary" 2>/dev/null)" ]; then
    fail "$name is not stripped"
  fi
  # The link's name, as objdump's dump shows it (its end, a NUL, as a dot).
  local link
  link="$("${tools}objdump" -s -j .gnu_debuglink "$binary" 2>/dev/null | sed -n 's/^ [0-9a-f]* [0-9a-f ]\{35\}  //p' | tr -d '\n')"
  case "$link" in
    "$(basename "$symbols")."*) ;;
    *) fail "$name links to symbols '${link:-none}', not $(basename "$symbols")" ;;
  esac
  [ -s "$symbols" ] || { fail "no symbols for $name at $symbols"; return; }
  grep -q createPluginFilter <<<"$("${tools}nm" -C "$symbols" 2>/dev/null)" || fail "$symbols has no symbol table"
  if [ -z "$tools" ]; then
    local a b
    a="$(readelf -n "$binary" 2>/dev/null | sed -n 's/.*Build ID: //p')"
    b="$(readelf -n "$symbols" 2>/dev/null | sed -n 's/.*Build ID: //p')"
    [ -n "$a" ] && [ "$a" = "$b" ] || fail "$symbols is not $name's build (build id '$b', not '$a')"
  fi
}
mkdir "$scratch/deb-files"
dpkg-deb -x "$dist/$deb" "$scratch/deb-files"
linux="$dist/symbols/linux-x86_64"
symbols_of "" "$scratch/deb-files/usr/lib/vst3/$product.vst3/Contents/x86_64-linux/$product.so" "$linux/vst3/$product.so.debug" "the VST3 plug-in"
symbols_of "" "$scratch/deb-files/usr/lib/lv2/$product.lv2/lib$product.so" "$linux/lv2/lib$product.so.debug" "the LV2 plug-in"
symbols_of "" "$scratch/deb-files/usr/bin/$package" "$linux/$package.debug" "the Standalone"
symbols_of x86_64-w64-mingw32- "$scratch/zip-files/$product.vst3/Contents/x86_64-win/$product.vst3" \
  "$dist/symbols/windows-x64/$product.vst3.debug" "the Windows plug-in"
# The archive's binaries are the package's.
mkdir "$scratch/tar-files"
tar -xzf "$dist/$tarball" -C "$scratch/tar-files"
cmp -s "$scratch/tar-files/$product-$version-linux-x86_64/$package" "$scratch/deb-files/usr/bin/$package" \
  || fail "the archive's Standalone is not the package's"
diff -r "$scratch/tar-files/$product-$version-linux-x86_64/$product.vst3" "$scratch/deb-files/usr/lib/vst3/$product.vst3" >/dev/null \
  || fail "the archive's VST3 bundle is not the package's"
finish
