#!/usr/bin/env bash
# Installing and uninstalling from the terminal, as a user does it: a drive-style folder is refused
# and nothing is made where the command ran; an uninstallation lists what it removed and what stays;
# the user's own samples come back with the next installation.
set -u
nubo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_RUNTIME_DIR=$work/run NUBO_CONFIG_DIR=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$work/cwd" && mkdir -m 700 "$work/run"
fail() { echo "FAIL: $*"; exit 1; }
cd "$work/cwd"

# 1. c:\nubo\ names no folder here.
out=$("$nubo" --setup=start --sample-dir 'c:\nubo\' --no-start 2>&1)
rc=$?
[ $rc -eq 1 ] || fail "a drive-style folder ended with status $rc: $out"
echo "$out" | grep -q "drive letter" || fail "the refusal does not say why: $out"
[ -z "$(ls -A "$work/cwd")" ] || fail "something was made in the current folder: $(ls -A "$work/cwd")"
[ ! -e "$work/config/l_demo20.inf" ] || fail "a refused folder was recorded"

# 2. Install, enter a sample of the user's as a run would, keep a result file, uninstall.
"$nubo" --setup=start --no-start >/dev/null || fail "the installation failed"
samples=$work/data/nubo
[ -f "$samples/l_demo20" ] || fail "no cache archive in $samples"
mkdir -p "$samples/EFFECSAV" && echo "the user's result" > "$samples/EFFECSAV/demo.001.wav"
printf '10200\r\n99\r\n""\r\n0\r\n302444\r\n"My Riff"\r\n"riffs"\r\n1\r\n10\r\n"%s"\r\n0\r\n""\r\n' \
  "$samples/EFFECSAV/demo.001.wav" >> "$work/config/l_demo20.inf"
out=$("$nubo" --uninstall --yes 2>&1) || fail "the uninstallation failed: $out"
echo "$out" | grep -qx "  $samples/l_demo20" || fail "the removed cache archive is not listed: $out"
echo "$out" | grep -qx "  $samples/EFFECSAV/" || fail "the kept result folder is not listed: $out"
[ -f "$samples/EFFECSAV/demo.001.wav" ] || fail "the user's result went"
[ ! -e "$samples/l_demo20" ] || fail "the cache archive stayed"
grep -aq "My Riff" "$work/config/usersamples.inf" || fail "the user's sample was not kept: $out"

# 3. The next installation lists the sample again.
"$nubo" --setup=start --no-start >/dev/null || fail "the second installation failed"
grep -aq "My Riff" "$work/config/l_demo20.inf" || fail "the user's sample did not come back"

# 4. Twice is no harm, and says so.
"$nubo" --uninstall --yes >/dev/null || fail "the uninstallation failed"
out=$("$nubo" --uninstall --yes 2>&1) || fail "a second uninstallation failed: $out"
echo "$out" | grep -q "No installation was recorded" || fail "a second uninstallation claims: $out"
echo ok
