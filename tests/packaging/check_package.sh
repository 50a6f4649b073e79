#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/package builds the native source package and ravelune_VERSION_ARCH.deb from a clean copy of the
# tree; the build dependencies are those scripts/bootstrap installs; the .deb holds exactly what
# cmake --install put in it, with the copyright and changelog, the program stripped, its dependencies read
# from the binaries plus the font and the certificates; the AppStream releases are the changelog's; and
# lintian --pedantic finds no error and no warning in the source package or the binary ones (its notes are
# shown, they do not fail).
#   check_package.sh SOURCE_DIR OUTDIR VERSION
set -uo pipefail
src=$1 out=$2 version=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for tool in dpkg-deb dpkg-checkbuilddeps dpkg-parsechangelog dpkg-source lintian file xmllint; do
  command -v $tool >/dev/null || { echo "FAIL: $tool missing (run scripts/bootstrap)" >&2; exit 1; }
done

# What scripts/bootstrap installs is enough to build the package.
(cd "$src" && dpkg-checkbuilddeps) || fail "dpkg-checkbuilddeps: debian/control's Build-Depends are not installed"
[[ $(dpkg-parsechangelog -l "$src/debian/changelog" -S Version) == "$version" ]] ||
  fail "debian/changelog's version is not the project's $version"
[[ $(dpkg-parsechangelog -l "$src/debian/changelog" -S Distribution) == bookworm ]] ||
  fail "debian/changelog's latest entry is not for bookworm"

arch=$(dpkg --print-architecture)
deb="$out/ravelune_${version}_$arch.deb"
dsc="$out/ravelune_$version.dsc"
changes="$out/ravelune_${version}_$arch.changes"
rm -f "$deb" "$dsc"
made=$("$src/scripts/package" "$out") || { echo "FAIL: scripts/package" >&2; exit 1; }
[[ $(tail -n 1 <<<"$made") == "$deb" && -f $deb ]] || { echo "FAIL: expected $deb last, scripts/package printed '$made'" >&2; exit 1; }
[[ $(tail -n 2 <<<"$made" | head -n 1) == "$dsc" && -f $dsc ]] || fail "expected $dsc before the .deb, scripts/package printed '$made'"
[[ -f $changes ]] || fail "no $changes"

# The source package unpacks to the tree it was built from.
unpacked_source=$(mktemp -d)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked" "$unpacked_source"' EXIT
if dpkg-source -x "$dsc" "$unpacked_source/ravelune" >/dev/null 2>&1; then
  for f in LICENSE CMakeLists.txt debian/rules debian/control debian/copyright src/main.cpp; do
    cmp -s "$src/$f" "$unpacked_source/ravelune/$f" || fail "the source package's $f is not the tree's"
  done
else
  fail "dpkg-source -x $dsc"
fi

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
# Among them, always: the program and its transfer library, the menu entry, the icon, the metadata, the
# manual in English and in French, the copyright and the changelog.
for path in usr/bin/ravelune usr/lib/$multiarch/ravelune/libravelune-transport.so \
  usr/share/applications/app.ravelune.Ravelune.desktop usr/share/icons/hicolor/scalable/apps/app.ravelune.Ravelune.svg \
  usr/share/metainfo/app.ravelune.Ravelune.metainfo.xml usr/share/man/man1/ravelune.1.gz \
  usr/share/man/fr/man1/ravelune.1.gz usr/share/doc/ravelune/copyright usr/share/doc/ravelune/changelog.gz; do
  grep -qx "$path" <<<"$files" || fail "the package lacks $path"
done
# And nothing but what cmake --install installed (the manual pages compressed), with the two documents.
manifest=$(find "$out/ravelune-$version" -maxdepth 2 -name install_manifest.txt | head -n 1)
if [[ -f $manifest ]]; then
  expected=$( (cat "$manifest"; echo; echo /usr/share/doc/ravelune/copyright; echo /usr/share/doc/ravelune/changelog.gz) |
    sed '/^$/d; s|^/||; s|^\(usr/share/man/.*\)$|\1.gz|' | LC_ALL=C sort)
  [[ $files == "$expected" ]] || fail "contents differ from what cmake --install installed:$(diff <(echo "$expected") <(echo "$files"))"
else
  fail "no install_manifest.txt in the package's build tree"
fi

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
depends=$(field Depends)
for needed in 'libc6 (>= ' libcurl4 libglfw3 libspng0 libturbojpeg0 libfontconfig1 fonts-dejavu-core ca-certificates; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

dpkg-deb --extract "$deb" "$unpacked"
[[ $(file -b "$unpacked/usr/bin/ravelune") == *", stripped"* ]] || fail "the program is not stripped"
transport="$unpacked/usr/lib/$multiarch/ravelune/libravelune-transport.so"
[[ $(file -b "$transport") == *", stripped"* ]] || fail "the transfer library is not stripped"
# libcurl is loaded on the first request, from the transfer library: the program itself does not link it.
readelf -d "$unpacked/usr/bin/ravelune" | grep -q 'libcurl' && fail "the program links libcurl itself"
readelf -d "$transport" | grep -q 'NEEDED.*libcurl' || fail "the transfer library does not link libcurl"
copyright="$unpacked/usr/share/doc/ravelune/copyright"
cmp -s "$copyright" "$src/debian/copyright" || fail "the installed copyright is not debian/copyright"
[[ $(head -n 1 "$copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
  fail "copyright is not in the machine-readable format"
awk '/^Files: \*$/ { getline; getline; print; exit }' "$copyright" | grep -qx 'License: GPL-3+' ||
  fail "copyright: Ravelune's own files (Files: *) are not GPL-3+"
for licence in GPL-3+ Expat Apache-2.0 Zlib curl; do
  grep -qwF "$licence" "$copyright" || fail "copyright does not name $licence"
done

# The AppStream releases are the changelog's entries, newest first, each dated as its entry (in UTC).
metainfo="$unpacked/usr/share/metainfo/app.ravelune.Ravelune.metainfo.xml"
stanzas=$(dpkg-parsechangelog -l "$src/debian/changelog" --format rfc822 --all)
entries=$(sed -n 's/^Version: //p' <<<"$stanzas")
dates=$(sed -n 's/^Timestamp: //p' <<<"$stanzas")
releases=$(xmllint --xpath '//releases/release/@version' "$metainfo" | sed -E 's/ *version="([^"]*)"/\1\n/g' | sed '/^$/d')
released=$(xmllint --xpath '//releases/release/@date' "$metainfo" | sed -E 's/ *date="([^"]*)"/\1\n/g' | sed '/^$/d')
[[ $releases == "$entries" ]] || fail "AppStream releases ($(echo $releases)) are not the changelog's ($(echo $entries))"
[[ $released == "$(while read -r t; do date -u -d "@$t" +%F; done <<<"$dates")" ]] ||
  fail "AppStream release dates ($(echo $released)) are not the changelog's"

report=$(lintian --pedantic --display-info --fail-on error,warning "$changes" 2>&1)
status=$?
echo "$report"
((status == 0)) || fail "lintian reports errors or warnings"

((failures == 0)) || exit 1
echo "built and checked: $dsc, $deb"
