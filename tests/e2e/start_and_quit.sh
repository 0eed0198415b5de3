#!/usr/bin/env bash
# Starts the real program headless: Escape and a scripted Yes end it with status 0, leaving no
# temporary files; a second copy ends at once and the first stays; no display ends with status 1.
set -u
nubo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR=$work/run NUBO_CONFIG_DIR=$work/config
mkdir -m 700 "$work/run"
fail() { echo "FAIL: $*"; exit 1; }

# 1. Start, Escape, Yes.
NUBO_TEST_EVENTS="key:27" NUBO_TEST_ANSWERS=yes timeout 300 "$nubo" d
rc=$?
[ $rc -eq 0 ] || fail "quit through the question ended with status $rc"
left=$(find "$work/run" -mindepth 1 -not -name nubo -print)
[ -z "$left" ] || fail "temporary files left behind: $left"

# Waits (a minute at most) for the program started last to reach a mark on its stderr.
waitmark() {
  for _ in $(seq 600); do
    grep -q "^nubo-test: $2\$" "$1" && return 0
    sleep 0.1
  done
  fail "the program did not reach \"$2\" within a minute: $(cat "$1")"
}

# 2. A second copy raises the first and ends; the first goes on until its own quit, which it
# takes only once the second has ended (the file "second-ended" appears).
NUBO_TEST_MARKS=1 NUBO_TEST_EVENTS="until:$work/second-ended:1,key:27" NUBO_TEST_ANSWERS=yes \
  timeout 300 "$nubo" d 2>"$work/first.err" &
first=$!
waitmark "$work/first.err" "main loop"
# The second copy must end by itself while the first still waits (timeout guards against a hang;
# a second copy that stayed would take the Escape meant for it and end the first).
NUBO_TEST_EVENTS="key:27" NUBO_TEST_ANSWERS=yes timeout 120 "$nubo" d
rc=$?
[ $rc -eq 0 ] || fail "the second copy ended with status $rc"
kill -0 $first 2>/dev/null || fail "the first copy did not survive the second"
echo done >"$work/second-ended"
wait $first
rc=$?
[ $rc -eq 0 ] || fail "the first copy ended with status $rc"

# 3. The end of the desktop session (SIGTERM): no question waits, the program ends by itself.
NUBO_TEST_MARKS=1 "$nubo" d 2>"$work/third.err" &
pid=$!
waitmark "$work/third.err" "main loop"
kill -TERM $pid
# A guard against a hang, not a timing: a program that still waits after a minute is killed.
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill -9 $pid; fail "after SIGTERM the program kept waiting"; }
wait $pid
rc=$?
[ $rc -eq 0 ] || fail "after SIGTERM the program ended with status $rc"

# 4. No display: one line naming the cause, status 1.
out=$(SDL_VIDEODRIVER=nosuchdriver "$nubo" d 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "without a display the status was $rc"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "expected one line without a display, got: $out"
echo "$out" | grep -q "display" || fail "the message does not name the display: $out"
# 5. A hostile /tmp/nubo-<uid> (a link elsewhere): the run says so, works in a fresh private
# folder, and that folder goes at quit, as after a render from the terminal.
mkdir -p "$work/tmp" "$work/elsewhere"
ln -s "$work/elsewhere" "$work/tmp/nubo-$(id -u)"
out=$(env -u XDG_RUNTIME_DIR TMPDIR="$work/tmp" NUBO_TEST_EVENTS="key:27" NUBO_TEST_ANSWERS=yes timeout 300 "$nubo" d 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "with a hostile runtime folder the program ended with status $rc: $out"
echo "$out" | grep -q "not a private folder" || fail "the hostile runtime folder was not reported: $out"
left=$(find "$work/tmp" -mindepth 1 -maxdepth 1 -name "nubo-$(id -u)-*")
[ -z "$left" ] || fail "the fresh runtime folder survived the quit: $left"
demo=$(dirname "$nubo")/../zeb/demo.mix
env -u XDG_RUNTIME_DIR TMPDIR="$work/tmp" timeout 300 "$nubo" --render "$demo" "$work/demo.wav" 2>/dev/null ||
  fail "the render with a hostile runtime folder failed"
left=$(find "$work/tmp" -mindepth 1 -maxdepth 1 -name "nubo-$(id -u)-*")
[ -z "$left" ] || fail "the fresh runtime folder survived the render: $left"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "something was written through the link"

echo "ok"
