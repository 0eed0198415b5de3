#!/usr/bin/env bash
# The user guide's pictures, taken from the program itself: the main screen with the demo song, the
# mixer, the time stretch, the effects studio and the hyper generator, in the 1280 x 960 layout.
# SDL's off-screen video driver needs no X server; the program walks through the scenes by scripted
# clicks and writes its picture at each stop (NUBO_TEST_EVENTS "shot:"), and nubo_png makes the
# PNG files. The build runs it for the installed tree (tools/manual).
# Usage: scripts/screenshots.sh PROGRAM NUBO_PNG OUTPUT_FOLDER
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 PROGRAM NUBO_PNG OUTPUT_FOLDER" >&2
  exit 2
fi
nubo=$1 png=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
mkdir -p "$out"

# Picture points of the 1280 x 960 layout. Each picture waits for the scene to settle: a button
# lights for 80 ms and dims over 400 ms, a studio's scene fades in.
settle=wait:1500
steps=(
  "$settle" "shot:$work/main.bmp"
  click:1253:107 "$settle" "shot:$work/mixer.bmp"      # the mixer button
  click:1253:175 "$settle" "shot:$work/stretch.bmp"    # the time-stretch button
  click:1236:738 click:1253:311 "$settle" "shot:$work/effects.bmp"  # close, the effects studio
  click:1121:26 click:1253:243 "$settle" "shot:$work/matrix.bmp"   # close, the hyper generator
  key:27                                                # Escape: quit (answered yes)
)
script=$(IFS=,; echo "${steps[*]}")

# A run of its own: fresh settings, runtime and data folders, no sound card.
env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
    NUBO_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data" \
    NUBO_TEST_EVENTS="$script" NUBO_TEST_ANSWERS=yes \
    timeout 300 "$nubo" --windowed --size 1280x960 d

for scene in main mixer stretch effects matrix; do
  if [ ! -s "$work/$scene.bmp" ]; then
    echo "screenshots: the program wrote no picture of the $scene scene" >&2
    exit 1
  fi
  "$png" "$work/$scene.bmp" "$out/screen-$scene.png"
done

# Every picture the guide shows must be one of these.
if [ -f "$out/index.html" ]; then
  for src in $(grep -o '<img src="[^"]*"' "$out/index.html" | sed 's/.*src="//; s/"$//'); do
    [ -s "$out/$src" ] || { echo "screenshots: the guide shows $src, which no scene makes" >&2; exit 1; }
  done
fi
