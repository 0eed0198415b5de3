#!/usr/bin/env bash
# Without a display every entry point says why and ends: SDL's invisible drivers are taken only
# when SDL_VIDEODRIVER names them. --uninstall asks on the terminal instead of the form.
set -u
nubo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export XDG_RUNTIME_DIR=$work/run NUBO_CONFIG_DIR=$work/config HOME=$work XDG_DATA_HOME=$work/data
export SDL_AUDIODRIVER=dummy
mkdir -m 700 "$work/run"
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@"; }

# The timeout only guards against a program that runs on unseen: it ends at once.
for args in "d" "--setup" "--windowed d"; do
  out=$(headless timeout 60 "$nubo" $args 2>&1 </dev/null)
  rc=$?
  [ $rc -ne 124 ] || fail "nubo $args ran on without a display"
  [ $rc -eq 1 ] || fail "nubo $args without a display ended with status $rc: $out"
  echo "$out" | head -1 | grep -q "cannot open the display: DISPLAY and WAYLAND_DISPLAY are not set" ||
    fail "nubo $args does not say why: $out"
done
# A display that is set but does not answer is named.
out=$(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:97 timeout 60 "$nubo" d 2>&1 </dev/null)
[ $? -eq 1 ] || fail "with a display that does not answer the status was not 1: $out"
echo "$out" | grep -q "DISPLAY=:97 did not answer" || fail "the display that did not answer is not named: $out"
# No single-copy claim outlives such a start: a real start afterwards is not sent away.
[ ! -S "$work/run/nubo/nubo.sock" ] || fail "a start without a display left its single-copy socket"

# --uninstall without a terminal to ask on: says how, removes nothing.
mkdir -p "$work/data/applications"
entry=$work/data/applications/nubo.desktop
echo "[Desktop Entry]" >"$entry"
out=$(headless timeout 60 "$nubo" --uninstall 2>&1 </dev/null)
rc=$?
[ $rc -eq 2 ] || fail "--uninstall without a display or terminal ended with status $rc: $out"
echo "$out" | grep -q -- "--uninstall --yes" || fail "--uninstall does not say how to go on: $out"
[ -f "$entry" ] || fail "--uninstall removed something without asking"

# On a terminal it asks: Return alone keeps Nubo, "y" removes it.
command -v script >/dev/null || { echo "ok (no script(1) for the terminal question)"; exit 0; }
ask() { printf '%s\n' "$1" | headless timeout 60 script -qec "'$nubo' --uninstall" /dev/null 2>&1; }
out=$(ask "")
rc=$?
[ $rc -eq 0 ] || fail "Return on the terminal question ended with status $rc: $out"
echo "$out" | grep -q "\[y/N\]" || fail "--uninstall did not ask on the terminal: $out"
[ -f "$entry" ] || fail "Return alone removed Nubo's menu entry"
out=$(ask "y")
rc=$?
[ $rc -eq 0 ] || fail "yes on the terminal question ended with status $rc: $out"
[ ! -e "$entry" ] || fail "yes on the terminal question left the menu entry"
echo "ok"
