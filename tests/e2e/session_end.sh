#!/usr/bin/env bash
# The end of the desktop session (SIGTERM) at every stage of a run, on the real program: it ends
# at once and keeps what there is to keep. Each case waits for the program to reach its stage (a
# mark on stderr, NUBO_TEST_MARKS), or has the signal sent at that very point
# (NUBO_TEST_SIGNAL_AT), then checks what the end left behind; a minute without an end fails.
set -u
nubo=$1
samples=$(cd "$(dirname "$nubo")/../zeb" && pwd)
command -v python3 >/dev/null || { echo "skipped: no python3 to make the files"; exit 0; }
work=$(mktemp -d)
results="RECSAV TIMESAV MIXWAVES"
for f in $results; do ls "$samples/$f" 2>/dev/null | sed "s|^|$f/|"; done >"$work/before"
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  # Results land in the tree's sample folder: remove what this run made there.
  for f in $results; do
    for n in $(ls -A "$samples/$f" 2>/dev/null); do grep -qx "$f/$n" "$work/before" || rm -f "$samples/$f/$n"; done
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$log" ] && sed 's/^/  | /' "$log"; exit 1; }
made() { for n in $(ls -A "$samples/$1" 2>/dev/null); do grep -qx "$1/$n" "$work/before" || echo "$n"; done; }

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy NUBO_TEST_MARKS=1 HOME=$work
log=
# A fresh run: its own runtime and config folders, stderr kept.
fresh() {
  export XDG_RUNTIME_DIR=$work/$1/run NUBO_CONFIG_DIR=$work/$1/config
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  mkdir -p "$NUBO_CONFIG_DIR"
  log=$work/$1/stderr
}
start() { "$nubo" "$@" 2>"$log" & pid=$!; }
saw() { grep -q "^nubo-test: $1\$" "$log"; }
waitmark() {
  for _ in $(seq 600); do
    saw "$1" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before it reached \"$1\""
    sleep 0.1
  done
  fail "the program did not reach \"$1\" within a minute"
}
# Waits for the end; rc is the program's status.
waitend() {
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$1: still running a minute after the end of the session"
  wait "$pid"
  rc=$?
  pid=
}

# A small mix of the library's loops (the demo song), and the same with three waves inside.
cp "$samples/demo.mix" "$work/work.mix"
python3 - "$work" <<'PY'
import struct, sys, wave
work = sys.argv[1]
def s(t):
    b = t.encode('latin-1') + b'\0\1'
    return struct.pack('<h', len(b)) + b
h = struct.pack('<iihi', 2185, 0, 140, 140) + s("me\0#SKKENNUNG#:0000000") + s("song")
for t in range(18): h += struct.pack('<hh', 0, 26800)
h += struct.pack('<h', -1) + s("Lumo Nubo 2.0") + struct.pack('<h', 9)
for e in range(10): h += struct.pack('<ii', 0, 0) + s("")
for e in range(10): h += s("") + struct.pack('<h', 0) + s("") + struct.pack('<hhhh', 0, 0, 0, 0)
h += bytes(18)
names = ["/elsewhere/take%d.wav" % i for i in range(3)]
body = b''
for t in range(17):
    e = b''
    if t < 3: e = struct.pack('<Bih', 1, ~0, 10200 + t) + s(names[t]) + s("take") + s("two") + struct.pack('<hih', 10, 1, 0)
    body += struct.pack('<Bi', t + 1, 1 if e else 0) + e
waves = b''
for i, n in enumerate(names):
    path = "%s/w%d.wav" % (work, i)
    w = wave.open(path, 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(struct.pack('<hh', 1000 + i, -1000) * 88200); w.close()
    d = open(path, 'rb').read()
    waves += s(n) + struct.pack('<i', len(d)) + d
open(work + "/waves.mix", 'wb').write(h + struct.pack('<i', 4 + len(body)) + body + struct.pack('<i', 25852585) +
                                      struct.pack('<i', len(names)) + waves)
# Two bars at 120 BPM: the import asks to convert it to the song's tempo.
w = wave.open(work + "/beat120.wav", 'wb'); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
frames = bytearray()
for i in range(176400):
    v = 12000 if i % 22050 < 400 else 0
    frames += struct.pack('<hh', v, v)
w.writeframes(bytes(frames)); w.close()
PY

# 1. During the logo (its sound still playing) and the intro: the program ends without going on
#    to the main screen.
for stage in logo intro; do
  fresh "$stage"
  NUBO_TEST_SIGNAL_AT=$stage start --windowed
  waitend "$stage"
  saw "$stage" || fail "the run never reached the $stage"
  [ $rc -eq 0 ] || fail "ended during the $stage with status $rc"
  saw "main screen" && fail "after the end of the session during the $stage the program went on to the main screen"
done

# 2. The setup form: no question waits for an answer nobody gives.
fresh setup
NUBO_TEST_SIGNAL_AT="setup form" start --setup --windowed
waitend "the setup form"
[ $rc -eq 0 ] || fail "ended during the setup form with status $rc"
[ ! -e "$NUBO_CONFIG_DIR/kmachine.inf" ] || fail "the end of the session installed"

# 3. The recovery offer on screen: nobody answered, so the work stays for the next start.
fresh offer
cp "$work/work.mix" "$NUBO_CONFIG_DIR/recovery.mix"
NUBO_TEST_SIGNAL_AT="recovery offer" start d
waitend "the recovery offer"
[ $rc -eq 0 ] || fail "ended during the recovery offer with status $rc"
cmp -s "$work/work.mix" "$NUBO_CONFIG_DIR/recovery.mix" || fail "the end of the session during the offer lost the recovery file"

# 4. A mix load, before its file is read and while its waves are unpacked: the load stops, the
#    open work (taken back from a recovery, so unsaved) is what the session keeps.
for at in "mix load" unpacking; do
  fresh "load-$at"
  cp "$work/work.mix" "$NUBO_CONFIG_DIR/recovery.mix"
  NUBO_TEST_SIGNAL_AT=$at NUBO_TEST_ANSWERS=yes,yes NUBO_TEST_EVENTS="drop:$work/waves.mix" start d
  waitend "$at"
  saw "$at" || fail "the load never reached \"$at\""
  [ $rc -eq 0 ] || fail "ended during \"$at\" with status $rc"
  [ -z "$(made MIXWAVES)" ] || fail "the load went on unpacking after the end of the session: $(made MIXWAVES)"
  [ -f "$NUBO_CONFIG_DIR/recovery.mix" ] || fail "the unsaved work open before the load was not kept (\"$at\")"
done

# 5. The conversion of an import to the song's tempo: no result, the import stays as it came.
fresh convert
NUBO_TEST_SIGNAL_AT=converting NUBO_TEST_ANSWERS=yes NUBO_TEST_EVENTS="drop:$work/beat120.wav" start d
waitend "the conversion"
saw converting || fail "the import was not converted"
[ $rc -eq 0 ] || fail "ended during the conversion with status $rc"
[ -z "$(made TIMESAV)" ] || fail "the conversion went on after the end of the session: $(made TIMESAV)"
grep -q "beat120.wav" "$NUBO_CONFIG_DIR/l_demo20.inf" || fail "the import left the library"

# 6. A take: it ends as a stop ends it, placed in the song, and the song is kept.
fresh take
python3 -c "
import struct, sys
open(sys.argv[1], 'wb').write(b''.join(struct.pack('<ff', 0.3 * ((i * 7919) % 200 - 100) / 100, 0.2) for i in range(44100 * 60)))
" "$work/take/in.raw"
record=602:26 track3=32:162 newmix=196:26
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/take/out.raw SDL_DISKAUDIOFILEIN=$work/take/in.raw \
  NUBO_TEST_EVENTS="click:$newmix,click:$track3,click:$record" start d --windowed --size 1280x960
# Until a second of the take is on disk.
for _ in $(seq 600); do
  big=$(find "$samples/RECSAV" -name "*record*" -size +180k 2>/dev/null | head -1)
  [ -n "$big" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before the take began"
  sleep 0.1
done
[ -n "$big" ] || fail "no take grew to a second within a minute"
kill -TERM "$pid"
waitend "the take"
[ $rc -eq 0 ] || fail "ended during the take with status $rc"
take=$(made RECSAV | grep -v "^\." | head -1)
[ -n "$take" ] || fail "the take was not completed"
grep -aq "RECSAV/$take" "$NUBO_CONFIG_DIR/recovery.mix" 2>/dev/null || fail "the take ($take) is not in the kept song"

# 7. Work taken back keeps the name and folder of its mix through the next end of the session.
# 8. And a recovery that cannot be written (its name taken by a folder) says so and fails.
tagged() {  # the demo song with the name block the program writes behind the end marker
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
def s(t):
    b = t.encode() + b'\0\1'
    return struct.pack('<H', len(b)) + b
path = sys.argv[2]
block = s(path) + s(path.rsplit('/', 1)[1])
open(sys.argv[3], 'wb').write(open(sys.argv[1], 'rb').read() + block + struct.pack('<I', len(block)) + b'NUBOPATH')
PY
}
for blocked in no yes; do
  fresh "name-$blocked"
  mkdir -p "$work/songs"
  tagged "$work/work.mix" "$work/songs/ballad.mix" "$NUBO_CONFIG_DIR/recovery.mix"
  NUBO_TEST_ANSWERS=yes start d
  waitmark "main loop"
  [ ! -e "$NUBO_CONFIG_DIR/recovery.mix" ] || fail "the recovery taken back was not removed"
  [ $blocked = yes ] && mkdir "$NUBO_CONFIG_DIR/recovery.mix"
  kill -TERM "$pid"
  waitend "the recovered work"
  if [ $blocked = no ]; then
    [ $rc -eq 0 ] || fail "ended with status $rc"
    tail -c 200 "$NUBO_CONFIG_DIR/recovery.mix" | grep -aq "$work/songs/ballad.mix" ||
      fail "the work kept again lost the name and folder of its mix"
  else
    [ $rc -ne 0 ] || fail "a recovery that could not be written ended with status 0"
    grep -q "could not be kept.*recovery.mix" "$log" || fail "a recovery that could not be written was not reported"
  fi
done
echo "ok"
