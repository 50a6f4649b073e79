#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The voice for real: one sentence said with no sound server (the settings' line says so), then through a
# PulseAudio daemon of the test's own with a null sink, recorded from its monitor and measured by sox.
#   check_sound.sh SAY_ONCE
set -u
say="$1"
sentence="Dans 400 mètres, tournez à gauche sur Rue de Rivoli"
work="$(mktemp -d)"
daemon="" recorder=""
cleanup() {
  [[ -n "$recorder" ]] && kill "$recorder" 2>/dev/null
  [[ -n "$daemon" ]] && kill "$daemon" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "sound: $*"; exit 1; }

# Nothing of this machine's own sound session: a home, a runtime folder and a server address of the test's.
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PULSE_RUNTIME_PATH="$work/run/pulse" \
  PULSE_STATE_PATH="$work/state" PULSE_COOKIE="$work/cookie"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY
socket="$work/run/native"

# No server at the address: no voice, and the settings' muted line.
out="$(PULSE_SERVER="unix:$work/nobody" "$say" "$sentence" 2>&1)" || fail "without a server: $out"
[[ "$out" == "Guidage vocal indisponible" ]] || fail "without a server it says \"$out\", not \"Guidage vocal indisponible\""

# A daemon of the test's own (as root too), its null sink the default, reached at its socket only.
export PULSE_SERVER="unix:$socket"
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --log-target=stderr \
  -L "module-null-sink sink_name=heard" -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
  2>"$work/daemon.log" &
daemon=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || fail "the test's PulseAudio daemon did not start: $(tail -5 "$work/daemon.log")"

rate=22050
# parec holds back what it recorded last when it is stopped: each recording runs on a second past what it
# must hold. The silence first: an idle null sink's monitor gives nothing, so a stream of zeros plays.
record() { parec --latency-msec=20 -d heard.monitor --format=s16le --rate=$rate --channels=1 --raw >"$1" & recorder=$!; }
stop_recording() { kill "$recorder"; wait "$recorder" 2>/dev/null; recorder=""; }
pacat --raw --format=s16le --rate=$rate --channels=1 /dev/zero &
zeros=$!
record "$work/silence.raw"
sleep 3
stop_recording
kill "$zeros"; wait "$zeros" 2>/dev/null
record "$work/heard.raw"
sleep 0.5
out="$("$say" "$sentence" 2>&1)" || fail "with a server: $out"
[[ "$out" == "Guidage vocal" ]] || fail "with a server it says \"$out\""
sleep 1
stop_recording

raw=(-t raw -r $rate -e signed -b 16 -c 1)
# sox's "RMS lev dB" of a file; a silent one reads -inf, counted as the 16-bit floor.
level() { sox "$@" -n stats 2>&1 | awk '/^RMS lev dB/ { print ($4 == "-inf" ? -96.3 : $4) }'; }
sox "${raw[@]}" "$work/silence.raw" "$work/silence.wav"
silence="$(level "$work/silence.wav")"
sox "${raw[@]}" "$work/heard.raw" "$work/voice.wav" silence 1 0.02 -50d reverse silence 1 0.02 -50d reverse
length="$(sox --i -D "$work/voice.wav" 2>/dev/null || echo 0)"
voice="$(level "$work/voice.wav")"
echo "sound: heard ${length} s at ${voice} dB RMS, silence at ${silence} dB"
awk -v l="$length" 'BEGIN { exit !(l > 0.5) }' || fail "the sentence lasted ${length} s, not more than 0.5 s"
awk -v v="$voice" -v s="$silence" 'BEGIN { exit !(v - s >= 20) }' || fail "the sentence is not 20 dB above silence"
echo "sound: no server, \"Guidage vocal indisponible\"; with one, the sentence heard"
