#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program starts without the speech engine: it links neither espeak-ng nor PulseAudio, which only the
# speech library it loads for the first sentence does.
#   check_linking.sh PROGRAM SPEECH_LIBRARY
set -u
needed() { readelf -d "$1" | awk '/NEEDED/ { print $5 }'; }
for f in "$1" "$2"; do [[ -f "$f" ]] || { echo "linking: no $f"; exit 1; }; done
status=0
if needed "$1" | grep -Eq 'espeak|pulse'; then echo "linking: $1 links $(needed "$1" | grep -E 'espeak|pulse' | tr '\n' ' ')"; status=1; fi
for lib in libespeak-ng libpulse-simple; do
  needed "$2" | grep -q "$lib" || { echo "linking: $2 does not link $lib"; status=1; }
done
[[ $status == 0 ]] && echo "linking: the program links no speech engine; its speech library does"
exit $status
