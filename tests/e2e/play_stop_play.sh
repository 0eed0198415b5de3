#!/usr/bin/env bash
# Plays, stops and plays again through SDL's disk audio driver: the second run must sound. Stop
# releases the output and the driver starts its file anew when the output is taken back, so the
# file holds what the program played after the restart.
set -u
nubo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/out.raw
export XDG_RUNTIME_DIR=$work/run NUBO_CONFIG_DIR=$work/config
mkdir -m 700 "$work/run"
fail() { echo "FAIL: $*"; exit 1; }

# Play until a quarter second came out, stop, play until four seconds came out (the driver writes
# in real time, a busy machine only takes longer), quit. 352800 bytes are a second.
NUBO_TEST_EVENTS="key:32,until:$work/out.raw:88200,key:32,wait:500,key:32,until:$work/out.raw:1411200,key:27" \
  NUBO_TEST_ANSWERS=yes timeout 300 "$nubo" d 2>"$work/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the run ended with status $rc: $(cat "$work/stderr")"
grep "test script waited" "$work/stderr" && fail "the sound did not come"
[ -s "$work/out.raw" ] || fail "nothing was played after the restart"
# Tenths of a second that sound (stereo float32 at 44.1 kHz): the second run plays for 4 s, the
# first for only 1 s.
tenths=$(od -An -v -tf4 -w4 "$work/out.raw" |
  awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} NR % 8820 == 0 {if (m > 0.05) n++; m = 0} END {print n + 0}')
[ "$tenths" -ge 30 ] || fail "after stop and play only $tenths tenths of a second sounded"
echo "ok ($tenths tenths of a second of sound after the restart)"
