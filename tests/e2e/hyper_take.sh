#!/usr/bin/env bash
# Records the hyper generator through SDL's disk driver: a new mix, HYPER, a second note in the
# lit row, record three seconds. The take must begin with the frame of its first step (the sound
# of the first hyper sound from its first frame, within one frame), and dragged onto track 4 at
# bar 3 and played from bar 1 it must sound on bar 3's first frame, within the device buffer as
# the recording test measures it.
set -u
nubo=$1
tree=$(cd "$(dirname "$nubo")/.." && pwd)
samples=$tree/zeb
command -v python3 >/dev/null || { echo "skipped: no python3 to measure the sound"; exit 0; }
work=$(mktemp -d)
before=$(ls -A "$samples/HYPERSAV" 2>/dev/null)
cleanup() {
  # The take lands in the tree's sample folder: remove what this run made there.
  for f in $(ls -A "$samples/HYPERSAV" 2>/dev/null); do
    echo "$before" | grep -qx "$f" || rm -f "$samples/HYPERSAV/$f"
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The wait for the take watches HYPERSAV's temp files: one left by an earlier run would end it at once.
stale=$(ls -A "$samples/HYPERSAV" 2>/dev/null | grep '^\..*\.tmp')
[ -z "$stale" ] || fail "a temp file from an earlier run lies in $samples/HYPERSAV: $stale"

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/out.raw
export HOME=$work XDG_RUNTIME_DIR=$work/run NUBO_CONFIG_DIR=$work/config
mkdir -m 700 "$work/run"
# New mix; HYPER; light step 9 of row 12 (step 1 is lit); record until the take holds 3 s; record
# off (the main screen shows the take first in the browser); drag it onto track 4, bar 3; stop (the
# output starts its file anew when play takes it back); to bar 1; play until 7 s came out; stop; quit.
newmix=196:26 hyper=1253:243 cell=566:459 record=988:372 stop=350:26
drag=590:745:230:197
take3s=$((3 * 176400 + 44)) out7s=$((7 * 352800))
NUBO_TEST_EVENTS="wait:1000,click:$newmix,wait:800,click:$hyper,wait:1500,click:$cell,wait:800,click:$record,until:$samples/HYPERSAV/.*.tmp*:$take3s,click:$record,wait:2000,drag:$drag,wait:1000,click:$stop,wait:1000,key:36,wait:500,key:32,until:$work/out.raw:$out7s,key:32,wait:1500,key:27" \
  NUBO_TEST_ANSWERS=yes timeout 500 "$nubo" d --windowed --size 1280x960 2>"$work/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the run ended with status $rc: $(cat "$work/stderr")"
grep "test script waited" "$work/stderr" && fail "the take or the sound did not come"
made=$(for f in $(ls -A "$samples/HYPERSAV" 2>/dev/null); do echo "$before" | grep -qx "$f" || echo "$f"; done)
[ "$(echo "$made" | grep -c .)" -eq 1 ] || fail "expected one new take in HYPERSAV, found: $made"
sound=$samples/$(head -1 "$tree/nubo/hypsound" | tr -d '\r' | tr '\\' '/')
[ -f "$sound" ] || fail "no first hyper sound at $sound"

python3 - "$sound" "$samples/HYPERSAV/$made" "$work/out.raw" <<'PY' || exit 1
import struct, sys, wave, os
rate, bar = 44100, 75600
def wav(path):
    w = wave.open(path)
    if w.getnchannels() != 2 or w.getframerate() != rate: sys.exit("FAIL: %s is no 44.1 kHz stereo wave" % path)
    n = w.getnframes()
    return [v / 32768.0 for v in struct.unpack('<%dh' % (n * 2), w.readframes(n))]
sound, take = wav(sys.argv[1]), wav(sys.argv[2])
raw = open(sys.argv[3], 'rb').read() if os.path.exists(sys.argv[3]) else b''
out = struct.unpack('<%df' % (len(raw) // 4), raw[:len(raw) // 4 * 4])
def onset(s, thr):
    return next((i // 2 for i, v in enumerate(s) if abs(v) > thr), None)
peak = max(abs(v) for v in sound)
ts, ss = onset(take, 0.01 * peak), onset(sound, 0.01 * peak)
if ts is None: sys.exit("FAIL: the take is silent")
print("take %.2f s; its first note at frame %d, the sound's own onset at frame %d" % (len(take) / 2.0 / rate, ts, ss))
if abs(ts - ss) > 1: sys.exit("FAIL: the take's first step begins %d frames away from its first frame" % (ts - ss))
# Row 12 plays the sound at its own pitch, so until the second step (2362 frames) the take is it.
worst = max(abs(take[k] - sound[k]) for k in range(0, 2 * 2300))
if worst > 2.01 / 32768: sys.exit("FAIL: the take's first step is not the hyper sound (%.1f LSB off)" % (worst * 32768))
# The output may begin with the few milliseconds of a fade that the stop left in it; after that,
# nothing sounds before bar 3.
quiet = next((i for i in range(0, len(out) // 2, 64) if all(v == 0 for v in out[2 * i:2 * i + 2 * 4096])), None)
if quiet is None: sys.exit("FAIL: the output never falls silent")
oi = onset(out[2 * quiet:], 0.01 * peak)
if oi is None: sys.exit("FAIL: playing the song played nothing")
oi += quiet
if len(out) < 2 * (oi + rate): sys.exit("FAIL: the output ends %d frames after the take began to sound" % (len(out) // 2 - oi))
late = oi - (2 * bar + ts)
print("placed at bar 3 it sounds %d frames after bar 3's first frame (%.1f ms)" % (late, late * 1000.0 / rate))
# The output file begins one device buffer or two before the song's first frame.
if not 0 <= late <= 2048: sys.exit("FAIL: the take sounded %d frames away from bar 3" % late)
PY
echo ok
