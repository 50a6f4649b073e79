#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package package_build made installs with apt, the program it puts on the PATH fails to start without
# a display as it should, and purging it leaves nothing of it. Root only: otherwise it says so and exits
# 77, which CTest shows as skipped. apt is given no package source, so it installs from this machine alone:
# a dependency scripts/bootstrap did not install fails the test instead of being downloaded.
#   check_install.sh OUTDIR VERSION
set -uo pipefail
out=$1 version=$2
skip() { echo "skipped: $*"; exit 77; }
[[ $(id -u) -eq 0 ]] || skip "needs root (apt-get install and purge of the package)"
# Someone's own installation is not ours to replace or purge.
[[ $(dpkg-query -W -f='${Status}' ravelune 2>/dev/null) != *installed* ]] ||
  skip "the ravelune package is already installed on this machine"
[[ ! -e /usr/bin/ravelune ]] || skip "/usr/bin/ravelune exists and belongs to no package"

deb="$out/ravelune_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || { echo "FAIL: no $deb (made by package_build)" >&2; exit 1; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

export DEBIAN_FRONTEND=noninteractive
no_sources=$(mktemp -d)
home=$(mktemp -d)
purged=false
purge() { $purged || apt-get purge -y -qq ravelune >/dev/null; purged=true; }
trap 'purge; rm -rf "$no_sources" "$home"' EXIT
log=$(apt-get install -y -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$no_sources" "$deb" 2>&1) ||
  { echo "$log"; echo "FAIL: apt-get install $deb" >&2; exit 1; }

listed=$(dpkg -L ravelune)
while IFS= read -r path; do
  [[ -e $path ]] || fail "dpkg -L lists $path, which is missing"
done <<<"$listed"
[[ -x /usr/bin/ravelune ]] || fail "/usr/bin/ravelune is not executable"
# The transfer library the program loads on its first request, where the program looks for it, with every
# library it needs installed by the package's dependencies.
transport=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/ravelune/libravelune-transport.so
[[ -f $transport ]] || fail "$transport is missing"
missing=$(ldd "$transport" 2>&1 | grep 'not found')
[[ -z $missing ]] || fail "the transfer library lacks: $missing"
# Unless dpkg is told to leave manual pages out (path-exclude, as slim images do), man finds the English
# page, and the French one for a French reader.
if grep -qx /usr/share/man/man1/ravelune.1.gz <<<"$listed"; then
  [[ $(LC_ALL=C.UTF-8 LANGUAGE= man -w ravelune 2>/dev/null) == /usr/share/man/man1/ravelune.1.gz ]] ||
    fail "man -w ravelune: $(LC_ALL=C.UTF-8 LANGUAGE= man -w ravelune 2>&1)"
fi
if grep -qx /usr/share/man/fr/man1/ravelune.1.gz <<<"$listed"; then
  [[ $(man -L fr -w ravelune 2>/dev/null) == /usr/share/man/fr/man1/ravelune.1.gz ]] ||
    fail "man -L fr -w ravelune: $(man -L fr -w ravelune 2>&1)"
fi

# No display: the window cannot open, the program says why on one line and exits with 1.
stdout=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" /usr/bin/ravelune 2>"$home/stderr")
status=$?
stderr=$(<"$home/stderr")
((status == 1)) || fail "exit status $status without a display, expected 1"
[[ -z $stdout ]] || fail "wrote to standard output: $stdout"
[[ $stderr == "Error: "*DISPLAY* && $stderr != *$'\n'* ]] || fail "start-up error: '$stderr'"

# On a display, the real map's first tile request loads the transfer library from where the package put it
# (the requests themselves fail: nothing answers from here).
if command -v xvfb-run >/dev/null; then
  HOME="$home" xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/ravelune >/dev/null 2>&1 &
  launcher=$!
  loaded=
  for _ in $(seq 200); do
    pid=$(pgrep -f -n '^/usr/bin/ravelune$')
    if [[ -n $pid ]] && grep -qF "$transport" "/proc/$pid/maps" 2>/dev/null; then
      loaded=yes
      break
    fi
    sleep 0.1
  done
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  wait "$launcher" 2>/dev/null
  [[ -n $loaded ]] || fail "the installed program did not load $transport on its first request"
else
  echo "no xvfb-run: the transfer library's loading by the installed program is not checked"
fi

purge
[[ -z $(dpkg-query -W -f='${Status}' ravelune 2>/dev/null) ]] || fail "dpkg still knows ravelune after the purge"
while IFS= read -r path; do
  [[ -d $path && ! -L $path ]] && continue  # shared folders (/usr/share/man/man1...) stay
  [[ ! -e $path && ! -L $path ]] || fail "$path is left after the purge"
done <<<"$listed"
[[ ! -e /usr/share/doc/ravelune ]] || fail "/usr/share/doc/ravelune is left after the purge"

((failures == 0)) || exit 1
echo "installed, started without a display, purged: $deb"
