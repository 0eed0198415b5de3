#!/usr/bin/env bash
# `nubo --render` from a shell as users run it: the demo streamed to standard output into flac and
# into a FIFO gives the same sound as the file render; nodes stay nodes; odd inputs and outputs
# are named on standard error with their own exit status; a FIFO in the config folder and as a
# library archive holds nothing up.
set -u
nubo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run NUBO_CONFIG_DIR=$work/config
mkdir -m 700 "$work/run"
mkdir "$work/config"
fail() { echo "FAIL: $*"; exit 1; }
demo=$(dirname "$nubo")/../zeb/demo.mix
[ -f "$demo" ] || fail "no demo song at $demo"
# Two sounds (wave or flac) of the same length whose samples differ by 1 LSB at most: renders
# paced by a reader may still differ by that much (the golden tests' tolerance).
same_sound() {
    [ "$(soxi -s "$1")" = "$(soxi -s "$2")" ] || return 1
    local max
    max=$(sox -m -v 1 "$1" -v -1 "$2" -n stats 2>&1 | awk '/^Max level/ {print $3}')
    awk -v m="$max" 'BEGIN { exit !(m != "" && m <= 0.00004) }'
}

# A FIFO where the start reads records: neither the config nor the render waits on it.
mkfifo "$work/config/recording" "$work/config/folders"

timeout 120 "$nubo" --render "$demo" "$work/file.wav" 2>"$work/err" || fail "file render: $(cat "$work/err")"
# Its loudness is all it reports.
grep -qx "nubo: loudness of $work/file.wav: .* LUFS, range .* LU, true peak .* dBTP" "$work/err" ||
  fail "a clean render did not report its loudness: $(cat "$work/err")"
grep -v "^nubo: loudness of " "$work/err" >"$work/err.other" || true
[ -s "$work/err.other" ] && fail "a clean render said something: $(cat "$work/err.other")"

# 0. A FIFO named as the library's extra archive: the render passes it over and ends.
mkdir "$work/config2"
mkfifo "$work/club"
sed "8s|.*|\"$work/club\"\r|" "$(dirname "$nubo")/../zeb/l_demo20.inf" >"$work/config2/l_demo20.inf"
NUBO_CONFIG_DIR=$work/config2 timeout 120 "$nubo" --render "$demo" "$work/club.wav" 2>"$work/err"
rc=$?
[ $rc -eq 0 ] || [ $rc -eq 3 ] || fail "with a FIFO as the extra archive the render ended with $rc: $(cat "$work/err")"

# 1. Standard output into flac.
set -o pipefail
timeout 120 "$nubo" --render "$demo" - 2>"$work/err" | flac --silent -f -o "$work/piped.flac" - \
    || fail "--render - | flac failed: $(cat "$work/err")"
set +o pipefail
same_sound "$work/piped.flac" "$work/file.wav" || fail "the flac of the stream differs from the file render"

# 2. A FIFO read by another program; it stays a FIFO.
mkfifo "$work/pipe"
cat "$work/pipe" >"$work/from-fifo.wav" &
reader=$!
timeout 120 "$nubo" --render "$demo" "$work/pipe" 2>"$work/err" || fail "render into a FIFO: $(cat "$work/err")"
wait $reader
cmp -s -n 44 "$work/from-fifo.wav" "$work/file.wav" || fail "the header that came through the FIFO differs"
same_sound "$work/from-fifo.wav" "$work/file.wav" || fail "what came through the FIFO differs from the file render"
[ -p "$work/pipe" ] || fail "the FIFO is no longer a FIFO"

# 3. A device node of our own (where one may be made): streamed into, and it stays a device.
if mknod "$work/null" c 1 3 2>/dev/null; then
    timeout 120 "$nubo" --render "$demo" "$work/null" 2>"$work/err" || fail "render into a device: $(cat "$work/err")"
    [ -c "$work/null" ] || fail "the device node was replaced"
else
    echo "(no device node may be made here; not checked)"
fi

# 4. A folder as the wave, and a FIFO, a folder, nothing as the mix: said what they are, status 1.
mkdir "$work/folder"
check() {  # expected status, expected words, arguments...
    local status=$1 words=$2
    shift 2
    timeout 120 "$nubo" --render "$@" >"$work/out" 2>"$work/err"
    local rc=$?
    [ $rc -eq "$status" ] || fail "--render $* ended with $rc, not $status: $(cat "$work/err")"
    grep -qF -- "$words" "$work/err" || fail "--render $* did not say '$words': $(cat "$work/err")"
    [ -s "$work/out" ] && fail "--render $* printed on standard output"
    return 0
}
check 1 "cannot write $work/folder: it is a folder" "$demo" "$work/folder"
check 1 "it is a FIFO (named pipe), not a mix file" "$work/pipe" "$work/x.wav"
check 1 "it is a folder, not a mix file" "$work/folder" "$work/x.wav"
check 1 "no such file" "$work/missing.mix" "$work/x.wav"
check 2 "--render needs" "$demo"

# 5. A killed render leaves its temporary; the next render into that folder removes it.
mkdir "$work/out.d"
"$nubo" --render "$demo" "$work/out.d/song.wav" 2>/dev/null &
victim=$!
for _ in $(seq 200); do ls -A "$work/out.d" | grep -q '^\.song\.wav\.tmp' && break; sleep 0.05; done
kill -9 $victim 2>/dev/null
wait $victim 2>/dev/null
timeout 120 "$nubo" --render "$demo" "$work/out.d/other.wav" 2>/dev/null || fail "the render after the kill failed"
left=$(ls -A "$work/out.d" | grep '\.tmp' || true)
[ -z "$left" ] || fail "the killed render's temporary stayed: $left"
echo "ok"
