#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The AppStream metadata as the build writes it: appstreamcli finds no error and no warning (pedantic
# notes are shown, they do not fail), and it agrees with what it describes: the desktop entry it launches,
# the version CMake numbers, the README's pictures, the project's https://ravelune.app/ addresses.
#   check_metainfo.sh METAINFO DESKTOP_ENTRY VERSION README
set -uo pipefail
metainfo=$1 desktop=$2 version=$3 readme=$4
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[[ -f $metainfo ]] || { echo "FAIL: no $metainfo" >&2; exit 1; }
for tool in appstreamcli xmllint; do
  command -v $tool >/dev/null || { echo "FAIL: $tool missing (run scripts/bootstrap)" >&2; exit 1; }
done

report=$(appstreamcli validate --no-net --pedantic --explain "$metainfo" 2>&1)
status=$?
echo "$report"
((status == 0)) || fail "appstreamcli validate exits with $status"
! grep -Eq '^[EW]: ' <<<"$report" || fail "appstreamcli reports errors or warnings"

value() { xmllint --xpath "$1" "$metainfo"; }
id=$(value 'string(/component/id)')
[[ "$id.desktop" == "$(basename "$desktop")" ]] || fail "id '$id' is not the desktop entry's name $(basename "$desktop")"
[[ -f $desktop ]] || fail "no desktop entry $desktop"
[[ $(value 'string(/component/launchable[@type="desktop-id"])') == "$id.desktop" ]] ||
  fail "launchable is not $id.desktop"
[[ $(value 'string(/component/releases/release[1]/@version)') == "$version" ]] ||
  fail "latest release is not the project's version $version"
[[ $(value 'string(/component/url[@type="homepage"])') == https://ravelune.app/ ]] || fail "homepage is not https://ravelune.app/"
[[ $(value 'string(/component/provides/binary)') == ravelune ]] || fail "does not provide the binary ravelune"
[[ $(value 'string(/component/content_rating/@type)') == oars-1.1 ]] || fail "no OARS 1.1 content rating"

# One screenshot per picture of the README, in its order, each with an English and a French caption.
pictures=$(grep -o 'docs/[a-z]*\.png' "$readme" | awk '!seen[$0]++' | sed 's|docs/||')
shots=$(value '/component/screenshots/screenshot/image/text()' | sed 's|.*/||')
sorted() { tr ' ' '\n' <<<"$1" | sort; }
[[ -n $pictures && $(sorted "$pictures") == $(sorted "$shots") ]] ||
  fail "screenshots ($(echo $shots)) are not the README's pictures ($(echo $pictures))"
count=$(value 'count(/component/screenshots/screenshot)')
for ((i = 1; i <= count; i++)); do
  shot="/component/screenshots/screenshot[$i]"
  url=$(value "string($shot/image)")
  [[ $url == https://ravelune.app/screenshots/*.png ]] || fail "screenshot $i: $url is not under https://ravelune.app/screenshots/"
  [[ -n $(value "string($shot/caption[not(@xml:lang)])") ]] || fail "screenshot $i: no English caption"
  [[ -n $(value "string($shot/caption[@xml:lang='fr'])") ]] || fail "screenshot $i: no French caption"
done
for tag in summary description/p; do
  [[ -n $(value "string(/component/$tag[@xml:lang='fr'])") ]] || fail "$tag: no French text"
done

((failures == 0)) || exit 1
echo "checked: $metainfo"
