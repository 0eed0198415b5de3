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

NUBO_TEST_EVENTS="wait:1500,key:32,wait:1000,key:32,wait:500,key:32,wait:4000,key:27" NUBO_TEST_ANSWERS=yes \
  timeout 60 "$nubo" d 2>/dev/null
rc=$?
[ $rc -eq 0 ] || fail "the run ended with status $rc"
[ -s "$work/out.raw" ] || fail "nothing was played after the restart"
# Tenths of a second that sound (stereo float32 at 44.1 kHz): the second run plays for 4 s, the
# first for only 1 s.
tenths=$(od -An -v -tf4 -w4 "$work/out.raw" |
  awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} NR % 8820 == 0 {if (m > 0.05) n++; m = 0} END {print n + 0}')
[ "$tenths" -ge 30 ] || fail "after stop and play only $tenths tenths of a second sounded"
echo "ok ($tenths tenths of a second of sound after the restart)"
