#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a fresh prefix and checks that a freedesktop.org desktop finds Ravelune there:
# the program, its menu entry with the keys menus and launchers read, and its icon.
#   check_install.sh CMAKE BUILD_DIR PREFIX BINDIR DATADIR
set -uo pipefail
cmake=$1 build=$2 prefix=$3 bindir=$4 datadir=$5
id=app.ravelune.Ravelune
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }

binary=$prefix/$bindir/ravelune
entry=$prefix/$datadir/applications/$id.desktop
icon=$prefix/$datadir/icons/hicolor/scalable/apps/$id.svg
[[ -x $binary ]] || fail "no executable $binary"
[[ -f $icon ]] || fail "no icon $icon"
[[ -f $entry ]] || { fail "no desktop entry $entry"; exit 1; }

# Values of the [Desktop Entry] group only; a key given twice shows up twice.
values() { awk -v key="$1" '
  /^\[/ { group = $0; next }
  group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$entry"; }
expect() {
  local got
  got=$(values "$1")
  [[ $got == "$2" ]] || fail "$1: expected '$2', got '${got//$'\n'/' | '}'"
}
expect Type Application
expect Name Ravelune
expect 'Name[fr]' Ravelune
expect Exec ravelune
expect Icon "$id"
expect Terminal false
expect Categories 'Utility;Maps;X-Navigation;'
# The window's WM_CLASS class, the program's name (the window test reads it).
expect StartupWMClass Ravelune
expect Actions 'offline-city;'
comment=$(values Comment) comment_fr=$(values 'Comment[fr]')
[[ -n $comment && $comment != *$'\n'* ]] || fail "Comment: expected one non-empty value"
[[ -n $comment_fr && $comment_fr != *$'\n'* ]] || fail "Comment[fr]: expected one non-empty value"
[[ $comment_fr != "$comment" ]] || fail "Comment[fr] is the English text"
# French puts a no-break space (U+00A0 or the narrow U+202F) before a colon.
bare=${comment_fr//$'\xc2\xa0:'/} bare=${bare//$'\xe2\x80\xaf:'/}
[[ $bare != *:* ]] || fail "Comment[fr]: a colon without its no-break space before it"

# The offline action opens the simulated city: RAVELUNE_DEMO set, in an interactive run, does.
action() { awk -v key="$1" '
  /^\[/ { group = $0; next }
  group == "[Desktop Action offline-city]" && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$entry"; }
[[ $(action 'Name[fr]') == 'Plan simulé (hors ligne)' ]] || fail "offline-city: Name[fr] is '$(action 'Name[fr]')'"
[[ -n $(action Name) ]] || fail "offline-city: no Name"
[[ $(action Exec) == 'env RAVELUNE_DEMO=city ravelune' ]] || fail "offline-city: Exec is '$(action Exec)'"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
else
  fail "desktop-file-validate missing (Debian package desktop-file-utils: run scripts/bootstrap)"
fi

if [[ -f $icon ]]; then
  if command -v xmllint >/dev/null; then
    if xmllint --noout "$icon"; then
      root=$(xmllint --xpath 'concat(namespace-uri(/*), " ", local-name(/*))' "$icon")
      [[ $root == "http://www.w3.org/2000/svg svg" ]] || fail "icon root element is '$root', not an SVG one"
      # The brand's accent blue, rgb(34, 110, 230).
      disc=$(xmllint --xpath 'string(//*[local-name()="circle"]/@fill)' "$icon")
      [[ ${disc,,} == "#226ee6" ]] || fail "icon disc is '$disc', not the brand blue #226ee6"
    else
      fail "icon is not well-formed XML"
    fi
  else
    fail "xmllint missing (Debian package libxml2-utils)"
  fi
fi

((failures == 0)) || exit 1
echo "installed and checked: $binary, $entry, $icon"
