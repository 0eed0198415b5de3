#!/usr/bin/env bash
# Records four seconds on track 3 through SDL's disk driver, which reads the input from a known
# sound: the take must be that sound, become a sample in RECSAV placed at the red bar (bar 3), and
# playing the song from bar 1 must play it there. The song holds a click on bar 1's first frame,
# so that where the song begins in the output is heard, not assumed.
set -u
nubo=$1
samples=$(cd "$(dirname "$nubo")/../zeb" && pwd)
command -v python3 >/dev/null || { echo "skipped: no python3 to measure the sound"; exit 0; }
work=$(mktemp -d)
before=$(ls -A "$samples/RECSAV" 2>/dev/null)
cleanup() {
  # The take lands in the tree's sample folder: remove what this run made there.
  for f in $(ls -A "$samples/RECSAV" 2>/dev/null); do
    echo "$before" | grep -qx "$f" || rm -f "$samples/RECSAV/$f"
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The wait for the take watches RECSAV's temp files: one left by an earlier run would end it at once.
stale=$(ls -A "$samples/RECSAV" 2>/dev/null | grep '^\..*\.tmp')
[ -z "$stale" ] || fail "a temp file from an earlier run lies in $samples/RECSAV: $stale"

# Half a second of silence, then three seconds of noise starting with a click, then silence.
python3 - "$work/in.raw" <<'PY'
import struct, sys
rate, x, out = 44100, 4242, bytearray()
for i in range(rate * 10):
    if i < rate // 2 or i >= rate // 2 + rate * 3: l = r = 0.0
    elif i == rate // 2: l, r = 0.5, -0.5
    else:
        x = (x * 1664525 + 1013904223) & 0xffffffff; l = ((x >> 8) / float(1 << 24) - 0.5) * 0.6
        x = (x * 1664525 + 1013904223) & 0xffffffff; r = ((x >> 8) / float(1 << 24) - 0.5) * 0.6
    out += struct.pack('<ff', l, r)
open(sys.argv[1], 'wb').write(out)
PY
# The song: a one-bar sample with a click on its first frame, on track 1 at bar 1.
python3 - "$work" <<'PY'
import struct, sys, wave
work = sys.argv[1]
w = wave.open(work + "/click.wav", 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
w.writeframes(struct.pack('<hh', 16384, 16384) + bytes(4 * 75599)); w.close()
def s(t):
    b = t.encode() + b'\0\1'
    return struct.pack('<h', len(b)) + b
h = struct.pack('<iihi', 2185, 0, 140, 140) + s("\0#SKKENNUNG#:0000000") + s("")
for t in range(18): h += struct.pack('<hh', 0, 26800)
h += struct.pack('<h', 0) + s("Lumo Nubo 2.0") + struct.pack('<h', 9)
for e in range(10): h += struct.pack('<ii', 0, 0) + s("")
for e in range(10): h += s("") + struct.pack('<h', 0) + s("") + struct.pack('<hhhh', 0, 0, 0, 0)
h += bytes(18)
body = b''
for t in range(17):
    e = struct.pack('<Bih', 1, ~0, 10200) + s(work + "/click.wav") + s("click") + s("bar one") + struct.pack('<hih', 10, 1, 0) if t == 0 else b''
    body += struct.pack('<Bi', t + 1, 1 if e else 0) + e
open(work + "/click.mix", 'wb').write(h + struct.pack('<i', 4 + len(body)) + body + struct.pack('<i', 25852585))
PY

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/out.raw SDL_DISKAUDIOFILEIN=$work/in.raw
export HOME=$work XDG_RUNTIME_DIR=$work/run NUBO_CONFIG_DIR=$work/config
mkdir -m 700 "$work/run"
# The click song; red bar to bar 3; track 3; record until the take holds 4 s; record off; stop
# (the output starts its file anew when play takes it back); to bar 1; play until 9 s came out
# (the take's place at bar 3 and its 3 s of sound); stop; quit. The drivers run in real time: a
# busy machine only takes longer.
record=602:26 track3=32:162 stop=350:26
take4s=$((4 * 176400 + 44)) out9s=$((9 * 352800))
NUBO_TEST_EVENTS="wait:1000,drop:$work/click.mix,wait:800,key:39,wait:300,key:39,wait:300,click:$track3,wait:500,click:$record,until:$samples/RECSAV/.*.tmp*:$take4s,click:$record,wait:1500,click:$stop,wait:1000,key:36,wait:500,key:32,until:$work/out.raw:$out9s,key:32,wait:1500,key:27" \
  NUBO_TEST_ANSWERS=yes timeout 500 "$nubo" d --windowed --size 1280x960 2>"$work/stderr"
rc=$?
[ $rc -eq 0 ] || fail "the run ended with status $rc: $(cat "$work/stderr")"
grep "test script waited" "$work/stderr" && fail "the take or the sound did not come"
made=$(for f in $(ls -A "$samples/RECSAV" 2>/dev/null); do echo "$before" | grep -qx "$f" || echo "$f"; done)
[ "$(echo "$made" | grep -c .)" -eq 1 ] || { cat "$work/stderr"; fail "expected one new take in RECSAV, found: $made"; }

python3 - "$work/in.raw" "$samples/RECSAV/$made" "$work/out.raw" <<'PY' || exit 1
import struct, sys, wave
rate, bar = 44100, 75600
def floats(path):
    b = open(path, 'rb').read(); return struct.unpack('<%df' % (len(b) // 4), b)
inp, out = floats(sys.argv[1]), floats(sys.argv[3])
w = wave.open(sys.argv[2]); n = w.getnframes()
if w.getnchannels() != 2 or w.getframerate() != rate: sys.exit("FAIL: the take is no 44.1 kHz stereo wave")
take = [v / 32768.0 for v in struct.unpack('<%dh' % (n * 2), w.readframes(n))]
def onset(s, thr):
    return next((i // 2 for i, v in enumerate(s) if abs(v) > thr), None)
ti, ii = onset(take, 0.0), onset(inp, 0.0)
# At least the 4 s waited for; the input's silence after its noise bounds it from above.
if not 3.9 * rate < n < 9.5 * rate: sys.exit("FAIL: the take lasts %.2f s, not 4 to 9.5" % (n / rate))
if ti is None: sys.exit("FAIL: the take is silent")
skip = ii - ti
if len(take) < 2 * (ti + rate * 3) or len(inp) < 2 * (ti + skip + rate * 3): sys.exit("FAIL: the take holds less than 3 s of sound")
worst = max(abs(take[k] - inp[k + 2 * skip]) for k in range(2 * ti, 2 * (ti + rate * 3)))
if worst > 1.01 / 32768: sys.exit("FAIL: the take differs from the input by %.1f LSB" % (worst * 32768))
ci = onset(out, 1e-6)
if ci is None: sys.exit("FAIL: playing the song played nothing")
# After the click's bar: the take.
oi = next((i // 2 for i in range(2 * (ci + bar), len(out)) if abs(out[i]) > 1e-6), None)
if oi is None: sys.exit("FAIL: the take did not play")
if len(out) < 2 * (oi + rate * 3): sys.exit("FAIL: only %.2f s came out after the first sound" % (len(out) / 2.0 / rate - oi / float(rate)))
sxy = sxx = syy = 0.0
for k in range(0, 2 * rate * 3):
    a, b = take[2 * ti + k], out[2 * oi + k]; sxy += a * b; sxx += a * a; syy += b * b
corr = sxy / (sxx * syy) ** 0.5
late = oi - (ci + 2 * bar + ti)
print("take %.2f s begins %.1f ms into the input, equal to 1 LSB; the song began %d frames into the output, the take %d frames after its place at bar 3, correlation %.6f" % (n / rate, skip * 1000.0 / rate, ci, late, corr))
if corr < 0.9999: sys.exit("FAIL: what played is not the take")
# Within a device buffer of its place, wherever the song began in the output.
if abs(late) > 512: sys.exit("FAIL: the take played %d frames away from bar 3" % late)
PY
echo ok
