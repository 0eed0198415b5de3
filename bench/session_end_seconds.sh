#!/usr/bin/env bash
# Seconds from the end of the desktop session (SIGTERM) to the end of the program, at each stage
# of a run: the logo, the intro, the setup form, the recovery offer, a long mix load (a mix with
# its waves inside, MB as given), the conversion of a long import, a take. Each stage is reached
# by waiting for its mark on stderr (NUBO_TEST_MARKS); the signal then comes from outside.
#   bench/session_end_seconds.sh build/tree/nubo/nubo/nubo [MB of the long mix, default 400]
set -u
nubo=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
mb=${2:-400}
samples=$(cd "$(dirname "$nubo")/../zeb" && pwd)
work=$(mktemp -d)
pid=
results="RECSAV TIMESAV MIXWAVES"
for f in $results; do ls "$samples/$f" 2>/dev/null | sed "s|^|$f/|"; done >"$work/before"
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  for f in $results; do
    for n in $(ls -A "$samples/$f" 2>/dev/null); do grep -qx "$f/$n" "$work/before" || rm -f "$samples/$f/$n"; done
  done
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy NUBO_TEST_MARKS=1 HOME=$work

python3 - "$work" "$mb" <<'PY'
import struct, sys, wave
work, mb = sys.argv[1], int(sys.argv[2])
def s(t):
    b = t.encode() + b'\0\1'
    return struct.pack('<h', len(b)) + b
h = struct.pack('<iihi', 2185, 0, 140, 140) + s("\0#SKKENNUNG#:0000000") + s("")
for t in range(18): h += struct.pack('<hh', 0, 26800)
h += struct.pack('<h', -1) + s("Lumo Nubo 2.0") + struct.pack('<h', 9)
for e in range(10): h += struct.pack('<ii', 0, 0) + s("")
for e in range(10): h += s("") + struct.pack('<h', 0) + s("") + struct.pack('<hhhh', 0, 0, 0, 0)
h += bytes(18)
files = max(1, mb // 100)
names = ["/elsewhere/long%d.wav" % i for i in range(files)]
body = b''
for t in range(17):
    e = struct.pack('<Bih', 1, ~0, 10200 + t) + s(names[t]) + s("long") + s("") + struct.pack('<hih', 10, 1, 0) if t < files else b''
    body += struct.pack('<Bi', t + 1, 1 if e else 0) + e
with open(work + "/long.mix", 'wb') as f:
    f.write(h + struct.pack('<i', 4 + len(body)) + body + struct.pack('<i', 25852585) + struct.pack('<i', files))
    frames = mb * 1000000 // files // 4
    for i, n in enumerate(names):
        head = b'RIFF' + struct.pack('<I', 36 + frames * 4) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 1, 2, 44100, 176400, 4, 16)
        data = head + b'data' + struct.pack('<I', frames * 4) + bytes([i + 1]) * (frames * 4)
        f.write(s(n) + struct.pack('<i', len(data)) + data)
# 32 bars at 120 BPM: 64 s of a click on each beat, offered a conversion to 140 BPM.
w = wave.open(work + "/long120.wav", 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
beat = b''.join(struct.pack('<hh', 9000, 9000) if i < 300 else b'\0\0\0\0' for i in range(22050))
w.writeframes(beat * 128); w.close()
open(work + "/in.raw", 'wb').write(struct.pack('<ff', 0.1, -0.1) * (44100 * 60))
PY

now() { date +%s.%N; }
# run NAME MARK EXTRA_WAIT ARGS...: start, wait for MARK, wait EXTRA_WAIT s more, signal, time the end.
run() {
  local name=$1 mark=$2 extra=$3
  shift 3
  local dir=$work/$name
  mkdir -p -m 700 "$dir/run" && mkdir -p "$dir/config"
  [ -f "$work/recovery-for-$name" ] && cp "$work/recovery-for-$name" "$dir/config/recovery.mix"
  XDG_RUNTIME_DIR=$dir/run NUBO_CONFIG_DIR=$dir/config "$nubo" "$@" 2>"$dir/stderr" &
  pid=$!
  for _ in $(seq 6000); do grep -q "^nubo-test: $mark\$" "$dir/stderr" && break; sleep 0.01; done
  sleep "$extra"
  local t0 t1
  t0=$(now)
  kill -TERM "$pid"
  for _ in $(seq 30000); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
  t1=$(now)
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    printf "%-16s more than 300 s (killed)\n" "$name"
  else
    wait "$pid"
    printf "%-16s %6.2f s  status %d\n" "$name" "$(echo "$t1 - $t0" | bc)" $?
  fi
  pid=
}

echo "seconds from SIGTERM to the end of the program"
run logo logo 0.2
run intro intro 1
run setup-form "setup form" 1 --setup --windowed
cp "$samples/demo.mix" "$work/recovery-for-recovery-offer"
run recovery-offer "recovery offer" 1 d
NUBO_TEST_EVENTS="drop:$work/long.mix" run "mix-load-${mb}MB" "mix load" 1 d
NUBO_TEST_EVENTS="drop:$work/long120.wav" NUBO_TEST_ANSWERS=yes run conversion converting 1 d
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/out.raw SDL_DISKAUDIOFILEIN=$work/in.raw \
  NUBO_TEST_EVENTS="click:196:26,click:32:162,click:602:26,wait:2000" run take "main loop" 3 d --windowed --size 1280x960
