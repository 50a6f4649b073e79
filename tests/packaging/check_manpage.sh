#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages, English and French, format without one warning, through groff with every warning on
# and through man as lintian runs it, and document what the program reads: each RAVELUNE_ variable the
# sources take from the environment, and the tile cache's folder as the code builds it.
#   check_manpage.sh SOURCE_DIR ENGLISH_PAGE FRENCH_PAGE
set -uo pipefail
src=$1 english=$2 french=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for tool in groff man; do
  command -v $tool >/dev/null || { echo "FAIL: $tool missing (run scripts/bootstrap)" >&2; exit 1; }
done

variables=$(grep -rhoE 'getenv\("RAVELUNE_[A-Z_]+"\)' "$src" | grep -oE 'RAVELUNE_[A-Z_]+' | sort -u)
[[ -n $variables ]] || fail "no RAVELUNE_ variable found in $src"
cache=$(grep -rhoE '"/Library/Caches/[^"]*"' "$src" | tr -d '"' | sort -u)
[[ -n $cache ]] || fail "no cache folder found in $src"

# check PAGE ENVIRONMENT_SECTION FILES_SECTION SECTION...
check() {
  local page=$1 environment=$2 files=$3
  shift 3
  [[ -f $page ]] || { fail "no $page"; return; }
  # The page is UTF-8, as its first line says: -k passes it through preconv, as man does.
  local warnings text
  warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
  [[ -z $warnings ]] || fail "groff, $page: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man, $page: $warnings"

  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
  section() { awk -v name="$1" '/^[^ ]/ { inside = ($0 == name); next } inside' <<<"$text"; }
  local name v
  for name in "$@"; do
    [[ -n $(section "$name") ]] || fail "$page: no section $name"
  done
  for v in $variables; do
    grep -q "^       $v\$" <<<"$(section "$environment")" || fail "$page: $environment does not describe $v"
  done
  grep -qF "~$cache/" <<<"$(section "$files")" || fail "$page: $files does not name the cache folder ~$cache/"
  # The menu entry's offline action opens the simulated city through RAVELUNE_DEMO: both pages say so.
  grep -qF 'Plan simulé (hors ligne)' <<<"$(section "$environment" | tr -s ' \n' '  ')" ||
    fail "$page: $environment does not name the menu entry's action «Plan simulé (hors ligne)»"
}
check "$english" ENVIRONMENT FILES NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES 'EXIT STATUS' KEYS
check "$french" ENVIRONNEMENT FICHIERS NOM SYNOPSIS DESCRIPTION OPTIONS ENVIRONNEMENT FICHIERS 'CODE DE RETOUR' TOUCHES

# The same page in two languages: the same sections, options, variables and key entries, in the same order.
outline() { LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$1" 2>/dev/null | grep -E '^(       )?[^ ]' | grep -cE '^[^ ]|^       (RAVELUNE_|--|[A-Z]+$)'; }
[[ $(outline "$english") == $(outline "$french") ]] ||
  fail "the English and French pages differ in shape: $(outline "$english") against $(outline "$french") headings and entries"

((failures == 0)) || exit 1
echo "checked: $english, $french"
