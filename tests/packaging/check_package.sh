#!/usr/bin/env bash
# scripts/package makes ravelune_VERSION_ARCH.deb holding exactly the installed files, the program stripped,
# its dependencies read from the binary plus the font and the certificates, and lintian finds no error
# and no warning in it (its notes are shown, they do not fail).
#   check_package.sh SOURCE_DIR OUTDIR VERSION
set -uo pipefail
src=$1 out=$2 version=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for tool in dpkg-deb lintian file; do
  command -v $tool >/dev/null || { echo "FAIL: $tool missing (run scripts/bootstrap)" >&2; exit 1; }
done

deb="$out/ravelune_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
made=$("$src/scripts/package" "$out" | tail -n 1) || { echo "FAIL: scripts/package" >&2; exit 1; }
[[ $made == "$deb" && -f $deb ]] || { echo "FAIL: expected $deb, scripts/package made '$made'" >&2; exit 1; }

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
expected="usr/bin/ravelune
usr/lib/$multiarch/ravelune/libravelune-transport.so
usr/share/applications/app.ravelune.Ravelune.desktop
usr/share/doc/ravelune/changelog.gz
usr/share/doc/ravelune/copyright
usr/share/icons/hicolor/scalable/apps/app.ravelune.Ravelune.svg
usr/share/man/man1/ravelune.1.gz
usr/share/metainfo/app.ravelune.Ravelune.metainfo.xml"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
[[ $files == "$expected" ]] || fail "contents differ from the expected list:$(diff <(echo "$expected") <(echo "$files"))"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
depends=$(field Depends)
for needed in 'libc6 (>= ' libcurl4 libglfw3 libspng0 libturbojpeg0 libfontconfig1 fonts-dejavu-core ca-certificates; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
[[ $(file -b "$unpacked/usr/bin/ravelune") == *", stripped"* ]] || fail "the program is not stripped"
transport="$unpacked/usr/lib/$multiarch/ravelune/libravelune-transport.so"
[[ $(file -b "$transport") == *", stripped"* ]] || fail "the transfer library is not stripped"
# libcurl is loaded on the first request, from the transfer library: the program itself does not link it.
readelf -d "$unpacked/usr/bin/ravelune" | grep -q 'libcurl' && fail "the program links libcurl itself"
readelf -d "$transport" | grep -q 'NEEDED.*libcurl' || fail "the transfer library does not link libcurl"
copyright="$unpacked/usr/share/doc/ravelune/copyright"
[[ $(head -n 1 "$copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
  fail "copyright is not in the machine-readable format"
for licence in Expat Apache-2.0 Zlib curl; do
  grep -q "\b$licence\b" "$copyright" || fail "copyright does not name $licence"
done

report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1)
status=$?
echo "$report"
((status == 0)) || fail "lintian reports errors or warnings"

((failures == 0)) || exit 1
echo "built and checked: $deb"
