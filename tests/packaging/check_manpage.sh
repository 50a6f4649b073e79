#!/usr/bin/env bash
# The manual page formats without one warning, through groff with every warning on and through man as
# lintian runs it, and documents what the program reads: each RAVELUNE_ variable the sources take from
# the environment, and the tile cache's folder as the code builds it.
#   check_manpage.sh PAGE SOURCE_DIR
set -uo pipefail
page=$1 src=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[[ -f $page ]] || { echo "FAIL: no $page" >&2; exit 1; }
for tool in groff man; do
  command -v $tool >/dev/null || { echo "FAIL: $tool missing (run scripts/bootstrap)" >&2; exit 1; }
done

# The page is UTF-8, as its first line says: -k passes it through preconv, as man does.
warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
[[ -z $warnings ]] || fail "groff: $warnings"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man: $warnings"

text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
section() { awk -v name="$1" '/^[^ ]/ { inside = ($0 == name); next } inside' <<<"$text"; }
for name in NOM SYNOPSIS DESCRIPTION OPTIONS ENVIRONNEMENT FICHIERS 'CODE DE RETOUR' TOUCHES 'ENGLISH SUMMARY'; do
  [[ -n $(section "$name") ]] || fail "no section $name"
done

variables=$(grep -rhoE 'getenv\("RAVELUNE_[A-Z_]+"\)' "$src" | grep -oE 'RAVELUNE_[A-Z_]+' | sort -u)
[[ -n $variables ]] || fail "no RAVELUNE_ variable found in $src"
for v in $variables; do
  grep -q "^       $v\$" <<<"$(section ENVIRONNEMENT)" || fail "ENVIRONNEMENT does not describe $v"
done
cache=$(grep -rhoE '"/Library/Caches/[^"]*"' "$src" | tr -d '"' | sort -u)
[[ -n $cache ]] || fail "no cache folder found in $src"
grep -qF "~$cache/" <<<"$(section FICHIERS)" || fail "FICHIERS does not name the cache folder ~$cache/"

((failures == 0)) || exit 1
echo "checked: $page"
